#pragma once

#include "analysis_step.h"
#include "connection.h"
#include "transaction.h"

#include <QElapsedTimer>
#include <QString>

#include <optional>
#include <vector>

namespace tplus::analyzer {

// Message files stored in one transaction, each in a savepoint of its own so
// that a refused file rolls back alone. Their files are deleted only once the
// group has committed, so a group that never commits leaves every one of them
// for the next pass, and the ledger rows committed with their readings keep
// a file found again from being stored twice.
class MessageGroup {
public:
    struct File {
        QString name;
        QString path;
        AnalysisOutcome outcome;
        bool alreadyStored = false; // its rows were stored by an earlier pass
    };

    MessageGroup(db::Connection& connection, int maxFiles, int maxMilliseconds);

    bool isOpen() const { return m_transaction.has_value(); }
    // Starts the group's transaction. Throws DatabaseError when it cannot.
    void open();
    void add(File file) { m_files.push_back(std::move(file)); }
    bool full() const { return static_cast<int>(m_files.size()) >= m_maxFiles; }
    // Milliseconds left before the group is due to close (0 or less: due).
    qint64 remainingMilliseconds() const { return m_maxMilliseconds - m_opened.elapsed(); }
    // Commits the group; its files, to be deleted. Throws DatabaseError when
    // refused: nothing of the group is kept then, and abandon() gives its files.
    std::vector<File> commit();
    // Rolls the group back; its files, none of them stored.
    std::vector<File> abandon();

private:
    db::Connection& m_connection;
    int m_maxFiles;
    int m_maxMilliseconds;
    std::optional<db::Transaction> m_transaction;
    QElapsedTimer m_opened;
    std::vector<File> m_files;
};

} // namespace tplus::analyzer
