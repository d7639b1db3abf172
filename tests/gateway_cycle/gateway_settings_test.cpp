#include "case_name.h"
#include "check_cycle.h"
#include "cycle_timer.h"
#include "expected_problems.h"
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
        EXPECT_EQ(error.text(), dir.file("modem.ini") +
                                    " line 12: \"label 7\": not a valid integer value: "
                                    "expected whole milliseconds, 0 for no periodic check");
    }
}

struct FailureCase {
    const char* name;
    int valueIndex; // -1: no file
    const char* value;
    const char* message; // "%1": the file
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
        EXPECT_EQ(error.text(), QString::fromUtf8(c.message).arg(dir.file("modem.ini")));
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

INSTANTIATE_TEST_SUITE_P(
    GatewayModemIni, SettingsFailure,
    ::testing::Values(FailureCase{"NoFile", -1, "", "File not found: %1"},
                      FailureCase{"BaudNotANumber", 1, "x3",
                                  "%1 line 4: \"x3\": Invalid numeric input: expected a "
                                  "baud code, 1 to 6"},
                      FailureCase{"IntervalNotWhole", 5, "60000.5",
                                  "%1 line 12: \"60000.5\": not a valid integer value: "
                                  "expected whole milliseconds, 0 for no periodic check"},
                      FailureCase{"IntervalWithItsUnit", 5, "5 min",
                                  "%1 line 12: \"5 min\": not a valid integer value: "
                                  "expected whole milliseconds, 0 for no periodic check"}),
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

// The mailbox password is used only from a modem.ini that other users cannot
// read; the modem settings count either way.
TEST(GatewaySettingsLoad, MailboxPasswordOthersCanReadIsRefused) {
    using P = QFileDevice;
    const P::Permissions owner = P::ReadOwner | P::WriteOwner;
    struct {
        const char* name;
        P::Permissions permissions;
        QString password;
        bool refused;
    } const cases[] = {
        {"owner only", owner, "secret", false},
        {"owner and group", owner | P::ReadGroup | P::WriteGroup, "secret", false},
        {"everyone", owner | P::ReadGroup | P::ReadOther, "secret", true},
        {"everyone, without a password", owner | P::ReadGroup | P::ReadOther, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProgramDir dir(false);
        dir.writeLines("modem.ini", modemIni(with(10, c.password)));
        ASSERT_TRUE(QFile::setPermissions(dir.file("modem.ini"), c.permissions));
        GatewaySettings settings;
        settings.mailbox = {"old.example", "old", "old-password"};
        QString refusal;
        try {
            loadModemSettings(settings, dir.file("modem.ini"));
        } catch (const OperationError& error) {
            refusal = error.text();
        }
        EXPECT_EQ(settings.serial.portName, "/dev/ttyUSB1");
        EXPECT_EQ(settings.checkInterval, 60000);
        if (c.refused) {
            EXPECT_TRUE(refusal.contains("chmod o-rwx " + dir.file("modem.ini")))
                << refusal.toStdString();
            EXPECT_FALSE(refusal.contains("secret")) << refusal.toStdString();
            EXPECT_EQ(settings.mailbox.host, "") << "no mailbox is read with it";
            EXPECT_EQ(settings.mailbox.password, "");
        } else {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(settings.mailbox.host, "mail.example");
            EXPECT_EQ(settings.mailbox.password, c.password);
        }
    }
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

namespace {

// What pellinor --check says of a program directory; "%1" stands for it.
struct CheckCase {
    const char* name;
    std::function<void(const test::ProgramDir&)> write;
    QStringList problems;
};

class SettingsCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SettingsCheck, NamesEveryProblemWithItsFileAndLine) {
    test::ProgramDir dir(false);
    GetParam().write(dir);
    QStringList expected;
    for (const QString& problem : GetParam().problems)
        expected << problem.arg(dir.path());
    EXPECT_EQ(gatewaySettingsProblems(dir.path()), expected);
}

// A load of the gateway (at its start, at every activation) tells each of
// them too, with the same text: the first error as such, the others as
// problems, each once. A missing modem.ini never comes this far: the start
// refuses it with the text of the check.
TEST_P(SettingsCheck, TheLoadTellsEachOfThemOnce) {
    if (GetParam().problems.value(0).startsWith("Cannot read the settings file"))
        GTEST_SKIP() << "refused before any load";
    test::ProgramDir dir(false);
    GetParam().write(dir);
    QStringList expected;
    for (const QString& problem : GetParam().problems)
        expected << problem.arg(dir.path());
    auto line = std::make_shared<test::FakeLine>();
    CheckCycle cycle(test::fakeFactory(line));
    const auto load = [&cycle] {
        test::ExpectedProblems reported;
        QStringList told;
        try {
            cycle.loadSettings();
        } catch (const OperationError& error) {
            told << error.text();
        }
        return told << reported.texts();
    };
    QStringList told = load();
    // A reload says its error again (the window tells it once) but no problem twice.
    const QStringList again = load();
    EXPECT_TRUE(again.size() <= 1 && (again.isEmpty() || again.first() == told.first()))
        << again.join('\n').toStdString();
    told.sort();
    expected.sort();
    EXPECT_EQ(told, expected);
}

void sound(const test::ProgramDir& dir) {
    dir.writeLines("modem.ini", modemIni(kBase));
}

INSTANTIATE_TEST_SUITE_P(
    GatewayFiles, SettingsCheck,
    ::testing::Values(
        CheckCase{"Sound", sound, {}},
        CheckCase{"NoModemIni",
                  [](const test::ProgramDir&) {},
                  {"Cannot read the settings file %1/modem.ini: No such file or directory"}},
        CheckCase{
            "TwoLines",
            [](const test::ProgramDir& dir) {
                dir.writeLines("modem.ini", {"Puerto", "/dev/ttyUSB0"});
            },
            {
                "%1/modem.ini: 2 lines: expected 22, a label line before each value; the "
                "lines missing read as empty",
                "%1/modem.ini line 4: \"\": Invalid numeric input: expected a baud code, 1 "
                "to 6 (the file has 2 of its 22 lines)",
                "%1/modem.ini line 6: \"\": expected the data bits code, \"1\" (7 bits) or "
                "\"2\" (8 bits); the data bits stay as they were",
                "%1/modem.ini line 8: \"\": expected the parity code, \"0\" none, \"1\" even "
                "or \"2\" odd; the parity stays as it was",
                "%1/modem.ini line 10: \"\": expected the stop bits code, \"1\" or \"2\"; the "
                "stop bits stay as they were",
                "%1/modem.ini line 12: \"\": not a valid integer value: expected whole "
                "milliseconds, 0 for no periodic check (the file has 2 of its 22 lines)",
            }},
        CheckCase{"Typos",
                  [](const test::ProgramDir& dir) {
                      QStringList values = kBase;
                      values[1] = "7";
                      values[5] = "5 min";
                      values[6] = "yes";
                      values[7] = "Si";
                      dir.writeLines("modem.ini", modemIni(values));
                  },
                  {"%1/modem.ini line 4: \"7\": expected a baud code, 1 to 6: the rate stays as "
                   "it was",
                   "%1/modem.ini line 12: \"5 min\": not a valid integer value: expected whole "
                   "milliseconds, 0 for no periodic check",
                   "%1/modem.ini line 14: \"yes\": expected \"si\" or \"no\" (delete after "
                   "processing); the deletion after processing is left as it was",
                   "%1/modem.ini line 16: \"Si\": expected \"si\" or \"no\" (window stays open); "
                   "taken as \"no\""}},
        CheckCase{"WaitsAndAlarmFolder",
                  [](const test::ProgramDir& dir) {
                      sound(dir);
                      dir.writeLines("modem_waits.ini", {"Confirmación", "2 min"});
                      QStringList alarm;
                      for (int i = 1; i <= 11; ++i)
                          alarm << "x";
                      dir.writeLines("norquadi.ini", alarm << "/var/alarmas");
                  },
                  {"%1/modem_waits.ini line 2: '2 min' is not a number of milliseconds from 0 "
                   "to 3600000",
                   "%1/norquadi.ini line 12: \"/var/alarmas\": expected a folder ending in \"/\": "
                   "every alarm file's name begins with this text, so the alarm files go "
                   "beside the folder"}},
        CheckCase{"MailboxPasswordOthersCanRead",
                  [](const test::ProgramDir& dir) {
                      sound(dir);
                      QFile::setPermissions(dir.file("modem.ini"),
                                            QFile::permissions(dir.file("modem.ini")) |
                                                QFile::ReadOther);
                  },
                  {"%1/modem.ini holds the mailbox password and other users can read it: it was "
                   "not used. Make it unreadable for others (chmod o-rwx %1/modem.ini)"}},
        CheckCase{"ShortAlarmFile",
                  [](const test::ProgramDir& dir) {
                      sound(dir);
                      dir.writeLines("norquadi.ini", {"a", "b"});
                  },
                  {"%1/norquadi.ini: 2 lines: line 12, the alarm directory, is missing; alarm "
                   "files go to the program directory"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A normal load says what it did with a yes/no line that is neither.
TEST(GatewaySettingsLoad, AYesNoLineThatIsNeitherIsToldWithWhatItDid) {
    test::ProgramDir dir(false);
    QStringList values = kBase;
    values[6] = "yes";
    values[7] = "si";
    dir.writeLines("modem.ini", modemIni(values));
    GatewaySettings settings;
    QStringList notes;
    loadModemSettings(settings, dir.file("modem.ini"), &notes);
    EXPECT_FALSE(settings.deleteAfterProcessing);
    EXPECT_TRUE(settings.stayOpen);
    EXPECT_EQ(notes, QStringList{dir.file("modem.ini") +
                                 " line 14: \"yes\": expected \"si\" or \"no\" (delete after "
                                 "processing); the deletion after processing is left as it was"});
}

} // namespace
