#include "logger_editor_window.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace tplus::desktop {

namespace {

QLineEdit* box(QWidget* parent, const char* name, const QString& label, int y, int width,
               int limit) {
    auto* caption = new QLabel(label, parent);
    caption->move(16, y + 3);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(112, y, width, 21);
    if (limit > 0)
        edit->setMaxLength(limit);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 75, 25);
    return b;
}

} // namespace

TForm5::TForm5(db::Connection& fixedDb, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_dialogs(this), m_editor(fixedDb, &m_dialogs) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("DataBase edition menu"));
    setFixedSize(481, 315);

    auto* select = new QLabel(QStringLiteral("Select to modifyr:"), this);
    select->move(8, 32);
    m_radio = new QRadioButton(QStringLiteral("Tarvolin"), this);
    m_radio->setObjectName(QStringLiteral("radioTarvolin"));
    m_radio->move(40, 56);

    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_prompt->setGeometry(240, 16, 235, 34);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("loggerList"));
    m_list->setGeometry(232, 56, 233, 23);
    m_new = button(this, "buttonNew", QStringLiteral("New"), 272, 88);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("editPanel"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setGeometry(0, 128, 481, 187);
    m_serial = box(m_panel, "boxSerial", QStringLiteral("Serial number:"), 8, 121,
                   LoggerEditor::kSerialLimit);
    m_reference =
        box(m_panel, "boxComment", QStringLiteral("Comment:"), 36, 161, LoggerEditor::kTextLimit);
    m_latitude =
        box(m_panel, "boxLatitude", QStringLiteral("Latitude:"), 64, 161, LoggerEditor::kTextLimit);
    m_longitude = box(m_panel, "boxLongitude", QStringLiteral("Longitude:"), 92, 161,
                      LoggerEditor::kTextLimit);
    m_location = box(m_panel, "boxLocation", QStringLiteral("Location:"), 120, 353, 0);
    m_save = button(m_panel, "buttonSave", QStringLiteral("Save"), 112, 152);
    m_add = button(m_panel, "buttonAdd", QStringLiteral("Add"), 192, 152);
    m_delete = button(m_panel, "buttonDelete", QStringLiteral("Delete"), 272, 152);
    m_cancel = button(m_panel, "buttonCancel", QStringLiteral("Cancel"), 352, 152);

    m_prompt->hide();
    m_list->hide();
    m_new->hide();
    m_panel->hide();

    connect(m_radio, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(m_list, &QComboBox::activated, this, [this](int index) { ComboBox1Change(index); });
    connect(m_new, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(m_save, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    m_editor.setChangedHandler([this] { emit loggersChanged(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm5::reloadList() {
    m_prompt->hide();
    m_list->hide();
    m_panel->hide();
    m_list->clear();
    QString prompt = LoggerEditor::promptText();
    prompt.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_prompt->setText(prompt);
    m_list->addItems(m_editor.loggerList());
    m_list->setCurrentIndex(-1);
    m_prompt->show();
    m_new->show();
    m_list->show();
}

void TForm5::RadioButton1Click() {
    m_panel->hide();
    m_editor.showList();
    reloadList();
}

void TForm5::ComboBox1Change(int index) {
    if (index < 0)
        return;
    showBoxes(m_editor.select(m_list->itemText(index)));
    showPanel();
}

void TForm5::NewClick() {
    showBoxes(m_editor.startNew());
    showPanel();
}

// A step that fails after the record was written has already ended the
// editing: the panel must not stay up offering a Save that does nothing.
class TForm5::PanelFollowsEditor {
public:
    explicit PanelFollowsEditor(TForm5& form) : m_form(form) {}
    ~PanelFollowsEditor() {
        if (m_form.m_editor.panel() == LoggerEditor::Panel::Hidden)
            m_form.m_panel->hide();
    }
    PanelFollowsEditor(const PanelFollowsEditor&) = delete;
    PanelFollowsEditor& operator=(const PanelFollowsEditor&) = delete;

private:
    TForm5& m_form;
};

void TForm5::SaveClick() {
    PanelFollowsEditor follow(*this);
    m_editor.save(boxes());
    reloadList();
}

void TForm5::AddClick() {
    PanelFollowsEditor follow(*this);
    m_editor.add(boxes());
    reloadList();
}

void TForm5::DeleteClick() {
    PanelFollowsEditor follow(*this);
    m_editor.remove();
    reloadList();
}

void TForm5::CancelClick() {
    m_editor.cancel();
    m_panel->hide();
}

LoggerBoxes TForm5::boxes() const {
    return {m_serial->text(), m_reference->text(), m_latitude->text(), m_longitude->text(),
            m_location->text()};
}

void TForm5::showBoxes(const LoggerBoxes& boxes) {
    // The limits hold what the operator types; a longer stored value is shown
    // (and saved) whole rather than cut.
    auto show = [](QLineEdit* edit, const QString& text, int limit) {
        edit->setMaxLength(std::max(limit, static_cast<int>(text.size())));
        edit->setText(text);
    };
    show(m_serial, boxes.serial, LoggerEditor::kSerialLimit);
    show(m_reference, boxes.reference, LoggerEditor::kTextLimit);
    show(m_latitude, boxes.latitude, LoggerEditor::kTextLimit);
    show(m_longitude, boxes.longitude, LoggerEditor::kTextLimit);
    m_location->setText(boxes.location);
}

void TForm5::showPanel() {
    const bool existing = m_editor.panel() == LoggerEditor::Panel::Existing;
    m_save->setVisible(existing);
    m_delete->setVisible(existing);
    m_add->setVisible(!existing);
    m_panel->show();
}

} // namespace tplus::desktop
