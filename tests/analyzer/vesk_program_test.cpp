// Runs the real vesk on a temporary program directory holding one message
// file, as the gateway starts it, and waits for it to end by itself.
#include "analyzer_fixture.h"
#include "ansi_text_file.h"
#include "vesk_run.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tplus;
using tplus::test::headerLine;
using tplus::test::RecordFields;
using tplus::test::recordFor;
using tplus::test::reportText;

namespace {

using tplus::test::runVesk;
using tplus::test::VeskRun;

TEST(VeskProgram, ADatabaseHeldByAnotherProgramKeepsEveryFileForTheNextPass) {
    tplus::test::ProgramDir dir;
    dir.writeLines("vesk.ini", {"", "1", "", "out/"});
    ASSERT_TRUE(QDir().mkpath(dir.file("out")));
    const QStringList names{"46000,1.vesk", "46000,2.vesk"};
    for (int i = 0; i < names.size(); ++i)
        dir.writeLines(
            names[i],
            {headerLine("3460011122" + QString::number(i)),
             reportText("0012", "01", {recordFor("00", QStringLiteral("000%1").arg(i + 1))})});

    // Another program writes and holds the database past the busy time-out.
    auto other = dir.open();
    ASSERT_TRUE(other->exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(other->exec("INSERT INTO Almacen (nserie) VALUES (1234567)"));
    const VeskRun held = runVesk(dir);
    ASSERT_TRUE(other->exec("ROLLBACK"));

    // Nothing could be stored: a failure for whoever started vesk.
    EXPECT_EQ(held.exitCode, 1) << held.standardError.toStdString();
    EXPECT_EQ(held.standardError.count("stay for the next pass"), 1)
        << held.standardError.toStdString();
    EXPECT_TRUE(held.standardError.contains(names[0])) << held.standardError.toStdString();
    for (const QString& name : names)
        EXPECT_TRUE(QFile::exists(dir.file(name))) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("rejected")));
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt(), 0);
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM Tarvolin").toInt(), 0);

    const VeskRun next = runVesk(dir);
    EXPECT_EQ(next.exitCode, 0) << next.standardError.toStdString();
    for (const QString& name : names)
        EXPECT_FALSE(QFile::exists(dir.file(name))) << name.toStdString();
    db::Query stored = other->query("SELECT nserie, COUNT(*) FROM Recepcion_Tplus GROUP BY nserie "
                                    "ORDER BY nserie");
    ASSERT_EQ(stored.recordCount(), 2);
    EXPECT_EQ(stored.asInteger(0), 1);
    EXPECT_EQ(stored.asInteger(1), 1);
    stored.next();
    EXPECT_EQ(stored.asInteger(0), 2);
    EXPECT_EQ(stored.asInteger(1), 1);
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM Tarvolin").toInt(), 2);
}

TEST(VeskProgram, AnalysesOneMessageFileExportsAndEnds) {
    tplus::test::ProgramDir dir;
    dir.writeLines("vesk.ini", {"", "1", "", "out/"});
    ASSERT_TRUE(QDir().mkpath(dir.file("out")));
    dir.writeLines("46000,5.vesk",
                   {headerLine("34600111222"), reportText("0012", "01", {RecordFields{}})});
    {
        auto db = dir.open();
        ASSERT_TRUE(db->exec("INSERT INTO Tarvolin (nserie, referencia_gis, fecha) "
                             "VALUES (7, 'OLD', 39511)"));
        ASSERT_TRUE(db->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, nivel, "
                             "dispersion, estado, fecha) VALUES (7, 'OLD', 1, 2, 0, 39512)"));
    }

    QProcess vesk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("VESK_PASS_DELAY_MS", "100"); // the 3 s pause after the file stays real
    vesk.setProcessEnvironment(env);
    vesk.setWorkingDirectory(QDir::tempPath());
    vesk.start(QStringLiteral(TPLUS_BIN_DIR "/vesk"), {});
    ASSERT_TRUE(vesk.waitForStarted(10000));
    ASSERT_TRUE(vesk.waitForFinished(60000)) << "vesk did not end by itself";
    const QString err = QString::fromLocal8Bit(vesk.readAllStandardError());
    EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesk.exitCode(), 0) << err.toStdString();

    EXPECT_FALSE(QFile::exists(dir.file("46000,5.vesk")));
    auto db = dir.open();
    db::Query logger = db->query(
        "SELECT referencia_gis, telefono, nserierep, nivel, fecha FROM Tarvolin WHERE nserie = ?",
        {4080073});
    ASSERT_EQ(logger.recordCount(), 1) << err.toStdString();
    EXPECT_EQ(logger.asText(0), "4080073");
    EXPECT_EQ(logger.asText(1), "34600111222");
    EXPECT_EQ(logger.asInteger(2), 12);
    EXPECT_EQ(logger.asInteger(3), 100);
    EXPECT_EQ(logger.asDayNumber(4), 39512);
    EXPECT_EQ(
        db->scalar("SELECT COUNT(*) FROM Recepcion_Tplus WHERE nserie = ?", {4080073}).toInt(), 1);

    // The export of the older logger, in the export directory of the settings.
    const QStringList csv = QDir(dir.file("out")).entryList({"*.csv"}, QDir::Files);
    ASSERT_EQ(csv.size(), 1);
    EXPECT_EQ(readAnsiLines(dir.file("out/" + csv.first())),
              QStringList({"$Date;$Time;nivelOLD;dispersionOLD;estadoOLD", "05/03/2008;1;2;0"}));
    EXPECT_EQ(db->scalar("SELECT fecha FROM Tarvolin WHERE nserie = 7").toInt(), 39512);

    // What the pass did, in one line; nothing of the platform's own notes.
    EXPECT_EQ(err.trimmed().toStdString(),
              "analyzer.pass: 1 file: 1 reading stored, 0 files rejected");
}

} // namespace
