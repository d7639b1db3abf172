#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tplus::test {

// One run of the real tplus-db: its exit status and all it printed.
struct ToolRun {
    int status;
    QString out;
};

inline ToolRun tplusDb(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), args);
    p.waitForFinished(30000);
    return {p.exitCode(),
            QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())};
}

} // namespace tplus::test
