#include "transfer_progress_dialog.h"

#include <QLocale>
#include <QProgressDialog>

namespace tplus::desktop {

namespace {

constexpr int kSteps = 1000;

} // namespace

QString transferredText(qint64 done, qint64 total) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions); // with group separators
    if (total > 0)
        return QStringLiteral("%1 of %2 bytes").arg(c.toString(done), c.toString(total));
    return QStringLiteral("%1 bytes").arg(c.toString(done));
}

TransferProgressDialog::TransferProgressDialog(QWidget* parent)
    : m_dialog(new QProgressDialog(parent)) {
    // Captioned as every box of the window it belongs to.
    m_dialog->setWindowTitle(parent && !parent->window()->windowTitle().isEmpty()
                                 ? parent->window()->windowTitle()
                                 : QStringLiteral("FTP"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setMinimumWidth(360);
    QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] {
        if (m_cancel)
            m_cancel();
    });
    // A new progress dialog shows itself after its minimum duration unless
    // reset; it belongs on screen only while a transfer runs.
    m_dialog->reset();
    m_dialog->hide();
}

TransferProgressDialog::~TransferProgressDialog() {
    QObject::disconnect(m_dialog, nullptr, nullptr, nullptr);
    if (!m_dialog->parent())
        delete m_dialog;
}

void TransferProgressDialog::begin(const QString& what, std::function<void()> cancel) {
    m_what = what;
    m_cancel = std::move(cancel);
    m_dialog->setRange(0, 0);
    m_dialog->setValue(0);
    m_dialog->setLabelText(m_what + QLatin1Char('\n') + transferredText(0, 0));
    m_dialog->show();
}

void TransferProgressDialog::progress(qint64 done, qint64 total) {
    m_dialog->setLabelText(m_what + QLatin1Char('\n') + transferredText(done, total));
    if (total > 0) {
        m_dialog->setRange(0, kSteps);
        m_dialog->setValue(static_cast<int>(qMin<qint64>(kSteps, done * kSteps / total)));
    }
}

void TransferProgressDialog::end() {
    m_cancel = nullptr;
    m_dialog->hide();
    // The keyboard goes back to the window, not to the hidden box.
    if (QWidget* parent = m_dialog->parentWidget()) {
        parent->window()->activateWindow();
        parent->window()->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tplus::desktop
