#include "qt_serial_port.h"

#include "problem_sink.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcModem, "gateway.modem", QtWarningMsg)

namespace tplus::gateway {

namespace {

constexpr int kWriteWait = 5000;

QSerialPort::Parity toQt(Parity parity) {
    switch (parity) {
    case Parity::Even:
        return QSerialPort::EvenParity;
    case Parity::Odd:
        return QSerialPort::OddParity;
    case Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

} // namespace

QtSerialPort::QtSerialPort(QObject* parent) : SerialPort(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = m_port.readAll();
        if (!bytes.isEmpty())
            emit received(bytes);
    });
}

SerialPortFactory QtSerialPort::factory() {
    return [](QObject* parent) -> std::unique_ptr<SerialPort> {
        return std::make_unique<QtSerialPort>(parent);
    };
}

void QtSerialPort::refused(const char* what) {
    // Once per device and setting: every cycle opens the port again.
    static QSet<QString> reported;
    const QString key = m_path + QLatin1Char('|') + QLatin1String(what);
    if (!reported.contains(key)) {
        reported.insert(key);
        reportProblem(lcModem(), QStringLiteral("pellinor: %1 refuses %2 (%3); going on without it")
                                     .arg(m_path, QLatin1String(what), m_port.errorString()));
    }
    m_port.clearError();
}

bool QtSerialPort::open(const SerialSettings& settings) {
    if (m_port.isOpen())
        return true;
    const QString path = devicePath(settings.portName);
    m_path = path;
    m_port.setPortName(path);
    // Opened at the defaults every device takes; the settings follow one by
    // one so that a refused one does not cost the port.
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_error = QStringLiteral("Cannot open port %1 (%2): %3")
                      .arg(settings.portName, path, m_port.errorString());
        qCInfo(lcModem).noquote() << m_error;
        m_port.clearError();
        return false;
    }
    if (!m_port.setBaudRate(settings.baudRate))
        refused("the baud rate");
    if (!m_port.setDataBits(settings.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8))
        refused(settings.dataBits == 7 ? "7 data bits" : "8 data bits");
    if (!m_port.setParity(toQt(settings.parity)))
        refused("parity");
    if (!m_port.setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop))
        refused("the stop bits");
    if (!m_port.setDataTerminalReady(true))
        refused("DTR");
    if (!m_port.setRequestToSend(false))
        refused("RTS");
    m_error.clear();
    return true;
}

void QtSerialPort::close() {
    if (m_port.isOpen())
        m_port.close();
}

bool QtSerialPort::isOpen() const {
    return m_port.isOpen();
}

bool QtSerialPort::write(const QByteArray& bytes) {
    if (!m_port.isOpen()) {
        m_error =
            QStringLiteral("Cannot write to port %1: the port is not open")
                .arg(m_port.portName().isEmpty() ? QStringLiteral("(none)") : m_port.portName());
        return false;
    }
    if (m_port.write(bytes) != bytes.size() ||
        (m_port.bytesToWrite() > 0 && !m_port.waitForBytesWritten(kWriteWait))) {
        // The port keeps the text of an earlier refused setting: only a
        // current error tells why.
        const QString reason = m_port.error() == QSerialPort::NoError
                                   ? QStringLiteral("the line did not take the bytes")
                                   : m_port.errorString();
        m_error = QStringLiteral("Cannot write to port %1: %2").arg(m_path, reason);
        m_port.clearError();
        return false;
    }
    return true;
}

} // namespace tplus::gateway
