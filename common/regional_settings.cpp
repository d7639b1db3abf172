#include "regional_settings.h"

#include <QRegularExpression>

#include <optional>

namespace tplus {

namespace {

bool isNumericDayFirst(const QString& format) {
    // Only day, month and year fields, numeric, day before month before year.
    static const QRegularExpression numeric(QStringLiteral("^d{1,2}([./-])M{1,2}\\1y{2,4}$"));
    return numeric.match(format).hasMatch();
}

QString withoutTimeZone(QString format) {
    // "H:mm:ss (t)", "HH:mm:ss t", "h:mm:ss AP tttt": drop the zone and its brackets.
    static const QRegularExpression zone(QStringLiteral("\\s*[(\\[]?t+[)\\]]?"));
    format.remove(zone);
    return format.trimmed();
}

std::optional<RegionalSettings>& override() {
    static std::optional<RegionalSettings> value;
    return value;
}

} // namespace

RegionalSettings RegionalSettings::fromLocale(const QLocale& locale) {
    RegionalSettings s;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    s.shortDateFormat = isNumericDayFirst(shortDate) ? shortDate : QStringLiteral("dd/MM/yyyy");
    if (locale.language() == QLocale::C) {
        s.longTimeFormat = QStringLiteral("HH:mm:ss");
    } else {
        s.longTimeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
        if (s.longTimeFormat.isEmpty())
            s.longTimeFormat = QStringLiteral("HH:mm:ss");
    }
    const QString decimal = locale.decimalPoint();
    s.decimalSeparator = decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0);
    return s;
}

RegionalSettings RegionalSettings::fromSystem() {
    return fromLocale(QLocale::system());
}

const RegionalSettings& RegionalSettings::current() {
    if (!override())
        override() = fromSystem();
    return *override();
}

void RegionalSettings::setCurrent(const RegionalSettings& settings) {
    override() = settings;
}

void RegionalSettings::resetToSystem() {
    override() = fromSystem();
}

} // namespace tplus
