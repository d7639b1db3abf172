#include "pda_database_builder_window.h"

#include "error.h"
#include "error_application.h"
#include "page_files.h"
#include "program_directory.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>

namespace tplus::desktop {

namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent, const QRect& at) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(at);
    return b;
}

QLineEdit* box(const char* name, QWidget* parent, const QRect& at) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(at);
    return e;
}

QLabel* caption(const QString& text, QWidget* parent, const QRect& at) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    return l;
}

} // namespace

PdaDatabaseBuilderWindow::PdaDatabaseBuilderWindow(db::Connection& fixedDb, Dialogs& dialogs,
                                                   DeviceLink& link, QWidget* parent)
    : QWidget(parent), m_builder(fixedDb, dialogs, link) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Create CSV for PDA"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kNarrowWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    buildLists();
    buildLoggerGroup();
    buildMapPart();

    auto* create = button(QStringLiteral("Create PDA Database"), "buttonCreatePdaDatabase", this,
                          {8, 584, 200, 32});
    auto* import = button(QStringLiteral("Import PDA Database"), "buttonImportPdaDatabase", this,
                          {213, 584, 200, 32});
    connect(create, &QPushButton::clicked, this, [this] { m_builder.createPdaDatabase(); });
    connect(import, &QPushButton::clicked, this, [this] { m_builder.importPdaDatabase(); });

    m_coordinateTimer.setObjectName(QStringLiteral("coordinateTimer"));
    m_coordinateTimer.setInterval(kCoordinatePollMs);
    // The picker page's latitude "y" and longitude "x"; a value the page
    // empties again leaves its label as it was.
    m_coordinatePoll = std::make_unique<PagePoll>(
        QStringList{QStringLiteral("y"), QStringLiteral("x")}, m_coordinateTimer);
    m_coordinatePoll->setPage(m_browser->page());
    connect(m_coordinatePoll.get(), &PagePoll::polled, this, [this] {
        m_builder.showPickedCoordinates(m_coordinatePoll->value(QStringLiteral("y")),
                                        m_coordinatePoll->value(QStringLiteral("x")));
    });

    connect(&m_builder, &PdaDatabaseBuilder::changed, this, &PdaDatabaseBuilderWindow::refresh);
    // Made at start-up, outside any command: a store that cannot be read is
    // shown and the window still opens.
    try {
        m_builder.create();
    } catch (const Error& error) {
        ErrorApplication::showError(error.text());
    }
}

void PdaDatabaseBuilderWindow::buildLists() {
    caption(QStringLiteral("Add new Tarvolin:"), this, {8, 8, 150, 20});
    m_newSerial = box("newSerial", this, {8, 30, 120, 24});
    auto* add = button(QStringLiteral("Add"), "buttonAdd", this, {136, 28, 70, 28});
    m_rangeBox = new QCheckBox(QStringLiteral("Add consecutive serial numbers until:"), this);
    m_rangeBox->setObjectName(QStringLiteral("rangeBox"));
    m_rangeBox->setGeometry(8, 60, 300, 22);
    m_rangeEnd = box("rangeEnd", this, {8, 84, 120, 24});

    caption(QStringLiteral("Stored serials"), this, {8, 114, 170, 18});
    m_stored = new QListWidget(this);
    m_stored->setObjectName(QStringLiteral("storedList"));
    m_stored->setGeometry(8, 134, 170, 200);
    m_stored->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* remove = button(QStringLiteral("Delete"), "buttonDelete", this, {8, 338, 80, 28});
    auto* right = button(QStringLiteral(">>"), "buttonMoveRight", this, {188, 190, 45, 30});
    auto* left = button(QStringLiteral("<<"), "buttonMoveLeft", this, {188, 230, 45, 30});
    caption(QStringLiteral("PDA serials"), this, {243, 114, 170, 18});
    m_chosen = new QListWidget(this);
    m_chosen->setObjectName(QStringLiteral("chosenList"));
    m_chosen->setGeometry(243, 134, 170, 200);
    m_chosen->setSelectionMode(QAbstractItemView::ExtendedSelection);

    connect(m_newSerial, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_builder.setNewSerial(text); });
    connect(m_rangeEnd, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_builder.setRangeEnd(text); });
    connect(m_rangeBox, &QCheckBox::clicked, this, [this] { m_builder.toggleRangeBox(); });
    connect(add, &QPushButton::clicked, this, &PdaDatabaseBuilderWindow::AddClick);
    connect(remove, &QPushButton::clicked, this, &PdaDatabaseBuilderWindow::DeleteClick);
    connect(right, &QPushButton::clicked, this, &PdaDatabaseBuilderWindow::MoveRightClick);
    connect(left, &QPushButton::clicked, this, &PdaDatabaseBuilderWindow::MoveLeftClick);
    connect(m_chosen, &QListWidget::itemClicked, this, &PdaDatabaseBuilderWindow::ChosenListClick);
}

