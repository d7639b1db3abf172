// Opens the map and the graph windows over a main window on a real window
// manager, then the program's dialogs one after the other, and prints the
// window manager's stacking order (bottom first) while each is up:
//   DIALOG <title>|<window>|<window>|...
//   AFTER|<window>|...
#include "browser_setup.h"
#include "history_graph_window.h"
#include "io_error.h"
#include "message_box_dialogs.h"
#include "position_map_window.h"
#include "report_setup_dialog.h"
#include "stay_on_top_guard.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

using namespace tplus::desktop;

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// _NET_CLIENT_LIST_STACKING by window title, bottom first.
QString stacking() {
    const QString root = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QStringList names;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(root); it.hasNext();) {
        const QString name = run("xprop", {"-id", it.next().captured(0), "_NET_WM_NAME"});
        names.append(name.section('"', 1, 1));
    }
    return names.join('|');
}

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    prepareBrowserEngine();
    QApplication app(argc, argv);
    StayOnTopGuard guard;

    QMainWindow main;
    main.setWindowTitle("tarvolin");
    main.setGeometry(100, 100, 900, 600);
    MessageBoxDialogs dialogs(&main);
    PositionMapWindow map(&main);
    HistoryGraphWindow::Sources sources;
    sources.database = []() -> tplus::db::Connection& {
        throw tplus::OperationError(QStringLiteral("no database in the probe"));
    };
    sources.selectedReference = [] { return QStringLiteral("R"); };
    HistoryGraphWindow graph(sources, dialogs, &main);

    // Every modal dialog is looked at once it has been up a while, then closed.
    QWidget* seen = nullptr;
    QTimer watch;
    watch.setInterval(700);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal != seen) {
            seen = modal;
            return;
        }
        say("DIALOG " + modal->windowTitle() + "|" + stacking());
        seen = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    watch.start();

    const std::vector<std::function<void()>> steps = {
        [&] {
            main.show();
            map.show();
            graph.show(); // its notice, at the opening
        },
        [&] { dialogs.notice("A notice"); },
        [&] { (void)dialogs.confirm("A question?"); },
        [&] { graph.rebuild(); },
        [&] {
            ReportSetupDialog setup(&main);
            setup.exec();
        },
        [&] { say("AFTER|" + stacking()); },
    };
    size_t next = 0;
    QTimer stepper;
    stepper.setInterval(2500);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (next == steps.size()) {
            QApplication::quit();
            return;
        }
        steps[next++]();
    });
    stepper.start();
    return app.exec();
}
