#include "settings_check.h"

#include "program_directory.h"
#include "program_directory_check.h"

#include <QCoreApplication>

#include <QDir>

#include <cstdio>
#include <cstring>

namespace tplus {

QString settingsProblem(const QString& path, int line, const QString& value,
                        const QString& expectation) {
    return QStringLiteral("%1 line %2: \"%3\": %4")
        .arg(QDir::toNativeSeparators(path))
        .arg(line)
        .arg(value, expectation);
}

int printSettingsCheck(const QString& programDirectory, const QStringList& problems) {
    for (const QString& problem : problems)
        std::printf("%s\n", problem.toLocal8Bit().constData());
    if (problems.isEmpty())
        std::printf("%s: the settings are sound\n",
                    QDir::toNativeSeparators(programDirectory).toLocal8Bit().constData());
    std::fflush(stdout);
    return problems.isEmpty() ? 0 : 1;
}

std::optional<int> answerSettingsCheck(int argc, char** argv, const SettingsProblems& problems) {
    bool asked = false;
    for (int i = 1; i < argc; ++i)
        asked = asked || std::strcmp(argv[i], "--check") == 0;
    if (!asked)
        return std::nullopt;
    QCoreApplication core(argc, argv);
    const QString directory = programDirectory();
    // A directory that cannot serve is the one problem worth telling.
    const QString unusable = programDirectoryProblem(directory);
    return printSettingsCheck(directory,
                              unusable.isEmpty() ? problems(directory) : QStringList{unusable});
}

} // namespace tplus
