#include "report_status_window.h"

#include "report_output.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace tplus::desktop {

ReportStatusWindow::ReportStatusWindow(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setWindowTitle(QString::fromLatin1(kReportStatusTitle));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_label = new QLabel(this);
    m_label->setMinimumWidth(240);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
}

void ReportStatusWindow::setStatus(const QString& text) {
    m_label->setText(text);
    if (!isVisible())
        show();
    // The work runs on this thread: let the window paint between pages.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString ReportStatusWindow::status() const {
    return m_label->text();
}

} // namespace tplus::desktop
