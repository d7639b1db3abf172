#pragma once

// CEAPI here: the handheld is a folder tree below a root folder, and its
// paths ("\My Documents\Dazavivuz Export\a.csv") are mapped into that tree.

#include <QString>

#include <optional>

namespace tplus::desktop {

// A name that stays in its folder: not empty, not "." or "..", without a
// slash, a backslash or a control character.
bool isPlainFileName(const QString& name);

// The local path of a device path below root. Each part takes the entry of
// that exact name, else the one that matches it without regard to case, else
// the name as written (a file still to be made). Empty when a part is not a
// plain name, so a device path never leaves the root.
std::optional<QString> localDevicePath(const QString& root, const QString& devicePath);

// The part of a path after its last backslash or slash.
QString lastPathPart(const QString& path);

} // namespace tplus::desktop
