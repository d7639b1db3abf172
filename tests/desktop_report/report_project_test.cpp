#include "report_error.h"
#include "report_project.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tplus::desktop;

namespace {

const char* const kValid = "title: Last Patrol\n"
                           "database: t+\n"
                           "data: loggers\n"
                           "column: reference | Reference | 20\n";

QString errorOf(const QString& text) {
    try {
        parseReportProject(text, QStringLiteral("/site/Informe.rav"));
    } catch (const ReportError& error) {
        return error.text();
    }
    return QString();
}

} // namespace

TEST(ReportProject, ShippedProjectsNameTheirTitleDatabaseAndPicture) {
    const struct {
        const char* file;
        const char* title;
        const char* database;
    } cases[] = {{"Informe.rav", "Last Patrol", "t+"},
                 {"Informe_it.rav", "Lift and Shift DataBase Report", "t+it"}};
    for (const auto& c : cases) {
        const ReportProject p =
            readReportProject(QDir(QStringLiteral(TPLUS_BIN_DIR)).filePath(c.file));
        EXPECT_EQ(p.title, QLatin1String(c.title)) << c.file;
        EXPECT_EQ(p.database, QLatin1String(c.database)) << c.file;
        EXPECT_EQ(p.picture, QStringLiteral("BitMap1")) << c.file;
        EXPECT_EQ(p.footer, QStringLiteral("Page %p of %m")) << c.file;
        ASSERT_EQ(p.columns.size(), 7u) << c.file;
        EXPECT_EQ(p.columns.front().field, ReportField::Reference);
        EXPECT_EQ(p.columns.back().field, ReportField::Missed);
    }
}

TEST(ReportProject, ReadsEveryKeyAndSkipsCommentsAndBlankLines) {
    const ReportProject p = parseReportProject(
        QStringLiteral("# a comment\r\n\r\ntitle:  Último  \r\ndatabase: t+it\r\ndata: loggers\r\n"
                       "picture: BitMap1\r\nheader: %title\r\nline: one %loggers\r\n"
                       "line: two 100%%\r\ncolumn: serial|Serial|8\r\n"
                       "column: status | Status | 9\r\nfooter: %p/%m\r\n"),
        QStringLiteral("x.rav"));
    EXPECT_EQ(p.title, QStringLiteral("Último"));
    EXPECT_EQ(p.database, QStringLiteral("t+it"));
    EXPECT_EQ(p.header, QStringLiteral("%title"));
    EXPECT_EQ(p.lines, (QStringList{"one %loggers", "two 100%%"}));
    ASSERT_EQ(p.columns.size(), 2u);
    EXPECT_EQ(p.columns[0].field, ReportField::Serial);
    EXPECT_EQ(p.columns[0].caption, QStringLiteral("Serial"));
    EXPECT_EQ(p.columns[0].width, 8);
    EXPECT_EQ(p.columns[1].field, ReportField::Status);
    EXPECT_EQ(p.footer, QStringLiteral("%p/%m"));
}

TEST(ReportProject, ABrokenProjectNamesTheFileTheLineAndTheValue) {
    const struct {
        QString text;
        const char* expected;
    } cases[] = {
        {QString(kValid) + "colum: x", "/site/Informe.rav line 5: unknown key \"colum\""},
        {QString(kValid) + "no colon here", "line 5: \"no colon here\" is not"},
        {QString(kValid) + "title: again", "line 5: a second \"title:\" line"},
        {QString(kValid).replace("database: t+", "database: /etc/passwd"),
         "line 2: database \"/etc/passwd\" is neither t+ nor t+it"},
        {QString(kValid).replace("data: loggers", "data: readings"),
         "line 3: unknown data \"readings\""},
        {QString(kValid) + "column: colour | Colour | 5",
         "line 5: unknown column field \"colour\""},
        {QString(kValid) + "column: serial | Serial | wide",
         "line 5: column width \"wide\" is not a number"},
        {QString(kValid) + "column: serial | Serial | 0", "line 5: column width \"0\""},
        {QString(kValid) + "column: serial | Serial", "line 5: column \"serial | Serial\" is not"},
        {QString(kValid) + "footer: Page %page", "line 5: unknown field \"%page\""},
        {QString(kValid) + "line: 50% done", "line 5: unknown field \"%\""},
        {QString(kValid).replace("title: Last Patrol\n", ""),
         "/site/Informe.rav: no \"title:\" line"},
        {QString(kValid).replace("column: reference | Reference | 20\n", ""),
         "no \"column:\" line"},
        // 20 + 1 + 60 = 81 columns: more than a text page.
        {QString(kValid) + "column: serial | Serial | 60",
         "the columns are 81 characters wide, more than the 80"},
        {QString(), "no \"title:\" line"},
    };
    for (const auto& c : cases) {
        const QString error = errorOf(c.text);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Report project /site/Informe.rav")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.expected)))
            << c.text.toStdString() << "\n-> " << error.toStdString();
    }
    // 20 + 1 + 59 = 80 fits.
    EXPECT_EQ(errorOf(QString(kValid) + "column: serial | Serial | 59"), QString());
}

TEST(ReportProject, AMissingFileIsNamedInTheError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Informe.rav"));
    try {
        readReportProject(path);
        FAIL() << "no error";
    } catch (const ReportError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Report project not found: ") + path);
    }
}
