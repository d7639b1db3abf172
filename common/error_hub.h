#pragma once

#include <QString>

#include <functional>

namespace tplus {

// One place where cores report a problem that the operator must see. The
// window shows it as a box, a headless run writes it to standard error, and
// tests install a handler that records or fails.
void reportError(const QString& text);

using ErrorHandler = std::function<void(const QString& text)>;
void setErrorHandler(ErrorHandler handler); // empty: to the problem sink (standard error)

} // namespace tplus
