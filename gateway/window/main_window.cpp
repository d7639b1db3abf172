#include "main_window.h"

#include "ansi_text_file.h"
#include "error_hub.h"
#include "io_error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace tplus::gateway {

namespace {

QLabel* makeLamp(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(34);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAutoFillBackground(true);
    return label;
}

QPlainTextEdit* makeMemo(QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

} // namespace

TForm1::TForm1(CheckCycle* cycle, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      m_cycle(cycle) {
    setWindowTitle(QStringLiteral("Descompresión SMS/GPRS Vexilo V4.6"));
    resize(689, 588);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Conectar = new QPushButton(QStringLiteral("Conectar"), this);
    comando = new QLineEdit(this);
    Enviar = new QPushButton(QStringLiteral("Enviar"), this);
    Enviar->setEnabled(false);
    CtrlZ = new QPushButton(QStringLiteral("Ctrl Z"), this);
    lampOn = makeLamp(QStringLiteral("On"), this);
    lampRx = makeLamp(QStringLiteral("Rx"), this);
    lampTx = makeLamp(QStringLiteral("Tx"), this);
    Borrar = new QCheckBox(QStringLiteral("Borrar mensajes de SIM según se procesan"), this);
    deletionLabel = new QLabel(QStringLiteral("Borrando mensaje posición:"), this);
    deletionBar = new QProgressBar(this);
    deletionBar->setMaximum(42);
    deletionBar->setTextVisible(false);
    deletionBar->setValue(0);
    deletionLabel->hide();
    deletionBar->hide();
    forzarChequeo = new QPushButton(QStringLiteral("Forzar Chequeo"), this);
    checkSms = new QPushButton(QStringLiteral("Check SMS"), this);
    checkSms->hide();
    acondicionaDebug = new QPushButton(QStringLiteral("acondiciona debug"), this);
    envioSms = new QPushButton(QStringLiteral("Envio SMS"), this);
    Memo3 = makeMemo(this);
    Memo1 = makeMemo(this);
    Memo2 = makeMemo(this);
    mensaje = new QLineEdit(this);
    mensaje->setReadOnly(true);
    FileListBox1 = new QListWidget(this);

    auto* terminal = new QHBoxLayout;
    terminal->addWidget(Conectar);
    terminal->addWidget(comando, 1);
    terminal->addWidget(Enviar);
    terminal->addWidget(CtrlZ);
    terminal->addWidget(lampOn);
    terminal->addWidget(lampRx);
    terminal->addWidget(lampTx);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(forzarChequeo);
    buttons->addWidget(checkSms);
    buttons->addWidget(acondicionaDebug);
    buttons->addWidget(envioSms);
    buttons->addStretch(1);

    auto* deletion = new QHBoxLayout;
    deletion->addWidget(Borrar);
    deletion->addStretch(1);
    deletion->addWidget(deletionLabel);
    deletion->addWidget(deletionBar);

    auto* buffers = new QGridLayout;
    buffers->addWidget(new QLabel(QStringLiteral("Módem"), this), 0, 0);
    buffers->addWidget(new QLabel(QStringLiteral("Histórico"), this), 0, 1);
    buffers->addWidget(Memo3, 1, 0, 3, 1);
    buffers->addWidget(Memo1, 1, 1);
    buffers->addWidget(new QLabel(QStringLiteral("Fichero en preparación"), this), 2, 1);
    buffers->addWidget(Memo2, 3, 1);
    buffers->addWidget(new QLabel(QStringLiteral("e-mail"), this), 4, 0);
    buffers->addWidget(mensaje, 5, 0, Qt::AlignTop);
    buffers->addWidget(new QLabel(QStringLiteral("outbox"), this), 4, 1);
    buffers->addWidget(FileListBox1, 5, 1);
    buffers->setRowStretch(1, 2);
    buffers->setRowStretch(3, 1);
    buffers->setColumnStretch(0, 3);
    buffers->setColumnStretch(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(terminal);
    layout->addLayout(deletion);
    layout->addLayout(buttons);
    layout->addLayout(buffers, 1);

    lamp(lampOn, false);
    lamp(lampRx, false);
    lamp(lampTx, false);

    connect(Conectar, &QPushButton::clicked, this, &TForm1::ConectarClick);
    connect(Enviar, &QPushButton::clicked, this, &TForm1::EnviarClick);
    connect(CtrlZ, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(forzarChequeo, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(checkSms, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(acondicionaDebug, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(envioSms, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Borrar, &QCheckBox::toggled, m_cycle, &CheckCycle::setDeleteAfterProcessing);

    connect(m_cycle, &CheckCycle::listingChanged, this, &TForm1::showListing);
    connect(m_cycle, &CheckCycle::historyChanged, this,
            [this](const QList<QByteArray>& lines) { showLines(Memo1, lines); });
    connect(m_cycle, &CheckCycle::stagingChanged, this,
            [this](const QList<QByteArray>& lines) { showLines(Memo2, lines); });
    connect(m_cycle, &CheckCycle::portStateChanged, this, [this](bool open) {
        Conectar->setText(open ? QStringLiteral("Desconectar") : QStringLiteral("Conectar"));
        if (open)
            Enviar->setEnabled(true);
        lamp(lampOn, open);
    });
    connect(m_cycle, &CheckCycle::receivedBytes, this, [this] { flash(lampRx); });
    connect(m_cycle, &CheckCycle::transmitted, this, [this] { flash(lampTx); });
    connect(m_cycle, &CheckCycle::nextCheckCaptionChanged, &m_tray,
            &TrayPresence::setNextCheckCaption);
    connect(m_cycle, &CheckCycle::deletionProgress, this,
            [this](bool visible, int position, int value, int maximum) {
                deletionLabel->setVisible(visible);
                deletionBar->setVisible(visible);
                if (!visible) {
                    deletionBar->setValue(0);
                    return;
                }
                deletionBar->setMaximum(qMax(1, maximum));
                deletionBar->setValue(value);
                if (value > 0)
                    deletionLabel->setText(QStringLiteral("Borrando mensaje posición: ") +
                                           QString::number(position));
            });

    connect(&m_tray, &TrayPresence::quitRequested, this, [this] { close(); });
    connect(&m_tray, &TrayPresence::openRequested, this, &TForm1::openFromTray);
    connect(&m_tray, &TrayPresence::forceRequested, this, &TForm1::Button1Click);

    m_trayTimer.setObjectName(QStringLiteral("Timer7"));
    m_trayTimer.setInterval(1000);
    connect(&m_trayTimer, &QTimer::timeout, this, &TForm1::Timer7Timer);
    m_trayTimer.start();
}

TForm1::~TForm1() {
    m_tray.remove();
}

void TForm1::lamp(QLabel* label, bool on) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, on ? QColor(60, 200, 60) : QColor(70, 70, 70));
    palette.setColor(QPalette::WindowText, on ? Qt::black : Qt::lightGray);
    label->setPalette(palette);
}

void TForm1::flash(QLabel* label) {
    lamp(label, true);
    QTimer::singleShot(150, label, [this, label] { lamp(label, false); });
}

void TForm1::showListing() {
    Memo3->setPlainText(
        fromAnsi(m_cycle->listing().text()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    Memo3->moveCursor(QTextCursor::End);
}

void TForm1::showLines(QPlainTextEdit* memo, const QList<QByteArray>& lines) {
    QStringList texts;
    for (const QByteArray& line : lines)
        texts << fromAnsi(line);
    memo->setPlainText(texts.join(QLatin1Char('\n')));
}

void TForm1::setMailStagingLine(const QString& text) {
    mensaje->setText(text);
    mensaje->repaint();
}

void TForm1::setOutboxList(const QStringList& names) {
    FileListBox1->clear();
    FileListBox1->addItems(names);
}

void TForm1::syncFromSettings() {
    const QSignalBlocker blocker(Borrar);
    Borrar->setChecked(m_cycle->settings().deleteAfterProcessing);
}

void TForm1::FormActivate() {
    m_cycle->loadSettingsOnActivation();
    syncFromSettings();
}

void TForm1::ConectarClick() {
    m_cycle->togglePort();
}

void TForm1::EnviarClick() {
    try {
        m_cycle->sendCommand(comando->text(), m_insertarRC);
    } catch (const OperationError& error) {
        reportError(error.text());
    }
}

void TForm1::Button6Click() {
    comando->setText(comando->text() + QChar(26));
}

void TForm1::Button1Click() {
    m_cycle->forceCheck();
}

void TForm1::Button2Click() {
    m_cycle->startListing();
}

void TForm1::Button4Click() {
    try {
        m_cycle->sortListing();
    } catch (const OperationError& error) {
        reportError(error.text());
    }
}

void TForm1::Button5Click() {
    m_cycle->sendOutbox(false);
}

void TForm1::Timer7Timer() {
    m_trayTimer.stop();
    hideToTray();
}

void TForm1::hideToTray() {
    m_tray.add();
    if (TrayPresence::isAvailable())
        hide();
    else
        showMinimized(); // no notification area: stay reachable from the task bar
}

void TForm1::openFromTray() {
    showNormal();
    raise();
    activateWindow();
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_tray.remove();
    if (!m_loadedOnce) {
        // The first load belongs to the start, whether or not a window
        // manager ever activates the window.
        m_loadedOnce = true;
        QTimer::singleShot(0, this, &TForm1::FormActivate);
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_cycle->settings().stayOpen && !isMinimized() && isVisible()) {
        m_minimizingForResize = true;
        setWindowState(windowState() | Qt::WindowMinimized);
        m_minimizingForResize = false;
    }
    if (OutboxStep* outbox = m_cycle->outboxStep())
        outbox->refreshOutbox();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The operator's minimize sends the window to the notification area.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !m_minimizingForResize &&
        TrayPresence::isAvailable())
        QTimer::singleShot(0, this, &TForm1::hideToTray);
}

void TForm1::closeEvent(QCloseEvent* event) {
    m_tray.remove();
    event->accept();
    QApplication::quit();
}

} // namespace tplus::gateway
