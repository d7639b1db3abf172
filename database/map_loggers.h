#pragma once

#include "connection.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tplus::db {

// A logger as the map's markers show it.
struct MapLogger {
    QString latitude;  // coordy
    QString longitude; // coordx
    QString reference;
    QString status;
    QString dayText; // short date form
    QString level;
    QString spread;
};

// Of one reference, the first logger (by row key) of exactly that text with
// a position (both coordinates not '0') and the first without one (both '0');
// none where there is no such logger.
struct MapLoggersOf {
    std::optional<MapLogger> placed;
    std::optional<MapLogger> unplaced;
};

// The loggers of every reference of the list, found together.
QHash<QString, MapLoggersOf> mapLoggers(Connection& connection, const QStringList& references);

} // namespace tplus::db
