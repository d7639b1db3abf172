#pragma once

#include <QString>
#include <QStringList>

namespace tplus::test {

// A patrol file of the PDA's form: its header line, then one data line per
// logger, serials from firstSerial on, references "P-<serial>", one reading
// each of 25/11/2009. The lines at the given positions (0-based among the data
// lines) carry a status the import refuses.
inline QStringList patrolFileLines(int count, int firstSerial = 10000000,
                                   const QList<int>& refused = {}) {
    QStringList lines{QStringLiteral(R"("Riduzuzaror Brenholt V5.2.0")")};
    lines.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        const int serial = firstSerial + i;
        const QString status = refused.contains(i) ? QStringLiteral("X") : QStringLiteral("L");
        lines << QStringLiteral(R"(%1,"AA","P-%1","41,386/2,175","","","25/11/2009","%2",45,12,"")")
                     .arg(serial)
                     .arg(status);
    }
    return lines;
}

} // namespace tplus::test
