#pragma once

#include <QString>

namespace tplus {

// Files shipped beside the executables (report projects, pages) live in the
// program directory, where a site may adapt them.

// The folder of the running executable, where the shipped files are.
QString shippedFilesDirectory();

// Copies `name` from `shippedDir` into `programDir` when the program
// directory has no file of that name; an existing (maybe adapted) file is
// never replaced. Returns the path in the program directory, whether or not
// a copy was there to make. Throws IoError when the copy fails.
QString installShippedFile(const QString& name, const QString& programDir,
                           const QString& shippedDir = shippedFilesDirectory());

} // namespace tplus
