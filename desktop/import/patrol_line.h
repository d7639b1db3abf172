#pragma once

#include <QList>
#include <QString>

namespace tplus::desktop {

// One reading group of a patrol line, as the file writes it (quotes removed).
struct PatrolReading {
    QString date;   // empty: no reading
    QString status; // after the status letters: "0", "1" or the text unchanged
    QString level;
    QString spread;
};

// What one data line of a patrol CSV holds, read by position.
struct PatrolLine {
    QString serial;    // S, also the default reference
    QString reference; // R
    QString latitude;  // coordy
    QString longitude; // coordx
    PatrolReading first;
    QList<PatrolReading> further;
};

// The PDA writes quotes around most fields; they are blanks to the reader.
QString cleanPatrolField(const QString& text);
// "N"/"A" -> "0", "L"/"F" -> "1", anything else unchanged.
QString mapStatusLetter(const QString& status);

// Splits a data line field by field. The reader is position based, not a CSV
// parser: only the coordinates field may hold commas of its own, and the
// line ends at the first blank date or at a last field without a comma.
PatrolLine parsePatrolLine(const QString& line);

// Lines of the PDA's header that come before the first data line: a data
// line has a decimal digit as its fourth character.
int patrolHeaderLineCount(const QStringList& lines);

} // namespace tplus::desktop
