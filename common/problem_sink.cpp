#include "problem_sink.h"

#include "error.h"

#include <cstdio>
#include <utility>

namespace tplus {

namespace {

ProblemHandler& handler() {
    static ProblemHandler value;
    return value;
}

} // namespace

void reportProblem(const QString& text) {
    if (handler()) {
        handler()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", withControlCharactersEscaped(text).toLocal8Bit().constData());
    std::fflush(stderr);
}

ProblemHandler setProblemHandler(ProblemHandler value) {
    return std::exchange(handler(), std::move(value));
}

} // namespace tplus
