#include "markers_file.h"

#include "ansi_text_file.h"

namespace tplus::desktop {

namespace {

// The rows are found through the index on the reference's lower case form;
// the exact comparison of the reference is made on what comes back (written
// in the statement, it makes the engine read the whole table).
const char* const kWithoutPosition =
    "SELECT coordy,coordx,referencia_gis,estado,fecha,nivel,dispersion FROM Tarvolin where "
    "(coordy = '0') and (coordx = '0') and (lower(referencia_gis) = lower(?)) order by n";
const char* const kWithPosition =
    "SELECT coordy,coordx,referencia_gis,estado,fecha,nivel,dispersion FROM Tarvolin where "
    "(coordy <> '0') and (coordx <> '0') and (lower(referencia_gis) = lower(?)) order by n";

QString markerLine(const db::Query& row, bool withPosition) {
    const QString lat = withPosition ? xmlAttributeText(row.asText(0)) : QStringLiteral("0");
    const QString lng = withPosition ? xmlAttributeText(row.asText(1)) : QStringLiteral("0");
    return QStringLiteral(" <marker lat=\"%1\" lng=\"%2\" label=\"%3\" icontype=\"%4\" "
                          "html=\"Date: %5&lt;br&gt;Level = %6&lt;br&gt;Spread = %7\" />")
        .arg(lat, lng, xmlAttributeText(row.asText(2).trimmed()), xmlAttributeText(row.asText(3)),
             xmlAttributeText(row.asDateText(4)), xmlAttributeText(row.asText(5)),
             xmlAttributeText(row.asText(6)));
}

void addMarkers(db::Connection& connection, const QStringList& references, const char* sql,
                bool withPosition, QStringList& lines) {
    const QString statement = QString::fromLatin1(sql);
    for (const QString& reference : references) {
        db::Query row = connection.query(statement, {reference});
        while (!row.eof() && row.asText(2) != reference)
            row.next();
        if (!row.eof())
            lines.append(markerLine(row, withPosition));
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
        default:
            text += c;
        }
    }
    return text;
}

QStringList markerLines(db::Connection& connection, const QStringList& references) {
    QStringList lines{QStringLiteral("<markers>")};
    addMarkers(connection, references, kWithoutPosition, false, lines);
    addMarkers(connection, references, kWithPosition, true, lines);
    lines.append(QStringLiteral("</markers>"));
    return lines;
}

void writeMarkersFile(const QString& path, const QStringList& lines) {
    writeAnsiLines(path, lines);
}

} // namespace tplus::desktop
