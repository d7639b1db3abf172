#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tplus::tools {

// Starts modem-sim in a folder of the caller's and reads its log and store,
// so that tests can drive a real serial port against it.
class ModemSimulator {
public:
    struct StoreEntry {
        int index = 0;
        QByteArray status; // "REC UNREAD", "REC READ", ...
        QByteArray sender;
        QByteArray stamp; // "08/05/07,08:40:12+08"
        QByteArray text;
    };
    struct LogEntry {
        qint64 milliseconds = 0; // since the simulator started
        QByteArray kind;         // "cmd", "body" or "event"
        QByteArray text;         // unescaped bytes
    };

    // Files (store, dump, log, control) go into workDir.
    explicit ModemSimulator(const QString& workDir);
    ~ModemSimulator();
    ModemSimulator(const ModemSimulator&) = delete;
    ModemSimulator& operator=(const ModemSimulator&) = delete;

    // Starts the simulator with this store and extra command-line options;
    // false (with errorString()) when it did not come up with a device.
    bool start(const QList<StoreEntry>& store, const QStringList& extraArguments = {});
    void stop();
    bool isRunning() const;
    QString devicePath() const { return m_devicePath; }
    QString errorString() const { return m_error; }

    QList<LogEntry> log() const;
    // Texts of the entries of one kind, in order.
    QList<QByteArray> logged(const QByteArray& kind) const;
    QList<StoreEntry> store() const; // as the simulator holds it now
    // Appends a control line (see modem_sim_main.cpp).
    void control(const QString& line);

    // Runs the event loop until the log satisfies the condition or the time is
    // up; returns whether it was satisfied.
    bool waitFor(const std::function<bool(const QList<LogEntry>&)>& condition, int timeoutMs);

    static QString program(); // path of the modem-sim executable
    static QByteArray unescape(const QByteArray& text);

private:
    QString m_dir;
    QString m_devicePath;
    QString m_error;
    std::unique_ptr<QProcess> m_process;
};

} // namespace tplus::tools
