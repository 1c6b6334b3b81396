/*
 * Measures and draws the items of a prepared report. Text heights and line splits are measured at
 * a fixed 1200 dpi on a one-pixel image, and the same layout code draws plain text, scaled onto
 * the real device, so wrapping on screen, on a printer and in the PDF matches the measurement.
 * Layout code calls textHeightMm, richTextHeightMm and the two split functions. Output goes
 * through paintPage: renderPage draws one page without a cache, while paintAll shares one
 * RenderCache across every page of a print or PDF run. writePdf checks the finished file's trailer
 * before accepting it, and printReport maps one-based page bounds onto the page vector.
 */
#include "reports/ReportRenderer.h"

#include "foundation/core/Error.h"
#include "foundation/grid/TableExport.h"
#include "reports/PrinterOutput.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace qel::reports {

namespace {

// Layout measures at the resolution the PDF is written with, so wrapping matches the file.
constexpr int MeasureDpi = 1200;
// Blank margin kept inside a text item's frame on the left and on the right. textWidthPx subtracts
// it twice when measuring, and paintPage passes it to drawPlainText to inset the box when drawing.
constexpr double TextPaddingMm = 0.5;

// The one device that all measurement shares, built once on first use. Only its resolution
// matters, so a 1x1 image is enough: 1200 / 0.0254 gives 47244 dots per metre, so fonts resolve at
// 1200 dpi.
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

// Maps the item's Align to a Qt flag. The return after the switch covers any value outside the
// four enumerators.
Qt::Alignment horizontalAlignment(const PreparedItem& item)
{
    switch (item.align) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Justify: return Qt::AlignJustify;
    }
    return Qt::AlignLeft;
}

// What a text's layout depends on: the text, its font, its box's width and the options.
struct TextKey {
    QString text;
    FontDef font;
    // Millimetres in textHeightMm's memo, device pixels in RenderCache's maps.
    double width = 0;
    int options = 0; // word wrap, alignment

    // Fonts compare by the same five fields that fontKey uses. Width compares exactly, so widths
    // that differ only by rounding get separate entries.
    bool operator==(const TextKey& o) const
    {
        return text == o.text && width == o.width && options == o.options && font.family == o.font.family
               && font.size == o.font.size && font.bold == o.font.bold && font.italic == o.font.italic
               && font.underline == o.font.underline;
    }
};

// Hashes exactly the fields that operator== compares, so equal keys hash alike.
struct TextKeyHash {
    size_t operator()(const TextKey& k) const
    {
        return qHashMulti(0, k.text, k.font.family, k.font.size, k.font.bold, k.font.italic, k.font.underline, k.width,
                          k.options);
    }
};

// Builds the key for reportFont's cache. Bold, italic and underline are appended without
// separators; for example, family "Arial", size 9, bold 1, italic 0, underline 0 gives
// "Arial|9|100".
QString fontKey(const FontDef& f)
{
    return QStringLiteral("%1|%2|%3%4%5").arg(f.family).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
}

} // namespace

// Returns a cached QFont for a FontDef. An empty family falls back to DejaVu Sans, and a size of
// zero or less falls back to 10 points. Hinting is off, so glyph advances do not snap to a pixel
// grid, which keeps widths proportional between the 1200-dpi measure and other devices. The static
// cache is local to this function and is never cleared.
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

