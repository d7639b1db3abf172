#include "ansi_text_file.h"
#include "io_error.h"
#include "line_settings.h"
#include "tmpfs_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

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

// The replacement keeps the mode the file had (another operator's group
// write, an owner-only secret) and leaves no temporary file beside it.
TEST(CommonAnsiText, RewritingKeepsTheFilesModeAndLeavesNothingBeside) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.txt");
    for (const mode_t mode : {mode_t(0600), mode_t(0664)}) {
        writeAnsiLines(path, {"one"});
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        writeAnsiLines(path, {"two"});
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(readBytes(path), QByteArray("two\r\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.txt"});
    }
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

// A member of the program directory's group plants something at a name the
// programs write; the write is refused with its reason and what the name
// leads to stays as it was.
TEST(CommonAnsiText, ANameThatIsALinkOrNotARegularFileIsRefused) {
    QTemporaryDir dir, outside;
    const QString kept = outside.filePath("root-owned.txt");
    writeBytes(kept, "KEEP");
    const QString neverMade = outside.filePath("never-made.txt");
    struct Planted {
        const char* name;
        std::function<bool(const QString&)> plant;
        const char* reason;
    };
    const Planted planted[] = {
        {"link-to-file", [&](const QString& at) { return QFile::link(kept, at); },
         "The name is a symbolic link"},
        {"dangling-link", [&](const QString& at) { return QFile::link(neverMade, at); },
         "The name is a symbolic link"},
        {"link-to-folder", [&](const QString& at) { return QFile::link(outside.path(), at); },
         "The name is a symbolic link"},
        {"folder", [](const QString& at) { return QDir().mkdir(at); },
         "The name is not a regular file"},
        {"fifo", [](const QString& at) { return ::mkfifo(QFile::encodeName(at), 0600) == 0; },
         "The name is not a regular file"},
    };
    const std::pair<const char*, std::function<void(const QString&)>> writers[] = {
        {"writeWholeFile", [](const QString& p) { writeWholeFile(p, "NEW"); }},
        {"writeAnsiLines", [](const QString& p) { writeAnsiLines(p, {"NEW"}); }},
        {"writeRawLines", [](const QString& p) { writeRawLines(p, {"NEW"}); }},
    };
    for (const Planted& kind : planted) {
        for (const auto& [writer, write] : writers) {
            const QString at = dir.filePath(QString::fromLatin1(kind.name) + "-" + writer);
            ASSERT_TRUE(kind.plant(at)) << kind.name;
            try {
                write(at);
                ADD_FAILURE() << writer << " wrote through " << kind.name;
            } catch (const IoError& e) {
                EXPECT_EQ(e.text(), cannotCreateFileText(at, kind.reason)) << writer;
            }
            EXPECT_EQ(readBytes(kept), QByteArray("KEEP")) << writer << " " << kind.name;
            EXPECT_FALSE(QFile::exists(neverMade)) << writer << " " << kind.name;
            EXPECT_FALSE(QFileInfo(outside.filePath(QFileInfo(at).fileName())).exists());
        }
    }
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{"root-owned.txt"});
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

// On a full disk a write either puts the whole file in place or fails with
// the system's reason, leaving the earlier file (or none) where it was.
TEST(CommonAnsiText, FullDiskFailsTheWriteAndKeepsWhatWasThere) {
    struct Case {
        const char* name;
        qint64 leftBytes; // free space when the write starts
        int lineCount;    // lines of 100 characters
        bool fileBefore;  // an earlier version of the file exists
    } cases[] = {
        {"nothing left, new file", 0, 3, false},
        {"nothing left, rewrite", 0, 3, true},
        {"one page left, larger file", 4096, 200, false},
        {"one page left, larger rewrite", 4096, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TmpfsFolder folder;
        if (!folder.mounted())
            GTEST_SKIP() << folder.reason().toStdString();
        const QString path = folder.file(QStringLiteral("pendientes.txt"));
        if (c.fileBefore)
            writeAnsiLines(path, {"earlier line"});
        folder.fill(c.leftBytes);
        const QStringList lines(c.lineCount, QString(100, QLatin1Char('a')));
        try {
            writeAnsiLines(path, lines);
            ADD_FAILURE() << "a full disk took the whole file";
        } catch (const IoError& error) {
            EXPECT_TRUE(error.text().startsWith("Cannot create file \"" + path + "\""))
                << error.what();
            EXPECT_TRUE(error.text().contains("No space left on device")) << error.what();
        }
        if (c.fileBefore)
            EXPECT_EQ(readAnsiLines(path), QStringList{"earlier line"});
        else
            EXPECT_FALSE(QFile::exists(path));
        // No temporary file is left behind to take more space.
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, c.fileBefore ? QStringList({".filler", "pendientes.txt"})
                                     : QStringList{".filler"});
    }
}

TEST(CommonAnsiText, FileThatFitsTheLastPageIsWrittenWhole) {
    test::TmpfsFolder folder;
    if (!folder.mounted())
        GTEST_SKIP() << folder.reason().toStdString();
    folder.fill(8192);
    const QString path = folder.file(QStringLiteral("x.txt"));
    writeRawLines(path, {"one", "two"});
    EXPECT_EQ(readBytes(path), QByteArray("one\r\ntwo\r\n"));
}
