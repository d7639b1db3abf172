#include "page_files.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace tplus::desktop {

namespace {

const QHash<QString, QByteArray>& typeOfExtension() {
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("html"), "text/html"},     {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("js"), "text/javascript"}, {QStringLiteral("css"), "text/css"},
        {QStringLiteral("png"), "image/png"},      {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("jpg"), "image/jpeg"},     {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("svg"), "image/svg+xml"},  {QStringLiteral("ico"), "image/x-icon"},
    };
    return types;
}

// The data files of the program directory that the pages read themselves.
std::optional<QByteArray> dataFileType(const QString& relativePath) {
    if (relativePath == QLatin1String("example.xml"))
        return QByteArray("text/xml");
    if (relativePath == QLatin1String("pages.ini"))
        return QByteArray("text/plain");
    return std::nullopt;
}

} // namespace

QUrl pageUrl(const QString& relativePath) {
    QUrl url;
    url.setScheme(QString::fromLatin1(kPageScheme));
    url.setHost(QString::fromLatin1(kPageHost));
    url.setPath(QLatin1Char('/') + relativePath);
    return url;
}

std::optional<PageFile> pageFileFor(const QString& programFolder, const QString& urlPath) {
    if (!urlPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString relative = urlPath.mid(1);
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char('\\')) || part.contains(QChar(0)))
            return std::nullopt;
    }
    std::optional<QByteArray> type = dataFileType(relative);
    if (!type) {
        const auto known = typeOfExtension().constFind(QFileInfo(parts.last()).suffix().toLower());
        if (known == typeOfExtension().constEnd())
            return std::nullopt;
        type = *known;
    }
    // No link anywhere on the way: a link planted in the shared folder could
    // lead out of it.
    QString path = programFolder;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return std::nullopt;
    }
    const QFileInfo file(path);
    if (!file.isFile() || file.size() > kMaxPageFileBytes)
        return std::nullopt;
    return PageFile{path, *type};
}

} // namespace tplus::desktop
