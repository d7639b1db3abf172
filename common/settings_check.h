#pragma once

#include <QString>
#include <QStringList>

namespace tplus {

// One problem of a settings file, as every reader names it: the file, the
// line, the value as it stands and what the line expects.
//   /srv/tplus/modem.ini line 14: "yes": expected "si" or "no"
QString settingsProblem(const QString& path, int line, const QString& value,
                        const QString& expectation);

// "--check": prints each problem on standard output, or that all is sound,
// and gives the exit code: 0 only when there is no problem.
int answerSettingsCheck(const QString& programDirectory, const QStringList& problems);

} // namespace tplus
