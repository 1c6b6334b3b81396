/*
 * Renders an export source as a table into a landscape A4 PDF at 300 dpi. It draws a bold grey
 * header row, then one line per record, and repeats the header at the top of each new page. Column
 * widths are the grid's pixel widths scaled in proportion to the page width, and cell texts are
 * cut with an ellipsis to fit. A failure to start painting, add a page or finish throws an Error
 * with one message naming the file.
 */
#include "foundation/grid/TableExport.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/DisplayFormat.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace qel {

void writePdf(const ExportSource& source, const QString& path, const QString& title)
{
    const QString failed = QStringLiteral("Die PDF-Datei %1 konnte nicht geschrieben werden.").arg(path);
    QPdfWriter writer(path);
    // Painter coordinates are then device pixels, the unit also used by the page size and by the
    // metrics measured against the writer.
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                     QPageLayout::Millimeter));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("QEL"));

    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(failed);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(font);
    const QRectF page = QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    const QFontMetricsF metrics(font, &writer);
    const qreal lineHeight = metrics.height() * 1.5;
    // Rows are 1.5 font lines high, and each cell has 0.6 of an average character width of padding
    // on both sides.
    const qreal pad = metrics.averageCharWidth() * 0.6;

    // Column widths: the grid's pixel widths scaled to the page, at least what the title needs.
    const size_t n = source.columns.size();
    std::vector<qreal> widths(n);
    qreal total = 0;
    for (size_t c = 0; c < n; ++c) {
        // A width below 20 is raised to 20 before scaling, e.g. 64, 10, 126 become 64, 20, 126
        // (total 210), and the first column gets 64/210 of the page width.
        widths[c] = std::max<qreal>(source.columns[c].width, 20);
        total += widths[c];
    }
    for (qreal& w : widths)
        w = total > 0 ? w / total * page.width() : 0;

    const QPen gridPen(Qt::gray, 1);
    auto drawRow = [&](qreal y, const QStringList& cells, bool header) {
        painter.setFont(header ? bold : font);
        qreal x = 0;
        for (size_t c = 0; c < n; ++c) {
            const QRectF cell(x, y, widths[c], lineHeight);
            if (header)
                painter.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
            painter.setPen(gridPen);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            const QRectF text = cell.adjusted(pad, 0, -pad, 0);
            const int a = source.columns[c].alignment;
            // Headers are always left-aligned; data cells follow the column's alignment code.
            const Qt::Alignment h = header ? Qt::AlignLeft
                : a == 1                   ? Qt::AlignRight
                : a == 2                   ? Qt::AlignHCenter
                                           : Qt::AlignLeft;
            painter.drawText(text, int(h | Qt::AlignVCenter),
                             metrics.elidedText(cells[qsizetype(c)], Qt::ElideRight, text.width()));
            x += widths[c];
        }
    };

    QStringList titles;
    for (const ExportColumn& c : source.columns)
        titles << c.title;
    qreal y = 0;
    drawRow(y, titles, true);
    y += lineHeight;
    const RecordSet& set = *source.set;
    for (int row = 0; row < set.rowCount(); ++row) {
        // A row that would cross the bottom edge starts a new page, where y restarts at 0 below a
        // repeated header.
        if (y + lineHeight > page.height()) {
            if (!writer.newPage())
                throw Error(failed);
            y = 0;
            drawRow(y, titles, true);
            y += lineHeight;
        }
        QStringList cells;
        for (const ExportColumn& c : source.columns)
            cells << formatValue(set.value(row, c.field), c.displayFormat);
        drawRow(y, cells, false);
        y += lineHeight;
    }
    if (!painter.end())
        throw Error(failed);
}

} // namespace qel
