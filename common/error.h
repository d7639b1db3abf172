#pragma once

#include <QString>

#include <stdexcept>

namespace tplus {

// The root of the suite's own errors: each carries the text that reaches the
// operator or the log. text() is the text as made; what() has its control
// characters escaped, so that a NUL byte from a message cannot cut it short.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The text of any exception: an Error's own, else what() as the system
// gives it.
QString errorText(const std::exception& error);

// Control characters (a NUL byte, a stray CR) as "\x00", tab kept: for lines
// of the log and error boxes, which would otherwise end or jump there.
QString withControlCharactersEscaped(const QString& text);

} // namespace tplus
