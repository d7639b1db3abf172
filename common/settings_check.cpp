#include "settings_check.h"

#include <QDir>

#include <cstdio>

namespace tplus {

QString settingsProblem(const QString& path, int line, const QString& value,
                        const QString& expectation) {
    return QStringLiteral("%1 line %2: \"%3\": %4")
        .arg(QDir::toNativeSeparators(path))
        .arg(line)
        .arg(value, expectation);
}

int answerSettingsCheck(const QString& programDirectory, const QStringList& problems) {
    for (const QString& problem : problems)
        std::printf("%s\n", problem.toLocal8Bit().constData());
    if (problems.isEmpty())
        std::printf("%s: the settings are sound\n",
                    QDir::toNativeSeparators(programDirectory).toLocal8Bit().constData());
    std::fflush(stdout);
    return problems.isEmpty() ? 0 : 1;
}

} // namespace tplus
