#pragma once

#include <QString>

namespace tplus {

// A file that holds a password may be read by its owner and its group (the
// program directory's group), never by other users. Empty when the file is
// fine or missing; else the refusal, naming the file and the chmod that
// mends it (never the secret). `secret` says what the file holds ("the
// mailbox password").
QString secretFileRefusal(const QString& path, const QString& secret);

// Whether users outside the file's owner and group may read it.
bool othersCanRead(const QString& path);

} // namespace tplus
