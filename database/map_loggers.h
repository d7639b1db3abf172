#pragma once

#include "connection.h"

#include <QString>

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

// The first logger (by row key) of exactly that reference with a position
// (both coordinates not '0'), or without one; none when there is no such
// logger.
std::optional<MapLogger> mapLogger(Connection& connection, const QString& reference,
                                   bool withPosition);

} // namespace tplus::db
