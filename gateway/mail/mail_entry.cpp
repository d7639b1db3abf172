#include "mail_entry.h"

namespace tplus::gateway {

namespace {

constexpr qsizetype kHeadLength = 8;      // characters 1-8 are not used
constexpr qsizetype kAfterUnderscore = 8; // the text starts 8 after the "_"
constexpr qsizetype kTextWithoutUnderscore = 15;

} // namespace

QString MailEntry::header() const {
    return QStringLiteral("+CMGL: 1,\"REC UNREAD\",\"") + number +
           QStringLiteral("\",,\"08/05/07,08:40:12+08\"");
}

bool isDataMailSubject(const QString& subject) {
    return subject.contains(QLatin1String(kDataMailMarker), Qt::CaseSensitive);
}

QString joinBody(const QString& body) {
    QString joined;
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = body.size();
        QString line = body.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            break;
        joined += line;
        start = end + 1;
    }
    return joined;
}

MailEntry parseDataMail(const QString& body) {
    MailEntry entry;
    entry.joinedBody = joinBody(body);
    const QString& joined = entry.joinedBody;
    if (joined.size() > kHeadLength) {
        const qsizetype star = joined.indexOf(QLatin1Char('*'), kHeadLength);
        if (star >= 0)
            entry.number = joined.mid(kHeadLength, star - kHeadLength);
    }
    const qsizetype underscore =
        joined.size() > kHeadLength ? joined.indexOf(QLatin1Char('_'), kHeadLength) : -1;
    const qsizetype textStart =
        underscore >= 0 ? underscore + kAfterUnderscore : kTextWithoutUnderscore;
    if (textStart < joined.size())
        entry.text = joined.mid(textStart);
    return entry;
}

} // namespace tplus::gateway
