// Loaded into a program by Qt itself (QT_QPA_GENERIC_PLUGINS=tplusreadyprobe)
// for the start-up benchmark, so that the programs measured are the shipped
// ones: the first time the event loop is about to wait after the program's
// first window was shown, writes the monotonic clock (ns) and the peak
// resident memory so far (VmHWM, kB) to TPLUS_READY_FILE.
#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QSaveFile>

#include <ctime>

namespace {

QByteArray peakMemoryKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0);
    return "0";
}

class ReadyProbe : public QObject {
public:
    ReadyProbe() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!m_armed && object->isWindowType() &&
            (event->type() == QEvent::Show || event->type() == QEvent::Expose)) {
            m_armed = true;
            qApp->removeEventFilter(this);
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                    this, &ReadyProbe::ready, Qt::DirectConnection);
        }
        return false;
    }

private:
    void ready() {
        disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const qint64 ns = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
        QSaveFile file(qEnvironmentVariable("TPLUS_READY_FILE"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(ns) + ' ' + peakMemoryKb() + '\n');
            file.commit();
        }
    }

    bool m_armed = false;
};

class ReadyProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ready_probe.json")
public:
    QObject* create(const QString&, const QString&) override { return new ReadyProbe; }
};

} // namespace

#include "ready_probe_plugin.moc"
