#include "ce_tools.h"
#include "device_link.h"
#include "device_path.h"
#include "pda_test_support.h"
#include "wait_until.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tplus;
using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

QStringList names(const QList<DeviceFileInfo>& entries) {
    QStringList out;
    for (const DeviceFileInfo& entry : entries)
        out << entry.fileName;
    return out;
}

// Lets the thread held in the FIFO's open go on.
void releaseFifo(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

class DeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = makeHandheld(dir);
        exportDir = root + "/My Documents/Dazavivuz Export";
    }
    tplus::test::ProgramDir dir{false};
    QString root;
    QString exportDir;
    RecordedProgress progress;
    DeviceLink link{{}, recordingProgress(progress)};
};

struct ListingCase {
    const char* name;
    const char* directory;
    const char* filter;
    DeviceAttributes attributes;
    bool recurse;
    QStringList expected;
};

TEST_F(DeviceLinkTest, ListsAFolderByFilterAndAttributes) {
    writeBytes(exportDir + "/a.csv", "12345");
    writeBytes(exportDir + "/B.CSV", "x");
    writeBytes(exportDir + "/c.txt", "x");
    writeBytes(exportDir + "/.hidden.csv", "x");
    writeBytes(exportDir + "/ro.csv", "x");
    QFile::setPermissions(exportDir + "/ro.csv", QFile::ReadOwner | QFile::ReadOther);
    QDir().mkpath(exportDir + "/dir.csv");
    QDir().mkpath(exportDir + "/sub");
    writeBytes(exportDir + "/sub/d.csv", "x");

    const DeviceAttributes none;
    const ListingCase cases[] = {
        {"all csv",
         "\\My Documents\\Dazavivuz Export",
         "*.csv",
         none,
         false,
         {".hidden.csv", "a.csv", "B.CSV", "dir.csv", "ro.csv"}},
        {"other letter case of the folder",
         "\\my documents\\DAZAVIVUZ EXPORT\\",
         "*.csv",
         none,
         false,
         {".hidden.csv", "a.csv", "B.CSV", "dir.csv", "ro.csv"}},
        {"read-only", "\\My Documents\\Dazavivuz Export", "*.csv", ffReadOnly, false, {"ro.csv"}},
        {"hidden", "\\My Documents\\Dazavivuz Export", "*.csv", ffHidden, false, {".hidden.csv"}},
        {"folders", "\\My Documents\\Dazavivuz Export", "*.csv", ffDirectory, false, {"dir.csv"}},
        {"files",
         "\\My Documents\\Dazavivuz Export",
         "*.csv",
         ffArchive,
         false,
         {".hidden.csv", "a.csv", "B.CSV", "ro.csv"}},
        {"all of a set",
         "\\My Documents\\Dazavivuz Export",
         "*.csv",
         ffReadOnly | ffArchive,
         false,
         {"ro.csv"}},
        {"a set nothing has",
         "\\My Documents\\Dazavivuz Export",
         "*.csv",
         ffReadOnly | ffHidden,
         false,
         {}},
        {"other filter", "\\My Documents\\Dazavivuz Export", "*.txt", none, false, {"c.txt"}},
        {"into subfolders", "\\My Documents\\Dazavivuz Export", "d.csv", none, true, {"d.csv"}},
        {"missing folder", "\\My Documents\\Nowhere", "*.csv", none, false, {}},
        {"a path out of the root", "\\My Documents\\..\\..", "*", none, false, {}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCEFindFile search;
        search.directory = QString::fromLatin1(c.directory);
        search.filter = QString::fromLatin1(c.filter);
        search.attributes = c.attributes;
        search.recurse = c.recurse;
        const std::optional<QList<DeviceFileInfo>> found = link.find(search);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(names(*found), c.expected);
    }

    TCEFindFile search;
    search.directory = "\\My Documents\\Dazavivuz Export";
    search.filter = "a.csv";
    const QList<DeviceFileInfo> entry = link.find(search).value();
    ASSERT_EQ(entry.size(), 1);
    EXPECT_EQ(entry[0].fileSize, 5);
    EXPECT_EQ(entry[0].attributes, DeviceAttributes(ffArchive));
    EXPECT_EQ(entry[0].lastWriteTime, QFileInfo(exportDir + "/a.csv").lastModified());
    EXPECT_TRUE(entry[0].creationTime.isValid());

    search.filter = "*.csv";
    search.recurse = true;
    search.includeDirectory = true;
    EXPECT_TRUE(
        names(link.find(search).value()).contains("\\My Documents\\Dazavivuz Export\\sub\\d.csv"));
}

TEST_F(DeviceLinkTest, AHandheldThatIsNotThereIsNotConnected) {
    writeBytes(dir.file("plain-file"), "x");
    QDir().mkpath(dir.file("locked"));
    QFile::setPermissions(dir.file("locked"), QFileDevice::Permissions());
    struct Case {
        const char* name;
        QStringList settings; // empty: no pda.ini
    };
    std::vector<Case> cases = {
        {"no settings file", {}},
        {"an empty first line", {""}},
        {"a missing root", {dir.file("unplugged")}},
        {"a root below a file", {dir.file("plain-file") + "/root"}},
        {"a root that is a file", {dir.file("plain-file")}},
    };
    // Root reads every folder whatever its permissions.
    if (::geteuid() != 0)
        cases.push_back({"an unreadable root", {dir.file("locked")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.file("pda.ini"));
        if (!c.settings.isEmpty())
            dir.writeLines("pda.ini", c.settings);
        TCEFindFile search;
        search.directory = "\\My Documents\\Dazavivuz Export";
        search.timeOut = 500;
        EXPECT_FALSE(link.find(search).has_value());

        TCEFileOperations copy;
        copy.operation = CopyOperation::coCopyCEToDesktop;
        copy.sourceFilename = "\\My Documents\\Dazavivuz Export\\a.csv";
        copy.targetFilename = dir.file("copy.csv");
        EXPECT_FALSE(link.copy(copy));
        EXPECT_FALSE(QFileInfo::exists(dir.file("copy.csv")));
    }
}

// A root whose open never returns stands for a mount that does not answer.
TEST_F(DeviceLinkTest, ARootThatDoesNotAnswerLeavesTheWindowRunning) {
    const QString hung = dir.file("hung");
    ASSERT_EQ(::mkfifo(QFile::encodeName(hung).constData(), 0600), 0);
    dir.writeLines("pda.ini", {hung});

    int ticks = 0;
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, [&ticks] { ++ticks; });
    window.start(20);
    TCEFindFile search;
    search.directory = "\\My Documents\\Dazavivuz Export";
    search.timeOut = 500;
    EXPECT_FALSE(link.find(search).has_value());
    EXPECT_GT(ticks, 0) << "the window's events stopped during the search";

    ticks = 0;
    TCEFileOperations copy;
    copy.operation = CopyOperation::coCopyDesktopToCE;
    writeBytes(dir.file("list.csv"), "x");
    copy.sourceFilename = dir.file("list.csv");
    copy.targetFilename = "\\My Documents\\Dazavivuz Import\\list.csv";
    copy.timeOut = 500;
    EXPECT_FALSE(link.copy(copy));
    EXPECT_GT(ticks, 0) << "the window's events stopped during the copy";
    releaseFifo(hung);
    releaseFifo(hung);
}

struct CopyCase {
    qsizetype size;
    QList<int> percents;
};

TEST_F(DeviceLinkTest, CopiesBothWaysByteForByteInChunks) {
    // 0 % with the file's name as the window opens, then after each chunk.
    const CopyCase cases[] = {{0, {0, 100}}, {16384, {0, 100, 100}}, {40000, {0, 40, 81, 100}}};
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes = patternBytes(c.size);

        progress = {};
        writeBytes(exportDir + "/patrol.csv", bytes);
        TCEFileOperations fromDevice;
        fromDevice.operation = CopyOperation::coCopyCEToDesktop;
        fromDevice.sourceFilename = "\\My Documents\\Dazavivuz Export\\PATROL.csv";
        fromDevice.targetFilename = dir.file("patrol.csv");
        ASSERT_TRUE(link.copy(fromDevice));
        EXPECT_EQ(readBytes(dir.file("patrol.csv")), bytes);
        EXPECT_EQ(progress.windows, 1);
        EXPECT_EQ(progress.percents, c.percents);
        EXPECT_EQ(progress.labels.value(0),
                  "Copy file : \\My Documents\\Dazavivuz Export\\PATROL.csv");

        progress = {};
        writeBytes(dir.file("route.csv"), bytes);
        writeBytes(root + "/My Documents/Dazavivuz Import/route.csv", "an older list");
        TCEFileOperations toDevice;
        toDevice.operation = CopyOperation::coCopyDesktopToCE;
        toDevice.sourceFilename = dir.file("route.csv");
        toDevice.targetFilename = "\\My Documents\\Dazavivuz Import\\route.csv";
        ASSERT_TRUE(link.copy(toDevice));
        EXPECT_EQ(readBytes(root + "/My Documents/Dazavivuz Import/route.csv"), bytes);
        EXPECT_EQ(progress.percents, c.percents);
        EXPECT_EQ(progress.labels.value(0), "Copy file : " + dir.file("route.csv"));
    }
    EXPECT_EQ(QDir(root + "/My Documents/Dazavivuz Import").entryList(QDir::Files),
              QStringList{"route.csv"});
}

