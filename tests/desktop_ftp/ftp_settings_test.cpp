// The FTP settings: the settings query, the settings panel and the progress text.
#include "desktop_fixture.h"
#include "ftp_settings.h"
#include "ftp_settings_panel.h"
#include "io_error.h"
#include "transfer_progress_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

class FtpSettingsTest : public DesktopFixture {
protected:
    // Every row of ftp as "server|user|pass|port|passive".
    QStringList storedRows() {
        QStringList rows;
        for (tplus::db::Query q = fixedDb().query(
                 "SELECT server, \"user\", pass, port, passive FROM ftp ORDER BY server, pass");
             !q.eof(); q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(q.asText(0), q.asText(1), q.asText(2))
                        .arg(q.asInteger(3))
                        .arg(q.asBool(4));
        return rows;
    }
};

// What reaches the ftp table, once per engine.
class FtpSettingsStore : public OnBothEngines<FtpSettingsTest> {};
TPLUS_ON_BOTH_ENGINES(FtpSettingsStore);

} // namespace

TEST_P(FtpSettingsStore, SaveWritesEveryValueAsTypedIntoEveryRow) {
    ASSERT_TRUE(fixedDb().exec("INSERT INTO ftp (server, \"user\", pass, port, passive) "
                               "VALUES ('old', 'old', 'old', 1, ?)",
                               {true}));
    const FtpSettings cases[] = {
        {"ftp.example.org", "patrol", "it's;-- \"x\"", 990, false},
        {"192.0.2.7", "O'Brien", "p@ss word", 21, true},
    };
    for (const FtpSettings& typed : cases) {
        FtpSettingsQuery query(fixedDb());
        query.save(typed);
        const QString row = QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(typed.server, typed.user, typed.pass)
                                .arg(typed.port)
                                .arg(typed.passive);
        EXPECT_EQ(storedRows(), QStringList({row, row}));
        EXPECT_EQ(readFtpSettings(fixedDb()), typed);
        EXPECT_FALSE(query.hasUnsavedEdits());
        EXPECT_EQ(FtpSettingsQuery(fixedDb()).values(), typed);
    }
}

TEST_P(FtpSettingsStore, HeldValuesStayUnwritten) {
    FtpSettingsQuery query(fixedDb());
    const QStringList before = storedRows();
    const FtpSettings typed{"typed.example", "u", "p", 2121, false};
    query.hold(typed);
    EXPECT_EQ(query.values(), typed);
    EXPECT_TRUE(query.hasUnsavedEdits());
    EXPECT_EQ(storedRows(), before);
    EXPECT_EQ(readFtpSettings(fixedDb()).server, QString());
}

TEST_P(FtpSettingsStore, AnEmptyTableIsTold) {
    ASSERT_TRUE(fixedDb().exec("DELETE FROM ftp"));
    EXPECT_THROW(readFtpSettings(fixedDb()), tplus::OperationError);
}

TEST_F(FtpSettingsTest, PanelShowsTheStoredRowWithTheMaskedPassword) {
    FtpSettingsQuery query(fixedDb());
    query.save({"ftp.example.org", "patrol", "hidden-pw", 2121, true});
    FtpSettingsPanel panel(query);
    EXPECT_FALSE(panel.isVisible());
    panel.open();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.serverEdit()->text(), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(panel.userEdit()->text(), QStringLiteral("patrol"));
    EXPECT_EQ(panel.portEdit()->text(), QStringLiteral("2121"));
    EXPECT_TRUE(panel.passiveBox()->isChecked());
    EXPECT_EQ(panel.passiveBox()->text(), QStringLiteral("Pasive Mode"));
    EXPECT_EQ(panel.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(panel.passwordEdit()->text(), QStringLiteral("hidden-pw"));
    EXPECT_NE(panel.passwordEdit()->displayText(), QStringLiteral("hidden-pw"));
}

TEST_P(FtpSettingsStore, PanelCancelKeepsTheTypedValuesUnwrittenAndSaveWritesThem) {
    FtpSettingsQuery query(fixedDb());
    FtpSettingsPanel panel(query);
    panel.open();
    const QStringList before = storedRows();
    panel.serverEdit()->setText("typed.example");
    QTest::keyClicks(panel.passwordEdit(), "typed-pw");
    panel.passiveBox()->setChecked(false);

    QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(storedRows(), before);
    panel.open();
    EXPECT_EQ(panel.serverEdit()->text(), QStringLiteral("typed.example"));
    EXPECT_EQ(panel.passwordEdit()->text(), QStringLiteral("typed-pw"));
    EXPECT_FALSE(panel.passiveBox()->isChecked());

    panel.portEdit()->setText("2121");
    QTest::mouseClick(panel.saveButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(storedRows(), QStringList({"typed.example||typed-pw|2121|0"}));
}

// What is typed stays as typed (no key is dropped) and Save says why a
// port cannot be stored.
TEST_F(FtpSettingsTest, PanelKeepsWhatIsTypedAndRefusesAPortOutOfRange) {
    FtpSettingsQuery query(fixedDb());
    FtpSettingsPanel panel(query);
    panel.open();
    const QStringList before = storedRows();
    for (const char* port : {"ftp", "70000", "", "-1", "0", "123456"}) {
        panel.portEdit()->clear();
        QTest::keyClicks(panel.portEdit(), port);
        EXPECT_EQ(panel.portEdit()->text(), QString::fromLatin1(port));
        try {
            panel.saveButton()->click();
            ADD_FAILURE() << "port " << port << " was saved";
        } catch (const tplus::OperationError& error) {
            EXPECT_EQ(error.text(),
                      QStringLiteral("The port must be 1 to 65535: \"%1\" is not. The settings "
                                     "were not saved.")
                          .arg(port));
        }
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(storedRows(), before);
    }
    panel.portEdit()->clear();
    QTest::keyClicks(panel.portEdit(), "65535");
    panel.saveButton()->click();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(storedRows().constFirst().contains("|65535|"))
        << storedRows().join(',').toStdString();
}

TEST(TransferredText, BytesOfTheSizeWhenKnown) {
    const struct {
        qint64 done, total;
        const char* text;
    } cases[] = {
        {0, 0, "0 bytes"},
        {1234567, 0, "1,234,567 bytes"},
        {1024, 3500000, "1,024 of 3,500,000 bytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transferredText(c.done, c.total), QString::fromLatin1(c.text));
}