namespace {

// The lines of a plain text in a box `widthPx` wide, laid out as the output draws them:
// words wrap, a word wider than the box breaks between characters. Returns the height.
double layoutPlainText(QTextLayout& layout, const QString& text, const QFont& font, QPaintDevice* device,
                       double widthPx, bool wordWrap, Qt::Alignment align)
{
    // Turns "\r\n", then any lone "\r", into "\n", and then each "\n" into a Unicode line
    // separator. Each break thus becomes exactly one character, which QTextLayout breaks at
    // without starting a new paragraph. splitTextAtLine relies on this one-for-one mapping.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    shown.replace(u'\n', QChar::LineSeparator);
    layout.setText(shown);
    // Binding the font to the device makes its metrics resolve at that device's resolution.
    layout.setFont(QFont(font, device));
    QTextOption option(align);
    // With wrapping on, lines break at word boundaries, and a word longer than the line breaks
    // anywhere. With it off, only the line separators end lines.
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(font, device).leading();
    double y = 0;
    layout.beginLayout();
    // Each line takes the full box width and sits just below the previous one. The returned height
    // is the bottom of the last line, in device pixels.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthPx);
        y += std::max(0.0, leading);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// Prepares a document for measuring: no margin, the report font as default, the measuring device,
// and a width in 1200-dpi pixels. For example, 50 mm gives 50/25.4*1200 ≈ 2362 px. No padding is
// subtracted here, unlike for plain text.
void setUpRichText(QTextDocument& doc, const QString& html, const FontDef& font, double widthMm)
{
    doc.documentLayout()->setPaintDevice(&measureDevice());
    doc.setDefaultFont(reportFont(font));
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    doc.setTextWidth(widthMm / 25.4 * MeasureDpi);
}

// Width left for the text after the padding on both sides, in 1200-dpi pixels, never below 1 mm.
// For example, 40 mm becomes 39 mm, which is 39/25.4*1200 ≈ 1842.5 px.
double textWidthPx(double widthMm)
{
    return std::max(1.0, widthMm - 2 * TextPaddingMm) / 25.4 * MeasureDpi;
}

} // namespace

// Empty text has height 0 without any layout. Other heights are memoized per thread, keyed by
// text, font, width in millimetres and word wrap. Alignment is not in the key because the text is
// always measured left-aligned.
double textHeightMm(const QString& text, const FontDef& font, double widthMm, bool wordWrap)
{
    if (text.isEmpty())
        return 0;
    // The heights measured last: a run of letters measures the same growing texts again and again.
    thread_local std::unordered_map<TextKey, double, TextKeyHash> measured;
    const TextKey key{text, font, widthMm, wordWrap ? 1 : 0};
    if (const auto it = measured.find(key); it != measured.end())
        return it->second;
    // At 4096 entries the whole map is dropped instead of single entries being evicted. This
    // bounds memory at the cost of measuring again.
    constexpr size_t Kept = 4096;
    if (measured.size() >= Kept)
        measured.clear();
    QTextLayout layout;
    const double height = layoutPlainText(layout, text, reportFont(font), &measureDevice(), textWidthPx(widthMm), wordWrap,
                                          Qt::AlignLeft);
    // Converts pixels to millimetres, then stores and returns the value; for example, 130 px /
    // 1200 * 25.4 ≈ 2.75 mm.
    return measured.emplace(key, height / MeasureDpi * 25.4).first->second;
}

// Lays the HTML out in a fresh document on every call, with no memo, and converts the document's
// height from 1200-dpi pixels to millimetres.
double richTextHeightMm(const QString& html, const FontDef& font, double widthMm)
{
    QTextDocument doc;
    setUpRichText(doc, html, font, widthMm);
    return doc.size().height() / MeasureDpi * 25.4;
}

// Splits a text after the last whole line that fits into heightMm. `cut` is the string index just
// after that line; the half-pixel tolerance keeps a line ending at the limit. The function returns
// false, with head and tail untouched, when no line fits (cut stays -1 or 0) or when all lines
// fit.
bool splitTextAtLine(const QString& text, const FontDef& font, double widthMm, bool wordWrap, double heightMm,
                     QString& head, QString& tail)
{
    QTextLayout layout;
    layoutPlainText(layout, text, reportFont(font), &measureDevice(), textWidthPx(widthMm), wordWrap, Qt::AlignLeft);
    const double limitPx = heightMm / 25.4 * MeasureDpi;
    int cut = -1;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.y() + line.height() > limitPx + 0.5)
            break;
        cut = line.textStart() + line.textLength();
    }
    if (cut <= 0 || cut >= text.size())
        return false;
    // The line separators stand where the text had its line breaks (one character each,
    // except a "\r\n", which became one).
    QString normalized = text;
    // The same replacements as in layoutPlainText, so indexes into the laid-out string point at
    // the same characters here. The separators come back as "\n" in head and tail.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    head = normalized.left(cut);
    tail = normalized.mid(cut);
    // Trailing breaks and spaces leave the head so it ends on visible text. A head made only of
    // blanks ends up empty, and the function then returns false after head and tail were already
    // assigned.
    while (head.endsWith(u'\n') || head.endsWith(u' '))
        head.chop(1);
    // Only one leading "\n" is dropped, the break that ended the head's last line; any further
    // blank lines stay in the tail.
    if (tail.startsWith(u'\n'))
        tail.remove(0, 1);
    return !head.isEmpty();
}

