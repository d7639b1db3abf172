#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tplus::gateway {

enum class Parity { None, Even, Odd };

struct SerialSettings {
    QString portName = QStringLiteral("COM1"); // as configured; see devicePath()
    int baudRate = 9600;
    int dataBits = 8;
    Parity parity = Parity::None;
    int stopBits = 1;
};

// The platform's device for a configured port name: a path stays a path, a
// bare name such as ttyUSB0 means /dev/ttyUSB0.
QString devicePath(const QString& portName);

// The modem's serial line as the gateway uses it. Every byte received is
// delivered on the owner's thread through received().
class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    // False when the port cannot be opened; errorString() tells why. A line
    // setting the device refuses is reported once and does not fail the open.
    virtual bool open(const SerialSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    virtual QString errorString() const = 0;

signals:
    void received(const QByteArray& bytes);
};

// Makes the port the gateway talks through; tests install a fake.
using SerialPortFactory = std::function<std::unique_ptr<SerialPort>(QObject* parent)>;

} // namespace tplus::gateway
