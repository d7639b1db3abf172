#pragma once

#include <QString>

#include <memory>

namespace tplus::desktop {

// A long operation's progress as the operator sees it.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // done of total steps; false once the operator asked to stop.
    virtual bool setProgress(int done, int total) = 0;
};

// Every question, notice and file choice the desktop manager puts to the
// operator goes through here, so that tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A "Confirm" box with "&Yes" and "&No"; true only for Yes.
    virtual bool confirm(const QString& text) = 0;
    // A notice with "OK".
    virtual void notice(const QString& text) = 0;
    // An open or save file dialog with a filter such as "ficheros csv|*.csv";
    // empty when cancelled.
    virtual QString openFileName(const QString& filter, const QString& initialDir = QString()) = 0;
    virtual QString saveFileName(const QString& filter, const QString& initialDir = QString()) = 0;
    // A progress display with a cancel button for a long operation; none by default.
    virtual std::unique_ptr<ProgressDisplay> progress(const QString& text) {
        (void)text;
        return nullptr;
    }
};

} // namespace tplus::desktop
