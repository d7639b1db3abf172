#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace tplus::test {

// A port on 127.0.0.1 on which nothing listens.
inline int unusedLoopbackPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

enum class ServerGreeting { Answered, Ended, Silent };

// Waits until a server process started by a test answers a connection on
// 127.0.0.1:port with a first line beginning with greeting.
inline ServerGreeting waitForGreeting(const QProcess& process, int port, const QByteArray& greeting,
                                      int timeoutMs = 15000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::Running)
            return ServerGreeting::Ended;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (socket.waitForConnected(500) && socket.waitForReadyRead(2000) &&
            socket.readAll().startsWith(greeting))
            return ServerGreeting::Answered;
        QThread::msleep(100);
    }
    return ServerGreeting::Silent;
}

} // namespace tplus::test