// Walks blocks in order and their lines within each block. `cut` becomes the position just after
// the last line whose bottom, taken from the block's top in document coordinates, stays within the
// limit plus half a pixel. A block without lines fits only if its whole bounding box does, and
// `cut` then moves to its end, before its separator. The first line that overflows stops the walk
// for every later block.
bool splitRichTextAtLine(const QString& html, const FontDef& font, double widthMm, double heightMm, RichTextParts& parts)
{
    QTextDocument doc;
    setUpRichText(doc, html, font, widthMm);
    const double limitPx = heightMm / 25.4 * MeasureDpi;
    QAbstractTextDocumentLayout* docLayout = doc.documentLayout();
    int cut = -1;
    bool stop = false;
    for (QTextBlock block = doc.begin(); block.isValid() && !stop; block = block.next()) {
        const QRectF box = docLayout->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0) {
            if (box.bottom() > limitPx + 0.5)
                stop = true;
            else
                cut = block.position() + std::max(0, block.length() - 1);
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (box.top() + line.y() + line.height() > limitPx + 0.5) {
                stop = true;
                break;
            }
            cut = block.position() + line.textStart() + line.textLength();
        }
    }
    // characterCount includes the final paragraph separator, so `end` is the position after the
    // last real character. A cut at or beyond it means everything fits.
    const int end = doc.characterCount() - 1;
    if (cut <= 0 || cut >= end)
        return false;
    int tailStart = cut;
    // When the cut falls on a block boundary, the separator goes into neither part, so the tail
    // does not open with an empty paragraph.
    if (doc.characterAt(tailStart) == QChar::ParagraphSeparator)
        ++tailStart;
    // The head is a clone with everything from `cut` to the end removed, and the rest is a clone
    // with everything before tailStart removed. Cloning keeps the formats, so both parts render
    // with the original styling.
    std::unique_ptr<QTextDocument> head(doc.clone());
    QTextCursor cursor(head.get());
    cursor.setPosition(cut);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    std::unique_ptr<QTextDocument> rest(doc.clone());
    QTextCursor front(rest.get());
    front.setPosition(0);
    front.setPosition(tailStart, QTextCursor::KeepAnchor);
    front.removeSelectedText();
    parts.headHtml = head->toHtml();
    parts.tailHtml = rest->toHtml();
    parts.headText = head->toPlainText();
    parts.tailText = rest->toPlainText();
    return true;
}

namespace {

// A plain text laid out at the measuring resolution, ready to be drawn.
struct LaidOutText {
    // Filled by RenderCache::fill. Its height and widestLine let drawPlainText place and clip the
    // text without walking the lines again.
    QTextLayout layout;
    double height = 0;       // px at the measuring resolution
    double widestLine = 0;   // the widest line's natural width, px
};

// What the pages of one output share, laid out once: a run of letters repeats its labels, its
// sender block and its bank footer on every page. Kept while the pages are painted.
class RenderCache {
public:
    // The key's options pack the alignment flag times two, plus one for word wrap; for example,
    // AlignRight (2) with wrap gives 5. The returned reference stays valid until a later call
    // finds 1024 entries and clears the map, so callers use it at once.
    const LaidOutText& plainText(const PreparedItem& item, double widthPx)
    {
        const TextKey key{item.text, item.font, widthPx, int(horizontalAlignment(item)) * 2 + (item.wordWrap ? 1 : 0)};
        auto it = m_texts.find(key);
        if (it == m_texts.end()) {
            if (m_texts.size() >= KeptTexts)
                m_texts.clear();
            auto laid = std::make_unique<LaidOutText>();
            fill(*laid, item, widthPx);
            it = m_texts.emplace(key, std::move(laid)).first;
        }
        return *it->second;
    }

    // The rich text's document, laid out for `device` in a box `widthPx` wide.
    QTextDocument& richText(const PreparedItem& item, QPaintDevice* device, double widthPx)
    {
        // Keyed by the HTML rather than the plain text, with options 0. The device is not in the
        // key, but paintAll makes one cache per printer, so all entries share one device.
        const TextKey key{item.html, item.font, widthPx, 0};
        auto it = m_documents.find(key);
        if (it == m_documents.end()) {
            if (m_documents.size() >= KeptDocuments)
                m_documents.clear();
            it = m_documents.emplace(key, richTextDocument(item, device, widthPx)).first;
        }
        return *it->second;
    }

