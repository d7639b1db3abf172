#include "report_error.h"
#include "report_files.h"
#include "report_fixture.h"
#include "tmpfs_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

class ReportPdf : public ReportFixture {
protected:
    void addFixedLoggers() {
        addLogger(fixedDb(), {1001, "Calle Mayor 1", 0, 0, QDate(2009, 11, 25), 45, 12});
        addLogger(fixedDb(), {1002, "Plaza España", 0, 1, QDate(2009, 11, 25), 80, 30});
        addLogger(fixedDb(), {1003, "Zürich-Straße", 0, 0, QDate(2009, 11, 20), 20, 5});
        addLogger(fixedDb(), {2001, "Depósito R77", 77, 1, QDate(2009, 11, 26), 9, 9});
    }

    QString writePdf(OperatingMode mode, const QString& name = QStringLiteral("report.pdf")) {
        const QString path = m_dir->file(name);
        writeReportPdf(content(mode), path);
        return path;
    }
};

// The report of each mode's own database, once per engine.
class ReportPdfOfEachDatabase : public OnBothEngines<ReportPdf> {};
TPLUS_ON_BOTH_ENGINES(ReportPdfOfEachDatabase);

// The row of a reference in pdftotext's layout, up to the end of its line.
QString rowOf(const QString& text, const QString& reference) {
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(reference) + QStringLiteral("[^\\n]*"))
            .match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

// Kept for looking at: set TPLUS_SCREENSHOT_DIR to write the first page as a picture.
void keepFirstPage(const QString& pdf, const QString& name) {
    const QString dir = qEnvironmentVariable("TPLUS_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        runTool("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf,
                             QDir(dir).filePath(name)});
}

} // namespace

TEST_F(ReportPdf, ShowsTitlePatrolDayEveryLoggerWithItsStatusAndTheMap) {
    addFixedLoggers();
    writeMapPicture(m_dir->file("UltPat.bmp"));
    const QString pdf = writePdf(OperatingMode::Fixed);

    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Last Patrol")) << text.toStdString();
    EXPECT_TRUE(text.contains("Latest patrol: 25/11/2009")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Loggers: 4 +Read on that day: 2 +Missed: 1 +"
                                                 "In leak: 2")))
        << text.toStdString();
    const struct {
        const char* reference;
        const char* pattern;
    } rows[] = {
        {"Calle Mayor 1", "1001 +25/11/2009 +45 +12 +Not Leak$"},
        {"Plaza España", "1002 +25/11/2009 +80 +30 +Leak$"},
        {"Zürich-Straße", "1003 +20/11/2009 +20 +5 +Missed +\\*$"},
        {"Depósito R77", "2001 +26/11/2009 +9 +9 +Leak$"},
    };
    for (const auto& row : rows) {
        const QString line = rowOf(text, QString::fromUtf8(row.reference)).trimmed();
        EXPECT_TRUE(line.contains(QRegularExpression(QString::fromUtf8(row.pattern))))
            << row.reference << ": " << line.toStdString();
    }
    // Without the strip under the map window's bottom panel.
    EXPECT_EQ(pdfImageSizes(pdf), QStringList{"953 x 627"});
    // The page width (A4 less 15 mm each side: 180 mm) at one resolution both
    // ways: 953 pixels over 7.09 inches.
    EXPECT_EQ(pdfImageResolutions(pdf), QStringList{"135 135"});
    const ToolRun info = runTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.out.contains(QRegularExpression("Title: +Informe Patrulla")))
        << info.out.toStdString();
}

