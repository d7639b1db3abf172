#pragma once

#include <QString>

#include <stdexcept>

namespace tplus {

// The root of the suite's own errors: each carries the text that reaches the
// operator or the log as it stands.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

} // namespace tplus
