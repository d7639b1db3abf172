#include "ansi_text_file.h"
#include "io_error.h"
#include "line_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tplus;

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(CommonAnsiText, WritesWindows1252WithCrLfAfterEveryLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.txt");
    writeAnsiLines(path, {QStringLiteral("Análisis €"), QString(), QStringLiteral("ñ")});
    EXPECT_EQ(readBytes(path), QByteArray("An\xe1lisis \x80\r\n\r\n\xf1\r\n"));
    EXPECT_EQ(readAnsiLines(path),
              QStringList({QStringLiteral("Análisis €"), QString(), QStringLiteral("ñ")}));
}

TEST(CommonAnsiText, WritingReplacesTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.txt");
    writeAnsiLines(path, {"one", "two", "three"});
    writeAnsiLines(path, {"four"});
    EXPECT_EQ(readBytes(path), QByteArray("four\r\n"));
}

TEST(CommonAnsiText, ReportsAFileThatCannotBeCreated) {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing-folder/x.txt");
    try {
        writeAnsiLines(path, {"a"});
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)))
            << e.what();
    }
}

TEST(CommonLineSettings, ValuesByPositionExactlyAsTheLineReads) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    writeBytes(path, "label\r\nvalue with blanks  \r\n\r\n 7\n");
    const LineSettings s = LineSettings::load(path);
    EXPECT_EQ(s.line(1), QStringLiteral("label"));
    EXPECT_EQ(s.line(2), QStringLiteral("value with blanks  "));
    EXPECT_EQ(s.line(3), QString());
    EXPECT_EQ(s.line(4), QStringLiteral(" 7"));
    // A short file leaves the later values empty.
    EXPECT_EQ(s.line(5), QString());
    EXPECT_EQ(s.line(22), QString());
}

TEST(CommonLineSettings, MissingFileGivesTheFileNotFoundText) {
    QTemporaryDir dir;
    try {
        LineSettings::load(dir.filePath("modem.ini"));
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("File not found"));
    }
}

TEST(CommonErrorTexts, PlatformTexts) {
    EXPECT_EQ(notValidIntegerText("$Z1"), QStringLiteral("'$Z1' is not a valid integer value"));
    EXPECT_EQ(cannotCreateFileText("/x/a.sms", "No such file"),
              QStringLiteral("Cannot create file \"/x/a.sms\". No such file"));
}
