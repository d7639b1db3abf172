#pragma once

#include "connection.h"

#include <QString>
#include <QVariantList>

#include <map>
#include <memory>

namespace tplus::desktop {

// The main window's data access: one connection per alias, the working one
// following the current mode. "t+" and its ftp settings are opened at once;
// "t+it" is connected on first use.
class DatabaseSession {
public:
    // Throws db::DatabaseError when "t+" or its table ftp cannot be opened.
    DatabaseSession();

    // "t+", whatever the mode (editor, FTP settings, database files).
    db::Connection& fixed();
    // The connection of an alias, connected on first use.
    db::Connection& connection(const QString& alias);
    // The current mode's connection for lists, imports and history.
    db::Connection& working();
    const QString& workingAlias() const { return m_workingAlias; }

    // Points the working queries at another alias.
    void retarget(const QString& alias);

private:
    std::map<QString, std::unique_ptr<db::Connection>> m_connections;
    QString m_workingAlias;
};

} // namespace tplus::desktop
