#include "logger_edit_store.h"

#include "statement_steps.h"
#include "transaction.h"

namespace tplus::db {

namespace {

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

QVariantList recordParams(const LoggerRecord& r) {
    return {r.serial, r.reference, r.longitude, r.latitude, r.location};
}

} // namespace

QStringList LoggerEditStore::references() {
    QStringList list;
    for (Query q = m_connection.query(QStringLiteral("SELECT referencia_gis FROM Tarvolin"));
         !q.eof(); q.next())
        list.append(q.asText(0));
    return list;
}

std::optional<QString> LoggerEditStore::serialOwner(const QVariant& serial, const QVariant& n) {
    const Query q = m_connection.query(
        // The cast gives PostgreSQL the type of a value that may be null.
        QStringLiteral("SELECT referencia_gis FROM Tarvolin WHERE nserie = ? AND (CAST(? AS "
                       "INTEGER) IS NULL OR n <> ?) ORDER BY n LIMIT 1"),
        {serial, n, n});
    if (q.eof())
        return std::nullopt;
    return q.asText(0);
}

std::optional<std::pair<LoggerRecord, QVariant>> LoggerEditStore::load(const QString& reference) {
    const Query q = m_connection.query(
        QStringLiteral("SELECT nserie,referencia_gis,coordx,coordy,ubicacion,n FROM Tarvolin "
                       "where ") +
            referenceMatches() + QStringLiteral(" ORDER BY n"),
        {reference});
    if (q.eof())
        return std::nullopt;
    LoggerRecord record{q.value(0), q.asText(1), q.asText(2), q.asText(3), q.asText(4)};
    return std::make_pair(record, q.value(5));
}

bool LoggerEditStore::modify(const QVariant& n, const LoggerRecord& record,
                             const QString& oldReference) {
    Transaction transaction(m_connection);
    const int changed =
        ejecutaSQL(m_connection, QString::fromLatin1(kModify), recordParams(record) << n,
                   QStringLiteral("Cannot save logger \"%1\"").arg(record.reference));
    if (changed == 0)
        return false;
    ejecutaSQL(m_connection,
               QStringLiteral("UPDATE Recepcion_Tplus set nserie = ?, referencia_gis = ? WHERE ") +
                   referenceMatches(),
               {record.serial, record.reference, oldReference},
               QStringLiteral("Cannot move the readings of \"%1\" to logger \"%2\"; nothing was "
                              "saved")
                   .arg(oldReference, record.reference));
    transaction.commit();
    return true;
}

void LoggerEditStore::insert(const LoggerRecord& record) {
    ejecutaSQL(m_connection, QString::fromLatin1(kInsert), recordParams(record),
               QStringLiteral("Cannot add logger \"%1\"").arg(record.reference));
}

void LoggerEditStore::remove(const QVariant& n, const QString& reference) {
    Transaction transaction(m_connection);
    ejecutaSQL(m_connection, QString::fromLatin1(kDelete), {n},
               QStringLiteral("Cannot delete logger \"%1\"").arg(reference));
    ejecutaSQL(m_connection,
               QStringLiteral("DELETE from Recepcion_Tplus WHERE ") + referenceMatches(),
               {reference},
               QStringLiteral("Cannot delete the readings of logger \"%1\"; nothing was deleted")
                   .arg(reference));
    transaction.commit();
}

} // namespace tplus::db
