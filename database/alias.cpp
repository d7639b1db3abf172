#include "alias.h"

#include "ansi_text_file.h"
#include "program_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tplus::db {

namespace {

ConnectionSpec sqliteSpec(const QString& alias, const QString& path) {
    ConnectionSpec spec;
    spec.alias = alias;
    spec.driver = QStringLiteral("QSQLITE");
    const QFileInfo info(QDir(programDirectory()), path);
    spec.databaseName = info.absoluteFilePath();
    return spec;
}

ConnectionSpec fromTarget(const QString& alias, const QString& target) {
    if (target.startsWith(QLatin1String("postgresql://")) ||
        target.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(target);
        ConnectionSpec spec;
        spec.alias = alias;
        spec.driver = QStringLiteral("QPSQL");
        spec.host = url.host();
        spec.port = url.port(5432);
        spec.user = url.userName();
        spec.password = url.password();
        spec.databaseName = url.path().mid(1);
        return spec;
    }
    return sqliteSpec(alias, target);
}

QString overrideFor(const QString& alias) {
    const QString path = programPath(QStringLiteral("databases.ini"));
    if (!QFileInfo::exists(path))
        return QString();
    for (const QString& raw : readAnsiLines(path)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        if (line.left(eq).trimmed().compare(alias, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace

QString ConnectionSpec::describe() const {
    if (isSqlite())
        return databaseName;
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(databaseName);
}

QString defaultFileName(const QString& alias) {
    return alias + QStringLiteral(".mdb");
}

ConnectionSpec resolveAlias(const QString& aliasOrFile) {
    const bool isAlias =
        aliasOrFile.compare(QLatin1String(kFixedAlias), Qt::CaseInsensitive) == 0 ||
        aliasOrFile.compare(QLatin1String(kLiftAndShiftAlias), Qt::CaseInsensitive) == 0;
    if (!isAlias)
        return fromTarget(aliasOrFile, aliasOrFile);
    const QString alias = aliasOrFile.toLower();
    const QString target = overrideFor(alias);
    if (!target.isEmpty())
        return fromTarget(alias, target);
    return sqliteSpec(alias, defaultFileName(alias));
}

} // namespace tplus::db
