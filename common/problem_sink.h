#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

namespace tplus {

// One place for the problems a run meets and goes on after (a refused
// statement, a file moved to "rejected", a device refusing a setting), which
// no window shows. Without a handler each is one warning line of its area's
// logging category ("gateway.cycle: ...") on standard error, for a headless
// operator or the system log; tests install a handler that records or fails.
void reportProblem(const QLoggingCategory& area, const QString& text);
// In the area of the innermost ProblemArea, else in the program's own.
void reportProblem(const QString& text);

// The category of problems that name no area; each program's main sets its
// own ("gateway", "analyzer", ...), before it is "tplus".
void setProgramArea(const QLoggingCategory& area);

// While it lives, problems that name no area (an error box's text, say) are
// of this one.
class ProblemArea {
public:
    explicit ProblemArea(const QLoggingCategory& area);
    ~ProblemArea();
    ProblemArea(const ProblemArea&) = delete;
    ProblemArea& operator=(const ProblemArea&) = delete;

private:
    const QLoggingCategory* m_previous;
};

using ProblemHandler = std::function<void(const QString& text)>;
// Returns the handler it replaces, so that a scope can put it back; empty
// restores standard error.
ProblemHandler setProblemHandler(ProblemHandler handler);

} // namespace tplus
