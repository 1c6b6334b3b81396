#include "reports/ReportRenderer.h"

#include "foundation/core/Error.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>

#include <cmath>

namespace qel::reports {

namespace {

// Layout measures at the resolution the PDF is written with, so wrapping matches the file.
constexpr int MeasureDpi = 1200;
constexpr double TextPaddingMm = 0.5;

QPaintDevice& measureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(int(std::lround(MeasureDpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(MeasureDpi / 0.0254)));
        return image;
    }();
    return device;
}

int textFlags(const PreparedItem& item)
{
    int flags = 0;
    switch (item.align) {
    case Align::Left: flags |= Qt::AlignLeft; break;
    case Align::Center: flags |= Qt::AlignHCenter; break;
    case Align::Right: flags |= Qt::AlignRight; break;
    case Align::Justify: flags |= Qt::AlignJustify; break;
    }
    switch (item.valign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QString fontKey(const FontDef& f)
{
    return QStringLiteral("%1|%2|%3%4%5").arg(f.family).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
}

} // namespace

QFont reportFont(const FontDef& f)
{
    static QHash<QString, QFont> cache;
    const QString key = fontKey(f);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QFont font(f.family.isEmpty() ? QStringLiteral("DejaVu Sans") : f.family);
    font.setPointSizeF(f.size > 0 ? f.size : 10);
    font.setBold(f.bold > 0);
    font.setItalic(f.italic > 0);
    font.setUnderline(f.underline > 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    cache.insert(key, font);
    return font;
}

double textHeightMm(const QString& text, const FontDef& font, double widthMm, bool wordWrap)
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(reportFont(font), &measureDevice());
    const double widthPx = std::max(1.0, widthMm - 2 * TextPaddingMm) / 25.4 * MeasureDpi;
    const int flags = wordWrap ? Qt::TextWordWrap : 0;
    const QRectF r = metrics.boundingRect(QRectF(0, 0, widthPx, 1e9), flags, text);
    return r.height() / MeasureDpi * 25.4;
}

double richTextHeightMm(const QString& html, const FontDef& font, double widthMm)
{
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&measureDevice());
    doc.setDefaultFont(reportFont(font));
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    doc.setTextWidth(widthMm / 25.4 * MeasureDpi);
    return doc.size().height() / MeasureDpi * 25.4;
}

void renderPage(QPainter& painter, const PreparedPage& page, double dpi, bool paper)
{
    const double k = dpi / 25.4; // pixels per millimetre
    auto px = [k](const QRectF& mm) { return QRectF(mm.left() * k, mm.top() * k, mm.width() * k, mm.height() * k); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (paper)
        painter.fillRect(QRectF(0, 0, page.width * k, page.height * k), Qt::white);
    for (const PreparedItem& item : page.items) {
        const QRectF r = px(item.rect);
        if (item.fill.isValid())
            painter.fillRect(r, item.fill);
        const QColor ink = item.color.isValid() ? item.color : QColor(Qt::black);
        switch (item.kind) {
        case ItemKind::Text:
            if (!item.text.isEmpty()) {
                painter.setFont(reportFont(item.font));
                painter.setPen(ink);
                // Half a millimetre inside the frame on either side, so columns do not touch.
                painter.drawText(r.adjusted(TextPaddingMm * k, 0, -TextPaddingMm * k, 0), textFlags(item), item.text);
            }
            break;
        case ItemKind::RichText: {
            QTextDocument doc;
            doc.documentLayout()->setPaintDevice(painter.device());
            doc.setDefaultFont(reportFont(item.font));
            doc.setDocumentMargin(0);
            doc.setHtml(item.html);
            doc.setTextWidth(r.width());
            painter.save();
            painter.translate(r.topLeft());
            doc.drawContents(&painter, QRectF(0, 0, r.width(), r.height()));
            painter.restore();
            break;
        }
        case ItemKind::Line: {
            painter.setPen(QPen(ink, std::max(0.1, item.frameWidth) * k));
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.left() + r.width(), r.top() + r.height()));
            break;
        }
        case ItemKind::Rect:
            painter.setPen(QPen(ink, std::max(0.1, item.frameWidth) * k));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case ItemKind::Image:
            if (!item.image.isNull()) {
                const QSizeF size = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(r.topLeft(), size), item.image);
            }
            break;
        case ItemKind::QrCode: {
            const size_t n = item.modules.size();
            if (n == 0)
                break;
            const double cell = r.width() / double(n);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (size_t y = 0; y < n; ++y) {
                size_t x = 0;
                while (x < n) {
                    if (!item.modules[y][x]) {
                        ++x;
                        continue;
                    }
                    size_t run = x;
                    while (run < n && item.modules[y][run])
                        ++run;
                    painter.drawRect(QRectF(r.left() + x * cell, r.top() + y * cell, (run - x) * cell + 0.01, cell + 0.01));
                    x = run;
                }
            }
            painter.setRenderHint(QPainter::Antialiasing, true);
            break;
        }
        case ItemKind::CheckBox: {
            const double side = std::min(r.width(), r.height());
            const QRectF box(r.left(), r.top(), side, side);
            painter.setPen(QPen(ink, 0.25 * k));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            if (item.checked) {
                painter.drawLine(box.topLeft(), box.bottomRight());
                painter.drawLine(box.topRight(), box.bottomLeft());
            }
            break;
        }
        }
        if (!item.frame.isEmpty() && item.kind != ItemKind::Rect && item.kind != ItemKind::Line) {
            painter.setPen(QPen(ink, std::max(0.1, item.frameWidth) * k));
            const bool all = item.frame.contains(QStringLiteral("all"));
            if (all || item.frame.contains(QStringLiteral("top")))
                painter.drawLine(r.topLeft(), r.topRight());
            if (all || item.frame.contains(QStringLiteral("bottom")))
                painter.drawLine(r.bottomLeft(), r.bottomRight());
            if (all || item.frame.contains(QStringLiteral("left")))
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (all || item.frame.contains(QStringLiteral("right")))
                painter.drawLine(r.topRight(), r.bottomRight());
        }
    }
    painter.restore();
}

