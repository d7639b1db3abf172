#pragma once

#include "desktop_fixture.h"
#include "expected_problems.h"
#include "ftp_import.h"
#include "ftp_settings.h"
#include "mock_clock.h"
#include "patrol_rows.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>

namespace tplus::desktop::test {

// A patrol line of one logger with one reading (reference REF-<serial>).
inline QByteArray patrolLine(int serial) {
    return QStringLiteral(
               "%1,\"AA ____ ____\",\"REF-%1\",\"41,386/2,175\",\"\",\"\",\"25/11/2009\","
               "\"L\",45,12,\"\"\r\n")
        .arg(serial, 8, 10, QLatin1Char('0'))
        .toLatin1();
}

// The reasons the import writes down when it ends without importing.
inline QRegularExpression ftpImportReasons() {
    return QRegularExpression(QStringLiteral("^Import from FTP: "));
}

// Records what a transfer showed; can press "Cancel" once bytes have come.
class RecordingDisplay : public TransferDisplay {
public:
    QStringList begun;
    QList<QPair<qint64, qint64>> shown; // (done, total), in order
    int ended = 0;
    bool cancelOnFirstBytes = false;

    void begin(const QString& what, std::function<void()> cancel) override {
        begun << what;
        m_cancel = std::move(cancel);
    }
    void progress(qint64 done, qint64 total) override {
        shown.append({done, total});
        if (cancelOnFirstBytes && done > 0 && m_cancel)
            m_cancel();
    }
    void end() override {
        ++ended;
        m_cancel = nullptr;
    }

private:
    std::function<void()> m_cancel;
};

// The desktop fixture with an FTP import on a client of the test's choice,
// the fixed-mode start done, and both databases holding one logger each.
class FtpImportFixture : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        addLogger(fixedDb(), {1, "F1", 0, 0, QDate(2009, 11, 20)});
        addLogger(liftAndShiftDb(), {2, "L1", 0, 0, QDate(2009, 11, 25)});
        addReading(liftAndShiftDb(), {"L1", QDate(2009, 11, 25), 0});
        makeController().startUp();
        m_starts.clear();
        m_settings = std::make_unique<FtpSettingsQuery>(fixedDb());
    }
    void TearDown() override {
        m_import.reset();
        m_settings.reset();
        DesktopFixture::TearDown();
    }

    void makeImport(FtpClient& client) {
        m_import = std::make_unique<FtpImport>(*m_controller, m_dialogs, client);
        m_import->setTransferDisplay(&m_display);
    }
    void storeSettings(const FtpSettings& s) { m_settings->save(s); }
    void toLiftAndShift() {
        m_controller->switchMode();
        m_starts.clear();
    }
    // "Import from FTP" answered "Yes".
    void runImport() {
        m_dialogs.confirmAnswers = {true};
        m_import->importFromFtp();
    }
    // A failed or cancelled import: nothing of the lift and shift data is
    // lost, the panel is closed with the connection, nothing is left behind.
    void expectLiftAndShiftDataKept(const FtpClient& client) {
        EXPECT_EQ(tplus::test::rowCount(liftAndShiftDb(), "Tarvolin"), 1);
        EXPECT_EQ(tplus::test::rowCount(liftAndShiftDb(), "Recepcion_Tplus"), 1);
        EXPECT_EQ(m_controller->serialList().items(), QStringList({"L1"}));
        EXPECT_FALSE(m_import->panel().visible);
        EXPECT_EQ(m_import->panel().caption, QString::fromLatin1(kSelectFileCaption));
        EXPECT_FALSE(client.isOpen());
        EXPECT_TRUE(m_starts.isEmpty());
        EXPECT_TRUE(downloadFolder().isEmpty()) << downloadFolder().join(' ').toStdString();
    }

    // What is left in the download folder.
    QStringList downloadFolder() const {
        return QDir(m_dir->file(QString::fromLatin1(kFtpDownloadFolder)))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The storage day of the readings.
    tplus::test::MockClock m_clock{QDateTime(QDate(2009, 12, 1), QTime(10, 0))};
    std::unique_ptr<FtpSettingsQuery> m_settings;
    std::unique_ptr<FtpImport> m_import;
    RecordingDisplay m_display;
};

} // namespace tplus::desktop::test
