#include "gis_export.h"

#include "ansi_text_file.h"
#include "day_count.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace tplus::db {

namespace {

std::optional<double> degrees(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QJsonValue numberOrNull(const QVariant& value) {
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return value.isNull() || !ok ? QJsonValue() : QJsonValue(n);
}

} // namespace

QString positionProblem(double longitude, double latitude) {
    if (!std::isfinite(longitude) || longitude < -180 || longitude > 180)
        return QStringLiteral("longitude %1 is outside -180 to 180").arg(longitude);
    if (!std::isfinite(latitude) || latitude < -90 || latitude > 90)
        return QStringLiteral("latitude %1 is outside -90 to 90").arg(latitude);
    if (longitude == 0 && latitude == 0)
        return QStringLiteral("0, 0 marks a logger without a position");
    return {};
}

std::optional<Position> storedPosition(const QString& coordx, const QString& coordy) {
    const std::optional<double> x = degrees(coordx);
    const std::optional<double> y = degrees(coordy);
    if (!x || !y || !positionProblem(*x, *y).isEmpty())
        return std::nullopt;
    return Position{*x, *y};
}

QString coordinateText(double value) {
    const double rounded = std::round(value * 1e7) / 1e7;
    return QLocale::c().toString(rounded == 0 ? 0.0 : rounded, 'f', QLocale::FloatingPointShortest);
}

QString stateWord(const QVariant& estado) {
    bool ok = false;
    const int code = estado.toInt(&ok);
    if (estado.isNull() || !ok)
        return QStringLiteral("unknown");
    switch (code) {
    case 0:
        return QStringLiteral("no leak");
    case 1:
        return QStringLiteral("leak");
    case 2:
        return QStringLiteral("missed");
    case 3:
        return QStringLiteral("leak and missed");
    default:
        return QStringLiteral("unknown");
    }
}

GisExport exportForGis(Connection& connection, const QDate& today) {
    GisExport result;
    QJsonArray features;
    for (Query row = connection.query(QStringLiteral(
             "SELECT n, nserie, referencia_gis, coordx, coordy, nserierep, estado, nivel, "
             "dispersion, fecha FROM Tarvolin ORDER BY tplus_fold(referencia_gis), "
             "referencia_gis, n"));
         !row.eof(); row.next()) {
        const QString reference = row.asText(2);
        const std::optional<Position> position = storedPosition(row.asText(3), row.asText(4));
        if (!position) {
            result.withoutPosition
                << QStringLiteral("%1 (serial %2)").arg(reference, row.asText(1));
            continue;
        }
        QJsonObject properties{{"reference", reference},
                               {"serial", numberOrNull(row.value(1))},
                               {"repeater", numberOrNull(row.value(5))},
                               {"state", stateWord(row.value(6))},
                               {"level", numberOrNull(row.value(7))},
                               {"spread", numberOrNull(row.value(8))}};
        if (row.isNull(9)) {
            properties.insert("latestReading", QJsonValue());
            properties.insert("daysSince", QJsonValue());
        } else {
            const QDate day = fromDayNumber(row.asDayNumber(9));
            properties.insert("latestReading", day.toString(Qt::ISODate));
            properties.insert("daysSince", day.daysTo(today));
        }
        features.append(QJsonObject{
            {"type", "Feature"},
            {"id", row.asInteger(0)},
            {"geometry",
             QJsonObject{{"type", "Point"},
                         {"coordinates", QJsonArray{position->longitude, position->latitude}}}},
            {"properties", properties}});
        ++result.exported;
    }
    result.geojson =
        QJsonDocument(QJsonObject{{"type", "FeatureCollection"}, {"features", features}})
            .toJson(QJsonDocument::Indented);
    return result;
}

GisExport writeGisExport(Connection& connection, const QString& path, const QDate& today) {
    GisExport result = exportForGis(connection, today);
    writeWholeFile(path, result.geojson);
    return result;
}

QStringList gisExportSummary(const GisExport& result, const QString& path) {
    QStringList lines{QStringLiteral("%1: %2 logger%3 with a position written")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(result.exported)
                          .arg(result.exported == 1 ? "" : "s")};
    if (!result.withoutPosition.isEmpty())
        lines << QStringLiteral("%1 without a position, not in the file: %2")
                     .arg(result.withoutPosition.size())
                     .arg(result.withoutPosition.join(QStringLiteral(", ")));
    return lines;
}

} // namespace tplus::db
