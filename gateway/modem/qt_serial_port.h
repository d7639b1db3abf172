#pragma once

#include "serial_port.h"

#include <QSerialPort>

namespace tplus::gateway {

// The modem's line through Qt SerialPort: DTR raised, RTS low, no flow
// control. A setting the device refuses (a pseudo-terminal refuses DTR, RTS,
// 7 data bits and parity) is reported once on standard error and the port
// goes on with what it has.
class QtSerialPort : public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPort(QObject* parent = nullptr);

    bool open(const SerialSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    QString errorString() const override { return m_error; }

    static SerialPortFactory factory();

private:
    void refused(const char* what);

    QSerialPort m_port;
    QString m_path;
    QString m_error;
};

} // namespace tplus::gateway
