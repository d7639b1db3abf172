#include "report_painter.h"

#include "report_error.h"
#include "report_pages.h"
#include "report_project.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tplus::desktop {

namespace {

// Heights in points (1/72 inch).
constexpr qreal kHeaderBand = 22;
constexpr qreal kFooterBand = 22;
constexpr qreal kTitleHeight = 26;
constexpr qreal kSummaryLine = 14;
constexpr qreal kGap = 10;
constexpr qreal kNoteHeight = 18;
constexpr qreal kHeadRow = 16;
constexpr qreal kRow = 13;
constexpr int kMinRowsUnderPicture = 5;

QFont reportFont(qreal points, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Where things go, in points from the top left of the page's paint area.
struct PagePlan {
    qreal width = 0;
    qreal height = 0;
    qreal bodyTop = 0;
    qreal bodyBottom = 0;
    QSizeF picture;          // first page, scaled; empty when there is none
    qreal firstTableTop = 0; // first page
    std::vector<RowRange> ranges;

    int firstCapacity() const {
        return static_cast<int>(std::floor((bodyBottom - firstTableTop - kHeadRow) / kRow));
    }
};

PagePlan plan(const ReportContent& content, const QSizeF& paintArea) {
    PagePlan p;
    p.width = paintArea.width();
    p.height = paintArea.height();
    p.bodyTop = content.header.isEmpty() ? 0 : kHeaderBand;
    p.bodyBottom = p.height - (content.footer.isEmpty() ? 0 : kFooterBand);
    qreal y = p.bodyTop + kTitleHeight + content.summary.size() * kSummaryLine + kGap;
    if (content.hasPicture) {
        if (content.picture.image.isNull()) {
            y += kNoteHeight + kGap;
        } else {
            const QSizeF image = content.picture.image.size();
            // The page width, unless that leaves no room for a few rows.
            const qreal room = p.bodyBottom - y - kGap - kHeadRow - kMinRowsUnderPicture * kRow;
            const qreal scale =
                std::min(p.width / image.width(), std::max(room, kRow) / image.height());
            p.picture = image * scale;
            y += p.picture.height() + kGap;
        }
    }
    p.firstTableTop = y;
    const int later = static_cast<int>(std::floor((p.bodyBottom - p.bodyTop - kHeadRow) / kRow));
    p.ranges = paginateRows(static_cast<int>(content.rows.size()), p.firstCapacity(), later);
    return p;
}

class PagePainter {
public:
    PagePainter(QPainter& painter, const ReportContent& content, const PagePlan& plan, qreal unit)
        : m_p(painter), m_content(content), m_plan(plan), m_unit(unit) {}

    void paintPage(int page) {
        const int pages = static_cast<int>(m_plan.ranges.size());
        if (!m_content.header.isEmpty()) {
            text({0, 0, m_plan.width, kHeaderBand - 6},
                 m_content.expand(m_content.header, page, pages), reportFont(8),
                 Qt::AlignLeft | Qt::AlignVCenter, Qt::darkGray);
            line(kHeaderBand - 4);
        }
        if (!m_content.footer.isEmpty()) {
            line(m_plan.height - kFooterBand + 4);
            text({0, m_plan.height - kFooterBand + 6, m_plan.width, kFooterBand - 6},
                 m_content.expand(m_content.footer, page, pages), reportFont(8),
                 Qt::AlignHCenter | Qt::AlignVCenter, Qt::black);
        }
        qreal y = m_plan.bodyTop;
        if (page == 1)
            y = paintTitleBlock(y, pages);
        const RowRange& range = m_plan.ranges[static_cast<size_t>(page - 1)];
        if (range.end > range.begin)
            paintTable(y, range);
    }

private:
    QRectF device(const QRectF& points) const {
        return {points.x() * m_unit, points.y() * m_unit, points.width() * m_unit,
                points.height() * m_unit};
    }

    void text(const QRectF& points, const QString& value, const QFont& font, int flags,
              const QColor& color) {
        m_p.setFont(font);
        m_p.setPen(color);
        const QRectF area = device(points);
        const QString shown =
            QFontMetricsF(font, m_p.device()).elidedText(value, Qt::ElideRight, area.width());
        m_p.drawText(area, flags | Qt::TextSingleLine, shown);
    }

    void line(qreal y) {
        m_p.setPen(QPen(Qt::gray, 0.5 * m_unit));
        m_p.drawLine(device({0, y, m_plan.width, 0}).topLeft(),
                     device({0, y, m_plan.width, 0}).topRight());
    }

    qreal paintTitleBlock(qreal y, int pages) {
        text({0, y, m_plan.width, kTitleHeight}, m_content.title, reportFont(16, true),
             Qt::AlignLeft | Qt::AlignTop, Qt::black);
        y += kTitleHeight;
        for (const QString& summary : m_content.summary) {
            text({0, y, m_plan.width, kSummaryLine}, m_content.expand(summary, 1, pages),
                 reportFont(10), Qt::AlignLeft | Qt::AlignVCenter, Qt::black);
            y += kSummaryLine;
        }
        y += kGap;
        if (!m_content.hasPicture)
            return y;
        if (m_plan.picture.isEmpty()) {
            text({0, y, m_plan.width, kNoteHeight}, m_content.picture.note,
                 reportFont(9, false, true), Qt::AlignLeft | Qt::AlignVCenter, Qt::darkGray);
            return y + kNoteHeight + kGap;
        }
        const qreal x = (m_plan.width - m_plan.picture.width()) / 2;
        m_p.drawImage(device({QPointF(x, y), m_plan.picture}), m_content.picture.image);
        return y + m_plan.picture.height() + kGap;
    }

    void paintRow(qreal y, qreal height, const QStringList& cells, const QFont& font,
                  const QColor& background) {
        if (background.isValid())
            m_p.fillRect(device({0, y, m_plan.width, height}), background);
        const qreal perChar = m_plan.width / kReportTextColumns;
        qreal x = 0;
        for (size_t i = 0; i < m_content.columns.size(); ++i) {
            const ReportColumn& column = m_content.columns[i];
            const qreal w = column.width * perChar;
            const int align = isNumericField(column.field) ? Qt::AlignRight : Qt::AlignLeft;
            text({x + 1, y, w - 2, height}, cells.value(static_cast<int>(i)), font,
                 align | Qt::AlignVCenter, Qt::black);
            x += w + perChar;
        }
    }

    void paintTable(qreal y, const RowRange& range) {
        QStringList captions;
        for (const ReportColumn& column : m_content.columns)
            captions.append(column.caption);
        paintRow(y, kHeadRow, captions, reportFont(9, true), QColor(220, 220, 220));
        y += kHeadRow;
        const QFont font = reportFont(9);
        for (int row = range.begin; row < range.end; ++row) {
            const ReportRow& r = m_content.rows[static_cast<size_t>(row)];
            paintRow(y, kRow, r.cells, font, r.missed ? QColor(255, 236, 179) : QColor());
            y += kRow;
        }
    }

    QPainter& m_p;
    const ReportContent& m_content;
    const PagePlan& m_plan;
    qreal m_unit;
};

} // namespace

int paintReport(const ReportContent& content, QPagedPaintDevice& device,
                const ReportProgress& progress, const char* paintingStatus) {
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Point);
    const PagePlan pagePlan = plan(content, area.size());
    const int pages = static_cast<int>(pagePlan.ranges.size());
    if (progress)
        for (int page = 1; page <= pages; ++page)
            progress(pageStatus(kGeneratingStatus, page));

    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("The report cannot be drawn on its output device."));
    // Points to device pixels: the device's page is paint-area sized.
    const qreal unit = device.width() / area.width();
    PagePainter pagePainter(painter, content, pagePlan, unit);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !device.newPage())
            throw ReportError(QStringLiteral("Page %1 of the report cannot be started.").arg(page));
        if (progress)
            progress(pageStatus(paintingStatus, page));
        pagePainter.paintPage(page);
    }
    painter.end();
    return pages;
}

} // namespace tplus::desktop
