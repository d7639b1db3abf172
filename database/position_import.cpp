#include "position_import.h"

#include "gis_export.h"
#include "io_error.h"
#include "statement_steps.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace tplus::db {

namespace {

// GIS tools write UTF-8; the suite's own files are Windows-1252.
QString textOf(const QByteArray& content) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(content);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    QStringDecoder ansi("windows-1252");
    return ansi.isValid() ? QString(ansi.decode(content)) : QString::fromLatin1(content);
}

QStringList splitCsv(const QString& line, QChar separator) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                field += c, ++i;
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field.trimmed();
    return fields;
}

std::optional<double> numberIn(QString text, QChar separator) {
    if (separator != QLatin1Char(','))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

int columnNamed(const QStringList& header, std::initializer_list<const char*> names) {
    for (qsizetype i = 0; i < header.size(); ++i)
        for (const char* name : names)
            if (header.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
    return -1;
}

// A line whose position is real, or why not.
void take(PositionFile& file, const QString& where, const QString& reference,
          std::optional<double> x, std::optional<double> y) {
    if (reference.isEmpty()) {
        file.refused << QStringLiteral("%1: no reference").arg(where);
    } else if (!x || !y) {
        file.refused
            << QStringLiteral("%1: %2: the position is not two numbers").arg(where, reference);
    } else if (const QString problem = positionProblem(*x, *y); !problem.isEmpty()) {
        file.refused << QStringLiteral("%1: %2: %3").arg(where, reference, problem);
    } else {
        file.lines.append({where, reference, *x, *y});
    }
}

PositionFile parseGeoJson(const QByteArray& content) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError)
        throw OperationError(QStringLiteral("not GeoJSON: %1 at byte %2")
                                 .arg(error.errorString())
                                 .arg(error.offset));
    if (doc["type"].toString() != QLatin1String("FeatureCollection"))
        throw OperationError(QStringLiteral("not a GeoJSON FeatureCollection"));
    PositionFile file;
    const QJsonArray features = doc["features"].toArray();
    for (qsizetype i = 0; i < features.size(); ++i) {
        const QJsonObject feature = features.at(i).toObject();
        const QString where = QStringLiteral("feature %1").arg(i + 1);
        const QJsonObject properties = feature["properties"].toObject();
        QString reference = properties["reference"].toString().trimmed();
        if (reference.isEmpty())
            reference = properties["referencia_gis"].toString().trimmed();
        const QJsonObject geometry = feature["geometry"].toObject();
        if (geometry["type"].toString() != QLatin1String("Point")) {
            file.refused << QStringLiteral("%1: %2: not a Point").arg(where, reference);
            continue;
        }
        const QJsonArray xy = geometry["coordinates"].toArray();
        const auto coordinate = [&](int n) {
            return n < xy.size() && xy.at(n).isDouble() ? std::optional<double>(xy.at(n).toDouble())
                                                        : std::nullopt;
        };
        take(file, where, reference, coordinate(0), coordinate(1));
    }
    return file;
}

PositionFile parseCsv(const QString& text) {
    PositionFile file;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QChar separator;
    int ref = 0, x = 1, y = 2;
    bool first = true;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n);
        if (line.trimmed().isEmpty())
            continue;
        if (first) {
            separator = line.contains(QLatin1Char(';'))    ? QLatin1Char(';')
                        : line.contains(QLatin1Char('\t')) ? QLatin1Char('\t')
                                                           : QLatin1Char(',');
        }
        const QStringList fields = splitCsv(line, separator);
        const QString where = QStringLiteral("line %1").arg(n + 1);
        if (first) {
            first = false;
            const int r = columnNamed(fields, {"reference", "referencia_gis", "ref"});
            const int lon = columnNamed(fields, {"longitude", "lon", "lng", "x", "coordx"});
            const int lat = columnNamed(fields, {"latitude", "lat", "y", "coordy"});
            if (r >= 0 && lon >= 0 && lat >= 0) {
                ref = r, x = lon, y = lat;
                continue;
            }
            if (fields.size() >= 3 && !numberIn(fields.at(1), separator))
                continue; // a header of other names: the columns in the usual order
        }
        const auto field = [&](int i) { return i < fields.size() ? fields.at(i) : QString(); };
        take(file, where, field(ref), numberIn(field(x), separator), numberIn(field(y), separator));
    }
    return file;
}

} // namespace

PositionFile parsePositionFile(const QByteArray& content) {
    const QByteArray start = content.trimmed().left(1);
    if (start == "{")
        return parseGeoJson(content);
    return parseCsv(textOf(content));
}

PositionImport importPositions(Connection& connection, const QString& path,
                               const std::function<QString()>& backUp) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(path), source.errorString()));
    if (source.size() > kMaxPositionFileBytes)
        throw OperationError(QStringLiteral("\"%1\" is %2 bytes; a positions file may have %3")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(source.size())
                                 .arg(kMaxPositionFileBytes));
    PositionFile file;
    try {
        file = parsePositionFile(source.read(kMaxPositionFileBytes));
    } catch (const OperationError& error) {
        throw OperationError(QStringLiteral("\"%1\" is %2; nothing imported")
                                 .arg(QDir::toNativeSeparators(path), error.text()));
    }
    PositionImport result;
    result.refused = file.refused;
    if (file.lines.isEmpty())
        return result;
    result.backupPath = backUp ? backUp() : QString();
    Transaction transaction(connection);
    for (const PositionLine& line : file.lines) {
        const int rows = ejecutaSQL(
            connection,
            QStringLiteral("UPDATE Tarvolin SET coordx = ?, coordy = ? WHERE ") +
                referenceMatches(),
            {coordinateText(line.longitude), coordinateText(line.latitude), line.reference},
            QStringLiteral("Cannot store the position of %1 (%2)").arg(line.reference, line.where));
        (rows > 0 ? result.matched : result.unmatched)
            << QStringLiteral("%1: %2").arg(line.where, line.reference);
    }
    transaction.commit();
    return result;
}

QStringList positionImportSummary(const PositionImport& r, const QString& path) {
    QStringList lines{QStringLiteral("%1: %2 matched, %3 unmatched, %4 refused")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(r.matched.size())
                          .arg(r.unmatched.size())
                          .arg(r.refused.size())};
    if (!r.backupPath.isEmpty())
        lines << QStringLiteral("Copy of the database before the import: %1")
                     .arg(QDir::toNativeSeparators(r.backupPath));
    for (const QString& line : r.unmatched)
        lines << QStringLiteral("No logger: %1").arg(line);
    for (const QString& line : r.refused)
        lines << QStringLiteral("Refused: %1").arg(line);
    return lines;
}

} // namespace tplus::db
