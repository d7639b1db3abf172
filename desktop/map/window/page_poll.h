#pragma once

#include "page_field_values.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <QWebEnginePage>

namespace tplus::desktop {

// Reads, on every tick of its timer, the text inputs of the shown page by
// their names, in order, stopping at the first name the page does not have.
// The map uses "y", "x", "z", "t"; the position picker "y", "x".
class PagePoll : public QObject {
    Q_OBJECT
public:
    // Driven by a timer of its own with this interval (started by start()).
    PagePoll(const QStringList& names, int intervalMs, QObject* parent = nullptr);
    // Driven by the ticks of a timer someone else starts and stops.
    PagePoll(const QStringList& names, QTimer& ticks, QObject* parent = nullptr);

    void setPage(QWebEnginePage* page) { m_page = page; }
    QTimer& timer() { return *m_timer; }
    void start() { m_timer->start(); }
    // One tick now.
    void pollNow();

    const PageFieldValues& values() const { return m_values; }
    QString value(const QString& name) const { return m_values.value(name); }

signals:
    // After a reading of the page; complete when it had every name.
    void polled(bool complete);

private:
    void connectTicks();

    QStringList m_names;
    QTimer m_ownTimer;
    QTimer* m_timer;
    QPointer<QWebEnginePage> m_page;
    PageFieldValues m_values;
};

} // namespace tplus::desktop
