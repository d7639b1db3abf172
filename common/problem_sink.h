#pragma once

#include <QString>

#include <functional>

namespace tplus {

// One place for the problems a run meets and goes on after (a refused
// statement, a file moved to "rejected", a device refusing a setting), which
// no window shows. Without a handler each is one line on standard error, for
// a headless operator or a log; tests install a handler that records or fails.
void reportProblem(const QString& text);

using ProblemHandler = std::function<void(const QString& text)>;
// Returns the handler it replaces, so that a scope can put it back; empty
// restores standard error.
ProblemHandler setProblemHandler(ProblemHandler handler);

} // namespace tplus
