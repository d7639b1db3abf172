#include "connection.h"
#include "program_dir_fixture.h"
#include "wait_until.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "tarvolin x open" on the directory, offscreen.
bool startOpeningTheMap(QProcess& tarvolin, const tplus::test::ProgramDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tarvolin.setProcessEnvironment(env);
    tarvolin.start(QStringLiteral(TPLUS_BIN_DIR "/tarvolin"), {"x", "open"});
    return tarvolin.waitForStarted(30000);
}

// The real program on a program directory that starts without any page.
TEST(MapProgram, OpenInstallsThePagesWritesTheMarkersAndTakesTheScreenshot) {
    tplus::test::ProgramDir dir;
    {
        std::unique_ptr<tplus::db::Connection> c = dir.open();
        ASSERT_TRUE(c->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, "
                            "nserierep, estado, nivel, dispersion, fecha) VALUES "
                            "(1, 'R1', '2.1734', '41.3851', 0, 1, 40, 8, 40142)"));
    }
    dir.writeLines("error.html", {"<p>adapted</p>"});
    dir.writeLines("pages.ini", {"tiles="}); // no online tiles from a test
    ASSERT_FALSE(QFile::exists(dir.file("google2.html")));

    QProcess tarvolin;
    ASSERT_TRUE(startOpeningTheMap(tarvolin, dir));
    const bool shot = tplus::test::waitUntil(
        [&] { return !QImage(dir.file("UltPat.bmp"), "BMP").isNull(); }, 60000, 100);
    const QString errors = QString::fromLocal8Bit(tarvolin.readAllStandardError());
    tarvolin.kill();
    tarvolin.waitForFinished(10000);
    ASSERT_TRUE(shot) << errors.toStdString();

    EXPECT_EQ(QImage(dir.file("UltPat.bmp"), "BMP").size(), QSize(953, 745));
    for (const char* shipped : {"google2.html", "marcarxy.html", "leaflet/leaflet.js"})
        EXPECT_EQ(content(dir.file(shipped)), content(QStringLiteral(TPLUS_BIN_DIR "/") + shipped))
            << shipped;
    EXPECT_EQ(content(dir.file("error.html")), "<p>adapted</p>\r\n") << "never overwritten";
    EXPECT_EQ(content(dir.file("example.xml")),
              "<markers>\r\n"
              " <marker lat=\"41.3851\" lng=\"2.1734\" label=\"R1\" icontype=\"1\" html=\"Date: "
              "25/11/2009&lt;br&gt;Level = 40&lt;br&gt;Spread = 8\" />\r\n"
              "</markers>\r\n");
}

// A link planted at a name the program writes, aimed at a file of root's:
// the write is refused with a message and the file stays as it was.
TEST(MapProgram, OpenWritesNothingThroughALinkPlantedAtItsFiles) {
    for (const char* name : {"example.xml", "UltPat.bmp"}) {
        tplus::test::ProgramDir dir;
        dir.writeLines("pages.ini", {"tiles="});
        QTemporaryDir outside;
        const QString kept = outside.filePath("root-owned");
        {
            QFile file(kept);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("KEEP");
        }
        ASSERT_TRUE(QFile::link(kept, dir.file(name)));

        QProcess tarvolin;
        ASSERT_TRUE(startOpeningTheMap(tarvolin, dir));
        const QString expected =
            QStringLiteral("Cannot create file \"%1\". The name is a symbolic link")
                .arg(dir.file(name));
        QString errors;
        const bool told = tplus::test::waitUntil(
            [&] {
                errors += QString::fromLocal8Bit(tarvolin.readAllStandardError());
                return errors.contains(expected);
            },
            60000, 100);
        tarvolin.kill();
        tarvolin.waitForFinished(10000);
        EXPECT_TRUE(told) << name << ": " << errors.toStdString();
        EXPECT_EQ(content(kept), "KEEP") << name;
        EXPECT_TRUE(QFileInfo(dir.file(name)).isSymLink()) << name;
    }
}

} // namespace
