#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tplus {

// What a program says of itself on "--help", and refuses an unknown option
// with.
struct ProgramUsage {
    QString name;     // "vesk"
    QString synopsis; // the usage line(s) after "usage: "
    QString summary;  // what it does and where it works
};

// Before the application object (so that it works without a display):
// "--help" or "-h" prints the usage and "--version" the version on standard
// output. Returns the exit code when the program must end, nothing to go on.
std::optional<int> answerHelpOrVersion(int argc, char** argv, const ProgramUsage& usage);

// After the application object has taken its own options: an argument that
// starts with "-" is refused with the usage on standard error (exit code 2).
std::optional<int> refuseUnknownOptions(const QStringList& arguments, const ProgramUsage& usage);

// "usage: " + the synopsis, the help and version line, then the summary.
QString usageText(const ProgramUsage& usage);

// The suite's version, as the build names it.
QString suiteVersion();

} // namespace tplus
