#include "report_text.h"

#include "report_pages.h"

#include <QFileInfo>

#include <algorithm>

namespace tplus::desktop {

namespace {

QString fitted(const QString& text, int width, bool right) {
    const QString cut = text.left(width);
    return right ? cut.rightJustified(width) : cut.leftJustified(width);
}

QString line(const QString& text) {
    QString cut = text.left(kReportTextColumns);
    while (cut.endsWith(QLatin1Char(' ')))
        cut.chop(1);
    return cut;
}

// Long texts (a path in a note) break at blanks rather than being cut.
QStringList wrapped(const QString& text) {
    QStringList lines;
    QString current;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        if (!current.isEmpty() && current.size() + 1 + word.size() > kReportTextColumns) {
            lines.append(line(current));
            current.clear();
        }
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        while (current.size() > kReportTextColumns) {
            lines.append(current.left(kReportTextColumns));
            current = current.mid(kReportTextColumns);
        }
    }
    lines.append(line(current));
    return lines;
}

QString tableLine(const ReportContent& content, const QStringList& cells) {
    QStringList parts;
    for (size_t i = 0; i < content.columns.size(); ++i) {
        const ReportColumn& column = content.columns[i];
        parts.append(
            fitted(cells.value(static_cast<int>(i)), column.width, isNumericField(column.field)));
    }
    return line(parts.join(QLatin1Char(' ')));
}

QStringList captions(const ReportContent& content) {
    QStringList texts;
    for (const ReportColumn& column : content.columns)
        texts.append(column.caption);
    return texts;
}

QString rule(const ReportContent& content) {
    QStringList parts;
    for (const ReportColumn& column : content.columns)
        parts.append(QString(column.width, QLatin1Char('-')));
    return parts.join(QLatin1Char(' '));
}

QString pictureLine(const ReportContent& content) {
    const ReportPicture& picture = content.picture;
    if (picture.image.isNull())
        return picture.note;
    return QStringLiteral("Map picture: %1 (%2 x %3), in the printed and PDF report.")
        .arg(QFileInfo(picture.path).fileName())
        .arg(picture.image.width())
        .arg(picture.image.height());
}

// The lines of a page above its rows; the first page has the title block.
QStringList pageTop(const ReportContent& content, bool first, int page, int pages) {
    QStringList lines;
    if (!content.header.isEmpty()) {
        lines.append(line(content.expand(content.header, page, pages)));
        lines.append(QString());
    }
    if (first) {
        lines += wrapped(content.title);
        lines.append(QString(kReportTextColumns, QLatin1Char('=')));
        for (const QString& summary : content.summary)
            lines += wrapped(content.expand(summary, page, pages));
        lines.append(QString());
        if (content.hasPicture) {
            lines += wrapped(pictureLine(content));
            lines.append(QString());
        }
    }
    return lines;
}

QStringList pageBottom(const ReportContent& content, int page, int pages) {
    if (content.footer.isEmpty())
        return {};
    const QString footer = content.expand(content.footer, page, pages);
    const int indent = std::max(0, static_cast<int>(kReportTextColumns - footer.size()) / 2);
    return {QString(), line(QString(indent, QLatin1Char(' ')) + footer)};
}

} // namespace

std::vector<QStringList> reportTextPages(const ReportContent& content,
                                         const ReportProgress& progress) {
    // Line counts do not depend on the page numbers, so plan with page 1 of 1.
    const int bottom = static_cast<int>(pageBottom(content, 1, 1).size());
    const int tableHead = 2;
    const int first = kReportTextLines - static_cast<int>(pageTop(content, true, 1, 1).size()) -
                      tableHead - bottom;
    const int later = kReportTextLines - static_cast<int>(pageTop(content, false, 1, 1).size()) -
                      tableHead - bottom;
    const std::vector<RowRange> ranges =
        paginateRows(static_cast<int>(content.rows.size()), first, later);
    const int pages = static_cast<int>(ranges.size());

    std::vector<QStringList> out;
    for (int page = 1; page <= pages; ++page) {
        if (progress)
            progress(pageStatus(kGeneratingStatus, page));
        const RowRange& range = ranges[static_cast<size_t>(page - 1)];
        QStringList lines = pageTop(content, page == 1, page, pages);
        if (range.end > range.begin) {
            lines.append(tableLine(content, captions(content)));
            lines.append(rule(content));
            for (int row = range.begin; row < range.end; ++row)
                lines.append(tableLine(content, content.rows[static_cast<size_t>(row)].cells));
        }
        lines += pageBottom(content, page, pages);
        out.push_back(lines);
    }
    return out;
}

QString reportText(const std::vector<QStringList>& pages) {
    QString text;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\f');
        for (const QString& line : pages[i])
            text += line + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace tplus::desktop
