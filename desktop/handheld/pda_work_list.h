#pragma once

#include <QString>
#include <QStringList>

namespace tplus::desktop {

// The four boxes of the group "Tarvolin": serial, comment (the reference the
// patrol brings back), latitude, longitude.
struct LoggerBoxes {
    QString serial;
    QString comment;
    QString latitude;
    QString longitude;
    bool operator==(const LoggerBoxes&) const = default;
};

inline constexpr int kCommentMaxLength = 20;

// The work list the handheld loads: two header lines, then one row per
// logger. Rows are known by their serial field.
QStringList workListHeader();
// <serial>,"AA ____ ____","<comment>","<latitude>/<longitude>","","","","",0,0,""
QString workListRow(const LoggerBoxes& boxes);
// The first field without its quotes.
QString rowSerial(const QString& row);
// The boxes a row was made from; fields split at commas outside quotes.
LoggerBoxes boxesFromRow(const QString& row);
// Removes the rows (never the header lines) whose serial field is serial.
void removeRowsOf(QStringList& workList, const QString& serial);
// Why the boxes cannot make a row the handheld reads right (a quote, comma
// or line break in a field, a comment too long); empty when they can.
QString refusedBoxes(const LoggerBoxes& boxes);
// A coordinate typed with a decimal comma ("41,39"), as the patrol file's
// reader takes it, written with a point; any other text as it is.
QString coordinateWithPoint(const QString& text);

} // namespace tplus::desktop