namespace {

QPageLayout layoutOf(const PreparedPage& page)
{
    const double w = page.landscape ? page.height : page.width;
    const double h = page.landscape ? page.width : page.height;
    return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void paintAll(const PreparedReport& report, QPrinter& printer, int from, int to)
{
    QPainter painter;
    bool started = false;
    for (int i = from; i <= to; ++i) {
        const PreparedPage& page = report.pages[size_t(i)];
        printer.setPageLayout(layoutOf(page));
        if (!started) {
            if (!painter.begin(&printer))
                throw Error(QStringLiteral("Der Druck kann nicht begonnen werden."));
            started = true;
        } else if (!printer.newPage()) {
            throw Error(QStringLiteral("Eine neue Seite kann nicht begonnen werden."));
        }
        renderPage(painter, page, printer.resolution(), false);
    }
    if (started)
        painter.end();
}

} // namespace

void writePdf(const PreparedReport& report, const QString& fileName, const QString& title, bool embedFonts)
{
    if (report.pages.empty())
        throw Error(QStringLiteral("Der Report hat keine Seiten."));
    const QFileInfo target(fileName);
    QDir().mkpath(target.absolutePath());
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.qelpdf_XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open())
        throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(fileName));
    const QString tempName = temp.fileName();
    temp.close();
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(tempName);
        printer.setFontEmbeddingEnabled(embedFonts);
        printer.setCreator(QStringLiteral("QEL"));
        printer.setDocName(title.isEmpty() ? report.title : title);
        printer.setResolution(MeasureDpi);
        paintAll(report, printer, 0, report.pageCount() - 1);
    }
    QFile::remove(fileName);
    if (!QFile::rename(tempName, fileName))
        throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(fileName));
    temp.setAutoRemove(false);
}

void printReport(const PreparedReport& report, QPrinter& printer, int fromPage, int toPage)
{
    if (report.pages.empty())
        return;
    const int from = fromPage > 0 ? fromPage - 1 : 0;
    const int to = toPage > 0 ? std::min(toPage, report.pageCount()) - 1 : report.pageCount() - 1;
    if (from > to)
        return;
    printer.setDocName(report.title);
    paintAll(report, printer, from, to);
}

} // namespace qel::reports
