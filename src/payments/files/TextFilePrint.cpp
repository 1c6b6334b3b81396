/*
 * Prints a text file on a QPrinter. The two-argument form draws each line at a running baseline
 * and starts a new page when the next line would pass the bottom of the paint rectangle. The
 * one-argument form only sets up a high-resolution printer and delegates to it.
 */
#include "payments/files/TextFilePrint.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextStream>

namespace qel {

bool PrintTextFile(const QString& fileName, QPrinter& printer)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream lines(&file);
    lines.setEncoding(QStringConverter::Utf8);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12);
    painter.setFont(font);
    // The metrics are taken against the printer, so the line spacing is in the same device pixels
    // as the page rectangle that paintRectPixels gives at the printer's resolution.
    const QFontMetricsF metrics(font, &printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal lineHeight = metrics.lineSpacing();
    qreal y = metrics.ascent();
    bool ok = true;
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        // The check is on the line about to be drawn: its descent below the baseline must still
        // fit within the page height.
        if (y + metrics.descent() > page.height()) {
            if (!printer.newPage()) {
                ok = false;
                break;
            }
            y = metrics.ascent();
        }
        painter.drawText(QPointF(0, y), line);
        y += lineHeight;
    }
    // end() runs even after a failed newPage, so the painter is always finished; the result is
    // false if either step failed.
    return painter.end() && ok;
}

bool PrintTextFile(const QString& fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Begleitzettel"));
    return PrintTextFile(fileName, printer);
}

} // namespace qel
