#pragma once

#include "connection.h"

#include <QString>

namespace tplus::db {

// How many times in all a sequence runs when it meets another writer or
// loses its connection.
inline constexpr int kTransientAttempts = 3;

// Runs work, which holds its own Transaction, again when it failed on a
// conflict with another writer (serialisation failure, deadlock, a row
// another writer inserted first) or on a lost connection, which is opened
// anew first. After the last attempt, or when the server is still away, the
// failure is thrown as unavailable, so the caller keeps the work for later.
template <class Work> auto retryTransient(Connection& connection, Work&& work) -> decltype(work()) {
    for (int attempt = 1;; ++attempt) {
        connection.clearTransient();
        try {
            return work();
        } catch (const DatabaseError& error) {
            const Transient transient = connection.transientFailure();
            if (transient == Transient::No)
                throw;
            if (attempt >= kTransientAttempts)
                throw DatabaseError(
                    QStringLiteral("%1 (tried %2 times)").arg(error.text()).arg(attempt),
                    Refusal::Unavailable);
            if (transient == Transient::LostConnection)
                connection.reconnect();
        }
    }
}

} // namespace tplus::db