    // Lays the item's text out at 1200 dpi with its own alignment. It then takes the widest line's
    // natural width for the clip test, starting from the struct's initial 0.
    static void fill(LaidOutText& laid, const PreparedItem& item, double widthPx)
    {
        laid.height = layoutPlainText(laid.layout, item.text, reportFont(item.font), &measureDevice(), widthPx,
                                      item.wordWrap, horizontalAlignment(item));
        for (int i = 0; i < laid.layout.lineCount(); ++i)
            laid.widestLine = std::max(laid.widestLine, laid.layout.lineAt(i).naturalTextWidth());
    }

    // Unlike setUpRichText, the width here is in the target device's pixels and the layout uses
    // that device. Rich text is therefore laid out at the device's resolution, not scaled from the
    // measure.
    static std::unique_ptr<QTextDocument> richTextDocument(const PreparedItem& item, QPaintDevice* device, double widthPx)
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(device);
        doc->setDefaultFont(reportFont(item.font));
        doc->setDocumentMargin(0);
        doc->setHtml(item.html);
        doc->setTextWidth(widthPx);
        return doc;
    }

private:
    static constexpr size_t KeptTexts = 1024;
    static constexpr size_t KeptDocuments = 64;
    std::unordered_map<TextKey, std::unique_ptr<LaidOutText>, TextKeyHash> m_texts;
    std::unordered_map<TextKey, std::unique_ptr<QTextDocument>, TextKeyHash> m_documents;
};

// Draws a text in its box as the layout measured it; what does not fit a fixed box is clipped.
// The lines are laid out at the measuring resolution and scaled onto the device (`dpi`): at
// the device's own resolution the font's size is rounded to whole pixels, so a text that just
// fits its box would wrap on screen or on a printer where the PDF keeps it on one line.
void drawPlainText(QPainter& painter, const QRectF& frame, double paddingPx, double dpi, const PreparedItem& item,
                   RenderCache* cache)
{
    // Factor from measuring pixels to device pixels. For example, a 300-dpi printer gives 0.25, so
    // a box 600 device px wide is laid out 2400 px wide.
    const double scale = dpi / MeasureDpi;
    // Padding applies only left and right; vertical placement uses the frame's full height.
    const QRectF box = frame.adjusted(paddingPx, 0, -paddingPx, 0);
    // Without a cache the layout lives here just for this draw.
    LaidOutText own;
    if (!cache)
        RenderCache::fill(own, item, box.width() / scale);
    const LaidOutText& laid = cache ? cache->plainText(item, box.width() / scale) : own;
    const double height = scale * laid.height;
    double y = box.top();
    // Centre and bottom shift the text by the free space. That space is negative when the text is
    // taller than the box, so the text then reaches above the top, by half of the overflow or by
    // all of it.
    if (item.valign == VAlign::Center)
        y += (box.height() - height) / 2;
    else if (item.valign == VAlign::Bottom)
        y += box.height() - height;
    // Clipped only where the text does not fit its box, as QPainter::drawText does.
    const bool fits = height <= frame.height() + 2 * paddingPx && scale * laid.widestLine <= frame.width();
    painter.save();
    // The clip reaches paddingPx above and below the frame, the same allowance the fits test
    // grants. IntersectClip keeps any clip the caller already set.
    if (!fits)
        painter.setClipRect(frame.adjusted(0, -paddingPx, 0, paddingPx), Qt::IntersectClip);
    painter.translate(box.left(), y);
    // After the move to the box's top left, scaling maps layout pixels onto device pixels.
    painter.scale(scale, scale);
    laid.layout.draw(&painter, QPointF(0, 0));
    painter.restore();
}

