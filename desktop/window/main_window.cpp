#include "main_window.h"

#include "alerts_sent_dialog.h"
#include "ftp_file_panel.h"
#include "ftp_import.h"
#include "ftp_settings_panel.h"
#include "history_grid_model.h"
#include "logo_picture.h"
#include "regional_settings.h"
#include "transfer_progress_dialog.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <utility>

namespace tplus::desktop {

namespace {

const FilterOption kOptionOrder[] = {FilterOption::AllTarvolin, FilterOption::ByKelvaronSms,
                                     FilterOption::Leak, FilterOption::Missed,
                                     FilterOption::ByDate};
const char* const kOptionCaptions[] = {"All Tarvolin", "By Kelvaron SMS", "Leak", "Missed",
                                       "By Date"};

// The controls that follow the window's size, as placed in the opening client area.
constexpr int kMargin = 8;
constexpr int kListWidth = 185;
const QRect kListAtOpening(kMargin, 260, kListWidth, 212);
const QPoint kTotalAtOpening(kMargin, 478);
const QRect kGridAtOpening(202, 136, 356, 368);

// A caption without its mnemonic marks, as the operator reads it.
QString plainCaption(const QString& text) {
    QString plain = text;
    plain.replace(QLatin1String("&&"), QLatin1String("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return plain;
}

} // namespace

TForm1::TForm1(MainController& controller, QWidget* parent)
    : QMainWindow(parent), m_controller(controller) {
    setWindowTitle(QStringLiteral("Kelvaron"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    buildMenus();

    auto* body = new QWidget(this);
    buildBody(body);
    setCentralWidget(body);
    body->installEventFilter(this);

    m_statusLabel = new QLabel(this);
    statusBar()->addWidget(m_statusLabel, 1);
    statusBar()->setSizeGripEnabled(false);

    // Client area: body and status bar together; it opens at that size and
    // grows from there, the list and the grid with it.
    const QSize opening(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    setMinimumSize(opening);
    resize(opening);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(&m_controller, &MainController::changed, this, &TForm1::refresh);
    // Every refill shows the list from its first item.
    const auto refilled = [this] {
        if (!m_controller.serialList().takingRest())
            m_listRefilled = true;
    };
    connect(&m_controller.serialList(), &QAbstractItemModel::modelReset, this, refilled);
    connect(&m_controller.serialList(), &QAbstractItemModel::rowsInserted, this, refilled);
    refresh();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A long list's first screen is painted: its total and its rest next.
    if (m_serialList && watched == m_serialList->viewport() && event->type() == QEvent::Paint &&
        m_controller.serialList().hasRest())
        continueList(m_controller.serialList().restNumber());
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        layoutBody();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::continueList(int rest) {
    // A turn of the event loop a step, so that the total shows before the rest is read.
    QTimer::singleShot(0, this, [this, rest] {
        if (m_controller.continueList(rest))
            continueList(rest);
    });
}

void TForm1::layoutBody() {
    // What the client area has grown by since the opening size.
    const int wider = centralWidget()->width() - kClientWidth;
    const int taller = centralWidget()->height() + statusBar()->height() - kClientHeight;
    m_modeButton->move(centralWidget()->width() - m_modeButton->width() - kMargin,
                       m_modeButton->y());
    m_serialList->setGeometry(kListAtOpening.adjusted(0, 0, 0, taller));
    m_totalPanel->move(kTotalAtOpening + QPoint(0, taller));
    m_goToMap->move(m_goToMap->x(), kTotalAtOpening.y() + taller);
    m_historyGrid->setGeometry(kGridAtOpening.adjusted(0, 0, wider, taller));
}

void TForm1::buildMenus() {
    // The captions as given, each with a mnemonic of its own menu.
    QMenu* database = menuBar()->addMenu(QStringLiteral("&DataBase"));

    m_fixedMenu = database->addMenu(QStringLiteral("&Fixed DataBase"));
    QMenu* fixedPatrol = m_fixedMenu->addMenu(QStringLiteral("&Patrol Data"));
    m_fixedImportFile = fixedPatrol->addAction(QStringLiteral("Import from &file"));
    QAction* fixedImportPda = fixedPatrol->addAction(QStringLiteral("Import from &PDA"));
    m_fixedImportFtp = fixedPatrol->addAction(QStringLiteral("Import from F&TP"));
    QAction* fixedBuilder = m_fixedMenu->addAction(QStringLiteral("&Create PDA DataBase"));
    QMenu* modify = m_fixedMenu->addMenu(QStringLiteral("&Modify DataBase"));
    QAction* empty = modify->addAction(QStringLiteral("&New empty DataBase"));
    m_edit = modify->addAction(QStringLiteral("&Edit"));
    QMenu* file = m_fixedMenu->addMenu(QStringLiteral("F&ile"));
    QAction* saveAs = file->addAction(QStringLiteral("Save &As"));
    QAction* load = file->addAction(QStringLiteral("&Load"));

    m_liftAndShiftMenu = database->addMenu(QStringLiteral("&Lift and Shift DataBase"));
    QMenu* liftPatrol = m_liftAndShiftMenu->addMenu(QStringLiteral("&Patrol Data"));
    m_liftAndShiftImportFile = liftPatrol->addAction(QStringLiteral("Import from &file"));
    QAction* liftImportPda = liftPatrol->addAction(QStringLiteral("Import from &PDA"));
    m_liftAndShiftImportFtp = liftPatrol->addAction(QStringLiteral("Import from F&TP"));
    QAction* liftBuilder = m_liftAndShiftMenu->addAction(QStringLiteral("&Create PDA DataBase"));
    m_pdaActions = {fixedImportPda, fixedBuilder, liftImportPda, liftBuilder};
    database->addSeparator();
    QAction* exportGis = database->addAction(QStringLiteral("Export for &GIS"));

    QMenu* settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    m_ftpSettings = settings->addAction(QStringLiteral("&FTP Settings"));

    QMenu* reports = menuBar()->addMenu(QStringLiteral("&Reports"));
    m_lastPatrol = reports->addAction(QStringLiteral("&Last Patrol"));
    m_liftAndShiftReport = reports->addAction(QStringLiteral("Lift and Shift DataBase &Report"));
    reports->addSeparator();
    QAction* alertsSent = reports->addAction(QStringLiteral("Alerts &sent..."));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("&About..."));

    connect(m_fixedImportFile, &QAction::triggered, this,
            [this] { m_controller.importFromFile(); });
    connect(m_liftAndShiftImportFile, &QAction::triggered, this,
            [this] { m_controller.importFromFile(); });
    for (QAction* importFtp : {m_fixedImportFtp, m_liftAndShiftImportFtp})
        connect(importFtp, &QAction::triggered, this, [this] {
            if (m_ftpImport)
                m_ftpImport->importFromFtp();
        });
    connect(m_ftpSettings, &QAction::triggered, this, [this] {
        if (m_ftpSettingsPanel)
            m_ftpSettingsPanel->open();
    });
    connect(empty, &QAction::triggered, this, [this] { m_controller.newEmptyDatabase(); });
    connect(m_edit, &QAction::triggered, this, [this] {
        if (m_openEditor)
            m_openEditor();
    });
    connect(saveAs, &QAction::triggered, this, [this] { m_controller.saveAs(); });
    connect(exportGis, &QAction::triggered, this, [this] { m_controller.exportForGis(); });
    connect(alertsSent, &QAction::triggered, this, [this] {
        // The alerts are of "t+", whose readings the analyzer stores.
        AlertsSentDialog dialog(m_controller.session().fixed(), this);
        dialog.exec();
    });
    connect(load, &QAction::triggered, this, [this] { m_controller.load(); });
    connect(m_lastPatrol, &QAction::triggered, this, [this] {
        if (m_runReport)
            m_runReport(OperatingMode::Fixed);
    });
    connect(m_liftAndShiftReport, &QAction::triggered, this, [this] {
        if (m_runReport)
            m_runReport(OperatingMode::LiftAndShift);
    });
    connect(about, &QAction::triggered, this, &TForm1::showAbout);
    const auto run = [](const std::function<void()>& command) {
        if (command)
            command();
    };
    connect(fixedImportPda, &QAction::triggered, this, [this, run] { run(m_fixedPdaImport); });
    connect(liftImportPda, &QAction::triggered, this,
            [this, run] { run(m_liftAndShiftPdaImport); });
    for (QAction* builder : {fixedBuilder, liftBuilder})
        connect(builder, &QAction::triggered, this, [this, run] { run(m_openPdaBuilder); });
}

void TForm1::buildBody(QWidget* body) {
    auto* logo = new QLabel(body);
    logo->setPixmap(kelvaronLogo(QSize(102, 50)));
    logo->setGeometry(8, 8, 102, 50);

    m_modeButton = new QPushButton(body);
    m_modeButton->setGeometry(kClientWidth - 257 - 8, 12, 257, 41);
    m_modeButton->setStyleSheet(
        QStringLiteral("QPushButton { color: blue; font-weight: bold; font-size: 16px; }"));
    connect(m_modeButton, &QPushButton::clicked, this, [this] { m_controller.switchMode(); });

    auto* filters = new QGroupBox(QStringLiteral("Filter options"), body);
    filters->setGeometry(8, 66, 185, 142);
    m_options = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kOptionCaptions[i]), filters);
        radio->setGeometry(12, 22 + i * 23, 165, 20);
        m_options->addButton(radio, i);
    }
    option(FilterOption::ByKelvaronSms)->setEnabled(false);
    connect(option(FilterOption::AllTarvolin), &QRadioButton::clicked, this,
            [this] { m_controller.chooseAllTarvolin(); });
    connect(option(FilterOption::Leak), &QRadioButton::clicked, this,
            [this] { m_controller.chooseLeak(); });
    connect(option(FilterOption::Missed), &QRadioButton::clicked, this,
            [this] { m_controller.chooseMissed(); });
    connect(option(FilterOption::ByDate), &QRadioButton::clicked, this,
            [this] { m_controller.chooseByDate(); });

    auto* serialCaption = new QLabel(QStringLiteral("Serial number:"), body);
    serialCaption->setGeometry(8, 214, 185, 18);
    m_searchField = new QLineEdit(body);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search references"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setGeometry(kMargin, 233, kListWidth, 24);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_listRefilled = true;
        m_controller.setSearchText(text);
    });
    m_serialList = new QListView(body);
    m_serialList->setGeometry(kListAtOpening);
    m_serialList->setModel(&m_controller.listedReferences());
    m_serialList->viewport()->installEventFilter(this);
    m_serialList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_serialList->setSelectionMode(QAbstractItemView::SingleSelection);
    // One reference per row: rows are never measured one by one.
    m_serialList->setUniformItemSizes(true);
    // A picked row, by mouse or keys; the mark focus alone puts on the first
    // row picks nothing.
    connect(m_serialList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.indexes().isEmpty())
                    selectCurrent(selected.indexes().constFirst());
            });

    m_totalPanel = new QWidget(body);
    m_totalPanel->setGeometry(QRect(kTotalAtOpening, QSize(95, 26)));
    auto* totalCaption = new QLabel(QStringLiteral("Total: "), m_totalPanel);
    totalCaption->setGeometry(4, 4, 40, 18);
    m_totalLabel = new QLabel(m_totalPanel);
    m_totalLabel->setGeometry(44, 4, 50, 18);
    QFont bold = m_totalLabel->font();
    bold.setBold(true);
    m_totalLabel->setFont(bold);
    m_goToMap = new QPushButton(QStringLiteral("Go to Map"), body);
    m_goToMap->setGeometry(108, 478, 85, 26);
    connect(m_goToMap, &QPushButton::clicked, this, [this] { m_controller.goToMap(); });

    m_datePanel = new QWidget(body);
    m_datePanel->setGeometry(202, 66, 356, 64);
    auto* fromCaption = new QLabel(QStringLiteral("From:"), m_datePanel);
    fromCaption->setGeometry(4, 8, 40, 20);
    m_fromPicker = new QDateTimeEdit(m_datePanel);
    m_fromPicker->setCalendarPopup(true);
    m_fromPicker->setDisplayFormat(RegionalSettings::current().shortDateFormat);
    m_fromPicker->setGeometry(44, 6, 110, 24);
    m_rangeBox = new QCheckBox(m_datePanel);
    m_rangeBox->setGeometry(166, 8, 20, 20);
    m_toCaption = new QLabel(QStringLiteral("To:"), m_datePanel);
    m_toCaption->setGeometry(186, 8, 24, 20);
    m_toPicker = new QDateTimeEdit(m_datePanel);
    m_toPicker->setCalendarPopup(true);
    m_toPicker->setDisplayFormat(RegionalSettings::current().shortDateFormat);
    m_toPicker->setGeometry(212, 6, 110, 24);
    auto* search = new QPushButton(QStringLiteral("Search"), m_datePanel);
    search->setGeometry(4, 36, 80, 24);
    connect(m_rangeBox, &QCheckBox::clicked, this,
            [this](bool checked) { m_controller.setRangeBox(checked); });
    connect(m_fromPicker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& value) { m_controller.setFromDate(value); });
    connect(m_toPicker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& value) { m_controller.setToDate(value); });
    connect(search, &QPushButton::clicked, this, [this] { m_controller.search(); });

    m_historyGrid = new QTableView(body);
    m_historyGrid->setGeometry(kGridAtOpening);
    m_historyRows = new HistoryGridModel(this);
    m_historyRows->setSourceModel(&m_controller.history());
    m_historyGrid->setModel(m_historyRows);
    // Newest first until the operator clicks a column.
    m_historyGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_historyGrid->setSortingEnabled(true);
    m_historyGrid->verticalHeader()->hide();
    m_historyGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_historyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_historyGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
}

