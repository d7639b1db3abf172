#include "markers_file.h"

#include "ansi_text_file.h"
#include "map_loggers.h"

namespace tplus::desktop {

namespace {

QString markerLine(const db::MapLogger& logger, bool withPosition) {
    const QString lat = withPosition ? xmlAttributeText(logger.latitude) : QStringLiteral("0");
    const QString lng = withPosition ? xmlAttributeText(logger.longitude) : QStringLiteral("0");
    return QStringLiteral(" <marker lat=\"%1\" lng=\"%2\" label=\"%3\" icontype=\"%4\" "
                          "html=\"Date: %5&lt;br&gt;Level = %6&lt;br&gt;Spread = %7\" />")
        .arg(lat, lng, xmlAttributeText(logger.reference.trimmed()),
             xmlAttributeText(logger.status), xmlAttributeText(logger.dayText),
             xmlAttributeText(logger.level), xmlAttributeText(logger.spread));
}

void addMarkers(const QHash<QString, db::MapLoggersOf>& loggers, const QStringList& references,
                bool withPosition, QStringList& lines) {
    for (const QString& reference : references) {
        const auto of = loggers.constFind(reference);
        if (of == loggers.constEnd())
            continue;
        if (const auto& logger = withPosition ? of->placed : of->unplaced)
            lines.append(markerLine(*logger, withPosition));
    }
}

} // namespace

QString xmlAttributeText(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            text += QLatin1String("&amp;");
            break;
        case '<':
            text += QLatin1String("&lt;");
            break;
        case '>':
            text += QLatin1String("&gt;");
            break;
        case '"':
            text += QLatin1String("&quot;");
            break;
        // Kept as written: a parser would make spaces of them in a value.
        case '\t':
            text += QLatin1String("&#9;");
            break;
        case '\n':
            text += QLatin1String("&#10;");
            break;
        case '\r':
            text += QLatin1String("&#13;");
            break;
        default:
            // XML cannot carry the other control characters at all, not even
            // as references: one such value would make the whole file unreadable.
            text += c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF
                        ? QChar(QChar::ReplacementCharacter)
                        : c;
        }
    }
    return text;
}

QStringList markerLines(db::Connection& connection, const QStringList& references) {
    QStringList lines{QStringLiteral("<markers>")};
    const QHash<QString, db::MapLoggersOf> loggers = db::mapLoggers(connection, references);
    addMarkers(loggers, references, false, lines);
    addMarkers(loggers, references, true, lines);
    lines.append(QStringLiteral("</markers>"));
    return lines;
}

void writeMarkersFile(const QString& path, const QStringList& lines) {
    writeAnsiLines(path, lines);
}

} // namespace tplus::desktop
