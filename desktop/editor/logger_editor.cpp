#include "logger_editor.h"

#include "database_backups.h"
#include "io_error.h"

#include <QRegularExpression>

#include <algorithm>

namespace tplus::desktop {

namespace {

// The serial column is a number; an empty box leaves it without one.
QVariant serialValue(const QString& text, bool required) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (required)
            throw OperationError(QStringLiteral("Serial number: %1; nothing was saved")
                                     .arg(notValidIntegerText(text)));
        return QVariant();
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        throw OperationError(
            QStringLiteral("Serial number: %1; nothing was saved").arg(notValidIntegerText(text)));
    return value;
}

// A coordinate as stored: decimal degrees with "." (a decimal comma is taken
// as the patrol import takes it); an empty box is "0", no position.
QString coordinateValue(const QString& caption, const QString& text, double limit) {
    QString value = text.trimmed();
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    if (value.isEmpty())
        return QStringLiteral("0");
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)$"));
    bool ok = false;
    const double degrees = value.toDouble(&ok);
    if (!number.match(value).hasMatch() || !ok)
        throw OperationError(
            QStringLiteral("%1 '%2' is not a number; nothing was saved").arg(caption, text));
    if (degrees < -limit || degrees > limit)
        throw OperationError(QStringLiteral("%1 '%2' is outside -%3 to %3; nothing was saved")
                                 .arg(caption, text)
                                 .arg(limit));
    return value;
}

db::LoggerRecord record(const QVariant& serial, const LoggerBoxes& boxes) {
    return {serial, boxes.reference, boxes.longitude, boxes.latitude, boxes.location};
}

} // namespace

LoggerEditor::LoggerEditor(db::Connection& fixedDb, Dialogs* dialogs)
    : m_db(fixedDb), m_store(fixedDb), m_dialogs(dialogs) {}

QString LoggerEditor::promptText() {
    return QStringLiteral("Select The Tarvolin to Modify\r or click New to add a new one:");
}

void LoggerEditor::showList() {
    m_panel = Panel::Hidden;
    m_listShown = false;
    m_list.clear();
    QStringList list = m_store.references();
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    m_list = list;
    m_listShown = true;
}

LoggerBoxes LoggerEditor::select(const QString& reference) {
    const auto loaded = m_store.load(reference);
    if (!loaded)
        throw OperationError(
            QStringLiteral("Logger \"%1\" is no longer in the database").arg(reference));
    const db::LoggerRecord& stored = loaded->first;
    LoggerBoxes boxes;
    boxes.serial = stored.serial.isNull() ? QString() : stored.serial.toString();
    boxes.reference = stored.reference;
    boxes.longitude = stored.longitude;
    boxes.latitude = stored.latitude;
    boxes.location = stored.location;
    m_key = loaded->second;
    m_oldReference = reference;
    m_panel = Panel::Existing;
    return boxes;
}

LoggerBoxes LoggerEditor::startNew() {
    m_key = QVariant();
    m_panel = Panel::New;
    return LoggerBoxes{};
}

void LoggerEditor::save(const LoggerBoxes& boxes) {
    if (m_panel != Panel::Existing)
        return;
    // Checked before anything is written: the readings must follow the logger.
    const QVariant serial = serialValue(boxes.serial, true);
    // The logger and its readings change together or not at all.
    const bool saved =
        m_store.modify(m_key, record(serial, checkedBoxes(boxes, serial)), m_oldReference);
    m_panel = Panel::Hidden;
    // Removed by another program since it was picked: its readings stay as they are.
    if (!saved)
        throw OperationError(
            QStringLiteral("Logger \"%1\" is no longer in the database; nothing was saved")
                .arg(m_oldReference));
    afterChange();
}

void LoggerEditor::add(const LoggerBoxes& boxes) {
    if (m_panel != Panel::New)
        return;
    const QVariant serial = serialValue(boxes.serial, false);
    m_store.insert(record(serial, checkedBoxes(boxes, serial)));
    m_panel = Panel::Hidden;
    afterChange();
}

void LoggerEditor::remove() {
    if (m_panel != Panel::Existing)
        return;
    if (m_dialogs)
        backUpBeforeChange(m_db, *m_dialogs);
    else
        backUpDatabase(m_db);
    m_store.remove(m_key, m_oldReference);
    m_panel = Panel::Hidden;
    afterChange();
}

LoggerBoxes LoggerEditor::checkedBoxes(const LoggerBoxes& boxes, const QVariant& serial) {
    LoggerBoxes checked = boxes;
    checked.latitude = coordinateValue(QStringLiteral("Latitude:"), boxes.latitude, 90);
    checked.longitude = coordinateValue(QStringLiteral("Longitude:"), boxes.longitude, 180);
    // One row per serial: say which logger has it rather than the engine's words.
    if (!serial.isNull())
        if (const std::optional<QString> owner = m_store.serialOwner(serial, m_key))
            throw OperationError(QStringLiteral("Serial number %1 is already used by logger "
                                                "\"%2\"; nothing was saved")
                                     .arg(serial.toString(), *owner));
    return checked;
}

void LoggerEditor::cancel() {
    m_panel = Panel::Hidden;
}

void LoggerEditor::afterChange() {
    showList();
    if (m_changed)
        m_changed();
}

} // namespace tplus::desktop
