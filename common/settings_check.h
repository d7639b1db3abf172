#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tplus {

// One problem of a settings file, as every reader names it: the file, the
// line, the value as it stands and what the line expects.
//   /srv/tplus/modem.ini line 14: "yes": expected "si" or "no"
QString settingsProblem(const QString& path, int line, const QString& value,
                        const QString& expectation);

// Prints each problem on standard output, or that all is sound, and gives
// the exit code: 0 only when there is no problem.
int printSettingsCheck(const QString& programDirectory, const QStringList& problems);

// "--check" (as in "sshd -t"), before any window: reads every settings file
// of the program in its program directory (or says why the directory cannot
// serve), prints each problem and returns the exit code; nothing when the
// option is not given.
using SettingsProblems = std::function<QStringList(const QString& programDirectory)>;
std::optional<int> answerSettingsCheck(int argc, char** argv, const SettingsProblems& problems);

} // namespace tplus
