#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace tplus {

// The three regional values the programs rely on, taken from the system
// locale. The suite needs numeric day-first dates, so a locale whose short
// date form is not numeric day-month-year gets dd/MM/yyyy.
struct RegionalSettings {
    QString shortDateFormat; // Qt date format, e.g. "d/M/yy" or "dd/MM/yyyy"
    QString longTimeFormat;  // Qt time format, e.g. "H:mm:ss"
    QChar decimalSeparator;

    static RegionalSettings fromLocale(const QLocale& locale);
    static RegionalSettings fromSystem();

    // Settings in force for this process: the system's unless a test pinned others.
    static const RegionalSettings& current();
    static void setCurrent(const RegionalSettings& settings);
    static void resetToSystem();
};

} // namespace tplus