void PdaDatabaseBuilderWindow::buildLoggerGroup() {
    auto* group = new QGroupBox(QStringLiteral("Tarvolin"), this);
    group->setObjectName(QStringLiteral("loggerGroup"));
    group->setGeometry(8, 374, 405, 200);
    caption(QStringLiteral("Seriel number"), group, {12, 26, 100, 20});
    m_serial = box("serialBox", group, {112, 24, 140, 24});
    m_serial->setReadOnly(true);
    caption(QStringLiteral("Comment"), group, {12, 58, 100, 20});
    m_comment = box("commentBox", group, {112, 56, 180, 24});
    m_commentNote = caption(QString(), group, {112, 144, 285, 16});
    m_commentNote->setObjectName(QStringLiteral("commentNote"));
    caption(QStringLiteral("Latitude"), group, {12, 90, 100, 20});
    m_latitude = box("latitudeBox", group, {112, 88, 140, 24});
    caption(QStringLiteral("Longitude"), group, {12, 122, 100, 20});
    m_longitude = box("longitudeBox", group, {112, 120, 140, 24});
    caption(QStringLiteral("Get longitude / latitude from Map"), group, {12, 160, 220, 20});
    m_map = button(QStringLiteral("Map"), "buttonMap", group, {236, 156, 70, 28});
    auto* ok = button(QStringLiteral("OK"), "buttonOk", group, {316, 156, 76, 28});

    const auto edited = [this] {
        m_builder.setBoxes(
            {m_serial->text(), m_comment->text(), m_latitude->text(), m_longitude->text()});
    };
    // A comment past its length is cut as it is typed or pasted, and the
    // window says what was left out.
    connect(m_comment, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() > kCommentMaxLength) {
            const int at = m_comment->cursorPosition();
            m_comment->setText(text.left(kCommentMaxLength));
            m_comment->setCursorPosition(std::min(at, kCommentMaxLength));
            m_commentNote->setText(
                QStringLiteral("The comment holds %1 characters: \"%2\" was left out.")
                    .arg(kCommentMaxLength)
                    .arg(text.mid(kCommentMaxLength)));
        } else {
            m_commentNote->clear();
        }
    });
    for (QLineEdit* e : {m_comment, m_latitude, m_longitude})
        connect(e, &QLineEdit::textEdited, this, edited);
    connect(ok, &QPushButton::clicked, this, &PdaDatabaseBuilderWindow::OkClick);
    connect(m_map, &QPushButton::clicked, this, &PdaDatabaseBuilderWindow::MapClick);
}

void PdaDatabaseBuilderWindow::buildMapPart() {
    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->setGeometry(kNarrowWidth + 10, 0, 553, kHeight);
    connect(m_browser, &QWebEngineView::loadFinished, this,
            &PdaDatabaseBuilderWindow::BrowserLoadFinished);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("coordinatePanel"));
    panel->setFrameShape(QFrame::Panel);
    panel->setAutoFillBackground(true);
    panel->setGeometry(kNarrowWidth + 10, kHeight - 72, 553, 72);
    caption(QStringLiteral("Latitude:"), panel, {10, 8, 70, 20});
    m_latitudeLabel = caption(QString(), panel, {80, 8, 150, 20});
    m_latitudeLabel->setObjectName(QStringLiteral("latitudeLabel"));
    caption(QStringLiteral("Longitude:"), panel, {10, 38, 70, 20});
    m_longitudeLabel = caption(QString(), panel, {80, 38, 150, 20});
    m_longitudeLabel->setObjectName(QStringLiteral("longitudeLabel"));
    auto* add = button(QStringLiteral("Add Coordinates"), "buttonAddCoordinates", panel,
                       {250, 20, 130, 30});
    auto* close = button(QStringLiteral("Close Map"), "buttonCloseMap", panel, {400, 20, 130, 30});
    connect(add, &QPushButton::clicked, this, [this] { m_builder.addCoordinates(); });
    connect(close, &QPushButton::clicked, this, &PdaDatabaseBuilderWindow::CloseMapClick);
}

