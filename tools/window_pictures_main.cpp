// tplus-screens: pictures of the desktop manager's windows, taken without a
// display (QT_QPA_PLATFORM=offscreen) on the program directory TPLUS_HOME:
// the main window on "All Tarvolin", the map after "Go to Map" and the
// history graph of one logger. For the demo and for looking at a site.
//   tplus-screens FOLDER REFERENCE
// writes FOLDER/main-window.png, FOLDER/map.png and FOLDER/history-graph.png.
#include "browser_setup.h"
#include "command_line.h"
#include "database_session.h"
#include "dialogs.h"
#include "error_application.h"
#include "history_graph_window.h"
#include "main_controller.h"
#include "main_window.h"
#include "map_windows.h"
#include "page_installer.h"
#include "page_settings.h"
#include "program_directory.h"
#include "start_parameters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace tplus::desktop;

namespace {

// No operator here: notices go to standard error, questions are answered no.
class LoggedDialogs : public Dialogs {
public:
    bool confirm(const QString& text) override {
        std::fprintf(stderr, "tplus-screens: answered no: %s\n", qPrintable(text));
        return false;
    }
    void notice(const QString& text) override {
        std::fprintf(stderr, "tplus-screens: notice: %s\n", qPrintable(text));
    }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return {}; }
};

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return done();
}

void settle(int ms) {
    runUntil([] { return false; }, ms);
}

// A picture that cannot be saved ends the run with its name.
void save(QWidget& window, const QString& path) {
    if (!window.grab().save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
    std::printf("%s\n", qPrintable(path));
}

bool browserShowsChart(QWebEngineView& browser) {
    return browser.url().fileName().startsWith(QLatin1String("googlechart")) &&
           !browser.page()->isLoading();
}

} // namespace

int main(int argc, char** argv) {
    const tplus::ProgramUsage usage{
        QStringLiteral("tplus-screens"), QStringLiteral("tplus-screens FOLDER REFERENCE"),
        QStringLiteral("Pictures of the desktop manager's windows, taken without a display "
                       "(QT_QPA_PLATFORM=offscreen)\non the program directory TPLUS_HOME: "
                       "FOLDER/main-window.png, FOLDER/map.png and\nFOLDER/history-graph.png "
                       "of the logger REFERENCE.")};
    if (const auto code = tplus::answerHelpOrVersion(argc, argv, usage))
        return *code;
    prepareBrowserEngine();
    tplus::ErrorApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 || arguments[1].startsWith('-')) {
        std::fprintf(stderr, "usage: tplus-screens FOLDER REFERENCE\n");
        return 2;
    }
    const QString folder = QDir(arguments[1]).absolutePath();
    const QString reference = arguments[2];
    prepareBrowserProfile();
    for (const QString& problem :
         installMissingPages(QCoreApplication::applicationDirPath(), tplus::programDirectory())
             .problems)
        std::fprintf(stderr, "tplus-screens: %s\n", qPrintable(problem));
    try {
        LoggedDialogs dialogs;
        DatabaseSession session;
        MainController controller(session, dialogs, StartParameters{});
        controller.startUp();
        TForm1 mainWindow(controller);
        MapWindows maps(
            controller, dialogs,
            loadPageSettings(tplus::programPath(QString::fromLatin1(kPageSettingsFileName))));
        mainWindow.show();
        settle(1000);
        save(mainWindow, folder + "/main-window.png");

        // The map saves its own picture for the reports about 2 s after loading.
        const QString bmp = tplus::programPath(QString::fromLatin1(kMapScreenshotName));
        QFile::remove(bmp);
        controller.goToMap();
        if (!runUntil([&] { return QFileInfo::exists(bmp); }, 60000))
            throw std::runtime_error("the map page did not load within 60 s");
        settle(1000); // the inputs and zoom buttons are back after the capture
        save(maps.positionMap(), folder + "/map.png");

        HistoryGraphWindow::Sources sources;
        sources.database = [&controller]() -> tplus::db::Connection& {
            return controller.session().working();
        };
        sources.selectedReference = [&reference] { return reference; };
        sources.chartBase = loadPageSettings(tplus::programPath(kPageSettingsFileName)).chartBase;
        HistoryGraphWindow graph(std::move(sources), dialogs);
        graph.show();
        if (!runUntil([&] { return browserShowsChart(*graph.browser()); }, 30000))
            throw std::runtime_error("the history graph of " + reference.toStdString() +
                                     " did not load within 30 s");
        settle(1500); // the chart image arrives after the page
        save(graph, folder + "/history-graph.png");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tplus-screens: %s\n", error.what());
        return 1;
    }
    return 0;
}
