#pragma once

#include "connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace tplus::desktop {

// What the date panel holds for a search.
struct DateSelection {
    QDateTime from;
    QDateTime to;
    bool range = false; // the range box
};

// The filters over the store's lists; each throws db::DatabaseError when
// refused. The date panel gives a from-to range of days with the range box
// checked, else the From day alone.
QStringList allTarvolinReferences(db::Connection& connection);
// "All Tarvolin" a screen first: its first count references, the rest read
// later by rest(), and the number of them all. The rest is empty when the
// first part holds them all.
struct ListInParts {
    QStringList first;
    std::function<QStringList(db::Connection&)> rest;
    int total = 0;
};
ListInParts allTarvolinInParts(db::Connection& connection, int count);
// The day of the newest patrol logger; none when no patrol logger has a date.
std::optional<int> latestPatrolDay(db::Connection& connection);
// "Leak": every status 1, plus status 3 on the latest patrol day, then the
// repeater loggers with status 1 again (a logger may come twice).
QStringList leakReferences(db::Connection& connection);
// "Missed": patrol loggers not read on the latest patrol day, then repeater
// loggers marked missed.
QStringList missedReferences(db::Connection& connection);

// "Search" with "By Date" and with "Leak".
QStringList searchByDate(db::Connection& connection, const DateSelection& dates);
QStringList searchLeak(db::Connection& connection, const DateSelection& dates);
// "Search" with "Missed": every logger without a reading on the From day.
QStringList searchMissed(db::Connection& connection, const QDate& day);

} // namespace tplus::desktop
