#include "alias.h"

#include "ansi_text_file.h"
#include "program_directory.h"
#include "secret_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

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

QString aliasFilePath() {
    return programPath(QStringLiteral("databases.ini"));
}

// A password is a secret only in a file that others cannot read.
QString passwordFileRefusal(const QString& alias) {
    const QString refusal =
        secretFileRefusal(aliasFilePath(), QStringLiteral("a password for \"%1\"").arg(alias));
    if (refusal.isEmpty())
        return refusal;
    return refusal + QStringLiteral(", or take the password out and put it in the PostgreSQL "
                                    "password file (~/.pgpass)");
}

// The URL's sslmode and sslrootcert go to libpq as they stand; anything
// else in its query is refused rather than silently dropped.
QString connectOptionsOf(const QString& alias, const QUrl& url, QString& options) {
    static const QStringList modes = {"disable", "allow",     "prefer",
                                      "require", "verify-ca", "verify-full"};
    // The driver pastes the options into libpq's "key=value" line.
    static const QRegularExpression plain(QStringLiteral("^[^\\s'\\\\;]+$"));
    QStringList parts;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        const bool known = key == QLatin1String("sslmode") || key == QLatin1String("sslrootcert");
        if (!known || !plain.match(value).hasMatch() ||
            (key == QLatin1String("sslmode") && !modes.contains(value)))
            return QStringLiteral("databases.ini: the entry for \"%1\" has \"%2=%3\", which is "
                                  "not used: only sslmode (%4) and sslrootcert=FILE may follow "
                                  "the \"?\"")
                .arg(alias, key, value, modes.join(QStringLiteral(", ")));
        parts << key + QLatin1Char('=') + value;
    }
    options = parts.join(QLatin1Char(';'));
    return QString();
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
        spec.user = url.userName(QUrl::FullyDecoded);
        spec.password = url.password(QUrl::FullyDecoded);
        spec.databaseName = url.path(QUrl::FullyDecoded).mid(1);
        spec.refusal = connectOptionsOf(alias, url, spec.connectOptions);
        if (spec.refusal.isEmpty() && !spec.password.isEmpty())
            spec.refusal = passwordFileRefusal(alias);
        return spec;
    }
    return sqliteSpec(alias, target);
}

QString overrideFor(const QString& alias) {
    const QString path = aliasFilePath();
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

QString ConnectionSpec::masked(const QString& text) const {
    if (password.isEmpty())
        return text;
    QString out = text;
    return out.replace(password, QStringLiteral("****"));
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
