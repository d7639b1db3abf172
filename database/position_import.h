#pragma once

#include "connection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tplus::db {

// A file of references and positions from the utility's GIS: CSV (a
// reference, a longitude and a latitude a line, with "," ";" or a tab
// between them, an optional header naming the columns) or GeoJSON (Point
// features with a "reference" property, as export-gis writes them).
struct PositionLine {
    QString where; // "line 4", "feature 2"
    QString reference;
    double longitude = 0;
    double latitude = 0;
};
struct PositionFile {
    QList<PositionLine> lines;
    QStringList refused; // "line 4: why"
};
// Larger files are refused whole.
inline constexpr qint64 kMaxPositionFileBytes = 64 * 1024 * 1024;
// Throws OperationError when the content is neither form at all.
PositionFile parsePositionFile(const QByteArray& content);

struct PositionImport {
    QStringList matched;   // "line 2: REF"
    QStringList unmatched; // no logger of that reference (case fold)
    QStringList refused;
    QString backupPath; // the copy taken before; empty for a server database
};

// Reads the file and writes coordx and coordy of every logger whose
// reference matches a line, without regard to case, all in one transaction
// after backUp() (which returns the copy's path, and throws to stop the
// import before anything changes). Throws OperationError (file) or
// DatabaseError (nothing written then).
PositionImport importPositions(Connection& connection, const QString& path,
                               const std::function<QString()>& backUp);

QStringList positionImportSummary(const PositionImport& result, const QString& path);

} // namespace tplus::db
