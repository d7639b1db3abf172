#include "installed_program_directory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tplus;

TEST(InstalledProgramDirectory, IsWhatTheDefaultsFileNamesOrTheSystemsDataFolder) {
    struct Case {
        const char* name;
        QByteArray text;
        QString expected;
    };
    const QString standard = QString::fromLatin1(kInstalledProgramDirectory);
    const Case cases[] = {
        {"as shipped, commented out", "# The program directory\n#TPLUS_HOME=/srv/x\n", standard},
        {"plain", "TPLUS_HOME=/srv/tplus\n", "/srv/tplus"},
        {"quoted, with a trailing slash", "TPLUS_HOME=\"/srv/t plus/\"\n", "/srv/t plus"},
        {"exported in shell style", "  export TPLUS_HOME='/srv/tplus'\n", "/srv/tplus"},
        {"the last one counts", "TPLUS_HOME=/a\nTPLUS_HOME=/b\n", "/b"},
        {"a relative folder is not a place", "TPLUS_HOME=tplus\n", standard},
        {"empty", "TPLUS_HOME=\n", standard},
        {"another variable", "XTPLUS_HOME=/srv/x\nQT_LOGGING_RULES=a\n", standard},
        {"Windows line ends", "TPLUS_HOME=/srv/tplus\r\n", "/srv/tplus"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath("tplus-gateway");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        EXPECT_EQ(installedProgramDirectory(path), c.expected) << c.name;
    }
    EXPECT_EQ(installedProgramDirectory(dir.filePath("missing")), standard);
}

TEST(InstalledProgramDirectory, OnlyTheSystemsFoldersCountAsInstalled) {
    const std::pair<QString, bool> cases[] = {
        {"/usr/lib/tplus", true},
        {"/usr/local/lib/tplus", true},
        {"/usr", true},
        {"/usr/lib/../lib/tplus", true},
        {"/usrlocal/tplus", false},
        {"/home/op/tplus/build/bin", false},
        {"/tmp/root/usr/lib/tplus", false},
        {"/opt/tplus", false},
    };
    for (const auto& [dir, installed] : cases)
        EXPECT_EQ(isSystemProgramFolder(dir), installed) << dir.toStdString();
}
