#include "connection.h"
#include "program_dir_fixture.h"
#include "wait_until.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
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

// "tarvolin x open" until the map's screenshot is written (false when it never
// is); what the program said on standard error goes to errors.
bool openTheMapUntilItsScreenshot(const tplus::test::ProgramDir& dir, QString& errors) {
    QProcess tarvolin;
    if (!startOpeningTheMap(tarvolin, dir))
        return false;
    const bool shot = tplus::test::waitUntil(
        [&] { return !QImage(dir.file("UltPat.bmp"), "BMP").isNull(); }, 60000, 100);
    errors = QString::fromLocal8Bit(tarvolin.readAllStandardError());
    tarvolin.kill();
    tarvolin.waitForFinished(10000);
    return shot;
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

    QString errors;
    ASSERT_TRUE(openTheMapUntilItsScreenshot(dir, errors)) << errors.toStdString();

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

// A tile server on loopback: every "/z/x/y.png" is a magenta tile.
class TileServer {
public:
    TileServer() {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(255, 0, 255));
        QBuffer png(&m_tile);
        png.open(QIODevice::WriteOnly);
        tile.save(&png, "PNG");
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString tiles() const {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(m_server.serverPort());
    }
    int served() const { return m_served; }
    quint16 port() const { return m_server.serverPort(); }
    int others() const { return m_others; }

private:
    void answer(QTcpSocket* socket) {
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        // Anything but an HTTP request (a WebRTC relay's, say) is told at once.
        if (!QByteArray("GET ").startsWith(request.left(4))) {
            ++m_others;
            socket->abort();
            return;
        }
        if (!request.contains("\r\n\r\n"))
            return;
        static const QRegularExpression tile(QStringLiteral("^GET /[0-9]+/[0-9]+/[0-9]+\\.png "));
        const bool isTile = tile.match(QString::fromLatin1(request)).hasMatch();
        (isTile ? m_served : m_others) += 1;
        const QByteArray body = isTile ? m_tile : QByteArray();
        socket->write((isTile ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                              : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_tile;
    int m_served = 0;
    int m_others = 0;
};

// The map's tiles come straight from their server, though the browser
// engine sends all else to a proxy that leads nowhere.
TEST(MapProgram, TheMapShowsTheTilesOfItsTileServer) {
    TileServer tiles;
    ASSERT_TRUE(tiles.listen());
    tplus::test::ProgramDir dir;
    dir.writeLines("pages.ini", {"tiles=" + tiles.tiles()});

    QString errors;
    ASSERT_TRUE(openTheMapUntilItsScreenshot(dir, errors)) << errors.toStdString();

    EXPECT_GT(tiles.served(), 0) << errors.toStdString();
    const QImage picture =
        QImage(dir.file("UltPat.bmp"), "BMP").convertToFormat(QImage::Format_RGB32);
    int magenta = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            magenta += picture.pixel(x, y) == qRgb(255, 0, 255) ? 1 : 0;
    // Tiles cover the map, not a corner of it.
    EXPECT_GT(magenta, picture.width() * picture.height() / 2) << errors.toStdString();
}

// A page planted where the tile server is on this machine: the one service
// the engine reaches directly is the tile server's, and there only tiles.
TEST(MapProgram, APlantedPageReachesNoOtherServiceOfTheTileHost) {
    TileServer tiles;
    ASSERT_TRUE(tiles.listen());
    QTcpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen(QHostAddress::LocalHost, 0));
    tplus::test::ProgramDir dir;
    dir.writeLines("pages.ini", {"tiles=" + tiles.tiles()});
    dir.writeLines("google2.html", {QStringLiteral(R"(<!DOCTYPE html><html><body>
<img src="http://127.0.0.1:%1/1/2/3.png"><script>
var blank = document.createElement('iframe');
document.body.appendChild(blank);
[window, blank.contentWindow].forEach(function (w) {
    try { var pc = new w.RTCPeerConnection({ iceServers: [
              { urls: 'turn:127.0.0.1:%2?transport=tcp', username: 'u', credential: 'x' },
              { urls: 'turn:127.0.0.1:%1?transport=tcp', username: 'u', credential: 'x' }] });
          pc.createDataChannel('x');
          pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }); } catch (e) {}
});
</script></body></html>)")
                                        .arg(tiles.port())
                                        .arg(elsewhere.serverPort())});

    QString errors;
    ASSERT_TRUE(openTheMapUntilItsScreenshot(dir, errors)) << errors.toStdString();
    EXPECT_EQ(tiles.served(), 1) << "the page did run: its tile image came";
    EXPECT_EQ(tiles.others(), 0);
    EXPECT_FALSE(elsewhere.hasPendingConnections());
}

} // namespace
