#include "message_box_dialogs.h"

#include "file_filter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tplus::desktop {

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

void MessageBoxDialogs::notice(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    m_parent);
    box.exec();
}

QString MessageBoxDialogs::openFileName(const QString& filter, const QString& initialDir) {
    return QFileDialog::getOpenFileName(m_parent, QString(), initialDir, qtFileFilter(filter));
}

QString MessageBoxDialogs::saveFileName(const QString& filter, const QString& initialDir) {
    // The replace question is the program's own.
    return QFileDialog::getSaveFileName(m_parent, QString(), initialDir, qtFileFilter(filter),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace tplus::desktop
