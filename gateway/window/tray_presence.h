#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

namespace tplus::gateway {

// The gateway's icon in the notification area with its popup menu "Salir",
// "Abrir", "Forzar" and the next-check caption. Where the desktop has no
// notification area the icon is simply never shown.
class TrayPresence : public QObject {
    Q_OBJECT
public:
    explicit TrayPresence(QObject* parent = nullptr);
    ~TrayPresence() override;

    void add();
    void remove();
    bool isPresent() const { return m_present; }
    static bool isAvailable();

    QMenu* menu() { return &m_menu; }
    void setNextCheckCaption(const QString& caption);
    // The icon's tooltip: the gateway's health in short.
    void setToolTip(const QString& text);
    QString toolTip() const { return m_toolTip; }

signals:
    void quitRequested();
    void openRequested();
    void forceRequested();

private:
    QMenu m_menu;
    QAction* m_nextCheck = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    bool m_present = false;
    QString m_toolTip;
};

} // namespace tplus::gateway
