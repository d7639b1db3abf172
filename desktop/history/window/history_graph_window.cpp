#include "history_graph_window.h"

#include "chart_pages.h"
#include "error.h"
#include "page_files.h"
#include "program_directory.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <exception>

namespace tplus::desktop {

QString chartFailureNotice(const QString& failure, qsizetype pagesWritten) {
    QString kept = QStringLiteral("No chart page was written.");
    if (pagesWritten == 1)
        kept = QStringLiteral("The graph shows page 1, written before it.");
    else if (pagesWritten > 1)
        kept =
            QStringLiteral("The graph shows pages 1 to %1, written before it.").arg(pagesWritten);
    return QString::fromUtf8(kNoChartMessage) + QLatin1Char('\n') + failure + QLatin1Char(' ') +
           kept;
}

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

    // The chart fits the browser area without a scroll bar, its caption above.
    QWebEngineScript fit;
    fit.setName(QStringLiteral("chart-fit"));
    fit.setInjectionPoint(QWebEngineScript::DocumentReady);
    fit.setWorldId(QWebEngineScript::ApplicationWorld);
    fit.setSourceCode(QStringLiteral("document.documentElement.style.overflow = 'hidden';"
                                     "document.body.style.margin = '0';"));
    m_browser->page()->scripts().insert(fit);
    connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool) { showCaption(); });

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
    // Whatever fails below, the previous logger's chart and text are gone.
    m_browser->setUrl(QUrl(QStringLiteral("about:blank")));
    m_history->clear();
    m_captions.clear();
    ChartHistory history;
    QStringList written;
    try {
        history = readChartHistory(m_sources.database(), reference);
        const std::vector<ChartReading> charted = readingsOfWholePages(history);
        const auto pages = chartPageReadings(charted);
        for (size_t k = 0; k < pages.size(); ++k)
            m_captions.append(chartPageCaption(reference, static_cast<int>(k) + 1,
                                               static_cast<int>(pages.size()), pages[k]));
        if (history.failure.isEmpty() || !charted.empty())
            // Each page is shown as soon as it is written; the last one stays.
            writeChartPages(folder, charted, m_sources.chartBase,
                            [this, &written](const QString& path) {
                                written.append(path);
                                m_browser->load(pageUrl(QFileInfo(path).fileName()));
                            });
    } catch (const std::exception& error) {
        history.failure = tplus::errorText(error);
    }
    for (const QString& line : historyTextLines(reference, history.readings))
        m_history->appendPlainText(line);
    if (!history.failure.isEmpty())
        m_dialogs.notice(chartFailureNotice(history.failure, written.size()));
}

void HistoryGraphWindow::showCaption() {
    const std::optional<int> page = chartPageNumber(m_browser->url().fileName());
    if (!page || *page < 1 || *page > m_captions.size())
        return;
    // Passed as a JSON string and set as text: a reference is never markup.
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonArray{m_captions.at(*page - 1)}).toJson(QJsonDocument::Compact));
    m_browser->page()->runJavaScript(
        QStringLiteral("(function (t) { var c = document.getElementById('tplus-caption');"
                       " if (!c) { c = document.createElement('div'); c.id = 'tplus-caption';"
                       " c.style.font = 'bold 14px sans-serif'; c.style.margin = '6px 8px';"
                       " document.body.insertBefore(c, document.body.firstChild); }"
                       " c.textContent = t[0]; })(%1)")
            .arg(text),
        QWebEngineScript::ApplicationWorld);
}

void HistoryGraphWindow::showNeighbourPage(int step) {
    const std::optional<QString> page =
        neighbourChartPage(tplus::programDirectory(), m_browser->url().fileName(), step);
    // The page scheme is never cached: a plain load reads the file anew.
    if (page)
        m_browser->load(pageUrl(QFileInfo(*page).fileName()));
}

} // namespace tplus::desktop
