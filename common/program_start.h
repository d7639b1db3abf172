#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tplus {

// How the caller asks for the program's window. The desktop has no such
// start flag here: the suite's own programs hide themselves, and the mode is
// kept for callers and tests to state their intent.
enum class WindowMode { Hidden, Normal };

struct ProgramStartRequest {
    QString name; // as the programs write it, e.g. "vesk.exe"
    QStringList arguments;
    WindowMode window = WindowMode::Normal;
};

// Finds a program by name in the directory of the running executable only
// (the installed programs); the name as written, then without ".exe". Never
// the program directory, the current directory or PATH. Empty when not found.
QString locateProgram(const QString& name);

// Starts a program by name, not waited for. A program that is not found is
// ignored (returns false). Tests replace the starter to record requests.
bool startProgram(const ProgramStartRequest& request);

using ProgramStarter = std::function<bool(const ProgramStartRequest&)>;
void setProgramStarter(ProgramStarter starter); // empty restores the real one
bool startProgramForReal(const ProgramStartRequest& request);

} // namespace tplus
