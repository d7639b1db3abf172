#include "pda_work_list.h"

#include <QRegularExpression>

namespace tplus::desktop {

namespace {

QStringList splitOutsideQuotes(const QString& row) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (QChar c : row) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            fields.append(field);
            field.clear();
        } else {
            field.append(c);
        }
    }
    fields.append(field);
    return fields;
}

QString withoutEnclosingQuotes(const QString& field) {
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        return field.mid(1, field.size() - 2);
    return field;
}

bool breaksTheFile(const QString& text) {
    for (QChar c : text)
        if (c == QLatin1Char('"') || c == QLatin1Char(',') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    return false;
}

} // namespace

QStringList workListHeader() {
    return {
        QStringLiteral("\"Riduzuzaror Brenholt V5.2.0\""),
        QStringLiteral("\"NoSeri\",\"Ref\",\"Coment1\",\"Coment2\",\"Ubicado\",\"Recibido\","
                       "\"Fecha\",\"Estado\",\"Nivel\",\"Dispersion\",\"Comentarios Usuario\",")};
}

QString workListRow(const LoggerBoxes& boxes) {
    return QStringLiteral("%1,\"AA ____ ____\",\"%2\",\"%3/%4\",\"\",\"\",\"\",\"\",0,0,\"\"")
        .arg(boxes.serial, boxes.comment, boxes.latitude, boxes.longitude);
}

QString rowSerial(const QString& row) {
    QString serial = row.section(QLatin1Char(','), 0, 0);
    serial.remove(QLatin1Char('"'));
    return serial.trimmed();
}

LoggerBoxes boxesFromRow(const QString& row) {
    const QStringList fields = splitOutsideQuotes(row);
    LoggerBoxes boxes;
    boxes.serial = rowSerial(row);
    if (fields.size() > 2)
        boxes.comment = withoutEnclosingQuotes(fields.at(2));
    if (fields.size() > 3) {
        QString place = fields.at(3);
        place.remove(QLatin1Char('"'));
        const qsizetype slash = place.indexOf(QLatin1Char('/'));
        boxes.latitude = slash < 0 ? place : place.left(slash);
        boxes.longitude = slash < 0 ? QString() : place.mid(slash + 1);
    }
    return boxes;
}

void removeRowsOf(QStringList& workList, const QString& serial) {
    for (qsizetype i = workList.size() - 1; i >= 2; --i)
        if (rowSerial(workList.at(i)) == serial)
            workList.removeAt(i);
}

QString coordinateWithPoint(const QString& text) {
    static const QRegularExpression decimalComma(QStringLiteral("^\\s*[+-]?\\d+,\\d+\\s*$"));
    if (!decimalComma.match(text).hasMatch())
        return text;
    QString withPoint = text.trimmed();
    withPoint.replace(QLatin1Char(','), QLatin1Char('.'));
    return withPoint;
}

QString refusedBoxes(const LoggerBoxes& boxes) {
    const std::pair<const char*, const QString*> fields[] = {{"Seriel number", &boxes.serial},
                                                             {"Comment", &boxes.comment},
                                                             {"Latitude", &boxes.latitude},
                                                             {"Longitude", &boxes.longitude}};
    for (const auto& [caption, text] : fields)
        if (breaksTheFile(*text))
            return QStringLiteral("%1 \"%2\" cannot hold a double quote, a comma or a line "
                                  "break: the PDA would misread its work list")
                .arg(QString::fromLatin1(caption), *text);
    if (boxes.comment.size() > kCommentMaxLength)
        return QStringLiteral("Comment \"%1\" is longer than %2 characters")
            .arg(boxes.comment)
            .arg(kCommentMaxLength);
    return QString();
}

} // namespace tplus::desktop
