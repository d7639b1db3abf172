#include "problem_sink.h"

#include "error.h"

#include <utility>

Q_LOGGING_CATEGORY(lcTplus, "tplus", QtInfoMsg)

namespace tplus {

namespace {

ProblemHandler& handler() {
    static ProblemHandler value;
    return value;
}

const QLoggingCategory*& programArea() {
    static const QLoggingCategory* value = nullptr;
    return value;
}

const QLoggingCategory*& scopedArea() {
    thread_local const QLoggingCategory* value = nullptr;
    return value;
}

} // namespace

void reportProblem(const QLoggingCategory& area, const QString& text) {
    if (handler()) {
        handler()(text);
        return;
    }
    // One event, one line: a text's own line breaks are escaped.
    qCWarning(area).noquote() << withControlCharactersEscaped(text);
}

void reportProblem(const QString& text) {
    const QLoggingCategory* area = scopedArea() ? scopedArea() : programArea();
    reportProblem(area ? *area : lcTplus(), text);
}

void setProgramArea(const QLoggingCategory& area) {
    programArea() = &area;
}

ProblemArea::ProblemArea(const QLoggingCategory& area)
    : m_previous(std::exchange(scopedArea(), &area)) {}

ProblemArea::~ProblemArea() {
    scopedArea() = m_previous;
}

ProblemHandler setProblemHandler(ProblemHandler value) {
    return std::exchange(handler(), std::move(value));
}

} // namespace tplus
