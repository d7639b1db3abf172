// The quoted date forms of the statements: what parses is a real day, and a
// day written in either regional short form reads back as the same day.
#include "date_forms.h"
#include "day_count.h"
#include "fuzz_support.h"
#include "regional_settings.h"
#include "short_date.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus;
    const QString text = QString::fromUtf8(fuzz::inputBytes(data, size));
    const std::optional<QDate> date = db::parseDateForm(text);
    const std::optional<int> day = db::parseDateFormToDayNumber(text);
    TPLUS_FUZZ_CHECK(date.has_value() == day.has_value(), text);
    if (!date)
        return 0;
    TPLUS_FUZZ_CHECK(date->isValid(), text);
    TPLUS_FUZZ_CHECK(fromDayNumber(*day) == *date, text);

    RegionalSettings settings = RegionalSettings::fromLocale(QLocale::c());
    settings.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    const QString written = shortDateText(*date, settings);
    TPLUS_FUZZ_CHECK(db::parseDateForm(written) == date, text + QStringLiteral(" -> ") + written);
    TPLUS_FUZZ_CHECK(parseShortDate(written, settings) == *date,
                     text + QStringLiteral(" -> ") + written);
    if (date->year() >= 2000 && date->year() <= 2099) {
        settings.shortDateFormat = QStringLiteral("d/M/yy");
        const QString shortYear = shortDateText(*date, settings);
        TPLUS_FUZZ_CHECK(db::parseDateForm(shortYear) == date,
                         text + QStringLiteral(" -> ") + shortYear);
        TPLUS_FUZZ_CHECK(parseShortDate(shortYear, settings) == *date,
                         text + QStringLiteral(" -> ") + shortYear);
    }
    return 0;
}
