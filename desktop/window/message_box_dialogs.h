#pragma once

#include "dialogs.h"

class QWidget;

namespace tplus::desktop {

// The operator's dialogs as the window shows them: "Confirm" boxes with
// "&Yes" and "&No", notices with "OK", and the system's file dialogs.
class MessageBoxDialogs : public Dialogs {
public:
    explicit MessageBoxDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    bool confirm(const QString& text) override;
    void notice(const QString& text) override;
    QString openFileName(const QString& filter, const QString& initialDir = QString()) override;
    QString saveFileName(const QString& filter, const QString& initialDir = QString()) override;
    std::unique_ptr<ProgressDisplay> progress(const QString& text) override;

    // Notices carry the title of the window they belong to.
    QString noticeCaption() const;

private:
    QString chooseFile(const QString& filter, const QString& initialDir, bool save);

    QWidget* m_parent = nullptr;
};

} // namespace tplus::desktop
