#pragma once

#include "problem_sink.h"

#include <QRegularExpression>
#include <QStringList>

namespace tplus::test {

// The test main fails a test on any problem reported; a test that provokes
// problems on purpose records them here and checks them. With a pattern,
// only the matching ones are recorded and any other still fails the test.
class ExpectedProblems {
public:
    ExpectedProblems() : ExpectedProblems(QRegularExpression(QStringLiteral(".*"))) {}
    explicit ExpectedProblems(QRegularExpression only)
        : m_only(std::move(only)), m_previous(setProblemHandler([this](const QString& text) {
              if (m_only.match(text).hasMatch())
                  m_texts << text;
              else if (m_previous)
                  m_previous(text);
          })) {}
    ~ExpectedProblems() { setProblemHandler(std::move(m_previous)); }
    ExpectedProblems(const ExpectedProblems&) = delete;
    ExpectedProblems& operator=(const ExpectedProblems&) = delete;

    const QStringList& texts() const { return m_texts; }

private:
    QRegularExpression m_only;
    ProblemHandler m_previous;
    QStringList m_texts;
};

// A pseudo-terminal refuses the DTR and RTS lines; the serial port writes
// that down and goes on, as it would with a real device lacking them.
inline QRegularExpression pseudoTerminalLineRefusals() {
    return QRegularExpression(QStringLiteral("^pellinor: \\S+ refuses (DTR|RTS) "));
}

} // namespace tplus::test
