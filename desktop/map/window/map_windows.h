#pragma once

#include "history_graph_window.h"
#include "page_poll.h"
#include "page_settings.h"
#include "position_map_window.h"

#include <QObject>

#include <memory>

namespace tplus::desktop {

class MainController;

// The names of the map page's text inputs, in the order the poll reads them.
const QStringList& mapPageFieldNames();

// "Go to Map" and what hangs on it: the position map window, the history
// graph window, and the main window's page poll that reads the picked
// logger back from the map page.
class MapWindows : public QObject {
    Q_OBJECT
public:
    MapWindows(MainController& controller, Dialogs& dialogs, const PageSettings& settings);
    ~MapWindows() override;

    // Writes the markers file of the serial list and opens the map page.
    void goToMap();

    // The "t" of the map page: the logger picked on the map.
    QString selectedReference() const;

    PositionMapWindow& positionMap() { return *m_positionMap; }
    HistoryGraphWindow& historyGraph() { return *m_historyGraph; }
    PagePoll& pagePoll() { return *m_poll; }

private:
    void pollTick(bool complete);

    MainController& m_controller;
    std::unique_ptr<PositionMapWindow> m_positionMap;
    std::unique_ptr<HistoryGraphWindow> m_historyGraph;
    std::unique_ptr<PagePoll> m_poll;
};

} // namespace tplus::desktop
