#include "modem_simulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace tplus::tools {

namespace {

QByteArray storeLine(const ModemSimulator::StoreEntry& entry) {
    return QByteArray::number(entry.index) + '\t' + entry.status + '\t' + entry.sender + '\t' +
           entry.stamp + '\t' + entry.text + '\n';
}

} // namespace

ModemSimulator::ModemSimulator(const QString& workDir) : m_dir(workDir) {
    QDir().mkpath(m_dir);
}

ModemSimulator::~ModemSimulator() {
    stop();
}

QString ModemSimulator::program() {
    return QStringLiteral(TPLUS_MODEM_SIM);
}

bool ModemSimulator::start(const QList<StoreEntry>& store, const QStringList& extraArguments) {
    stop();
    QFile storeFile(m_dir + QStringLiteral("/store.txt"));
    if (!storeFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1").arg(storeFile.fileName());
        return false;
    }
    for (const StoreEntry& entry : store)
        storeFile.write(storeLine(entry));
    storeFile.close();
    QFile::remove(m_dir + QStringLiteral("/control.txt"));
    QFile control(m_dir + QStringLiteral("/control.txt"));
    control.open(QIODevice::WriteOnly);
    control.close();

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments{QStringLiteral("--store"),   storeFile.fileName(),
                          QStringLiteral("--dump"),    m_dir + QStringLiteral("/dump.txt"),
                          QStringLiteral("--log"),     m_dir + QStringLiteral("/log.txt"),
                          QStringLiteral("--control"), control.fileName()};
    arguments += extraArguments;
    m_process->start(program(), arguments);
    if (!m_process->waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(program(), m_process->errorString());
        m_process.reset();
        return false;
    }
    const QDeadlineTimer deadline(5000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired()) {
        m_process->waitForReadyRead(100);
        out += m_process->readAllStandardOutput();
        if (m_process->state() != QProcess::Running)
            break;
    }
    if (!out.contains('\n')) {
        m_error = QStringLiteral("modem-sim gave no device: %1")
                      .arg(QString::fromLocal8Bit(m_process->readAllStandardError()));
        stop();
        return false;
    }
    m_devicePath = QString::fromLocal8Bit(out.left(out.indexOf('\n')));
    return true;
}

void ModemSimulator::stop() {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
}

bool ModemSimulator::isRunning() const {
    return m_process && m_process->state() == QProcess::Running;
}

QByteArray ModemSimulator::unescape(const QByteArray& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bool ok = false;
            const int value = text.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QList<ModemSimulator::LogEntry> ModemSimulator::log() const {
    QList<LogEntry> entries;
    QFile file(m_dir + QStringLiteral("/log.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray content = file.readAll();
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) { // the last piece is unfinished
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() < 3)
            continue;
        entries.append(LogEntry{fields[0].toLongLong(), fields[1], unescape(fields[2])});
    }
    return entries;
}

QList<QByteArray> ModemSimulator::logged(const QByteArray& kind) const {
    QList<QByteArray> texts;
    for (const LogEntry& entry : log())
        if (entry.kind == kind)
            texts.append(entry.text);
    return texts;
}

QList<ModemSimulator::StoreEntry> ModemSimulator::store() const {
    QList<StoreEntry> entries;
    QFile file(m_dir + QStringLiteral("/dump.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 5)
            continue;
        entries.append(StoreEntry{fields[0].toInt(), fields[1], fields[2], fields[3], fields[4]});
    }
    return entries;
}

void ModemSimulator::control(const QString& line) {
    QFile file(m_dir + QStringLiteral("/control.txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toLatin1() + '\n');
}

bool ModemSimulator::waitFor(const std::function<bool(const QList<LogEntry>&)>& condition,
                             int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition(log()))
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace tplus::tools
