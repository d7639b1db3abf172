#include "recording_line_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tplus::test {

namespace {

bool sendAll(int socket, const QByteArray& data) {
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(socket, data.constData() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Waits up to 100 ms for the socket to be readable.
bool readable(int socket) {
    pollfd wait{socket, POLLIN, 0};
    return ::poll(&wait, 1, 100) > 0;
}

} // namespace

RecordingLineServer::RecordingLineServer(QByteArray greeting, Reply reply)
    : m_greeting(std::move(greeting)), m_reply(std::move(reply)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

RecordingLineServer::~RecordingLineServer() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void RecordingLineServer::serve() {
    while (!m_stop) {
        if (!readable(m_listener))
            continue;
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        talk(connection);
        ::close(connection);
    }
}

void RecordingLineServer::talk(int connection) {
    if (!sendAll(connection, m_greeting))
        return;
    QByteArray pending;
    while (!m_stop) {
        if (!readable(connection))
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.append(line);
            }
            const QByteArray answer = m_reply(line);
            if (answer.isEmpty() || !sendAll(connection, answer))
                return;
        }
    }
}

QList<QByteArray> RecordingLineServer::lines() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

QByteArray RecordingLineServer::transcript() const {
    return lines().join(" | ");
}

} // namespace tplus::test
