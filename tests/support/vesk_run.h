#pragma once

#include "program_dir_fixture.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QString>

namespace tplus::test {

struct VeskRun {
    int exitCode = -1; // -1 when it did not end by itself
    QString standardError;
};

// The real vesk (the test's TPLUS_BIN_DIR) on the program directory, as the
// gateway starts it, without its 10 s wait; `environment` adds to or
// overrides its variables.
inline VeskRun runVesk(const ProgramDir& dir, const QMap<QString, QString>& environment = {},
                       int timeoutMs = 90000) {
    QProcess vesk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("VESK_PASS_DELAY_MS", "0");
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    vesk.setProcessEnvironment(env);
    vesk.setWorkingDirectory(QDir::tempPath());
    vesk.start(QStringLiteral(TPLUS_BIN_DIR "/vesk"), {});
    VeskRun run;
    if (!vesk.waitForStarted(10000) || !vesk.waitForFinished(timeoutMs)) {
        vesk.kill();
        vesk.waitForFinished(5000);
        run.standardError = "vesk did not end by itself";
        return run;
    }
    run.standardError = QString::fromLocal8Bit(vesk.readAllStandardError());
    run.exitCode = vesk.exitStatus() == QProcess::NormalExit ? vesk.exitCode() : -1;
    return run;
}

} // namespace tplus::test
