#include "history_graph_window.h"

#include "chart_pages.h"
#include "page_files.h"
#include "program_directory.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QWebEngineView>

#include <exception>

namespace tplus::desktop {

HistoryGraphWindow::HistoryGraphWindow(Sources sources, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sources(std::move(sources)), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Patrols Graph"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);

    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->setGeometry(16, 16, 1001, 369);
    m_previous = new QPushButton(QStringLiteral("<"), this);
    m_previous->setObjectName(QStringLiteral("Button1"));
    m_previous->setGeometry(432, 392, 57, 25);
    m_next = new QPushButton(QStringLiteral(">"), this);
    m_next->setObjectName(QStringLiteral("Button2"));
    m_next->setGeometry(504, 392, 57, 25);
    m_history = new QPlainTextEdit(this);
    m_history->setObjectName(QStringLiteral("Memo1"));
    m_history->setGeometry(16, 424, 1001, 161);
    m_history->setReadOnly(true);
    m_history->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_history->setLineWrapMode(QPlainTextEdit::NoWrap);

    connect(m_previous, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_next, &QPushButton::clicked, this, [this] { Button2Click(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void HistoryGraphWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Coming back from the task bar is no opening.
    if (!event->spontaneous())
        FormShow();
}

void HistoryGraphWindow::rebuild() {
    const QString folder = tplus::programDirectory();
    deleteChartPages(folder);
    const QString reference = m_sources.selectedReference();
    try {
        const std::vector<ChartReading> readings = historyReadings(m_sources.database(), reference);
        // Each page is shown as soon as it is written; the last one stays.
        writeChartPages(folder, readings, m_sources.chartBase, [this](const QString& path) {
            m_browser->load(pageUrl(QFileInfo(path).fileName()));
        });
        m_history->clear();
        for (const QString& line : historyTextLines(reference, readings))
            m_history->appendPlainText(line);
    } catch (const std::exception&) {
        m_dialogs.notice(QString::fromUtf8(kNoChartMessage));
    }
}

void HistoryGraphWindow::showNeighbourPage(int step) {
    const std::optional<QString> page =
        neighbourChartPage(tplus::programDirectory(), m_browser->url().fileName(), step);
    // The page scheme is never cached: a plain load reads the file anew.
    if (page)
        m_browser->load(pageUrl(QFileInfo(*page).fileName()));
}

} // namespace tplus::desktop
