#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tplus::desktop {

// The pages are served from the program directory through a scheme of our
// own, so that a page (even one planted there) reaches only the files the
// pages need and never the rest of the machine.
inline const char* const kPageScheme = "tpluspage";
inline const char* const kPageHost = "home";
// A page file larger than this is not served.
inline constexpr qint64 kMaxPageFileBytes = 16 * 1024 * 1024;

// "tpluspage://home/NAME" for a file of the program directory ("leaflet/x.js").
QUrl pageUrl(const QString& relativePath);

struct PageFile {
    QString path;
    QByteArray mimeType;
};

// The file a page address names in that folder, when a page may read it:
// pages, their scripts, styles and images, the markers file "example.xml"
// and "pages.ini"; a regular file below the folder, reached without a
// symbolic link. Empty for anything else.
std::optional<PageFile> pageFileFor(const QString& programFolder, const QString& urlPath);

} // namespace tplus::desktop
