#pragma once

#include "connection.h"

namespace tplus::db {

// One sequence of statements that holds together: committed whole or rolled
// back whole. Nested inside another one it becomes a savepoint, so a store
// step keeps its own all-or-nothing inside a message file's transaction.
// SQLite takes the write lock at the start (BEGIN IMMEDIATE), so a busy
// database is met before anything is done.
//
// A server refuses the rest of a transaction once a statement of it was
// refused, until a savepoint's rollback takes the refusal back: such a
// transaction is never committed (commit throws), so that nothing is lost
// silently.
class Transaction {
public:
    // How a transaction opened inside another one keeps its all-or-nothing.
    enum class Nested {
        // A savepoint: the larger transaction may go on after a refusal.
        Savepoint,
        // The larger transaction ends with it whenever it fails (its caller
        // never goes on): on a server, no savepoint and its two round
        // trips; a failure leaves the larger one unable to commit instead.
        EndsTheLarger,
        // No savepoint on any engine: a step whose caller's savepoint (or
        // transaction) already holds it together; a failure leaves the
        // larger one unable to commit until that savepoint is rolled back.
        Joins,
    };

    // Throws DatabaseError when the transaction cannot start.
    explicit Transaction(Connection& connection, Nested nested = Nested::Savepoint);
    // Rolls back unless commit() went through.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DatabaseError when the commit is refused; nothing is kept then.
    void commit();

private:
    void rollback();

    Connection& m_connection;
    int m_level;
    bool m_savepoint;
    bool m_open = true;
};

} // namespace tplus::db