// Converts each item's millimetre rect to device pixels and draws the items in list order, so
// later items paint over earlier ones. Each item gets its fill, then its content, then its frame
// edges. paper = true first paints the page white; paintAll passes false.
void paintPage(QPainter& painter, const PreparedPage& page, double dpi, bool paper, RenderCache* cache)
{
    const double k = dpi / 25.4; // pixels per millimetre
    auto px = [k](const QRectF& mm) { return QRectF(mm.left() * k, mm.top() * k, mm.width() * k, mm.height() * k); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (paper)
        painter.fillRect(QRectF(0, 0, page.width * k, page.height * k), Qt::white);
    for (const PreparedItem& item : page.items) {
        // For example, at 300 dpi k ≈ 11.81, so an item 10 mm wide is about 118 px wide.
        const QRectF r = px(item.rect);
        if (item.fill.isValid())
            painter.fillRect(r, item.fill);
        // An item without a valid colour draws in black, and its frame lines use the same ink.
        const QColor ink = item.color.isValid() ? item.color : QColor(Qt::black);
        switch (item.kind) {
        case ItemKind::Text:
            if (!item.text.isEmpty()) {
                painter.setPen(ink);
                // Half a millimetre inside the frame on either side, so columns do not touch.
                drawPlainText(painter, r, TextPaddingMm * k, dpi, item, cache);
            }
            break;
        case ItemKind::RichText: {
            std::unique_ptr<QTextDocument> own;
            if (!cache)
                own = RenderCache::richTextDocument(item, painter.device(), r.width());
            QTextDocument& doc = cache ? cache->richText(item, painter.device(), r.width()) : *own;
            painter.save();
            painter.translate(r.topLeft());
            // drawContents clips to the item's rect, so rich text that overflows is cut at the
            // box.
            doc.drawContents(&painter, QRectF(0, 0, r.width(), r.height()));
            painter.restore();
            break;
        }
        case ItemKind::Line: {
            // The pen is at least 0.1 mm wide. The line runs from the rect's top left to its
            // bottom right, so a rect of height 0 gives a horizontal line.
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
                // The image is scaled to fit while keeping its aspect ratio, and anchored at the
                // top left rather than centred.
                const QSizeF size = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(r.topLeft(), size), item.image);
            }
            break;
        case ItemKind::QrCode: {
            const size_t n = item.modules.size();
            if (n == 0)
                break;
            // One cell size, taken from the rect's width, serves for both rows and columns.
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
                    // Each run of dark modules in a row becomes one rectangle; for example, the
                    // row 0 1 1 1 0 gives one rectangle from column 1, three cells wide. The extra
                    // 0.01 px, with antialiasing off, keeps seams from showing between touching
                    // cells.
                    painter.drawRect(QRectF(r.left() + x * cell, r.top() + y * cell, (run - x) * cell + 0.01, cell + 0.01));
                    x = run;
                }
            }
            // Antialiasing was switched off outside any save, so it is turned back on by hand.
            painter.setRenderHint(QPainter::Antialiasing, true);
            break;
        }
        case ItemKind::CheckBox: {
            // A square with the shorter side of the rect, at its top left, outlined 0.25 mm wide
            // and crossed when checked.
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
        // Rect and Line items already draw their own outline. For other items, "all" in the frame
        // draws all four edges; otherwise each of "top", "bottom", "left" and "right" that is
        // present draws its own edge.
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

} // namespace

// Draws one page without a cache, so every text is laid out afresh.
void renderPage(QPainter& painter, const PreparedPage& page, double dpi, bool paper)
{
    paintPage(painter, page, dpi, paper, nullptr);
}

namespace {

// A landscape page's sides are swapped back, so the size is given in portrait form and the
// orientation turns it. For example, a landscape page of 297 x 210 mm gives a 210 x 297 size
// marked Landscape. Zero margins start page coordinates at the paper's corner.
QPageLayout layoutOf(const PreparedPage& page)
{
    const double w = page.landscape ? page.height : page.width;
    const double h = page.landscape ? page.width : page.height;
    return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// False when the painter's end failed.
bool paintAll(const PreparedReport& report, QPrinter& printer, int from, int to, bool keepPrinterPage)
{
    // One painter and one cache span every page. Each page's layout is set before begin for the
    // first page and before newPage for the later ones, so each page gets its own size.
    QPainter painter;
    RenderCache cache;
    bool started = false;
    // Full-page mode puts the painter's origin at the paper's corner rather than at the printable
    // area.
    if (keepPrinterPage)
        printer.setFullPage(true);
    // from and to are zero-based, inclusive page indexes.
    for (int i = from; i <= to; ++i) {
        const PreparedPage& page = report.pages[size_t(i)];
        if (!keepPrinterPage)
            printer.setPageLayout(layoutOf(page));
        if (!started) {
            if (!painter.begin(&printer))
                throw Error(QStringLiteral("Der Druck kann nicht begonnen werden."));
            started = true;
        } else if (!printer.newPage()) {
            throw Error(QStringLiteral("Eine neue Seite kann nicht begonnen werden."));
        }
        if (keepPrinterPage) {
            // The page as the user set it up: the prepared page from its top left corner,
            // made smaller where the paper is smaller.
            const double k = printer.resolution() / 25.4;
            const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
            // The scale never exceeds 1 and is the same on both axes. For example, a 210 mm page
            // on paper 200 mm wide gives about 0.952.
            const double scale = std::min({1.0, paper.width() / (page.width * k), paper.height() / (page.height * k)});
            painter.save();
            painter.scale(scale, scale);
            paintPage(painter, page, printer.resolution(), false, &cache);
            painter.restore();
        } else {
            paintPage(painter, page, printer.resolution(), false, &cache);
        }
    }
    // A run that painted no page counts as success; otherwise the result of end() is returned.
    return !started || painter.end();
}

// Qt's PDF writer reports no failed write: on a full disk the file just ends early, without
// its fonts, cross-reference table or trailer. A file is whole when it ends with "%%EOF" and
// the cross-reference table stands where its trailer says (a lost piece before it would move it).
bool pdfIsComplete(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the last 1024 bytes are read, and a shorter file is read from its start. trimmed()
    // drops the line break after "%%EOF".
    const qint64 size = file.size();
    constexpr qint64 TailBytes = 1024;
    if (!file.seek(std::max<qint64>(0, size - TailBytes)))
        return false;
    const QByteArray tail = file.read(TailBytes).trimmed();
    const qsizetype at = tail.lastIndexOf("startxref");
    if (!tail.endsWith("%%EOF") || at < 0)
        return false;
    // sizeof counts the terminating zero, hence the -1: `from` points just after "startxref". The
    // number lies between there and the final five bytes, "%%EOF".
    const qsizetype from = at + qsizetype(sizeof "startxref") - 1;
    bool ok = false;
    const qint64 xref = tail.mid(from, tail.size() - qsizetype(sizeof "%%EOF") + 1 - from).trimmed().toLongLong(&ok);
    // The offset must be positive and inside the file, and the four bytes found there must read
    // "xref".
    return ok && xref > 0 && xref < size && file.seek(xref) && file.read(4) == "xref";
}

} // namespace

void writePdf(const PreparedReport& report, const QString& fileName, const QString& title)
{
    // An empty report throws before any file is touched.
    if (report.pages.empty())
        throw Error(QStringLiteral("Der Report hat keine Seiten."));
    // The file replaces one of the same name only when it is whole.
    writeFileAtomically(fileName, [&](const QString& temp) {
        bool ended = false;
        {
            // The inner block destroys the printer before the check, so the PDF writer has
            // released the temporary file by the time pdfIsComplete reads it.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(temp);
            printer.setFontEmbeddingEnabled(true);
            printer.setCreator(QStringLiteral("QEL"));
            printer.setDocName(title.isEmpty() ? report.title : title);
            // The resolution equals MeasureDpi, so drawPlainText's scale is 1 and the PDF keeps
            // the measured line breaks exactly.
            printer.setResolution(MeasureDpi);
            ended = paintAll(report, printer, 0, report.pageCount() - 1, false);
        }
        // A failed end() or an incomplete trailer throws, and the message names the target file.
        if (!ended || !pdfIsComplete(temp))
            throw Error(QStringLiteral("Die PDF-Datei %1 konnte nicht vollständig geschrieben werden (ist der Datenträger "
                                       "voll?). Eine vorhandene Datei dieses Namens ist unverändert. Bitte schaffen Sie "
                                       "Platz oder wählen Sie einen anderen Ordner.")
                            .arg(fileName));
    });
}

// fromPage and toPage are one-based, and a value of zero or less means the first or the last page.
// toPage is clamped to the page count; for example, with 5 pages, fromPage 2 and toPage 9 print
// indexes 1 to 4. A fromPage beyond the end makes from > to, and nothing is printed.
void printReport(const PreparedReport& report, QPrinter& printer, int fromPage, int toPage, bool keepPrinterPage)
{
    if (report.pages.empty())
        return;
    const int from = fromPage > 0 ? fromPage - 1 : 0;
    const int to = toPage > 0 ? std::min(toPage, report.pageCount()) - 1 : report.pageCount() - 1;
    if (from > to)
        return;
    printer.setDocName(report.title);
    PrepareOutputFile(printer);
    paintAll(report, printer, from, to, keepPrinterPage);
}

} // namespace qel::reports
