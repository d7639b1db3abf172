#pragma once

#include "connection.h"

#include <QDate>
#include <QString>

namespace tplus::desktop {

class Dialogs;

inline const char* const kGisExportFilter = "GeoJSON|*.geojson";

// "Export for GIS": the loggers of the database with a position into a
// GeoJSON file the operator names, then a notice of what was written and
// which loggers had no position. Returns the file, empty when cancelled.
// Throws IoError or DatabaseError; nothing is half written.
QString exportForGis(db::Connection& database, Dialogs& dialogs, const QDate& today);

} // namespace tplus::desktop
