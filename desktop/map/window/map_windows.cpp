#include "map_windows.h"

#include "clock.h"
#include "main_controller.h"
#include "markers_file.h"
#include "page_files.h"
#include "program_directory.h"
#include "short_date.h"

#include <QDate>
#include <QUrl>
#include <QWebEngineView>

namespace tplus::desktop {

namespace {

void showOnTop(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

// The browser's navigation to a local page; false when it cannot even start.
bool navigateTo(QWebEngineView& browser, const QString& fileName) {
    const QUrl url = pageUrl(fileName);
    if (!url.isValid() || url.isEmpty())
        return false;
    browser.load(url);
    return true;
}

} // namespace

const QStringList& mapPageFieldNames() {
    static const QStringList names{QStringLiteral("y"), QStringLiteral("x"), QStringLiteral("z"),
                                   QStringLiteral("t")};
    return names;
}

MapWindows::MapWindows(MainController& controller, Dialogs& dialogs, const PageSettings& settings)
    : m_controller(controller), m_positionMap(std::make_unique<PositionMapWindow>()) {
    m_poll = std::make_unique<PagePoll>(mapPageFieldNames(), controller.pagePollTimer());
    m_poll->setPage(m_positionMap->browser()->page());
    HistoryGraphWindow::Sources sources;
    sources.database = [&controller]() -> db::Connection& {
        return controller.session().working();
    };
    sources.selectedReference = [this] { return selectedReference(); };
    sources.chartBase = settings.chartBase;
    m_historyGraph = std::make_unique<HistoryGraphWindow>(std::move(sources), dialogs);

    // The run ends with the main window, whatever else is open.
    m_positionMap->setAttribute(Qt::WA_QuitOnClose, false);
    m_historyGraph->setAttribute(Qt::WA_QuitOnClose, false);

    connect(m_positionMap.get(), &PositionMapWindow::documentComplete, this, [this] {
        QTimer& poll = m_controller.pagePollTimer();
        if (!poll.isActive())
            poll.start();
    });
    connect(m_positionMap.get(), &PositionMapWindow::historyRequested, this,
            [this] { showOnTop(*m_historyGraph); });
    connect(m_poll.get(), &PagePoll::polled, this, &MapWindows::pollTick);
    controller.setGoToMap([this] { goToMap(); });
}

MapWindows::~MapWindows() {
    m_controller.setGoToMap({});
}

QString MapWindows::selectedReference() const {
    return m_poll->value(QStringLiteral("t"));
}

void MapWindows::goToMap() {
    const QStringList lines =
        markerLines(m_controller.session().working(), m_controller.serialList().items());
    writeMarkersFile(tplus::programPath(QString::fromLatin1(kMarkersFileName)), lines);
    m_positionMap->setDateText(tplus::shortDateText(tplus::Clock::currentDate()));
    if (navigateTo(*m_positionMap->browser(), QStringLiteral("google2.html")))
        showOnTop(*m_positionMap);
    else
        navigateTo(*m_positionMap->browser(), QStringLiteral("error.html"));
}

void MapWindows::pollTick(bool complete) {
    if (complete)
        m_positionMap->setPickedLogger(selectedReference());
}

} // namespace tplus::desktop
