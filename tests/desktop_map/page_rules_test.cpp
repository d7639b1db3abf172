#include "page_files.h"
#include "page_request_rule.h"
#include "program_dir_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tplus::desktop;

namespace {

TEST(PageFiles, OnlyThePagesTheirFilesAndTheMarkersAreServed) {
    tplus::test::ProgramDir dir(false);
    QTemporaryDir outside;
    const QString secret = outside.filePath("secret.html");
    for (const QString& name :
         {dir.file("google2.html"), dir.file("tarvolin1.html"), dir.file("example.xml"),
          dir.file("pages.ini"), dir.file("databases.ini"), dir.file("modem.ini"),
          dir.file("t+.mdb"), secret}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QDir(dir.path()).mkpath("leaflet/images");
    QDir(dir.path()).mkpath("folder.html");
    dir.writeLines("leaflet/leaflet.js", {"x"});
    dir.writeLines("leaflet/images/layers.png", {"x"});
    ASSERT_TRUE(QFile::link(secret, dir.file("link.html")));
    ASSERT_TRUE(QFile::link(outside.path(), dir.file("linked")));

    const std::pair<const char*, const char*> cases[] = {
        {"/google2.html", "text/html"},
        {"/tarvolin1.html", "text/html"},
        {"/leaflet/leaflet.js", "text/javascript"},
        {"/leaflet/images/layers.png", "image/png"},
        {"/example.xml", "text/xml"},
        {"/pages.ini", "text/plain"},
        {"/databases.ini", nullptr},
        {"/modem.ini", nullptr},
        {"/t+.mdb", nullptr},
        {"/../secret.html", nullptr},
        {"/leaflet/../databases.ini", nullptr},
        {"/leaflet//leaflet.js", nullptr},
        {"/link.html", nullptr},          // a link to a file outside
        {"/linked/secret.html", nullptr}, // through a linked folder
        {"/folder.html", nullptr},        // not a regular file
        {"/missing.html", nullptr},
        {"/", nullptr},
        {"google2.html", nullptr},
    };
    for (const auto& [path, type] : cases) {
        const std::optional<PageFile> file = pageFileFor(dir.path(), QString::fromLatin1(path));
        if (!type) {
            EXPECT_FALSE(file) << path;
            continue;
        }
        ASSERT_TRUE(file) << path;
        EXPECT_EQ(file->path, dir.path() + QString::fromLatin1(path)) << path;
        EXPECT_EQ(file->mimeType, QByteArray(type)) << path;
    }
    EXPECT_EQ(pageUrl("leaflet/leaflet.js").toString(), "tpluspage://home/leaflet/leaflet.js");
}

struct RequestCase {
    const char* url;
    bool image;
    const char* tiles; // nullptr: the default tile address
    const char* charts;
    bool allowed;
};

TEST(PageRequests, OnlyOurPagesChartsAndTheTileImagesAreLetThrough) {
    const RequestCase cases[] = {
        {"tpluspage://home/google2.html", false, nullptr, nullptr, true},
        {"tpluspage://elsewhere/google2.html", false, nullptr, nullptr, false},
        {"file:///etc/passwd", false, nullptr, nullptr, false},
        {"file:///etc/passwd", true, nullptr, nullptr, false},
        {"http://127.0.0.1:9/post", false, nullptr, nullptr, false},
        {"http://127.0.0.1:9/x.png?leak", true, nullptr, nullptr, false},
        {"ws://127.0.0.1:9/", false, nullptr, nullptr, false},
        {"https://tile.openstreetmap.org/3/4/2.png", true, nullptr, nullptr, true},
        {"https://tile.openstreetmap.org/3/4/2.png", false, nullptr, nullptr, false},
        {"https://tile.openstreetmap.org/3/4/2.png?leak=1", true, nullptr, nullptr, false},
        {"https://tile.openstreetmap.org/3/a/2.png", true, nullptr, nullptr, false},
        {"https://tile.openstreetmap.org.evil/3/4/2.png", true, nullptr, nullptr, false},
        {"https://tile.openstreetmap.org/3/4/2.png", true, "", nullptr, false},
        {"https://b.tiles.example/1/2/3@2x.png", true,
         "https://{s}.tiles.example/{z}/{x}/{y}{r}.png", nullptr, true},
        {"https://b.tiles.example/1/2/3.png", true, "https://{s}.tiles.example/{z}/{x}/{y}{r}.png",
         nullptr, true},
        {"http://127.0.0.1:8080/7/1/1.png", true, "http://127.0.0.1:8080/{z}/{x}/{y}.png", nullptr,
         true},
        {"tpluschart://local/chart?cht=bvs&chd=t:1", true, nullptr, nullptr, true},
        {"tpluschart://local/chart?cht=bvs", false, nullptr, nullptr, false},
        {"https://charts.example/api/chart?cht=bvs", true, nullptr, "https://charts.example/api",
         true},
        {"https://charts.example/other?cht=bvs", true, nullptr, "https://charts.example/api",
         false},
        {"data:image/png;base64,iVBORw0KGgo=", true, nullptr, nullptr, true},
    };
    for (const RequestCase& c : cases) {
        PageSettings settings;
        if (c.tiles)
            settings.tiles = QString::fromLatin1(c.tiles);
        if (c.charts)
            settings.chartBase = QString::fromLatin1(c.charts);
        EXPECT_EQ(pageRequestAllowed(QUrl(QString::fromLatin1(c.url)), c.image, settings),
                  c.allowed)
            << c.url << " image=" << c.image << " tiles=" << (c.tiles ? c.tiles : "default");
    }
}

// What the browser engine reaches past its closed proxy: the one service of
// each page server, never a whole host, never a rule smuggled in a setting.
TEST(PageRequests, OnlyThePageServersAreReachedPastTheProxy) {
    struct Case {
        const char* tiles;
        const char* charts;
        QStringList direct;
    };
    const Case cases[] = {
        {kDefaultTiles, kDefaultChartBase, {"https://tile.openstreetmap.org:443"}},
        {"https://{s}.Tiles.example/{z}/{x}/{y}{r}.png",
         kDefaultChartBase,
         {"https://*.tiles.example:443"}},
        {"http://127.0.0.1:8080/{z}/{x}/{y}.png",
         "http://charts.example/api",
         {"http://127.0.0.1:8080", "http://charts.example:80"}},
        {"http://[::1]:81/{z}/{x}/{y}.png", "http://[::1]:81", {"http://[::1]:81"}},
        {"", kDefaultChartBase, {}},
        {"tpluspage://home/tiles/{z}/{x}/{y}.png", kDefaultChartBase, {}},
        {"https://a.example,*/{z}/{x}/{y}.png", "https://b.example;*", {}},
        {"https://a.example:99999/{z}/{x}/{y}.png", "https://user@b.example/api", {}},
        {"ftp://a.example/{z}/{x}/{y}.png", "https://*/api", {}},
    };
    for (const Case& c : cases) {
        PageSettings settings;
        settings.tiles = QString::fromLatin1(c.tiles);
        settings.chartBase = QString::fromLatin1(c.charts);
        EXPECT_EQ(pageDirectServers(settings).join(' ').toStdString(),
                  c.direct.join(' ').toStdString())
            << c.tiles << " " << c.charts;
    }
}

} // namespace
