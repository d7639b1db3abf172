#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

namespace tplus {

// One place where cores report a problem that the operator must see. The
// window shows it as a box, a headless run writes it to standard error, and
// tests install a handler that records or fails.
void reportError(const QString& text);
// The same, written down in the reporting area's logging category.
void reportError(const QLoggingCategory& area, const QString& text);

using ErrorHandler = std::function<void(const QString& text)>;
void setErrorHandler(ErrorHandler handler); // empty: to the problem sink (standard error)

} // namespace tplus
