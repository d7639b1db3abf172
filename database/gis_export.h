#pragma once

#include "connection.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace tplus::db {

// A position as the loggers keep it: longitude in coordx, latitude in coordy,
// decimal degrees with "." as decimal point.
struct Position {
    double longitude = 0;
    double latitude = 0;
};
// The stored texts as a position: none when either is empty or not a
// number, both are "0" (no position recorded), or the point lies outside
// WGS 84 (longitude -180 to 180, latitude -90 to 90).
std::optional<Position> storedPosition(const QString& coordx, const QString& coordy);
// Why two numbers are no position, empty when they are one.
QString positionProblem(double longitude, double latitude);
// The text a coordinate is stored as: shortest form, at most seven decimals.
QString coordinateText(double degrees);

// The words of the status codes: "no leak", "leak", "missed", "leak and missed".
QString stateWord(const QVariant& estado);

// Every logger with a position as a GeoJSON point (RFC 7946: a
// FeatureCollection, coordinates longitude then latitude), with its
// reference, serial, repeater, state word, level, spread, day of the latest
// reading (yyyy-MM-dd) and the days since it; those without a position by
// reference, in the summary.
struct GisExport {
    QByteArray geojson;
    int exported = 0;
    QStringList withoutPosition; // "REF (serial N)"
};
GisExport exportForGis(Connection& connection, const QDate& today);

// The export into a file, written whole. Throws IoError or DatabaseError.
GisExport writeGisExport(Connection& connection, const QString& path, const QDate& today);
// The lines that tell the operator what was written.
QStringList gisExportSummary(const GisExport& result, const QString& path);

} // namespace tplus::db
