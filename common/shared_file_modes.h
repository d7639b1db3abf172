#pragma once

#include <QString>

namespace tplus {

// The program directory is shared by the operators of its group and the
// service: everything a program makes there must stay replaceable by any of
// them. This is the one place that sets how: the process's umask gives the
// group what it gives the owner, and the set-group-id bit on a program
// directory that its group may write (set here when this user owns it)
// makes every new file and folder take the directory's group. A directory that lacks the bit and
// that this user cannot change is told once, with the command that mends it.
void shareWhatThisProgramMakes(const QString& programDirectory);

} // namespace tplus
