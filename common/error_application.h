#pragma once

#include <QApplication>

namespace tplus {

// Runs every event handler under a guard: an exception that leaves a handler
// is shown in a modal box with its text (and written to standard error), and
// the program goes on, as the operator expects.
class ErrorApplication : public QApplication {
    Q_OBJECT
public:
    ErrorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Whether a box is shown; headless runs (offscreen platform) only write
    // standard error so that nothing waits for a click.
    static bool showsBoxes();
    // Shows an error the way an escaped exception is shown.
    static void showError(const QString& text);
    // The title of the window the operator works in, else the program's name.
    static QString boxCaption();
};

} // namespace tplus
