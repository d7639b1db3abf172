#include "ansi_text_file.h"
#include "report_files.h"
#include "report_fixture.h"
#include "report_text.h"

#include <QFile>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

QString sp(int n) {
    return QString(n, QLatin1Char(' '));
}

class ReportText : public ReportFixture {};
// The rows as the database gives them, once per engine.
class ReportTextRows : public OnBothEngines<ReportFixture> {};
TPLUS_ON_BOTH_ENGINES(ReportTextRows);

} // namespace

TEST_P(ReportTextRows, ThreeLoggersLineByLine) {
    addLogger(fixedDb(), {1003, "Zürich-Straße", 0, 0, QDate(2009, 11, 20), 20, 5});
    addLogger(fixedDb(), {1001, "Calle Mayor 1", 0, 0, QDate(2009, 11, 25), 45, 12});
    addLogger(fixedDb(), {1002, "Plaza España", 0, 1, QDate(2009, 11, 25), 80, 30});
    // Not in the fixed report.
    addLogger(liftAndShiftDb(), {9, "L1", 0, 1, QDate(2009, 12, 2)});
    writeMapPicture(m_dir->file("UltPat.bmp"));

    const std::vector<QStringList> pages = reportTextPages(content(OperatingMode::Fixed));
    ASSERT_EQ(pages.size(), 1u);
    const QStringList expected{
        "Kelvaron - Last Patrol - patrol of 25/11/2009",
        "",
        "Last Patrol",
        QString(80, QLatin1Char('=')),
        "Database: t+ (" + fixedDb().spec().describe() + ")",
        "Printed: 26/11/2009 08:30:00",
        "Latest patrol: 25/11/2009",
        "Loggers: 3   Read on that day: 2   Missed: 1   In leak: 1",
        "",
        "Map picture: UltPat.bmp (953 x 627), in the printed and PDF report.",
        "",
        "Reference" + sp(16) + "Serial Latest date  Level  Spread Status       Missed",
        "-------------------- ---------- ----------- ------ ------- ------------ ------",
        "Calle Mayor 1" + sp(14) + "1001 25/11/2009" + sp(6) + "45" + sp(6) + "12 Not Leak",
        "Plaza España" + sp(15) + "1002 25/11/2009" + sp(6) + "80" + sp(6) + "30 Leak",
        "Zürich-Straße" + sp(14) + "1003 20/11/2009" + sp(6) + "20" + sp(7) + "5 Missed" + sp(7) +
            "*",
        "",
        sp(34) + "Page 1 of 1",
    };
    EXPECT_EQ(pages.front(), expected);
    EXPECT_EQ(reportText(pages), expected.join("\r\n") + "\r\n");

    const QString path = m_dir->file("r.txt");
    EXPECT_EQ(writeReportText(content(OperatingMode::Fixed), path), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), tplus::toAnsi(expected.join("\r\n") + "\r\n"));
}

TEST_F(ReportText, WithoutTheMapPictureANoteStandsInItsPlace) {
    addLogger(fixedDb(), {1, "A", 0, 0, QDate(2009, 11, 25)});
    const QStringList page = reportTextPages(content(OperatingMode::Fixed)).front();
    EXPECT_TRUE(page.contains("No map picture yet: UltPat.bmp is written when the map is opened."))
        << page.join('\n').toStdString();
}

TEST_F(ReportText, LongListsRunOverPagesWithTheHeaderOnEach) {
    for (int i = 0; i < 200; ++i)
        addLogger(liftAndShiftDb(), {1000 + i, QStringLiteral("L%1").arg(i, 3, 10, QChar('0')), 0,
                                     i % 2, QDate(2009, 12, 2)});
    const std::vector<QStringList> pages = reportTextPages(content(OperatingMode::LiftAndShift));
    ASSERT_GT(pages.size(), 2u);
    const int count = static_cast<int>(pages.size());
    QStringList references;
    for (int n = 1; n <= count; ++n) {
        const QStringList& page = pages[static_cast<size_t>(n - 1)];
        EXPECT_LE(page.size(), kReportTextLines) << "page " << n;
        EXPECT_EQ(
            page.front(),
            QStringLiteral("Kelvaron - Lift and Shift DataBase Report - patrol of 02/12/2009"));
        EXPECT_EQ(page.contains("Lift and Shift DataBase Report"), n == 1) << "page " << n;
        const qsizetype caption = page.indexOf(QRegularExpression("Reference +Serial .*"));
        EXPECT_GE(caption, 0) << "page " << n;
        EXPECT_EQ(page.back().trimmed(), QStringLiteral("Page %1 of %2").arg(n).arg(count));
        for (const QString& line : page) {
            EXPECT_LE(line.size(), 80) << line.toStdString();
            if (line.contains(QRegularExpression("^L\\d{3} ")))
                references.append(line.section(' ', 0, 0));
        }
    }
    ASSERT_EQ(references.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(references.at(i), QStringLiteral("L%1").arg(i, 3, 10, QChar('0')));
    EXPECT_EQ(reportText(pages).count('\f'), count - 1);
}

// The text report is in the suite's code page: one byte a character, and a
// character the code page has not is said once, not dropped silently.
TEST_F(ReportText, TheFileIsInTheCodePageAndSaysWhatItCouldNotCarry) {
    addLogger(fixedDb(), {1, "Agua-Ñ", 0, 1, QDate(2009, 11, 25)});
    addLogger(fixedDb(), {2, "O'Brien €", 0, 0, QDate(2009, 11, 25)});
    addLogger(fixedDb(), {3, "Ωmega Ω", 0, 0, QDate(2009, 11, 25)});
    const QString path = m_dir->file("r.txt");
    const QString note = writeReportText(content(OperatingMode::Fixed), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("\r\nAgua-\xD1 ")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\r\nO'Brien \x80 ")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\r\n?mega ? ")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("\xC3")) << "UTF-8 in the file";
    EXPECT_EQ(note, "The text report " + path +
                        " is written in the Windows-1252 code page, which has no \"Ω\": each "
                        "such character stands as \"?\" in the file.");
}
