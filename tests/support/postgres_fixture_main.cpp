// tplus-test-postgres start|stop DIR: the PostgreSQL server that the tests
// of one CTest run share. start makes a new server in DIR (stopping one left
// there by an earlier run) and writes its port to DIR/port; stop ends it.
#include "postgres_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != "start" && args[1] != "stop")) {
        std::fputs("usage: tplus-test-postgres start|stop DIR\n", stderr);
        return 2;
    }
    const QString runDir = QDir(args[2]).absolutePath();
    tplus::test::stopPostgresIn(runDir);
    QDir(runDir).removeRecursively();
    if (args[1] == "stop")
        return 0;
    QDir().mkpath(runDir); // the port file stays here wherever the server lives
    tplus::test::PostgresServer server(runDir);
    if (!server.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", server.error().toLocal8Bit().constData());
        return 1;
    }
    server.detach();
    QFile port(runDir + "/port");
    if (!port.open(QIODevice::WriteOnly) || port.write(QByteArray::number(server.port())) <= 0) {
        std::fprintf(stderr, "cannot write %s\n", port.fileName().toLocal8Bit().constData());
        return 1;
    }
    std::printf("PostgreSQL for the tests on 127.0.0.1:%d (%s)\n", server.port(),
                runDir.toLocal8Bit().constData());
    return 0;
}