TEST_P(ReportPdfOfEachDatabase, LiftAndShiftReportShowsOnlyItsOwnDatabase) {
    addFixedLoggers();
    addLogger(liftAndShiftDb(), {3001, "Obra Norte", 0, 1, QDate(2009, 12, 2), 60, 20});
    addLogger(liftAndShiftDb(), {3002, "Obra Sur", 0, 0, QDate(2009, 12, 1), 10, 3});
    const QString text = pdfText(writePdf(OperatingMode::LiftAndShift));
    EXPECT_TRUE(text.contains("Lift and Shift DataBase Report")) << text.toStdString();
    EXPECT_TRUE(text.contains("Database: t+it (" + liftAndShiftDb().spec().describe() + ")"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Latest patrol: 02/12/2009"));
    EXPECT_TRUE(rowOf(text, "Obra Norte").contains(QRegularExpression("Leak\\s*$")));
    EXPECT_TRUE(rowOf(text, "Obra Sur").contains(QRegularExpression("Missed +\\*\\s*$")));
    for (const char* fixed : {"Calle Mayor 1", "Plaza España", "Zürich-Straße", "Depósito R77"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(fixed))) << fixed;
}

TEST_F(ReportPdf, TwoHundredLoggersRunOverPagesWithTheHeaderOnEach) {
    for (int i = 0; i < 200; ++i)
        addLogger(fixedDb(), {5000 + i, QStringLiteral("Ref-%1").arg(i, 3, 10, QChar('0')), 0,
                              i % 3 == 0 ? 1 : 0, QDate(2009, 11, 25)});
    writeMapPicture(m_dir->file("UltPat.bmp"));
    const QString pdf = writePdf(OperatingMode::Fixed);
    keepFirstPage(pdf, "report-pdf-page1");
    const int pages = pdfPageCount(pdf);
    ASSERT_GT(pages, 2);
    QStringList seen;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(pdf, page);
        EXPECT_TRUE(text.contains(QRegularExpression("Reference +Serial +Latest date +Level +"
                                                     "Spread +Status +Missed")))
            << "page " << page;
        EXPECT_TRUE(text.contains("Kelvaron - Last Patrol - patrol of 25/11/2009"))
            << "page " << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)))
            << "page " << page;
        for (auto it = QRegularExpression("Ref-\\d{3}").globalMatch(text); it.hasNext();)
            seen.append(it.next().captured(0));
    }
    ASSERT_EQ(seen.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(seen.at(i), QStringLiteral("Ref-%1").arg(i, 3, 10, QChar('0')));
}

TEST_F(ReportPdf, WithoutTheMapPictureTheReportStillRenders) {
    addFixedLoggers();
    const QString pdf = writePdf(OperatingMode::Fixed);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("No map picture yet: UltPat.bmp is written when the map is opened."))
        << text.toStdString();
    EXPECT_FALSE(rowOf(text, "Plaza España").isEmpty());
    EXPECT_TRUE(pdfImageSizes(pdf).isEmpty());
}

