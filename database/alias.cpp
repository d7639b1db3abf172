#include "alias.h"

#include "ansi_text_file.h"
#include "program_directory.h"
#include "settings_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <map>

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
    const QString path = aliasFilePath();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!(QFile::permissions(path) & others))
        return QString();
    return QStringLiteral("databases.ini holds a password for \"%1\" and other users can read it: "
                          "%2 was not used. Make it readable by its owner only (chmod 600 %2), "
                          "or take the password out and put it in the PostgreSQL password "
                          "file (~/.pgpass)")
        .arg(alias, QDir::toNativeSeparators(path));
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
        if (!spec.password.isEmpty())
            spec.refusal = passwordFileRefusal(alias);
        return spec;
    }
    return sqliteSpec(alias, target);
}

struct AliasEntry {
    QString target;
    int line = 0;
};

// databases.ini read whole: its entries, and every line that is not one.
struct AliasFile {
    std::map<QString, AliasEntry> entries;
    QStringList problems;
};

bool isKnownAlias(const QString& alias) {
    return alias == QLatin1String(kFixedAlias) || alias == QLatin1String(kLiftAndShiftAlias);
}

bool isServerAddress(const QString& target) {
    return target.startsWith(QLatin1String("postgresql://")) ||
           target.startsWith(QLatin1String("postgres://"));
}

AliasFile readAliasFile() {
    AliasFile file;
    const QString path = aliasFilePath();
    if (!QFileInfo::exists(path))
        return file;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QStringList lines = readAnsiLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        const auto problem = [&](const QString& expectation) {
            file.problems << settingsProblem(path, i + 1, line, expectation);
        };
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            problem(QStringLiteral("expected alias=file or alias=postgresql://user@host/database"));
            continue;
        }
        const QString alias = line.left(eq).trimmed().toLower();
        const QString target = line.mid(eq + 1).trimmed();
        if (!isKnownAlias(alias)) {
            problem(QStringLiteral("expected the alias \"t+\" or \"t+it\" before \"=\""));
        } else if (target.isEmpty()) {
            problem(QStringLiteral("expected a file or a postgresql:// address after \"=\""));
        } else if (scheme.match(target).hasMatch() && !isServerAddress(target)) {
            problem(QStringLiteral("expected postgresql:// (or postgres://) for a server, or a "
                                   "file"));
        } else if (const auto it = file.entries.find(alias); it != file.entries.end()) {
            problem(QStringLiteral("\"%1\" is given already on line %2")
                        .arg(alias)
                        .arg(it->second.line));
        } else if (!isServerAddress(target) &&
                   !QFileInfo(QDir(programDirectory()), target).absoluteDir().exists()) {
            problem(QStringLiteral("expected a file in an existing folder: %1 does not exist")
                        .arg(QDir::toNativeSeparators(
                            QFileInfo(QDir(programDirectory()), target).absolutePath())));
            file.entries.emplace(alias, AliasEntry{target, i + 1});
        } else {
            file.entries.emplace(alias, AliasEntry{target, i + 1});
        }
    }
    return file;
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
    const AliasFile file = readAliasFile();
    const auto entry = file.entries.find(alias);
    ConnectionSpec spec = entry != file.entries.end() ? fromTarget(alias, entry->second.target)
                                                      : sqliteSpec(alias, defaultFileName(alias));
    // A file with a mistake is refused whole: a typo must not lead elsewhere.
    if (!file.problems.isEmpty())
        spec.refusal = file.problems.join(QStringLiteral("; "));
    return spec;
}

QStringList aliasFileProblems() {
    AliasFile file = readAliasFile();
    for (const auto& [alias, entry] : file.entries) {
        const ConnectionSpec spec = fromTarget(alias, entry.target);
        if (!spec.refusal.isEmpty())
            file.problems << spec.refusal;
        else if (spec.isSqlite() && !QFileInfo::exists(spec.databaseName) &&
                 QFileInfo(spec.databaseName).absoluteDir().exists())
            file.problems << settingsProblem(
                aliasFilePath(), entry.line, alias + QLatin1Char('=') + entry.target,
                QStringLiteral("no database is there (\"tplus-db create %1\" makes one)")
                    .arg(alias));
    }
    return file.problems;
}

} // namespace tplus::db