TEST_F(DeviceLinkTest, ACopyThatCannotBeWrittenGivesFalseAndNoFile) {
    writeBytes(exportDir + "/patrol.csv", patternBytes(20000));
    writeBytes(dir.file("plain-file"), "x");
    writeBytes(dir.file("route.csv"), "x");
    const struct {
        const char* name;
        CopyOperation operation;
        QString source;
        QString target;
        QString folderToCheck; // empty: the target's folder does not exist
    } cases[] = {
        {"desktop folder missing",
         CopyOperation::coCopyCEToDesktop,
         "\\My Documents\\Dazavivuz Export\\patrol.csv",
         dir.file("missing/patrol.csv"),
         {}},
        {"desktop folder is a file",
         CopyOperation::coCopyCEToDesktop,
         "\\My Documents\\Dazavivuz Export\\patrol.csv",
         dir.file("plain-file/patrol.csv"),
         {}},
        {"desktop folder of a read-only file system", CopyOperation::coCopyCEToDesktop,
         "\\My Documents\\Dazavivuz Export\\patrol.csv", "/proc/self/patrol.csv", "/proc/self"},
        {"device file missing", CopyOperation::coCopyCEToDesktop,
         "\\My Documents\\Dazavivuz Export\\none.csv", dir.file("none.csv"), dir.path()},
        {"device folder missing",
         CopyOperation::coCopyDesktopToCE,
         dir.file("route.csv"),
         "\\My Documents\\Gone\\route.csv",
         {}},
        {"desktop file missing", CopyOperation::coCopyDesktopToCE, dir.file("absent.csv"),
         "\\My Documents\\Dazavivuz Import\\absent.csv", root + "/My Documents/Dazavivuz Import"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCEFileOperations copy;
        copy.operation = c.operation;
        copy.sourceFilename = c.source;
        copy.targetFilename = c.target;
        EXPECT_FALSE(link.copy(copy));
        if (!c.folderToCheck.isEmpty()) {
            const QString name = lastPathPart(c.target);
            for (const QString& entry : QDir(c.folderToCheck).entryList(QDir::Files))
                EXPECT_FALSE(entry.startsWith(name)) << entry.toStdString();
        }
    }
}

// The device file stops giving bytes after its first chunk; the copy gives up
// after its time-out, keeps the older desktop file and leaves no part behind.
TEST_F(DeviceLinkTest, ACopyThatStallsKeepsTheOlderFile) {
    const QString fifo = exportDir + "/stalled.csv";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> release{false};
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        const QByteArray first = patternBytes(16384);
        (void)!::write(fd, first.constData(), first.size());
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(fd);
    });
    writeBytes(dir.file("stalled.csv"), "older copy");

    TCEFileOperations copy;
    copy.operation = CopyOperation::coCopyCEToDesktop;
    copy.sourceFilename = "\\My Documents\\Dazavivuz Export\\stalled.csv";
    copy.targetFilename = dir.file("stalled.csv");
    copy.timeOut = 1000;
    EXPECT_FALSE(link.copy(copy));
    EXPECT_EQ(progress.labels.value(0), "Copy file : \\My Documents\\Dazavivuz Export\\stalled.csv")
        << "the name shown before the first chunk";
    EXPECT_EQ(progress.percents.value(1, -1), 100) << "the first chunk was not reported";
    EXPECT_EQ(link.lastCopyFailure(),
              "The handheld stopped answering during the copy (no data for 1 s).");
    release = true;
    writer.join();
    EXPECT_TRUE(tplus::test::waitUntil(
        [&] { return QDir(dir.path()).entryList({"stalled.csv*"}, QDir::Files).size() == 1; },
        5000));
    EXPECT_EQ(readBytes(dir.file("stalled.csv")), "older copy");
}

TEST(DevicePath, StaysBelowTheRootAndTakesPlainNames) {
    const struct {
        const char* name;
        bool plain;
    } names[] = {{"a.csv", true},     {"", false},          {".", false},
                 {"..", false},       {"a/b", false},       {"a\\b", false},
                 {"a\tb.csv", false}, {"r\x7f.csv", false}, {"..csv", true}};
    for (const auto& n : names)
        EXPECT_EQ(isPlainFileName(QString::fromLatin1(n.name)), n.plain) << n.name;
    EXPECT_EQ(localDevicePath("/r", "\\My Documents\\x.csv"), "/r/My Documents/x.csv");
    EXPECT_EQ(localDevicePath("/r", "\\My Documents\\..\\x.csv"), std::nullopt);
    EXPECT_EQ(lastPathPart("C:\\Data\\ruta1.csv"), "ruta1.csv");
    EXPECT_EQ(lastPathPart("/home/op/ruta1.csv"), "ruta1.csv");
}

} // namespace
