#include "analyzer_window.h"

#include "tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace tplus::analyzer {

namespace {

QIcon programIcon() {
    return paintedIcon([](QPainter& painter) {
        painter.setBrush(QColor(0x1f, 0x5f, 0x9f));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(1, 1, 30, 30);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(20);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("V"));
    });
}

} // namespace

TForm1::TForm1(VeskProgram& program, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_program(program) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Olmvik Veltraxia 1.0"));
    setWindowIcon(programIcon());
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Introduzca código mensaje Vesk"), this));
    auto* codeRow = new QHBoxLayout;
    m_codeField = new QLineEdit(this);
    m_codeField->setObjectName(QStringLiteral("Edit1"));
    m_analyseButton = new QPushButton(QStringLiteral("Análisis"), this);
    m_analyseButton->setObjectName(QStringLiteral("Button1"));
    codeRow->addWidget(m_codeField, 1);
    codeRow->addWidget(m_analyseButton);
    layout->addLayout(codeRow);

    auto* lists = new QHBoxLayout;
    m_resultMemo = new QPlainTextEdit(this);
    m_resultMemo->setObjectName(QStringLiteral("Memo1"));
    m_resultMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_messageList = new QListWidget(this);
    m_messageList->setObjectName(QStringLiteral("FileListBox1"));
    // One file name per row: the list never measures its rows one by one.
    m_messageList->setUniformItemSizes(true);
    lists->addWidget(m_resultMemo, 2);
    lists->addWidget(m_messageList, 1);
    layout->addLayout(lists, 1);
    m_exportMemo = new QPlainTextEdit(this);
    m_exportMemo->setObjectName(QStringLiteral("Memo2"));
    layout->addWidget(m_exportMemo, 1);

    m_popupMenu = new QMenu(this);
    QAction* salir = m_popupMenu->addAction(QStringLiteral("Salir"));
    salir->setObjectName(QStringLiteral("Salir1"));
    connect(salir, &QAction::triggered, this, &TForm1::Salir1Click);

    connect(m_analyseButton, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(m_codeField, &QLineEdit::textEdited, &m_program, &VeskProgram::setCodeField);
    connect(&m_program, &VeskProgram::codeFieldChanged, this, &TForm1::scheduleTexts);
    connect(&m_program, &VeskProgram::resultMemoChanged, this, &TForm1::scheduleTexts);
    connect(&m_program, &VeskProgram::exportMemoChanged, this, &TForm1::scheduleTexts);
    connect(&m_program, &VeskProgram::messageListChanged, this, [this](const QStringList& names) {
        m_messageList->clear();
        m_messageList->addItems(names);
    });
    connect(&m_program, &VeskProgram::messageInserted, this,
            [this](int row, const QString& name) { m_messageList->insertItem(row, name); });
    connect(&m_program, &VeskProgram::messageRemoved, this,
            [this](int row) { delete m_messageList->takeItem(row); });
    connect(&m_program, &VeskProgram::finished, this, &TForm1::endProgram);
    // What the program read before the window existed.
    applyTexts();
    m_messageList->addItems(m_program.messageList());

    m_hideTimer.setObjectName(QStringLiteral("Timer2"));
    m_hideTimer.setInterval(1);
    connect(&m_hideTimer, &QTimer::timeout, this, &TForm1::Timer2Timer);
    m_hideTimer.start();
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::Button1Click() {
    m_program.setCodeField(m_codeField->text());
    // The operator sees the account at once, also when the analysis fails.
    struct ApplyOnExit {
        TForm1& form;
        ~ApplyOnExit() { form.applyTexts(); }
    } apply{*this};
    m_program.analyseCodeField();
}

void TForm1::scheduleTexts() {
    if (m_textsPending)
        return;
    m_textsPending = true;
    QTimer::singleShot(0, this, &TForm1::applyTexts);
}

void TForm1::applyTexts() {
    m_textsPending = false;
    if (m_codeField->text() != m_program.codeField())
        m_codeField->setText(m_program.codeField());
    const QString result = m_program.resultMemo().join('\n');
    if (m_resultMemo->toPlainText() != result)
        m_resultMemo->setPlainText(result);
    const QString exported = m_program.exportMemo().join('\n');
    if (m_exportMemo->toPlainText() != exported)
        m_exportMemo->setPlainText(exported);
}

void TForm1::Salir1Click() {
    endProgram();
}

void TForm1::endProgram() {
    FormDestroy();
    QCoreApplication::exit(m_program.exitCode());
}

void TForm1::FormShow() {
    // No task-bar button of its own: the icon is the program's presence.
    deleteIcon();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TForm1::Timer2Timer() {
    addIcon();
    hide();
    m_hideTimer.stop();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        addIcon();
        hide();
    }
}

void TForm1::addIcon() {
    // Headless there is no notification area: the program runs on without it.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_trayIcon)
        m_trayIcon = createTrayIcon(programIcon(), m_popupMenu, this);
    m_trayIcon->show();
    m_iconPresent = true;
}

void TForm1::deleteIcon() {
    if (m_trayIcon)
        m_trayIcon->hide();
    m_iconPresent = false;
}

void TForm1::FormDestroy() {
    if (m_iconPresent)
        deleteIcon();
}

} // namespace tplus::analyzer
