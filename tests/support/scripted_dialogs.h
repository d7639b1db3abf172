#pragma once

#include "dialogs.h"

#include <QStringList>

#include <QPair>

#include <deque>
#include <functional>
#include <memory>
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
    // Called as each notice is shown, while it would be open.
    std::function<void(const QString&)> onNotice;
    // Progress displays: their texts, every step shown, and the step at
    // which the operator cancels (done reaching it; -1 never).
    QStringList progressTexts;
    QList<QPair<int, int>> progressSteps;
    int cancelAtStep = -1;

    bool confirm(const QString& text) override {
        asked.append(text);
        if (confirmAnswers.empty())
            throw std::logic_error("unexpected confirmation: " + text.toStdString());
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    void notice(const QString& text) override {
        notices.append(text);
        if (onNotice)
            onNotice(text);
    }
    std::unique_ptr<ProgressDisplay> progress(const QString& text) override {
        progressTexts.append(text);
        return std::make_unique<ScriptedProgress>(*this);
    }
    QString openFileName(const QString& filter, const QString&) override {
        return nextFile(filter);
    }
    QString saveFileName(const QString& filter, const QString&) override {
        return nextFile(filter);
    }

private:
    class ScriptedProgress : public ProgressDisplay {
    public:
        explicit ScriptedProgress(ScriptedDialogs& owner) : m_owner(owner) {}
        bool setProgress(int done, int total) override {
            m_owner.progressSteps.append({done, total});
            return m_owner.cancelAtStep < 0 || done < m_owner.cancelAtStep;
        }

    private:
        ScriptedDialogs& m_owner;
    };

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
