#include "map_loggers.h"

#include <QSet>

namespace tplus::db {

namespace {

// References per select: Qt SQL looks each bound value up by its number in
// a list of them, so that a select's cost grows with the square of its values.
constexpr qsizetype kReferencesPerSelect = 1000;

MapLogger mapLoggerOf(const Query& row) {
    return {row.asText(0),     row.asText(1), row.asText(2), row.asText(3),
            row.asDateText(4), row.asText(5), row.asText(6)};
}

} // namespace

QHash<QString, MapLoggersOf> mapLoggers(Connection& connection, const QStringList& references) {
    const QSet<QString> wanted(references.begin(), references.end());
    const QStringList each(wanted.begin(), wanted.end());
    QHash<QString, MapLoggersOf> loggers;
    for (qsizetype from = 0; from < each.size(); from += kReferencesPerSelect) {
        const QStringList part = each.mid(from, kReferencesPerSelect);
        QString terms = QStringLiteral("tplus_fold(?)");
        for (qsizetype i = 1; i < part.size(); ++i)
            terms += QStringLiteral(",tplus_fold(?)");
        // Found through the index of the folded reference; the exact text and
        // the position are judged on what comes back. A select gives every
        // logger of each fold it names, so the first seen is the first by row key.
        for (Query row = connection.query(
                 QStringLiteral("SELECT coordy,coordx,referencia_gis,estado,fecha,nivel,"
                                "dispersion FROM Tarvolin where tplus_fold(referencia_gis) in (") +
                     terms + QStringLiteral(") order by n"),
                 QVariantList(part.begin(), part.end()));
             !row.eof(); row.next()) {
            const QString reference = row.asText(2);
            if (!wanted.contains(reference) || row.isNull(0) || row.isNull(1))
                continue;
            const bool latitude = row.asText(0) != QLatin1String("0");
            const bool longitude = row.asText(1) != QLatin1String("0");
            if (latitude != longitude)
                continue; // one coordinate '0': on neither side
            std::optional<MapLogger>& kept =
                latitude ? loggers[reference].placed : loggers[reference].unplaced;
            if (!kept)
                kept = mapLoggerOf(row);
        }
    }
    return loggers;
}

} // namespace tplus::db