QStringList PdaDatabaseBuilderWindow::selectedIn(const QListWidget* list) const {
    QStringList selected;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            selected << list->item(row)->text();
    return selected;
}

void PdaDatabaseBuilderWindow::AddClick() {
    m_builder.setNewSerial(m_newSerial->text());
    m_builder.setRangeEnd(m_rangeEnd->text());
    m_builder.add();
}

void PdaDatabaseBuilderWindow::DeleteClick() {
    m_builder.deleteStored(selectedIn(m_stored));
}

void PdaDatabaseBuilderWindow::MoveRightClick() {
    m_builder.moveToChosen(selectedIn(m_stored));
}

void PdaDatabaseBuilderWindow::MoveLeftClick() {
    m_builder.moveToStored(selectedIn(m_chosen));
}

void PdaDatabaseBuilderWindow::ChosenListClick() {
    if (const QListWidgetItem* current = m_chosen->currentItem())
        m_builder.clickChosen(current->text());
}

void PdaDatabaseBuilderWindow::OkClick() {
    m_builder.setBoxes(
        {m_serial->text(), m_comment->text(), m_latitude->text(), m_longitude->text()});
    m_builder.confirmLogger();
}

void PdaDatabaseBuilderWindow::showPage(const QString& name) {
    m_browser->setUrl(pageUrl(name));
}

void PdaDatabaseBuilderWindow::MapClick() {
    setFixedWidth(kWideWidth);
    move(kWideLeft, y());
    m_map->setEnabled(false);
    m_showingErrorPage = !QFileInfo::exists(programPath(QStringLiteral("marcarxy.html")));
    showPage(m_showingErrorPage ? QStringLiteral("error.html") : QStringLiteral("marcarxy.html"));
}

void PdaDatabaseBuilderWindow::CloseMapClick() {
    setFixedWidth(kClosedWidth);
    move(kClosedLeft, y());
    m_coordinateTimer.stop();
    m_map->setEnabled(true);
}

void PdaDatabaseBuilderWindow::BrowserLoadFinished(bool ok) {
    if (ok) {
        m_coordinateTimer.start();
        return;
    }
    // Once: an error page that does not load either stays blank.
    if (!m_showingErrorPage) {
        m_showingErrorPage = true;
        showPage(QStringLiteral("error.html"));
    }
}

void PdaDatabaseBuilderWindow::refresh() {
    const auto fill = [](QListWidget* list, const QStringList& items) {
        QStringList shown;
        for (int row = 0; row < list->count(); ++row)
            shown << list->item(row)->text();
        if (shown == items)
            return;
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(items);
    };
    fill(m_stored, m_builder.storedSerials());
    fill(m_chosen, m_builder.chosenSerials());
    const LoggerBoxes& boxes = m_builder.boxes();
    for (auto [edit, text] :
         {std::pair{m_serial, &boxes.serial}, std::pair{m_comment, &boxes.comment},
          std::pair{m_latitude, &boxes.latitude}, std::pair{m_longitude, &boxes.longitude}})
        if (edit->text() != *text)
            edit->setText(*text);
    m_rangeBox->setChecked(m_builder.rangeBoxShown());
    m_rangeEnd->setVisible(m_builder.rangeBoxShown());
    m_latitudeLabel->setText(m_builder.latitudeLabel());
    m_longitudeLabel->setText(m_builder.longitudeLabel());
}

} // namespace tplus::desktop
