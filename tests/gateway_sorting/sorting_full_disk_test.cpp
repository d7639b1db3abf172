#include "io_error.h"
#include "pause.h"
#include "program_start.h"
#include "sorting_pass.h"
#include "tmpfs_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::gateway;

namespace {

const QByteArray kHeader = "+CMGL: 1,\"REC UNREAD\",\"+34600111222\",,\"08/05/07,08:40:12+08\"";
const QByteArray kAlarm = "12:34 Ch \"000000000000000002050000070508\"";
const QByteArray kReport = "vesk0012,01,0004D2A06414004C080305140E";

// A program folder on a full disk: whatever the pass cannot write whole must
// not appear as an empty file, so that the cycle keeps the SMS on the SIM.
class GatewaySortingFullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_folder.mounted())
            GTEST_SKIP() << m_folder.reason().toStdString();
        ASSERT_TRUE(QDir(m_folder.path()).mkpath("histo"));
        setPauseFunction([](int) {});
        setProgramStarter([this](const ProgramStartRequest& request) {
            m_started << request.name;
            return true;
        });
    }
    void TearDown() override {
        setPauseFunction({});
        setProgramStarter({});
    }
    QStringList filesLeft() const {
        QStringList names;
        for (const QString& sub : {QString(), QStringLiteral("histo")})
            for (const QString& name :
                 QDir(m_folder.file(sub)).entryList(QDir::Files | QDir::Hidden, QDir::Name))
                names << (sub.isEmpty() ? name : sub + "/" + name);
        return names;
    }

    test::TmpfsFolder m_folder;
    QStringList m_started;
};

TEST_F(GatewaySortingFullDisk, NothingWrittenHalfAndNothingStarted) {
    struct Case {
        const char* name;
        QList<QByteArray> listing;
    } cases[] = {
        {"alarm", {kHeader, kAlarm}},
        {"report", {kHeader, kReport}},
        {"history only", {kHeader, "a text for nobody"}},
    };
    m_folder.fill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SortingPass pass(m_folder.path(), QString(),
                         [] { return QDateTime(QDate(2008, 5, 7), QTime(8, 40, 12)); });
        try {
            pass.run(c.listing);
            ADD_FAILURE() << "the pass took a full disk for written files";
        } catch (const OperationError& error) {
            EXPECT_TRUE(error.text().contains("No space left on device")) << error.what();
        }
        EXPECT_EQ(filesLeft(), QStringList{".filler"});
        EXPECT_FALSE(m_started.contains("vesk.exe"));
    }
}

TEST_F(GatewaySortingFullDisk, EntriesKeptFromAnEarlierPassStayForTheNext) {
    const QByteArray pending = kHeader + "\r\n" + kReport + "\r\n";
    {
        QFile file(m_folder.file("pendientes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(pending), pending.size());
    }
    m_folder.fill();
    SortingPass pass(m_folder.path(), QString(),
                     [] { return QDateTime(QDate(2008, 5, 7), QTime(8, 40, 12)); });
    EXPECT_THROW(pass.run({}), OperationError);
    QFile file(m_folder.file("pendientes.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pending);
}

} // namespace
