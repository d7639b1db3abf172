#include "case_name.h"
#include "check_cycle.h"
#include "cycle_timer.h"
#include "fake_serial_port.h"
#include "gateway_settings.h"
#include "io_error.h"
#include "mock_clock.h"
#include "program_dir_fixture.h"

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::gateway;

namespace {

using tplus::test::PrintTo;

// A modem.ini of 22 lines: labels on odd lines, the given values on even ones.
QStringList modemIni(const QStringList& values) {
    QStringList lines;
    for (int i = 0; i < 11; ++i) {
        lines << QStringLiteral("label %1").arg(i + 1);
        lines << (i < values.size() ? values.at(i) : QString());
    }
    return lines;
}

const QStringList kBase{"/dev/ttyUSB1", "3",    "2",     "0", "1", "60000", "no", "no",
                        "mail.example", "user", "secret"};

QStringList with(int valueIndex, const QString& value) {
    QStringList values = kBase;
    values[valueIndex] = value;
    return values;
}

struct SettingsCase {
    const char* name;
    QStringList lines;
    std::function<void(const GatewaySettings&)> check;
};

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTable, GivesTheSettingsInForce) {
    test::ProgramDir dir(false);
    dir.writeLines("modem.ini", GetParam().lines);
    GatewaySettings settings;
    loadModemSettings(settings, dir.file("modem.ini"));
    GetParam().check(settings);
}