TEST_F(ReportPdf, AnUnreadablePictureIsNotedAndTheReportRenders) {
    addFixedLoggers();
    QFile broken(m_dir->file("UltPat.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM not a picture");
    broken.close();
    const QString text = pdfText(writePdf(OperatingMode::Fixed));
    EXPECT_TRUE(text.contains("The map picture UltPat.bmp cannot be read.")) << text.toStdString();
}

TEST_F(ReportPdf, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    addFixedLoggers();
    const QString path = m_dir->file("no-such-folder/report.pdf");
    try {
        writeReportPdf(content(OperatingMode::Fixed), path);
        FAIL() << "no error";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.text().contains(path)) << error.text().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ReportPdf, AFullDiskLeavesNoShortReport) {
    addFixedLoggers();
    writeMapPicture(m_dir->file("UltPat.bmp"));
    const ReportContent report = content(OperatingMode::Fixed);
    for (const ReportFileFormat format : {ReportFileFormat::Pdf, ReportFileFormat::Text}) {
        tplus::test::TmpfsFolder folder;
        if (!folder.mounted())
            GTEST_SKIP() << folder.reason().toStdString();
        folder.fill(0);
        const QString path = folder.file("report");
        try {
            writeReportFile(report, format, path);
            ADD_FAILURE() << "a full disk took the whole report";
        } catch (const ReportError& error) {
            EXPECT_TRUE(error.text().contains(path)) << error.text().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// tplus-report, as a timer runs it.
class ReportTool : public ReportFixture {
protected:
    ToolRun report(const QStringList& arguments) {
        return runTool(QStringLiteral(TPLUS_BIN_DIR "/tplus-report"), arguments);
    }
};

// The program reads either database as databases.ini leads it, once per engine.
class ReportToolOnEitherEngine : public OnBothEngines<ReportTool> {};
TPLUS_ON_BOTH_ENGINES(ReportToolOnEitherEngine);

TEST_P(ReportToolOnEitherEngine, WritesThePdfAndTheTextOfEitherDatabase) {
    addLogger(fixedDb(), {1001, "Calle Mayor 1", 0, 0, QDate(2009, 11, 25)});
    addLogger(liftAndShiftDb(), {3001, "Obra Norte", 0, 1, QDate(2009, 12, 2)});
    writeMapPicture(m_dir->file("UltPat.bmp"));

    const QString pdf = m_dir->file("fixed.pdf");
    ToolRun run = report({"--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Last Patrol"));
    EXPECT_FALSE(rowOf(text, "Calle Mayor 1").isEmpty());
    EXPECT_EQ(pdfImageSizes(pdf), QStringList{"953 x 627"});
    // The shipped project was copied into the program directory.
    EXPECT_TRUE(QFileInfo::exists(m_dir->file("Informe.rav")));

    const QString txt = m_dir->file("lift.txt");
    run = report({"--lift-and-shift", "--txt", txt});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(
        written.startsWith("Kelvaron - Lift and Shift DataBase Report - patrol of 02/12/2009\r\n"));
    EXPECT_TRUE(written.contains(QRegularExpression("\r\nObra Norte +3001 +02/12/2009 .*Leak\r\n")))
        << written.toStdString();
    EXPECT_FALSE(written.contains("Calle Mayor 1"));
}

TEST_F(ReportTool, AnAdaptedProjectIsUsedAndNeverReplaced) {
    addLogger(fixedDb(), {1001, "Calle Mayor 1", 0, 0, QDate(2009, 11, 25)});
    const QString adapted = "title: Parte de patrulla\ndatabase: t+\ndata: loggers\n"
                            "column: reference | Referencia | 20\n";
    QFile project(m_dir->file("Informe.rav"));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write(adapted.toUtf8());
    project.close();
    const QString txt = m_dir->file("r.txt");
    const ToolRun run = report({"--txt", txt});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile out(txt);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()),
              QStringLiteral("Parte de patrulla\r\n%1\r\n\r\nReferencia\r\n%2\r\nCalle Mayor 1\r\n")
                  .arg(QString(80, '='), QString(20, '-')));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(project.readAll()), adapted);
}

TEST_F(ReportTool, ABrokenProjectEndsWithItsLineAndWritesNothing) {
    QFile project(m_dir->file("Informe_it.rav"));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write("title: x\ndatabase: t+it\ndata: loggers\ncolumn: reference | R | 200\n");
    project.close();
    const QString pdf = m_dir->file("r.pdf");
    const ToolRun run = report({"--lift-and-shift", "--pdf", pdf});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(m_dir->file("Informe_it.rav") + " line 4: column width \"200\""))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(ReportTool, AMissingProjectEndsWithItsNameAndWritesNothing) {
    // A tplus-report with no project beside it, in a folder without one.
    QTemporaryDir bin;
    const QString tool = bin.filePath("tplus-report");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TPLUS_BIN_DIR "/tplus-report"), tool));
    const QString pdf = m_dir->file("r.pdf");
    const ToolRun run = runTool(tool, {"--pdf", pdf});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Report project not found: " + m_dir->file("Informe.rav")))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(QFileInfo::exists(m_dir->file("Informe.rav")));
}

TEST_F(ReportTool, AMissingDatabaseEndsWithItsName) {
    m_session.reset();
    ASSERT_TRUE(QFile::remove(m_dir->file("t+it.mdb")));
    const ToolRun run = report({"--lift-and-shift", "--txt", m_dir->file("r.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(m_dir->file("t+it.mdb"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir->file("r.txt")));
}

TEST_F(ReportTool, AWrongCommandLineShowsTheUsage) {
    const QStringList cases[] = {
        {}, {"--pdf"}, {"--txt", ""}, {"--pdf", "a.pdf", "--txt", "b.txt"}, {"--html", "a.html"},
    };
    for (const QStringList& arguments : cases) {
        const ToolRun run = report(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: tplus-report")) << arguments.join(' ').toStdString();
    }
}
