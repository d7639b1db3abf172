// The start-up baseline of a program that embeds the browser: Qt WebEngine
// prepared as the desktop manager prepares it (shared contexts, the default
// profile), and one widgets window without a page.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

int main(int argc, char** argv) {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // As the desktop manager's profile: no page reads local files or remote
    // addresses by itself.
    QWebEngineSettings* settings = QWebEngineProfile::defaultProfile()->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("baseline")));
    window.show();
    return app.exec();
}
