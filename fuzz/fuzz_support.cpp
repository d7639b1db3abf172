#include "fuzz_support.h"

#include "ansi_text_file.h"
#include "clock.h"
#include "pause.h"
#include "program_start.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace tplus::fuzz {

namespace {

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

QByteArray inputBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString inputText(const uint8_t* data, size_t size) {
    return fromAnsi(inputBytes(data, size));
}

const QString& scratchFolder() {
    static const QString folder = [] {
        static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tplus-fuzz-XXXXXX"));
        if (!dir.isValid())
            fail("scratch folder made", dir.errorString());
        qputenv("TPLUS_HOME", QFile::encodeName(dir.path()));
        // Warnings for every odd input would slow the run to a crawl.
        qInstallMessageHandler(quietHandler);
        setPauseFunction([](int) {});
        setProgramStarter([](const ProgramStartRequest&) { return true; });
        const QDateTime fixed(QDate(2008, 5, 7), QTime(8, 40, 12));
        Clock::setNowFunction([fixed] { return fixed; });
        return dir.path();
    }();
    return folder;
}

QString writeScratchFile(const QString& name, const uint8_t* data, size_t size) {
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
        fail("scratch file written", path + QStringLiteral(": ") + file.errorString());
    return path;
}

void fail(const char* rule, const QString& detail) {
    std::fprintf(stderr, "tplus-fuzz: rule broken: %s\n  %s\n", rule, qPrintable(detail));
    std::abort();
}

} // namespace tplus::fuzz
