#pragma once

#include "connection.h"
#include "text_list.h"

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
// checked, else the From day alone. The lists come appended to a compact
// list (into), as the serial list keeps them.
QStringList allTarvolinReferences(db::Connection& connection);
void allTarvolinReferences(db::Connection& connection, db::TextList& into);
// "All Tarvolin" a screen first: its first count references, the rest read
// later by rest() at most part references a call (true once it has read the
// last), and the number of them all from total(), counted part references a
// call (none until the last): statements whose cost grows with the list, for
// after the first screen. The rest is empty when the first part holds them
// all, and the total that part's size.
struct ListInParts {
    db::TextList first;
    std::function<bool(db::Connection&, db::TextList&)> rest;
    std::function<std::optional<int>(db::Connection&)> total;
};
ListInParts allTarvolinInParts(db::Connection& connection, int count, int part);
// The day of the newest patrol logger; none when no patrol logger has a date.
std::optional<int> latestPatrolDay(db::Connection& connection);
// "Leak": every status 1, plus status 3 on the latest patrol day, then the
// repeater loggers with status 1 again (a logger may come twice).
QStringList leakReferences(db::Connection& connection);
void leakReferences(db::Connection& connection, db::TextList& into);
// "Missed": patrol loggers not read on the latest patrol day, then repeater
// loggers marked missed.
QStringList missedReferences(db::Connection& connection);
void missedReferences(db::Connection& connection, db::TextList& into);

// "Search" with "By Date" and with "Leak".
void searchByDate(db::Connection& connection, const DateSelection& dates, db::TextList& into);
void searchLeak(db::Connection& connection, const DateSelection& dates, db::TextList& into);
// "Search" with "Missed": every logger without a reading on the From day.
void searchMissed(db::Connection& connection, const QDate& day, db::TextList& into);

} // namespace tplus::desktop
