#pragma once

#include "serial_port.h"

#include <QElapsedTimer>
#include <QList>

#include <memory>

namespace tplus::test {

// A serial port that records what the gateway does with it, for cycle tests
// that need no device.
struct FakeLine {
    bool openFails = false;
    bool isOpen = false;
    QList<QByteArray> writes;
    QList<QString> events; // "open", "close", "write <bytes>"
    gateway::SerialSettings lastSettings;
    gateway::SerialPort* port = nullptr;

    void receive(const QByteArray& bytes);
};

class FakeSerialPort : public gateway::SerialPort {
public:
    FakeSerialPort(std::shared_ptr<FakeLine> line, QObject* parent)
        : SerialPort(parent), m_line(std::move(line)) {
        m_line->port = this;
    }
    bool open(const gateway::SerialSettings& settings) override {
        m_line->lastSettings = settings;
        if (m_line->openFails) {
            m_line->events << QStringLiteral("open failed");
            return false;
        }
        m_line->isOpen = true;
        m_line->events << QStringLiteral("open");
        return true;
    }
    void close() override {
        if (m_line->isOpen)
            m_line->events << QStringLiteral("close");
        m_line->isOpen = false;
    }
    bool isOpen() const override { return m_line->isOpen; }
    bool write(const QByteArray& bytes) override {
        if (!m_line->isOpen) {
            m_line->events << QStringLiteral("write refused ") + QString::fromLatin1(bytes);
            return false;
        }
        m_line->writes << bytes;
        m_line->events << QStringLiteral("write ") + QString::fromLatin1(bytes.trimmed());
        return true;
    }
    QString errorString() const override { return QStringLiteral("fake port is not open"); }
    void deliver(const QByteArray& bytes) { emit received(bytes); }

private:
    std::shared_ptr<FakeLine> m_line;
};

inline void FakeLine::receive(const QByteArray& bytes) {
    static_cast<FakeSerialPort*>(port)->deliver(bytes);
}

inline gateway::SerialPortFactory fakeFactory(const std::shared_ptr<FakeLine>& line) {
    return [line](QObject* parent) -> std::unique_ptr<gateway::SerialPort> {
        return std::make_unique<FakeSerialPort>(line, parent);
    };
}

} // namespace tplus::test
