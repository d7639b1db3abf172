#include "logger_editor.h"

#include "io_error.h"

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

db::LoggerRecord record(const QVariant& serial, const LoggerBoxes& boxes) {
    return {serial, boxes.reference, boxes.longitude, boxes.latitude, boxes.location};
}

} // namespace

LoggerEditor::LoggerEditor(db::Connection& fixedDb) : m_store(fixedDb) {}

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
    const bool saved = m_store.modify(m_key, record(serial, boxes), m_oldReference);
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
    m_store.insert(record(serial, boxes));
    m_panel = Panel::Hidden;
    afterChange();
}

void LoggerEditor::remove() {
    if (m_panel != Panel::Existing)
        return;
    m_store.remove(m_key, m_oldReference);
    m_panel = Panel::Hidden;
    afterChange();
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
