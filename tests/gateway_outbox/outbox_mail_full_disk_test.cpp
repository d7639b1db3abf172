#include "io_error.h"
#include "mail_sorted_ids.h"
#include "outbox_queue.h"
#include "tmpfs_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::gateway;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The outbox rewrite, the failed folder and the sorted mail ids on a full
// disk: each write fails with the reason and leaves the earlier file whole.
TEST(GatewayWritersFullDisk, EachWriteFailsAndKeepsTheEarlierFile) {
    test::TmpfsFolder folder;
    if (!folder.mounted())
        GTEST_SKIP() << folder.reason().toStdString();
    ASSERT_TRUE(QDir(folder.path()).mkpath("outbox"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("failed"));
    const OutboxQueue queue(folder.file("outbox"));
    queue.keepLines("sms.txt", {"1;uno", "2;dos"});
    const MailSortedIds ids(folder.file("mail_sorted_ids.txt"));
    ids.save({"id-1"});
    const QByteArray outboxBefore = bytesOf(folder.file("outbox/sms.txt"));
    const QByteArray idsBefore = bytesOf(folder.file("mail_sorted_ids.txt"));
    folder.fill();

    struct Case {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"outbox rewrite", [&] { queue.keepLines("sms.txt", {QByteArray(5000, '2')}); }},
        {"failed line", [&] { queue.moveToFailed("sms.txt", "1;uno", {"ERROR"}); }},
        {"sorted mail ids",
         [&] {
             ids.save({"id-1", QString(5000, QLatin1Char('x'))});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            ADD_FAILURE() << "a full disk took the whole file";
        } catch (const IoError& error) {
            EXPECT_TRUE(error.text().contains("No space left on device")) << error.what();
        }
    }
    EXPECT_EQ(bytesOf(folder.file("outbox/sms.txt")), outboxBefore);
    EXPECT_EQ(bytesOf(folder.file("mail_sorted_ids.txt")), idsBefore);
    EXPECT_EQ(QDir(folder.file("failed")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_EQ(QDir(folder.file("outbox")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"sms.txt"});
}

} // namespace
