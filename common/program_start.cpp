#include "program_start.h"

#include "program_directory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcProgramStart, "common.start", QtWarningMsg)

namespace tplus {

namespace {

ProgramStarter& starter() {
    static ProgramStarter value;
    return value;
}

} // namespace

QString locateProgram(const QString& name) {
    QStringList candidates{name};
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        candidates.append(name.left(name.size() - 4));
    // Only the installed programs: the program directory is shared data that
    // a whole group can write, so code planted there must never run.
    const QString installed = QCoreApplication::applicationDirPath();
    for (const QString& candidate : candidates) {
        const QFileInfo info(installed + QLatin1Char('/') + candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

bool startProgramForReal(const ProgramStartRequest& request) {
    const QString path = locateProgram(request.name);
    if (path.isEmpty()) {
        qCInfo(lcProgramStart) << "program not found, ignored:" << request.name;
        return false;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(request.arguments);
    process.setWorkingDirectory(programDirectory());
    return process.startDetached();
}

bool startProgram(const ProgramStartRequest& request) {
    if (starter())
        return starter()(request);
    return startProgramForReal(request);
}

void setProgramStarter(ProgramStarter value) {
    starter() = std::move(value);
}

} // namespace tplus
