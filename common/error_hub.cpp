#include "error_hub.h"

#include "problem_sink.h"

namespace tplus {

namespace {

ErrorHandler& handler() {
    static ErrorHandler value;
    return value;
}

} // namespace

void reportError(const QString& text) {
    if (handler()) {
        handler()(text);
        return;
    }
    // Headless: nobody to show it to, so it is written down like a problem.
    reportProblem(text);
}

void reportError(const QLoggingCategory& area, const QString& text) {
    const ProblemArea scope(area);
    reportError(text);
}

void setErrorHandler(ErrorHandler value) {
    handler() = std::move(value);
}

} // namespace tplus
