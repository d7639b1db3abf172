#include "logger_editor.h"

#include "io_error.h"

#include <algorithm>

namespace tplus::desktop {

namespace {

const char* const kListStatement = "SELECT referencia_gis FROM Tarvolin";
const char* const kLoadOne = "SELECT nserie,referencia_gis,coordx,coordy,ubicacion,n FROM Tarvolin "
                             "where lower(referencia_gis) = lower(?) ORDER BY n";
const char* const kModify = "UPDATE Tarvolin\n"
                            "SET nserie = ?,\n"
                            "referencia_gis = ?,\n"
                            "coordx = ?,\n"
                            "coordy = ?,\n"
                            "ubicacion = ?\n"
                            "WHERE n = ?";
const char* const kInsert = "INSERT into Tarvolin\n"
                            "(nserie, referencia_gis, coordx, coordy, ubicacion)\n"
                            "VALUES\n"
                            "(?, ?, ?, ?, ?)";
const char* const kDelete = "DELETE from Tarvolin\n"
                            "WHERE n = ?";
const char* const kReadingsFollowChange = "UPDATE Recepcion_Tplus set nserie = ?, referencia_gis = "
                                          "? WHERE lower(referencia_gis) = lower(?)";
const char* const kReadingsFollowRemoval =
    "DELETE from Recepcion_Tplus WHERE lower(referencia_gis) = lower(?)";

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

void run(db::Connection& db, const char* statement, const QVariantList& params,
         const QString& what) {
    if (!db.exec(QString::fromLatin1(statement), params))
        throw db::DatabaseError(QStringLiteral("%1: %2").arg(what, db.lastError()));
}

} // namespace

LoggerEditor::LoggerEditor(db::Connection& fixedDb) : m_db(fixedDb) {}

QString LoggerEditor::promptText() {
    return QStringLiteral("Select The Tarvolin to Modify\r or click New to add a new one:");
}

void LoggerEditor::showList() {
    m_panel = Panel::Hidden;
    m_listShown = false;
    m_list.clear();
    QStringList list;
    for (db::Query q = m_db.query(QString::fromLatin1(kListStatement)); !q.eof(); q.next())
        list.append(q.asText(0));
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    m_list = list;
    m_listShown = true;
}

LoggerBoxes LoggerEditor::select(const QString& reference) {
    db::Query q = m_db.query(QString::fromLatin1(kLoadOne), {reference});
    if (q.eof())
        throw OperationError(
            QStringLiteral("Logger \"%1\" is no longer in the database").arg(reference));
    LoggerBoxes boxes;
    boxes.serial = q.asText(0);
    boxes.reference = q.asText(1);
    boxes.longitude = q.asText(2);
    boxes.latitude = q.asText(3);
    boxes.location = q.asText(4);
    m_key = q.value(5);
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
    run(m_db, kModify,
        {serial, boxes.reference, boxes.longitude, boxes.latitude, boxes.location, m_key},
        QStringLiteral("Cannot save logger \"%1\"").arg(boxes.reference));
    m_panel = Panel::Hidden;
    // Removed by another program since it was picked: its readings stay as they are.
    if (m_db.rowsAffected() == 0)
        throw OperationError(
            QStringLiteral("Logger \"%1\" is no longer in the database; nothing was saved")
                .arg(m_oldReference));
    run(m_db, kReadingsFollowChange, {serial, boxes.reference, m_oldReference},
        QStringLiteral("Logger \"%1\" saved, but its readings still carry \"%2\"")
            .arg(boxes.reference, m_oldReference));
    afterChange();
}

void LoggerEditor::add(const LoggerBoxes& boxes) {
    if (m_panel != Panel::New)
        return;
    const QVariant serial = serialValue(boxes.serial, false);
    run(m_db, kInsert, {serial, boxes.reference, boxes.longitude, boxes.latitude, boxes.location},
        QStringLiteral("Cannot add logger \"%1\"").arg(boxes.reference));
    m_panel = Panel::Hidden;
    afterChange();
}

void LoggerEditor::remove() {
    if (m_panel != Panel::Existing)
        return;
    run(m_db, kDelete, {m_key}, QStringLiteral("Cannot delete logger \"%1\"").arg(m_oldReference));
    m_panel = Panel::Hidden;
    run(m_db, kReadingsFollowRemoval, {m_oldReference},
        QStringLiteral("Logger \"%1\" deleted, but its readings could not be deleted")
            .arg(m_oldReference));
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
