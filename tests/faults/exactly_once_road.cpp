#include "exactly_once_road.h"

#include <QRegularExpression>
#include <QThread>

#include <iostream>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tplus::test {

MessageFileWatch::MessageFileWatch(const QString& folder, const QString& seen)
    : m_folder(QFile::encodeName(folder)), m_seen(QFile::encodeName(seen)) {
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    if (inotify_add_watch(m_fd, m_folder.constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

MessageFileWatch::~MessageFileWatch() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void MessageFileWatch::run() {
    alignas(inotify_event) char buffer[16384];
    while (!m_stop) {
        pollfd fds{m_fd, POLLIN, 0};
        if (::poll(&fds, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0)
                continue;
            const QByteArray name(event->name);
            if (name.startsWith('.') || !name.endsWith(".vesk"))
                continue;
            const QByteArray from = m_folder + '/' + name;
            const QByteArray to = m_seen + '/' + name;
            ::link(from.constData(), to.constData()); // EEXIST: counted already
        }
    }
}

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> fileLines(const QString& path) {
    QList<QByteArray> lines = fileBytes(path).split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The sender of a listing header: its third quoted field.
QByteArray senderOf(const QByteArray& header) {
    static const QRegularExpression field(
        QStringLiteral("^\\+CMGL: *\\d+ *,\"[^\"]*\",\"([^\"]*)\""));
    return field.match(QString::fromLatin1(header)).captured(1).toLatin1();
}

QStringList filesIn(const QString& folder, const QString& filter) {
    QStringList paths;
    for (const QString& name : QDir(folder).entryList({filter}, QDir::Files))
        paths << QDir(folder).filePath(name);
    return paths;
}

} // namespace

RoadSite::RoadSite(std::unique_ptr<ProgramDir> programDir)
    : dir(std::move(programDir)), sim(dir->file("sim")) {}

bool RoadSite::start(QString& why) {
    for (const char* folder : {"sim", "histo", "outbox", "failed", "seen"})
        QDir(dir->path()).mkpath(folder);
    dir->writeLines("vesk.ini", {"", "0", "", ""});
    if (!mailbox.start()) {
        why = mailbox.errorString();
        return false;
    }
    watch = std::make_unique<MessageFileWatch>(dir->path(), dir->file("seen"));
    if (!watch->started()) {
        why = QStringLiteral("no inotify watch on ") + dir->path();
        return false;
    }
    if (!sim.start({}, {"--capacity", "60"})) {
        why = sim.errorString();
        return false;
    }
    return true;
}

void RoadSite::deliver(const RoadItem& it) {
    items << it;
    if (it.byMail)
        mailbox.addMessage(rawMail("**Dunmorel GPRS SMS Data**",
                                   "GPRS0001" + it.sender + "*0001_ABCDEFG" + it.text));
    else
        sim.control(QStringLiteral("deliver\t%1\t08/05/07,08:40:12+08\t%2")
                        .arg(QString::fromLatin1(it.sender), QString::fromLatin1(it.text)));
}

void RoadSite::keep(const QList<RoadItem>& kept) {
    QStringList lines;
    for (const RoadItem& it : kept) {
        items << it;
        lines << QStringLiteral("+CMGL: %1,\"REC UNREAD\",\"%2\",,\"08/05/07,08:40:12+08\"")
                     .arg(40 + lines.size() / 2)
                     .arg(QString::fromLatin1(it.sender))
              << QString::fromLatin1(it.text);
    }
    dir->writeLines("pendientes.txt", lines);
}

void RoadSite::queue(const QList<QByteArray>& texts) {
    QStringList lines;
    for (const QByteArray& text : texts) {
        outboxTexts << text;
        lines << QStringLiteral("600000012;") + QString::fromLatin1(text);
    }
    dir->writeLines(QStringLiteral("outbox/queue%1.txt").arg(nextOutboxFile++, 3, 10, QChar('0')),
                    lines);
}

void RoadSite::writeModemIni(const QString& interval) {
    dir->writeLines("modem.ini",
                    modemIniLines(sim.devicePath(), interval, true, mailbox.hostAndPort(),
                                  mailbox.user(), mailbox.password()));
    allowPlainLogin(dir->path()); // the test's mailbox has no TLS
}

void RoadSite::startGateway(const QByteArray& faultPoint) {
    QProcessEnvironment env;
    env.insert("TPLUS_HOME", dir->path());
    env.insert("TPLUS_PAUSE_SCALE", "0.05");
    if (!faultPoint.isEmpty())
        env.insert("TPLUS_FAULT_POINT", QString::fromLatin1(faultPoint));
    gateway.startAndForceCheck(env);
}

namespace {

// The analyzer holding this folder's lock, as QLockFile wrote its pid: 0
// unless that process runs and is the build's vesk.
pid_t analyzerPid(const QString& folder) {
    QFile lock(QDir(folder).filePath(QStringLiteral("vesk.lock")));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    const pid_t pid = static_cast<pid_t>(lock.readLine().trimmed().toLongLong());
    if (pid <= 0)
        return 0;
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    return QFileInfo(exe) == QFileInfo(QStringLiteral(TPLUS_BIN_DIR "/vesk")) ? pid : 0;
}

} // namespace

bool RoadSite::killAnalyzer() {
    const pid_t pid = analyzerPid(dir->path());
    return pid > 0 && ::kill(pid, SIGKILL) == 0;
}

bool RoadSite::analyzerRunning() const {
    return analyzerPid(dir->path()) > 0;
}

bool RoadSite::drained() {
    // Kept entries and staged files wait for a pass too.
    for (const QString& folder : {dir->path(), dir->file("histo"), dir->file("rejected")})
        if (!QDir(folder).entryList({".*.staged"}, QDir::Files | QDir::Hidden).isEmpty())
            return false;
    return !QFileInfo::exists(dir->file("pendientes.txt")) && sim.store().isEmpty() &&
           mailbox.messages().isEmpty() &&
           QDir(dir->file("outbox")).entryList(QDir::Files | QDir::Hidden).isEmpty() &&
           analyzerIdle(dir->path());
}

QString RoadSite::state() {
    return QStringLiteral("%1: SIM %2, mailbox %3, outbox %4, folder %5")
        .arg(dir->path())
        .arg(sim.store().size())
        .arg(mailbox.messages().size())
        .arg(QDir(dir->file("outbox")).entryList(QDir::Files | QDir::Hidden).join(','))
        .arg(QDir(dir->path()).entryList({"*.vesk"}, QDir::Files).join(','));
}

void RoadSite::expectFilesOnce() {
    QHash<QByteArray, int> messageFiles;
    for (const QString& path :
         filesIn(dir->file("seen"), "*.vesk") + filesIn(dir->path(), "*.vesk"))
        ++messageFiles[senderOf(fileLines(path).value(0))];
    QHash<QByteArray, int> alarmFiles;
    for (const QString& path : filesIn(dir->path(), "alarma*.sms")) {
        const QList<QByteArray> lines = fileLines(path);
        const QByteArray sender = lines.value(2).mid(lines.value(2).lastIndexOf('#') + 1);
        ++alarmFiles[sender];
        EXPECT_TRUE(lines.value(0).contains("\"1000\"") && !lines.value(0).contains(sender))
            << path.toStdString() << ": " << lines.value(0).toStdString();
    }
    QHash<QByteArray, int> rejected;
    for (const QString& path : filesIn(dir->file("rejected"), "*"))
        ++rejected[senderOf(fileLines(path).value(0))];
    QHash<QByteArray, int> history;
    for (const QString& path : filesIn(dir->file("histo"), "*.txt")) {
        const QList<QByteArray> lines = fileLines(path);
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            ++history[senderOf(lines.at(i))];
    }
    using Kind = RoadItem::Kind;
    for (const RoadItem& it : items) {
        const std::string what = (it.byMail ? "mail " : "SMS ") + it.sender.toStdString() + " " +
                                 it.text.left(24).toStdString();
        EXPECT_EQ(messageFiles.value(it.sender), it.kind == Kind::Report ? 1 : 0)
            << "message files of " << what;
        EXPECT_EQ(alarmFiles.value(it.sender), it.kind == Kind::Alarm ? 1 : 0)
            << "alarm files of " << what;
        EXPECT_EQ(rejected.value(it.sender), it.kind == Kind::BadAlarm ? 1 : 0)
            << "rejected files of " << what;
        EXPECT_EQ(history.value(it.sender), 1) << "history of " << what;
    }

    QByteArray failed;
    for (const QString& path : filesIn(dir->file("failed"), "*"))
        failed += fileBytes(path);
    QHash<QByteArray, int> sent;
    for (const QByteArray& body : sim.logged("body"))
        if (body.endsWith('\x1A'))
            ++sent[body.chopped(1)];
    for (const QByteArray& text : outboxTexts) {
        EXPECT_LE(sent.value(text), 1) << text.toStdString() << " sent twice";
        EXPECT_TRUE(sent.value(text) == 1 || failed.contains(text))
            << text.toStdString() << " neither sent nor in failed/";
    }
    EXPECT_TRUE(sim.store().isEmpty());
    EXPECT_TRUE(mailbox.messages().isEmpty());
    for (const QString& folder : {dir->path(), dir->file("histo"), dir->file("rejected")})
        EXPECT_TRUE(QDir(folder).entryList({".*.staged"}, QDir::Files | QDir::Hidden).isEmpty())
            << "staged files left in " << folder.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir->file("pendientes.txt")));
}

void ExactlyOnceRoad::SetUp() {
    addSite();
}

void ExactlyOnceRoad::TearDown() {
    for (const auto& s : m_sites) {
        s->gateway.stop();
        if (HasFailure())
            std::cerr << "gateway's output in " << s->dir->path().toStdString() << ":\n"
                      << s->gateway.log().toStdString() << '\n';
    }
}

RoadSite& ExactlyOnceRoad::addSite(Engine engine) {
    std::unique_ptr<ProgramDir> dir;
    if (engine == Engine::Sqlite || m_sites.empty()) {
        dir = std::make_unique<ProgramDir>(engine);
    } else {
        // The first site's databases, named by its databases.ini.
        dir = std::make_unique<ProgramDir>(false);
        QFile::copy(m_sites.front()->dir->file("databases.ini"), dir->file("databases.ini"));
    }
    m_sites.push_back(std::make_unique<RoadSite>(std::move(dir)));
    QString why;
    EXPECT_TRUE(m_sites.back()->start(why)) << why.toStdString();
    return *m_sites.back();
}

RoadItem ExactlyOnceRoad::item(RoadItem::Kind kind, bool byMail, int serial, int level) {
    RoadItem it;
    it.kind = kind;
    it.byMail = byMail;
    it.sender = "+3460" + QByteArray::number(nextSender++).rightJustified(7, '0');
    switch (kind) {
    case RoadItem::Kind::Report:
        it.serial = serial > 0 ? serial : nextSerial++;
        it.level = level;
        it.text = loggerReport(it.serial, level);
        break;
    case RoadItem::Kind::Alarm:
        it.text = "12:34 Ch alarm \"ABCDEFGHIJKLMNOP0205FFEE070508\"";
        break;
    case RoadItem::Kind::BadAlarm:
        it.text = "12:34 Ch alarm \"ABCDEFGHIJKLMNOP0205ZZEE070508\"";
        break;
    case RoadItem::Kind::Plain:
        it.text = "hola " + it.sender;
        break;
    }
    return it;
}

void ExactlyOnceRoad::drain(int timeoutMs) {
    for (const auto& s : m_sites) {
        s->writeModemIni("1500");
        s->startGateway();
    }
    const auto allDrained = [&] {
        for (const auto& s : m_sites)
            if (!s->drained())
                return false;
        return true;
    };
    QString states;
    const bool drained = waitUntil(allDrained, timeoutMs, 200);
    for (const auto& s : m_sites) {
        states += s->state() + '\n';
        s->gateway.stop();
    }
    EXPECT_TRUE(drained) << states.toStdString();
    // An analyzer the last cycle started ends its pass.
    for (const auto& s : m_sites)
        EXPECT_TRUE(analyzerPassOver(s->dir->path()));
}

void ExactlyOnceRoad::expectEachOnce() {
    for (const auto& s : m_sites)
        s->expectFilesOnce();
    QHash<QString, int> readings;
    {
        auto t = site().dir->open();
        for (const QString& reading :
             t->firstColumn("SELECT CAST(nserie AS TEXT) || ':' || CAST(nivel AS TEXT) "
                            "FROM Recepcion_Tplus"))
            ++readings[reading];
    }
    int reports = 0;
    for (const auto& s : m_sites)
        for (const RoadItem& it : s->items) {
            if (it.kind != RoadItem::Kind::Report)
                continue;
            ++reports;
            EXPECT_EQ(readings.value(QStringLiteral("%1:%2").arg(it.serial).arg(it.level)), 1)
                << "readings of " << it.sender.toStdString() << " " << it.text.toStdString();
        }
    int stored = 0;
    for (const int count : readings)
        stored += count;
    EXPECT_EQ(stored, reports) << "no reading invented";
}

} // namespace tplus::test
