#include "modem_line.h"

namespace tplus::gateway {

ModemLine::ModemLine(SerialPortFactory factory, QObject* parent)
    : QObject(parent), m_port(factory(this)) {
    connect(m_port.get(), &SerialPort::received, this, &ModemLine::deliver);
}

ModemLine::~ModemLine() {
    m_port->close();
}

QString ModemLine::holderName(Holder holder) {
    switch (holder) {
    case Holder::Cycle:
        return QStringLiteral("the check cycle");
    case Holder::Sender:
        return QStringLiteral("the outbox sender");
    case Holder::Operator:
        return QStringLiteral("the operator's terminal");
    case Holder::None:
        break;
    }
    return QStringLiteral("nobody");
}

bool ModemLine::claim(Holder holder, Receiver receiver) {
    const bool cycleOverTerminal = holder == Holder::Cycle && m_holder == Holder::Operator;
    if (m_holder != Holder::None && m_holder != holder && !cycleOverTerminal) {
        m_error = QStringLiteral("The modem line %1 is in use by %2; %3 cannot have it now")
                      .arg(m_portName.isEmpty() ? QStringLiteral("(not opened yet)") : m_portName,
                           holderName(m_holder), holderName(holder));
        return false;
    }
    m_holder = holder;
    m_receiver = std::move(receiver);
    return true;
}

void ModemLine::release(Holder holder) {
    if (m_holder != holder)
        return;
    m_holder = Holder::None;
    m_receiver = nullptr;
}

bool ModemLine::mayUse(Holder caller, const char* what) {
    if (m_holder == Holder::None || m_holder == caller)
        return true;
    m_error = QStringLiteral("The modem line %1 is in use by %2; %3 cannot %4 it")
                  .arg(m_portName, holderName(m_holder), holderName(caller), QLatin1String(what));
    return false;
}

bool ModemLine::open(Holder caller, const SerialSettings& settings) {
    if (!mayUse(caller, "open"))
        return false;
    m_portName = settings.portName;
    if (m_port->open(settings)) {
        m_error.clear();
        return true;
    }
    m_error = m_port->errorString();
    return false;
}

void ModemLine::close(Holder caller) {
    if (mayUse(caller, "close"))
        m_port->close();
}

bool ModemLine::write(Holder caller, const QByteArray& bytes) {
    if (!mayUse(caller, "write to"))
        return false;
    if (m_port->write(bytes))
        return true;
    m_error = m_port->errorString();
    return false;
}

bool ModemLine::isOpen() const {
    return m_port->isOpen();
}

bool ModemLine::reopen(const SerialSettings& settings) {
    m_port->close();
    m_portName = settings.portName;
    if (m_port->open(settings))
        return true;
    m_error = m_port->errorString();
    return false;
}

void ModemLine::deliver(const QByteArray& bytes) {
    // A copy: the receiver may give the line up while it runs.
    const Receiver receiver = m_receiver;
    if (receiver)
        receiver(bytes);
    emit received(bytes);
}

} // namespace tplus::gateway
