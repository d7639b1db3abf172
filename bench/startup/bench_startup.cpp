// Start-up time and memory of each program, headless (offscreen platform),
// on a prepared program directory (both databases, the modem simulator
// behind modem.ini, no message files), beside a minimal Qt program of the
// same kind started the same way in the same run; prints the ratios.
//
// The ready point is the first time the program's event loop is about to
// wait after its first window was shown: the window is up and the start's
// work is done (the analyzer then waits for its pass, the gateway for its
// first check). A probe loaded into each program by Qt itself (a generic
// plugin, QT_QPA_GENERIC_PLUGINS) writes the monotonic clock and the peak
// resident memory (VmHWM) at that point; the time is taken from just before
// the fork. Each program is then ended with SIGTERM.
#include "modem_ini.h"
#include "modem_simulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Figures {
    double ms = 0;
    double mb = 0;
};
std::map<std::string, Figures> g_figures; // by program

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A program directory as the programs find it on a site.
class PreparedDirectory {
public:
    PreparedDirectory() : m_sim(m_dir.path()) {
        QProcess create;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TPLUS_HOME"), m_dir.path());
        create.setProcessEnvironment(env);
        create.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), {QStringLiteral("create")});
        if (!create.waitForFinished(60000) || create.exitCode() != 0)
            std::fprintf(stderr, "tplus-db create failed: %s\n",
                         create.readAllStandardError().constData());
        if (!m_sim.start({}))
            std::fprintf(stderr, "the modem simulator did not start: %s\n",
                         qPrintable(m_sim.errorString()));
        writeLines(QStringLiteral("modem.ini"), tplus::test::modemIniLines(m_sim.devicePath()));
        writeLines(QStringLiteral("vesk.ini"),
                   {QString(), QStringLiteral("0"), QString(), QString()});
    }
    QString path() const { return m_dir.path(); }

private:
    void writeLines(const QString& name, const QStringList& lines) const {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            for (const QString& line : lines)
                file.write(line.toLatin1() + "\r\n");
    }

    QTemporaryDir m_dir;
    tplus::tools::ModemSimulator m_sim;
};

PreparedDirectory& directory() {
    static PreparedDirectory dir;
    return dir;
}

// One start: exec to the ready point, in seconds, and the peak memory then in MB.
bool startOnce(const std::string& program, double& seconds, double& mb, std::string& error) {
    const PreparedDirectory& dir = directory();
    const std::string readyFile = dir.path().toStdString() + "/ready.txt";
    ::unlink(readyFile.c_str());
    std::vector<std::string> values{
        "TPLUS_HOME=" + dir.path().toStdString(), "QT_QPA_PLATFORM=offscreen",
        "QT_PLUGIN_PATH=" TPLUS_PROBE_PLUGIN_DIR, "QT_QPA_GENERIC_PLUGINS=tplusreadyprobe",
        "TPLUS_READY_FILE=" + readyFile,          "TPLUS_PAUSE_SCALE=0"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "TPLUS_HOME" && name != "QT_QPA_PLATFORM" && name != "QT_PLUGIN_PATH" &&
            name != "QT_QPA_GENERIC_PLUGINS" && name != "TPLUS_READY_FILE" &&
            name != "TPLUS_PAUSE_SCALE" && name != "VESK_PASS_DELAY_MS")
            values.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& value : values)
        env.push_back(value.data());
    env.push_back(nullptr);
    const std::string path = TPLUS_BIN_DIR "/" + program;
    const std::string log = dir.path().toStdString() + "/" + program + ".log";
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};

    const qint64 start = monotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::chdir(dir.path().toLocal8Bit().constData());
        ::execve(path.c_str(), argv, env.data());
        ::_exit(127);
    }
    QByteArray ready;
    for (qint64 waited = 0; waited < 60000000000LL; waited = monotonicNs() - start) {
        QFile file(QString::fromStdString(readyFile));
        if (file.open(QIODevice::ReadOnly)) {
            ready = file.readAll();
            break;
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            error = program + " ended before it was ready; see " + log;
            return false;
        }
        ::usleep(1000);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 10000 && ::waitpid(pid, &status, WNOHANG) != pid; ++i)
        ::usleep(1000);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    const QList<QByteArray> fields = ready.trimmed().split(' ');
    if (fields.size() != 2) {
        error = program + " was not ready within 60 s; see " + log;
        return false;
    }
    seconds = (fields[0].toLongLong() - start) / 1e9;
    mb = fields[1].toDouble() / 1024;
    return true;
}

void startProgram(benchmark::State& state, const std::string& program) {
    double seconds = 0, mb = 0, totalMs = 0, totalMb = 0;
    std::string error;
    // The first start makes what a site already has (pages, caches).
    if (!startOnce(program, seconds, mb, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!startOnce(program, seconds, mb, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        totalMs += seconds * 1000;
        totalMb += mb;
    }
    const double n = static_cast<double>(state.iterations());
    g_figures[program] = {totalMs / n, totalMb / n};
    state.counters["peak_MB"] = totalMb / n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::pair<const char*, const char*> programs[] = {
        {"pellinor", "startup_baseline"},
        {"vesk", "startup_baseline"},
        {"tarvolin", "startup_browser_baseline"}};
    for (const char* name :
         {"startup_baseline", "pellinor", "vesk", "startup_browser_baseline", "tarvolin"})
        benchmark::RegisterBenchmark(name, startProgram, std::string(name))
            ->Iterations(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n| program | ready | baseline | ratio | peak memory | baseline | ratio |\n"
                "|---|---|---|---|---|---|---|\n");
    for (const auto& [program, baseline] : programs) {
        const auto ours = g_figures.find(program);
        const auto base = g_figures.find(baseline);
        if (ours == g_figures.end() || base == g_figures.end())
            continue;
        std::printf("| %s | %.0f ms | %.0f ms (%s) | %.2fx | %.0f MB | %.0f MB | %.2fx |\n",
                    program, ours->second.ms, base->second.ms, baseline,
                    ours->second.ms / base->second.ms, ours->second.mb, base->second.mb,
                    ours->second.mb / base->second.mb);
    }
    return 0;
}
