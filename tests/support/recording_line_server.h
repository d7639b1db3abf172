#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace tplus::test {

// A line-protocol server on 127.0.0.1 (POP3, FTP control) in a thread of its
// own, so that a client may block the test's thread. It greets each
// connection, answers every line it receives with what `reply` gives, and
// records the lines as they came, passwords included: a test can then tell
// what a client revealed. An empty reply closes the connection.
class RecordingLineServer {
public:
    using Reply = std::function<QByteArray(const QByteArray& line)>;
    RecordingLineServer(QByteArray greeting, Reply reply);
    ~RecordingLineServer();
    RecordingLineServer(const RecordingLineServer&) = delete;
    RecordingLineServer& operator=(const RecordingLineServer&) = delete;

    int port() const { return m_port; }
    // Every line received so far, without its line end.
    QList<QByteArray> lines() const;
    // The received lines joined, for messages.
    QByteArray transcript() const;

private:
    void serve();
    void talk(int connection);

    QByteArray m_greeting;
    Reply m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_lines;
    std::thread m_thread;
};

} // namespace tplus::test