QRadioButton* TForm1::option(FilterOption which) const {
    for (int i = 0; i < 5; ++i)
        if (kOptionOrder[i] == which)
            return static_cast<QRadioButton*>(m_options->button(i));
    return nullptr;
}

QAction* TForm1::menuAction(const QStringList& path) const {
    QList<QAction*> actions = menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* action : actions)
            if (plainCaption(action->text()) == caption)
                found = action;
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

void TForm1::setEditorOpener(std::function<void()> open) {
    m_openEditor = std::move(open);
    refresh();
}

void TForm1::setReportCommand(std::function<void(OperatingMode)> run) {
    m_runReport = std::move(run);
    refresh();
}

void TForm1::setPdaCommands(std::function<void()> fixedImport,
                            std::function<void()> liftAndShiftImport,
                            std::function<void()> openBuilder) {
    m_fixedPdaImport = std::move(fixedImport);
    m_liftAndShiftPdaImport = std::move(liftAndShiftImport);
    m_openPdaBuilder = std::move(openBuilder);
    refresh();
}

TForm1::~TForm1() {
    if (m_ftpImport)
        m_ftpImport->setTransferDisplay(nullptr);
}

void TForm1::setFtp(FtpSettingsQuery& settings, FtpImport& import) {
    m_ftpImport = &import;
    QWidget* body = centralWidget();
    m_ftpSettingsPanel = new FtpSettingsPanel(settings, body);
    m_ftpSettingsPanel->setGeometry(133, 150, 300, 190);
    m_ftpFilePanel = new FtpFilePanel(import, body);
    m_ftpFilePanel->setGeometry(133, 180, 300, 105);
    m_transferProgress = std::make_unique<TransferProgressDialog>(this);
    import.setTransferDisplay(m_transferProgress.get());
    refresh();
}

