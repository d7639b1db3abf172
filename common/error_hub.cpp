#include "error_hub.h"

#include <cstdio>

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
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void setErrorHandler(ErrorHandler value) {
    handler() = std::move(value);
}

} // namespace tplus
