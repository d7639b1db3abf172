#pragma once

#include "serial_port.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tplus::gateway {

// The one owner of the modem's serial port. The check cycle, the outbox
// sender and the operator's terminal ("Conectar") claim it in turn, so the
// device is never opened twice. Everything the modem sends goes to the
// holder's receiver and to received(), which the modem listing follows.
class ModemLine : public QObject {
    Q_OBJECT
public:
    enum class Holder { None, Cycle, Sender, Operator };
    using Receiver = std::function<void(const QByteArray& bytes)>;

    explicit ModemLine(SerialPortFactory factory, QObject* parent = nullptr);
    ~ModemLine() override;

    // Takes the line for holder, whose receiver then gets every byte. While
    // another holds it the claim fails and errorString() names the port and
    // the holder. The one exception keeps the check tick's old toggle: the
    // cycle takes the line from the operator's terminal, port as it is.
    bool claim(Holder holder, Receiver receiver = {});
    // Gives the line up; the port stays as the holder left it.
    void release(Holder holder);
    Holder holder() const { return m_holder; }
    static QString holderName(Holder holder);

    // The port, for the holder, or for anyone while the line is free;
    // refused (errorString() says why) while another holds it.
    bool open(Holder caller, const SerialSettings& settings);
    void close(Holder caller);
    bool write(Holder caller, const QByteArray& bytes);
    bool isOpen() const;
    // New line settings on an open port: closed and opened again, whoever
    // holds it. False when it did not open again.
    bool reopen(const SerialSettings& settings);
    // The port's last error, or why a claim or a use was refused.
    QString errorString() const { return m_error; }

signals:
    void received(const QByteArray& bytes);

private:
    bool mayUse(Holder caller, const char* what);
    void deliver(const QByteArray& bytes);

    std::unique_ptr<SerialPort> m_port;
    Holder m_holder = Holder::None;
    Receiver m_receiver;
    QString m_portName;
    QString m_error;
};

} // namespace tplus::gateway