void TForm1::setAboutBox(QWidget* aboutBox) {
    m_aboutBox = aboutBox;
}

void TForm1::showAbout() {
    if (!m_aboutBox)
        return;
    m_aboutBox->show();
    m_aboutBox->raise();
}

void TForm1::selectCurrent(const QModelIndex& index) {
    if (!index.isValid())
        return;
    m_controller.selectReference(index.data().toString());
}

void TForm1::refresh() {
    const MainController& c = m_controller;
    m_modeButton->setText(c.modeButtonCaption());
    m_statusLabel->setText(c.statusText());
    m_totalLabel->setText(c.totalText());

    const MenuState& menus = c.menus();
    m_fixedMenu->menuAction()->setEnabled(menus.fixedDatabase);
    m_liftAndShiftMenu->menuAction()->setEnabled(menus.liftAndShiftDatabase);
    m_fixedImportFile->setEnabled(c.mode() == OperatingMode::Fixed);
    m_liftAndShiftImportFile->setEnabled(c.mode() == OperatingMode::LiftAndShift);
    m_fixedImportFtp->setEnabled(c.mode() == OperatingMode::Fixed && m_ftpImport);
    m_liftAndShiftImportFtp->setEnabled(c.mode() == OperatingMode::LiftAndShift && m_ftpImport);
    m_ftpSettings->setEnabled(m_ftpSettingsPanel != nullptr);
    m_edit->setEnabled(static_cast<bool>(m_openEditor));
    const bool reportReady = static_cast<bool>(m_runReport);
    m_lastPatrol->setEnabled(menus.lastPatrol && reportReady);
    m_liftAndShiftReport->setEnabled(menus.liftAndShiftReport && reportReady);
    const bool pdaReady = m_fixedPdaImport && m_liftAndShiftPdaImport && m_openPdaBuilder;
    for (QAction* action : m_pdaActions)
        action->setEnabled(pdaReady);
    m_goToMap->setEnabled(m_controller.mapAvailable());

    {
        const QSignalBlocker block(m_options);
        for (int i = 0; i < 5; ++i) {
            QAbstractButton* button = m_options->button(i);
            const QSignalBlocker blockButton(button);
            button->setChecked(kOptionOrder[i] == c.checkedOption());
        }
    }

    const DatePanelState& panel = c.datePanel();
    m_datePanel->setVisible(panel.visible);
    m_rangeBox->setVisible(panel.rangeBoxVisible);
    m_toCaption->setVisible(panel.rangeBoxVisible);
    m_toPicker->setVisible(panel.rangeBoxVisible);
    {
        const QSignalBlocker blockRange(m_rangeBox);
        const QSignalBlocker blockFrom(m_fromPicker);
        const QSignalBlocker blockTo(m_toPicker);
        m_rangeBox->setChecked(panel.rangeChecked);
        m_toPicker->setEnabled(panel.toEnabled());
        if (m_fromPicker->dateTime() != panel.from)
            m_fromPicker->setDateTime(panel.from);
        if (m_toPicker->dateTime() != panel.to)
            m_toPicker->setDateTime(panel.to);
    }
    m_historyGrid->setVisible(c.historyVisible());
    if (m_searchField->text() != c.searchText()) {
        const QSignalBlocker block(m_searchField);
        m_searchField->setText(c.searchText());
    }
    if (std::exchange(m_listRefilled, false))
        m_serialList->scrollToTop();
}

} // namespace tplus::desktop
