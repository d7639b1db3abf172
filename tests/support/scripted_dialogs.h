#pragma once

#include "dialogs.h"

#include <QStringList>

#include <deque>
#include <stdexcept>

namespace tplus::desktop {

// Answers dialogs from a script and records what was asked; an unexpected
// question throws, so a test notices a dialog it did not plan for.
class ScriptedDialogs : public Dialogs {
public:
    std::deque<bool> confirmAnswers;
    std::deque<QString> fileAnswers; // empty string = cancelled
    QStringList asked;               // every confirm text, in order
    QStringList notices;             // every notice text, in order
    QStringList fileFilters;         // the filter of every file dialog, in order

    bool confirm(const QString& text) override {
        asked.append(text);
        if (confirmAnswers.empty())
            throw std::logic_error("unexpected confirmation: " + text.toStdString());
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    void notice(const QString& text) override { notices.append(text); }
    QString openFileName(const QString& filter, const QString&) override {
        return nextFile(filter);
    }
    QString saveFileName(const QString& filter, const QString&) override {
        return nextFile(filter);
    }

private:
    QString nextFile(const QString& filter) {
        fileFilters.append(filter);
        if (fileAnswers.empty())
            throw std::logic_error("unexpected file dialog: " + filter.toStdString());
        const QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
};

} // namespace tplus::desktop
