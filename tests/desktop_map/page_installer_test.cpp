#include "page_installer.h"
#include "page_settings.h"
#include "program_dir_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tplus::desktop;

namespace {

QByteArray content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kShipped = QStringLiteral(TPLUS_BIN_DIR);

TEST(PageInstaller, MissingPagesAreCopiedAndExistingOnesKept) {
    tplus::test::ProgramDir dir(false);
    dir.writeLines("error.html", {"<p>our own error page</p>"});
    const PageInstallResult first = installMissingPages(kShipped, dir.path());
    EXPECT_TRUE(first.problems.isEmpty()) << first.problems.join('\n').toStdString();
    EXPECT_FALSE(first.copied.contains("error.html"));
    for (const QString& name : shippedPageFiles()) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray shipped = content(QDir(kShipped).filePath(name));
        ASSERT_FALSE(shipped.isEmpty());
        if (name == QLatin1String("error.html"))
            EXPECT_EQ(content(dir.file(name)), "<p>our own error page</p>\r\n");
        else
            EXPECT_EQ(content(dir.file(name)), shipped);
    }
    EXPECT_TRUE(first.copied.contains("google2.html"));
    EXPECT_TRUE(first.copied.contains("leaflet/leaflet.js"));

    // A deleted page comes back at the next start; nothing else is touched.
    QFile::remove(dir.file("marcarxy.html"));
    const PageInstallResult second = installMissingPages(kShipped, dir.path());
    EXPECT_EQ(second.copied, QStringList{"marcarxy.html"});
    EXPECT_TRUE(QFile::exists(dir.file("marcarxy.html")));
}

TEST(PageInstaller, AMissingShippedPageIsNamedAndTheOthersStillCome) {
    tplus::test::ProgramDir shipped(false);
    shipped.writeLines("google2.html", {"<p>map</p>"});
    tplus::test::ProgramDir target(false);
    const PageInstallResult result = installMissingPages(shipped.path(), target.path());
    EXPECT_EQ(result.copied, QStringList{"google2.html"});
    ASSERT_EQ(result.problems.size(), shippedPageFiles().size() - 1);
    EXPECT_TRUE(result.problems.first().contains(shipped.file("marcarxy.html")))
        << result.problems.first().toStdString();
    EXPECT_FALSE(QFile::exists(target.file("marcarxy.html")));
}

TEST(PageInstaller, TheShippedFolderItselfIsLeftAlone) {
    const PageInstallResult result = installMissingPages(kShipped, kShipped + "/.");
    EXPECT_TRUE(result.copied.isEmpty());
    EXPECT_TRUE(result.problems.isEmpty());
}

} // namespace

namespace {

TEST(PageSettingsFile, TheChartAddressIsReadWithItsDefault) {
    tplus::test::ProgramDir dir(false);
    const std::pair<QStringList, QString> cases[] = {
        {{}, "tpluschart://local"},
        {{"charts=https://charts.example/api/"}, "https://charts.example/api"},
        {{"# charts=http://no", "tiles=file:///srv/tiles/{z}/{x}/{y}.png"}, "tpluschart://local"},
        {{" charts = http://127.0.0.1:8080 "}, "http://127.0.0.1:8080"},
        {{"charts="}, "tpluschart://local"},
    };
    for (const auto& [lines, chartBase] : cases) {
        dir.writeLines("pages.ini", lines);
        EXPECT_EQ(loadPageSettings(dir.file("pages.ini")).chartBase, chartBase)
            << lines.join('|').toStdString();
    }
    EXPECT_EQ(loadPageSettings(dir.file("missing.ini")).chartBase, "tpluschart://local");
}

TEST(PageSettingsFile, TheTileAddressIsTheLastTilesLineElseTheOnlineOne) {
    tplus::test::ProgramDir dir(false);
    const std::pair<QStringList, QString> cases[] = {
        {{}, QString::fromLatin1(kDefaultTiles)},
        {{"tiles="}, ""},
        {{"tiles=http://a/{z}/{x}/{y}.png", " tiles = http://b/{z}/{x}/{y}.png "},
         "http://b/{z}/{x}/{y}.png"},
        {{"# tiles="}, QString::fromLatin1(kDefaultTiles)},
    };
    for (const auto& [lines, tiles] : cases) {
        dir.writeLines("pages.ini", lines);
        EXPECT_EQ(loadPageSettings(dir.file("pages.ini")).tiles, tiles)
            << lines.join('|').toStdString();
    }
}

} // namespace
