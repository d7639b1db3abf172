#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tplus::desktop {

// The map and the graph stay on top of every window, a modal dialog of the
// program too, so that a question would wait unseen under them. While a
// modal dialog is up, the stay-on-top windows step down to the normal
// layer; when the last one closes they go back on top.
class StayOnTopGuard : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application.
    explicit StayOnTopGuard(QObject* parent = nullptr);
    ~StayOnTopGuard() override;

    // The windows stepped down now.
    QList<QWidget*> lowered() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(const QWidget* closing);
    void keepAboveTheTopWindow(QWidget* dialog);
    void lower();
    void restore();

    QList<QPointer<QWidget>> m_lowered;
    QList<QPointer<QWidget>> m_unmapped; // lowered before they were on screen
};

} // namespace tplus::desktop
