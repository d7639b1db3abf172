#pragma once

#include "background_transfer.h"

#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

namespace tplus::desktop {

// A running FTP transfer as the operator sees it: what is being done, the
// bytes received (of the size when the server tells it) and "Cancel". The
// dialog is modal, so the window takes no other command meanwhile.
class TransferProgressDialog : public TransferDisplay {
public:
    explicit TransferProgressDialog(QWidget* parent);
    ~TransferProgressDialog() override;

    void begin(const QString& what, std::function<void()> cancel) override;
    void progress(qint64 done, qint64 total) override;
    void end() override;

    QProgressDialog* dialog() const { return m_dialog; }

private:
    QProgressDialog* m_dialog = nullptr;
    QString m_what;
    std::function<void()> m_cancel;
};

// "1,234 of 5,678 bytes" or "1,234 bytes" when the size is not known.
QString transferredText(qint64 done, qint64 total);

} // namespace tplus::desktop
