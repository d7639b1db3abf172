#include "patrol_line.h"

#include <QStringList>

namespace tplus::desktop {

namespace {

// The unread end of a line, with the 1-based comma positions the PDA's
// field layout is described in.
class LineCursor {
public:
    explicit LineCursor(QString line) : m_rest(std::move(line)) {}

    const QString& rest() const { return m_rest; }
    // Position of the first comma, 1-based; 0 when there is none.
    int commaPosition() const { return static_cast<int>(m_rest.indexOf(QLatin1Char(','))) + 1; }
    // The first count characters; nothing when count is below one.
    QString take(int count) const { return count < 1 ? QString() : m_rest.left(count); }
    void remove(int count) {
        if (count > 0)
            m_rest.remove(0, count);
    }
    // The text before the first comma (nothing when there is no comma).
    QString nextField() const { return take(commaPosition() - 1); }
    void dropField() { remove(commaPosition()); }

private:
    QString m_rest;
};

void splitCoordinates(const QString& field, QString& latitude, QString& longitude) {
    const qsizetype slash = field.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        latitude = longitude = QStringLiteral("0");
        return;
    }
    auto part = [](QString text) {
        if (text.trimmed().isEmpty())
            return QStringLiteral("0");
        return text.replace(QLatin1Char(','), QLatin1Char('.'));
    };
    latitude = part(field.left(slash));
    longitude = part(field.mid(slash + 1));
}

bool isLastGroupRest(const QString& rest) {
    return rest.size() < 5 && rest.endsWith(QLatin1Char('"'));
}

} // namespace

QString cleanPatrolField(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('"'), QLatin1Char(' '));
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 32)
        --end;
    return s.mid(begin, end - begin);
}

QString mapStatusLetter(const QString& status) {
    if (status == QLatin1String("N") || status == QLatin1String("A"))
        return QStringLiteral("0");
    if (status == QLatin1String("L") || status == QLatin1String("F"))
        return QStringLiteral("1");
    return status;
}

PatrolLine parsePatrolLine(const QString& line) {
    PatrolLine out;
    LineCursor cur(line);

    out.serial = cleanPatrolField(cur.nextField());
    cur.dropField();
    cur.dropField(); // "Ref", a placeholder
    out.reference = cleanPatrolField(cur.nextField());
    if (out.reference.isEmpty())
        out.reference = out.serial;
    cur.dropField();

    // The coordinates may hold decimal commas; their closing quote and comma end them.
    const int quoteComma = static_cast<int>(cur.rest().indexOf(QLatin1String("\","))) + 1;
    const QString coordinates = cleanPatrolField(cur.take(quoteComma - 1));
    cur.remove(quoteComma);
    splitCoordinates(coordinates, out.latitude, out.longitude);

    cur.dropField(); // the comma after the coordinates
    cur.dropField(); // "Ubicado"
    cur.dropField(); // "Recibido"

    out.first.date = cleanPatrolField(cur.take(cur.commaPosition() - 2));
    cur.dropField();
    out.first.status = mapStatusLetter(cleanPatrolField(cur.nextField()));
    cur.dropField();
    out.first.level = cleanPatrolField(cur.nextField());
    cur.dropField();
    out.first.spread = cleanPatrolField(cur.nextField());
    int p = cur.commaPosition();

    // Further groups: date, status, level, spread, until a blank date.
    cur.remove(p + 1);
    p = cur.commaPosition();
    QString date = cleanPatrolField(cur.take(p - 2));
    while (!date.isEmpty()) {
        PatrolReading reading;
        reading.date = date;
        cur.remove(p + 1);
        reading.status = mapStatusLetter(cleanPatrolField(cur.nextField()));
        cur.dropField();
        reading.level = cleanPatrolField(cur.nextField());
        cur.dropField();
        if (isLastGroupRest(cur.rest())) {
            QString spread = cur.rest();
            spread.replace(QLatin1Char('"'), QLatin1Char(' '));
            spread.replace(QLatin1Char(','), QLatin1Char(' '));
            reading.spread = spread.trimmed();
            out.further.append(reading);
            break;
        }
        reading.spread = cleanPatrolField(cur.nextField());
        out.further.append(reading);
        p = cur.commaPosition();
        cur.remove(p + 1);
        p = cur.commaPosition();
        date = cleanPatrolField(cur.take(p - 2));
    }
    return out;
}

int patrolHeaderLineCount(const QStringList& lines) {
    auto isDataLine = [](const QString& line) {
        return line.size() >= 4 && line.at(3) >= QLatin1Char('0') && line.at(3) <= QLatin1Char('9');
    };
    int skipped = 0;
    while (skipped < lines.size() && !isDataLine(lines.at(skipped))) {
        ++skipped;
        while (skipped < lines.size() && lines.at(skipped).isEmpty())
            ++skipped;
    }
    return skipped;
}

} // namespace tplus::desktop
