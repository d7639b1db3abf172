#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tplus {

// Why a program cannot work in this program directory: it does not exist,
// is not a folder, or this user may not make files in it. One sentence
// naming the path and the system's reason; empty when the folder serves.
QString programDirectoryProblem(const QString& path);

// Why a settings file the program cannot go without cannot be read, naming
// the path and the system's reason; empty when it can.
QString requiredFileProblem(const QString& path, const QString& what);

// At a program's start: the program directory and the files in it that the
// program cannot go without. Each problem goes to the problem sink, and the
// program ends with the exit code returned (1); nothing when all is there.
std::optional<int> refuseUnusableProgramDirectory(const QStringList& requiredFiles = {});

} // namespace tplus
