#include "message_box_dialogs.h"

#include "error_application.h"
#include "safe_file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

#include <memory>

namespace tplus::desktop {

namespace {

// A modal progress box with "Cancel"; each step lets the window paint and
// the operator click.
class ProgressBox : public ProgressDisplay {
public:
    ProgressBox(QWidget* parent, const QString& caption, const QString& text)
        : m_box(text, QStringLiteral("Cancel"), 0, 1, parent), m_text(text) {
        m_box.setWindowTitle(caption);
        m_box.setWindowModality(Qt::WindowModal);
        m_box.setMinimumDuration(kShowAfterMs);
        m_box.setAutoReset(false);
        m_box.setAutoClose(false);
    }

    bool setProgress(int done, int total) override {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        m_box.setMaximum(std::max(total, 1));
        m_box.setLabelText(QStringLiteral("%1\nline %2 of %3")
                               .arg(m_text, english.toString(done), english.toString(total)));
        m_box.setValue(std::min(done, std::max(total, 1)));
        QCoreApplication::processEvents();
        return !m_box.wasCanceled();
    }

private:
    static constexpr int kShowAfterMs = 300;
    QProgressDialog m_box;
    QString m_text;
};

} // namespace

std::unique_ptr<ProgressDisplay> MessageBoxDialogs::progress(const QString& text) {
    return std::make_unique<ProgressBox>(m_parent, noticeCaption(), text);
}

bool MessageBoxDialogs::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton,
                    m_parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

QString MessageBoxDialogs::noticeCaption() const {
    if (m_parent && !m_parent->window()->windowTitle().isEmpty())
        return m_parent->window()->windowTitle();
    return ErrorApplication::boxCaption();
}

void MessageBoxDialogs::notice(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, noticeCaption(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

QString MessageBoxDialogs::chooseFile(const QString& filter, const QString& initialDir, bool save) {
    const QString folder = initialDir.isEmpty() ? lastFileDialogFolder() : initialDir;
    const std::unique_ptr<QFileDialog> dialog(createFileDialog(m_parent, filter, folder, save));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog->selectedFiles().constFirst();
    rememberFileDialogChoice(chosen);
    return chosen;
}

QString MessageBoxDialogs::openFileName(const QString& filter, const QString& initialDir) {
    return chooseFile(filter, initialDir, false);
}

QString MessageBoxDialogs::saveFileName(const QString& filter, const QString& initialDir) {
    return chooseFile(filter, initialDir, true);
}

} // namespace tplus::desktop
