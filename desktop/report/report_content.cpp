#include "report_content.h"

#include "day_count.h"
#include "short_date.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace tplus::desktop {

namespace {

bool onDay(const ReportLogger& logger, std::optional<int> day) {
    return day && logger.day && *logger.day == *day;
}

QString dayText(std::optional<int> day) {
    return day ? shortDateText(fromDayNumber(*day)) : QString();
}

QString cell(const ReportLogger& logger, ReportField field, std::optional<int> latest) {
    switch (field) {
    case ReportField::Reference:
        return logger.reference;
    case ReportField::Serial:
        return logger.serial;
    case ReportField::Date:
        return dayText(logger.day);
    case ReportField::Level:
        return logger.level;
    case ReportField::Spread:
        return logger.spread;
    case ReportField::Status:
        return statusWord(logger, latest);
    case ReportField::Missed:
        return isMissed(logger, latest) ? QStringLiteral("*") : QString();
    }
    return QString();
}

// Notes name the file only: it is always the one in the program directory.
ReportPicture picture(const QString& parameter, const ReportParameters& parameters) {
    ReportPicture picture;
    picture.path = parameters.value(parameter);
    const QString name = QFileInfo(picture.path).fileName();
    if (picture.path.isEmpty()) {
        picture.note =
            QStringLiteral("No map picture: the report parameter %1 is not set.").arg(parameter);
        return picture;
    }
    if (!QFileInfo::exists(picture.path)) {
        picture.note =
            QStringLiteral("No map picture yet: %1 is written when the map is opened.").arg(name);
        return picture;
    }
    if (!picture.image.load(picture.path)) {
        picture.note = QStringLiteral("The map picture %1 cannot be read.").arg(name);
        return picture;
    }
    // The map window's screenshot has a strip at its foot that lies under the
    // window's bottom panel, where the page keeps nothing: the report leaves
    // it out, so the map fills its frame.
    if (picture.image.size() == QSize(kMapScreenshotWidth, kMapScreenshotHeight))
        picture.image = picture.image.copy(0, 0, kMapScreenshotWidth,
                                           kMapScreenshotHeight - kMapScreenshotHiddenStrip);
    return picture;
}

// Alphabetical as the site reads it (an "ä" beside the "a"), whatever the
// case; exact ties keep one order.
void sortByReference(std::vector<ReportLogger>& loggers) {
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(loggers.begin(), loggers.end(),
                     [&collator](const ReportLogger& a, const ReportLogger& b) {
                         const int folded = collator.compare(a.reference, b.reference);
                         if (folded != 0)
                             return folded < 0;
                         if (a.reference != b.reference)
                             return a.reference < b.reference;
                         return a.serial < b.serial;
                     });
}

} // namespace

std::optional<int> latestPatrolDay(const PatrolReportData& data) {
    std::optional<int> latest;
    for (const ReportLogger& logger : data.loggers)
        if (logger.repeater == 0 && logger.day && (!latest || *logger.day > *latest))
            latest = logger.day;
    return latest;
}

bool isReadOnLatestPatrol(const ReportLogger& logger, std::optional<int> latestPatrolDay) {
    return logger.repeater == 0 && onDay(logger, latestPatrolDay);
}

bool isMissed(const ReportLogger& logger, std::optional<int> latestPatrolDay) {
    if (logger.repeater != 0)
        return logger.estado == QLatin1String("2") || logger.estado == QLatin1String("3");
    // A logger without a day matches no day, as in the "Missed" list.
    return latestPatrolDay && logger.day && *logger.day != *latestPatrolDay;
}

bool isLeak(const ReportLogger& logger, std::optional<int> latestPatrolDay) {
    return logger.estado == QLatin1String("1") ||
           (logger.estado == QLatin1String("3") && onDay(logger, latestPatrolDay));
}

PatrolSummary summarize(const PatrolReportData& data) {
    PatrolSummary summary;
    summary.latestPatrolDay = latestPatrolDay(data);
    for (const ReportLogger& logger : data.loggers) {
        ++summary.loggers;
        summary.read += isReadOnLatestPatrol(logger, summary.latestPatrolDay) ? 1 : 0;
        summary.missed += isMissed(logger, summary.latestPatrolDay) ? 1 : 0;
        summary.leak += isLeak(logger, summary.latestPatrolDay) ? 1 : 0;
    }
    return summary;
}

QString statusWord(const ReportLogger& logger, std::optional<int> latestPatrolDay) {
    const bool leak = isLeak(logger, latestPatrolDay);
    const bool missed = isMissed(logger, latestPatrolDay);
    if (leak)
        return missed ? QStringLiteral("Leak, missed") : QStringLiteral("Leak");
    if (missed)
        return QStringLiteral("Missed");
    if (logger.estado.isEmpty())
        return QStringLiteral("Not read");
    static const QStringList known{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")};
    return known.contains(logger.estado) ? QStringLiteral("Not Leak") : QStringLiteral("Unknown");
}

bool isNumericField(ReportField field) {
    return field == ReportField::Serial || field == ReportField::Level ||
           field == ReportField::Spread;
}

QString ReportContent::expand(const QString& text, int page, int pages) const {
    static const QRegularExpression token(QStringLiteral("%(%|[a-z]*)"));
    QString out;
    qsizetype done = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(done, match.capturedStart() - done);
        const QString name = match.captured(1);
        if (name == QLatin1String("%"))
            out += QLatin1Char('%');
        else if (name == QLatin1String("p"))
            out += QString::number(page);
        else if (name == QLatin1String("m"))
            out += QString::number(pages);
        else
            out += tokens.value(name, match.captured(0));
        done = match.capturedEnd();
    }
    return out + text.mid(done);
}

ReportContent buildReportContent(const ReportProject& project, const PatrolReportData& data,
                                 const ReportParameters& parameters, const QDateTime& printed) {
    const PatrolSummary summary = summarize(data);
    ReportContent content;
    content.title = project.title;
    content.header = project.header;
    content.summary = project.lines;
    content.footer = project.footer;
    content.columns = project.columns;
    content.tokens = {
        {QStringLiteral("title"), project.title},
        {QStringLiteral("database"), data.databaseName},
        {QStringLiteral("printed"),
         shortDateText(printed.date()) + QLatin1Char(' ') + longTimeText(printed.time())},
        {QStringLiteral("latestpatrol"),
         summary.latestPatrolDay ? dayText(summary.latestPatrolDay) : QStringLiteral("none")},
        {QStringLiteral("loggers"), QString::number(summary.loggers)},
        {QStringLiteral("read"), QString::number(summary.read)},
        {QStringLiteral("missed"), QString::number(summary.missed)},
        {QStringLiteral("leak"), QString::number(summary.leak)},
    };
    if (!project.picture.isEmpty()) {
        content.hasPicture = true;
        content.picture = picture(project.picture, parameters);
    }

    std::vector<ReportLogger> loggers = data.loggers;
    sortByReference(loggers);
    for (const ReportLogger& logger : loggers) {
        ReportRow row;
        for (const ReportColumn& column : project.columns)
            row.cells.append(cell(logger, column.field, summary.latestPatrolDay));
        row.missed = isMissed(logger, summary.latestPatrolDay);
        content.rows.push_back(row);
    }
    return content;
}

} // namespace tplus::desktop
