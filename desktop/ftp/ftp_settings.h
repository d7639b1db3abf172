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
    // Log in without TLS when the server refuses AUTH TLS (column
    // plain_login; a database made before it has none and means "no").
    bool plainLogin = false;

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
    // rewrites every row of ftp; then plain_login the same way. Throws
    // OperationError when it is refused, or when plain login is asked of a
    // database without its column (the rest is then written).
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
