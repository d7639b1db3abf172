#pragma once

#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

namespace tplus::test {

// Runs a program as another user of the machine, as a site's operator or
// service would: setpriv changes the user and groups and keeps the
// environment. The ids need no entry in the user database. Only root can.
inline bool canRunAsOtherUsers() {
    return ::geteuid() == 0 && QFileInfo(QStringLiteral("/usr/bin/setpriv")).isExecutable();
}

inline constexpr unsigned kNobody = 65534;
inline constexpr unsigned kNoGroup = 65534;

// The command line that runs program with arguments as uid, whose only group
// is gid.
inline QStringList asUser(unsigned uid, unsigned gid, const QString& program,
                          const QStringList& arguments) {
    return QStringList{QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                       QStringLiteral("--groups=%1").arg(gid), QStringLiteral("--"), program} +
           arguments;
}

} // namespace tplus::test
