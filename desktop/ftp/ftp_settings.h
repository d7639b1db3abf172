#pragma once

#include "connection.h"

#include <QString>

namespace tplus::desktop {

// The FTP server as the single row of table ftp of "t+" holds it.
struct FtpSettings {
    QString server;
    QString user;
    QString pass; // stored as typed; never shown in a message
    int port = 21;
    bool passive = true;

    bool operator==(const FtpSettings&) const = default;
};

// The main window's settings query: "select * from ftp" on "t+", opened
// when the window is made. The panel shows values(); "Cancel" holds the
// typed values here unwritten, "Save" writes them to the row.
class FtpSettingsQuery {
public:
    // Throws db::DatabaseError when the table cannot be read.
    explicit FtpSettingsQuery(db::Connection& fixedDb);

    const FtpSettings& values() const { return m_values; }
    bool hasUnsavedEdits() const { return m_unsaved; }
    void hold(const FtpSettings& typed);
    // The six-line update, every value bound; it has no WHERE clause and so
    // rewrites every row of ftp. Throws OperationError when it is refused.
    void save(const FtpSettings& typed);

private:
    db::Connection& m_db;
    FtpSettings m_values;
    bool m_unsaved = false;
};

// Reads the row for an import (both modes read "t+"). Throws
// OperationError when the table has no row.
FtpSettings readFtpSettings(db::Connection& fixedDb);

} // namespace tplus::desktop
