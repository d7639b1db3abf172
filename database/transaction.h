#pragma once

#include "connection.h"

namespace tplus::db {

// One sequence of statements that holds together: committed whole or rolled
// back whole. Nested inside another one it becomes a savepoint, so a store
// step keeps its own all-or-nothing inside a message file's transaction.
// SQLite takes the write lock at the start (BEGIN IMMEDIATE), so a busy
// database is met before anything is done.
class Transaction {
public:
    // Throws DatabaseError when the transaction cannot start.
    explicit Transaction(Connection& connection);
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
    bool m_open = true;
};

} // namespace tplus::db
