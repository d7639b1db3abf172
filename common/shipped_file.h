#pragma once

#include <QString>

namespace tplus {

// Files shipped beside the executables (report projects, pages and their
// script libraries) live in the program directory, where a site may adapt
// them.

// The folder of the running executable, where the shipped files are.
QString shippedFilesDirectory();

enum class ShippedFileInstall { Copied, AlreadyThere, NotShipped };

// Copies `name` (a path relative to both folders) from `shippedDir` into
// `programDir` when the program directory has no file of that name, making
// its folder when needed; an existing, maybe adapted, file is never
// replaced. Throws IoError naming the file when the copy fails.
ShippedFileInstall installShippedFile(const QString& name, const QString& programDir,
                                      const QString& shippedDir = shippedFilesDirectory());

} // namespace tplus