INSTANTIATE_TEST_SUITE_P(
    GatewayModemIni, SettingsTable,
    ::testing::Values(
        SettingsCase{"AllValues", modemIni(kBase),
                     [](const GatewaySettings& s) {
                         EXPECT_EQ(s.serial.portName, "/dev/ttyUSB1");
                         EXPECT_EQ(s.serial.baudRate, 9600);
                         EXPECT_EQ(s.serial.dataBits, 8);
                         EXPECT_EQ(s.serial.parity, Parity::None);
                         EXPECT_EQ(s.serial.stopBits, 1);
                         EXPECT_EQ(s.checkInterval, 60000);
                         EXPECT_FALSE(s.deleteAfterProcessing);
                         EXPECT_FALSE(s.stayOpen);
                         EXPECT_EQ(s.mailbox.host, "mail.example");
                         EXPECT_EQ(s.mailbox.user, "user");
                         EXPECT_EQ(s.mailbox.password, "secret");
                     }},
        SettingsCase{"BaudCode6", modemIni(with(1, "6")),
                     [](const GatewaySettings& s) { EXPECT_EQ(s.serial.baudRate, 115200); }},
        SettingsCase{"BaudCode7Unchanged", modemIni(with(1, "7")),
                     [](const GatewaySettings& s) { EXPECT_EQ(s.serial.baudRate, 9600); }},
        SettingsCase{"BaudCode0Unchanged", modemIni(with(1, "0")),
                     [](const GatewaySettings& s) { EXPECT_EQ(s.serial.baudRate, 9600); }},
        SettingsCase{"BaudLowEightBits", modemIni(with(1, "257")),
                     [](const GatewaySettings& s) { EXPECT_EQ(s.serial.baudRate, 2400); }},
        SettingsCase{"SevenDataBits", modemIni(with(2, "1")),
                     [](const GatewaySettings& s) { EXPECT_EQ(s.serial.dataBits, 7); }},
        SettingsCase{"ParityOneIsEven", modemIni(with(3, "1")),
                     [](const GatewaySettings& s) { EXPECT_EQ(s.serial.parity, Parity::Even); }},
        SettingsCase{"ParityTwoIsOdd", modemIni(with(3, "2")),
                     [](const GatewaySettings& s) { EXPECT_EQ(s.serial.parity, Parity::Odd); }},
        SettingsCase{"TwoStopBits", modemIni(with(4, "2")),
                     [](const GatewaySettings& s) { EXPECT_EQ(s.serial.stopBits, 2); }},
        SettingsCase{"DeleteSi", modemIni(with(6, "si")),
                     [](const GatewaySettings& s) { EXPECT_TRUE(s.deleteAfterProcessing); }},
        SettingsCase{"DeleteUpperSiDoesNotCount", modemIni(with(6, "Si")),
                     [](const GatewaySettings& s) { EXPECT_FALSE(s.deleteAfterProcessing); }},
        SettingsCase{"StayOpenAccentedDoesNotCount", modemIni(with(7, QStringLiteral("sí"))),
                     [](const GatewaySettings& s) { EXPECT_FALSE(s.stayOpen); }},
        SettingsCase{"StayOpenSi", modemIni(with(7, "si")),
                     [](const GatewaySettings& s) { EXPECT_TRUE(s.stayOpen); }},
        SettingsCase{"ValuesNotTrimmed", modemIni(with(7, "si ")),
                     [](const GatewaySettings& s) { EXPECT_FALSE(s.stayOpen); }},
        SettingsCase{"IntervalZero", modemIni(with(5, "0")),
                     [](const GatewaySettings& s) { EXPECT_EQ(s.checkInterval, 0); }},
        SettingsCase{"Com0", modemIni(with(0, "COM0")),
                     [](const GatewaySettings& s) { EXPECT_TRUE(s.noModem()); }},
        SettingsCase{"MissingLabelShiftsLaterValues",
                     [] {
                         QStringList lines = modemIni(with(6, "si"));
                         lines.removeAt(12); // the label before the delete flag
                         return lines;
                     }(),
                     [](const GatewaySettings& s) {
                         // "si" now stands on a label line; labels land on the value lines.
                         EXPECT_FALSE(s.deleteAfterProcessing);
                         EXPECT_FALSE(s.stayOpen);
                         EXPECT_EQ(s.mailbox.host, "label 10");
                         EXPECT_EQ(s.mailbox.user, "label 11");
                         EXPECT_EQ(s.mailbox.password, "");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GatewaySettingsLoad, MissingLabelMakesTheIntervalLineALabel) {
    test::ProgramDir dir(false);
    QStringList lines = modemIni(kBase);
    lines.removeAt(4); // a label before line 12
    dir.writeLines("modem.ini", lines);
    GatewaySettings settings;
    try {
        loadModemSettings(settings, dir.file("modem.ini"));
        FAIL() << "a label in the interval line must stop the load";
    } catch (const OperationError& error) {
        EXPECT_EQ(error.text(), "'label 7' is not a valid integer value");
    }
}

struct FailureCase {
    const char* name;
    int valueIndex; // -1: no file
    const char* value;
    const char* message;
};

class SettingsFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SettingsFailure, StopsWithItsTextAndKeepsEarlierValues) {
    test::ProgramDir dir(false);
    const FailureCase& c = GetParam();
    if (c.valueIndex >= 0)
        dir.writeLines("modem.ini", modemIni(with(c.valueIndex, c.value)));
    GatewaySettings settings;
    settings.stayOpen = true;
    try {
        loadModemSettings(settings, dir.file("modem.ini"));
        FAIL() << "the load should stop";
    } catch (const OperationError& error) {
        EXPECT_EQ(error.text(), c.message);
    }
    EXPECT_FALSE(settings.stayOpen) << "the flag is cleared before the file is read";
    if (c.valueIndex < 0) {
        EXPECT_EQ(settings.serial.portName, "COM1");
        return;
    }
    EXPECT_EQ(settings.serial.portName, "/dev/ttyUSB1"); // read before the failure
    EXPECT_EQ(settings.mailbox.host, "");                // after it: unchanged
    if (c.valueIndex == 5) {
        EXPECT_EQ(settings.serial.stopBits, 1);
    }
    EXPECT_EQ(settings.checkInterval, 300000);
}

INSTANTIATE_TEST_SUITE_P(GatewayModemIni, SettingsFailure,
                         ::testing::Values(FailureCase{"NoFile", -1, "", "File not found"},
                                           FailureCase{"BaudNotANumber", 1, "x3",
                                                       "Invalid numeric input"},
                                           FailureCase{"IntervalNotWhole", 5, "60000.5",
                                                       "'60000.5' is not a valid integer value"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GatewaySettingsLoad, AlarmDirectoryIsLineTwelveOfNorquadi) {
    test::ProgramDir dir(false);
    QStringList lines;
    for (int i = 1; i <= 11; ++i)
        lines << QStringLiteral("x%1").arg(i);
    dir.writeLines("eleven.ini", lines);
    lines << "/var/alarmas/"
          << "after";
    dir.writeLines("norquadi.ini", lines);

    GatewaySettings settings;
    loadAlarmDirectory(settings, dir.file("norquadi.ini"));
    EXPECT_EQ(settings.alarmDirectory, "/var/alarmas/");
    loadAlarmDirectory(settings, dir.file("eleven.ini"));
    EXPECT_EQ(settings.alarmDirectory, "") << "eleven lines give an empty directory";
    settings.alarmDirectory = "/kept/";
    loadAlarmDirectory(settings, dir.file("missing.ini"));
    EXPECT_EQ(settings.alarmDirectory, "/kept/");
}

TEST(GatewaySettingsLoad, ReloadKeepsDeleteOnAndAppliesTheInterval) {
    test::ProgramDir dir(false);
    auto line = std::make_shared<test::FakeLine>();
    CheckCycle cycle(test::fakeFactory(line));
    test::MockClock clock(QDateTime({2026, 2, 28}, {23, 59, 59}));
    dir.writeLines("modem.ini", modemIni(with(6, "si")));
    cycle.loadSettings();
    EXPECT_TRUE(cycle.settings().deleteAfterProcessing);
    EXPECT_TRUE(test::cycleTimer(cycle, "Timer2").isActive());
    EXPECT_EQ(test::cycleTimer(cycle, "Timer2").interval(), 60000);
    EXPECT_EQ(cycle.nextCheckCaption(), "01/03/2026 00:00:59");

    dir.writeLines("modem.ini", modemIni(with(5, "0")));
    cycle.loadSettings();
    EXPECT_TRUE(cycle.settings().deleteAfterProcessing) << "a reload never switches it off";
    EXPECT_FALSE(test::cycleTimer(cycle, "Timer2").isActive())
        << "interval 0 stops the periodic check";
}

TEST(GatewaySettingsLoad, NewLineSettingsTakeEffectOnAnOpenPort) {
    test::ProgramDir dir(false);
    auto line = std::make_shared<test::FakeLine>();
    CheckCycle cycle(test::fakeFactory(line));
    cycle.togglePort();
    EXPECT_EQ(line->lastSettings.portName, "COM1");
    dir.writeLines("modem.ini", modemIni(with(1, "6")));
    cycle.loadSettings();
    EXPECT_EQ(line->events, (QList<QString>{"open", "close", "open"}));
    EXPECT_EQ(line->lastSettings.portName, "/dev/ttyUSB1");
    EXPECT_EQ(line->lastSettings.baudRate, 115200);
    EXPECT_TRUE(cycle.line().isOpen());
    cycle.loadSettings();
    EXPECT_EQ(line->events.size(), 3) << "the same settings leave the port alone";
}

TEST(GatewaySettingsLoad, FailedLoadLeavesTheCaptionAndAppliesEarlierValues) {
    test::ProgramDir dir(false);
    auto line = std::make_shared<test::FakeLine>();
    CheckCycle cycle(test::fakeFactory(line));
    dir.writeLines("modem.ini", modemIni(with(5, "abc")));
    EXPECT_THROW(cycle.loadSettings(), OperationError);
    EXPECT_EQ(cycle.nextCheckCaption(), " ");
    EXPECT_EQ(cycle.settings().serial.portName, "/dev/ttyUSB1");
    EXPECT_EQ(test::cycleTimer(cycle, "Timer2").interval(), 300000);
}

struct WaitsCase {
    const char* name;
    QStringList lines; // modem_waits.ini; empty: no file
    int confirmationMs;
    int listingEndMs;
    QString error; // with %1 for the file's path
    int signalQualityMs = 0;
};

class GatewayModemWaits : public ::testing::TestWithParam<WaitsCase> {};

TEST_P(GatewayModemWaits, OptionalFileSetsTheWaits) {
    const WaitsCase c = GetParam();
    test::ProgramDir dir(false);
    if (!c.lines.isEmpty())
        dir.writeLines("modem_waits.ini", c.lines);
    ModemWaits waits;
    QString error;
    try {
        loadModemWaits(waits, dir.file("modem_waits.ini"));
    } catch (const OperationError& e) {
        error = e.text();
    }
    EXPECT_EQ(error, c.error.isEmpty() ? QString() : c.error.arg(dir.file("modem_waits.ini")));
    EXPECT_EQ(waits.confirmationMs, c.confirmationMs);
    EXPECT_EQ(waits.listingEndMs, c.listingEndMs);
    EXPECT_EQ(waits.signalQualityMs, c.signalQualityMs);
}

INSTANTIATE_TEST_SUITE_P(
    Files, GatewayModemWaits,
    ::testing::Values(
        WaitsCase{"NoFile", {}, 120000, 60000, {}},
        WaitsCase{"Both", {"confirmación", "90000", "listado", "30000"}, 90000, 30000, {}},
        WaitsCase{"EmptyLineKeepsTheDefault", {"c", "", "l", "5000"}, 120000, 5000, {}},
        WaitsCase{"ShortFile", {"c", "0"}, 0, 60000, {}},
        WaitsCase{"NotANumber",
                  {"c", "1000", "l", "60 s"},
                  1000,
                  60000,
                  "%1 line 4: '60 s' is not a number of milliseconds from 0 to 3600000"},
        WaitsCase{"TooLong",
                  {"c", "3600001"},
                  120000,
                  60000,
                  "%1 line 2: '3600001' is not a number of milliseconds from 0 to 3600000"},
        WaitsCase{
            "SignalQualityAsked", {"c", "", "l", "", "señal", "5000"}, 120000, 60000, {}, 5000},
        WaitsCase{"SignalQualityNotANumber",
                  {"c", "", "l", "", "s", "si"},
                  120000,
                  60000,
                  "%1 line 6: 'si' is not a number of milliseconds from 0 to 3600000"}),
    [](const ::testing::TestParamInfo<WaitsCase>& info) { return std::string(info.param.name); });

TEST(GatewaySettingsLoad, SettingsLoadReadsTheWaitsBesideModemIni) {
    test::ProgramDir dir(false);
    auto line = std::make_shared<test::FakeLine>();
    CheckCycle cycle(test::fakeFactory(line));
    dir.writeLines("modem.ini", modemIni(with(6, "si")));
    dir.writeLines("modem_waits.ini", {"c", "45000"});
    cycle.loadSettings();
    EXPECT_EQ(cycle.settings().waits.confirmationMs, 45000);
    dir.writeLines("modem_waits.ini", {"c", "x"});
    EXPECT_THROW(cycle.loadSettings(), OperationError);
    EXPECT_EQ(cycle.settings().waits.confirmationMs, 45000);
}

} // namespace
