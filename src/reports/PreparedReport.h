#pragma once

#include "foundation/core/Value.h"
#include "reports/ReportDefinition.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

namespace qel::reports {

// What a laid-out page holds: positioned items in millimetres from the paper's top left.
enum class ItemKind { Text, Line, Rect, Image, RichText, QrCode, CheckBox };

struct PreparedItem {
    ItemKind kind = ItemKind::Text;
    QRectF rect;          // mm
    QString text;         // text (rich text: its plain text); the QR code's content
    QString html;         // rich text
    FontDef font;         // resolved: family, size, flags all set
    Align align = Align::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = true;
    QString frame;        // "all" or "left,top,..."; empty: none
    double frameWidth = 0.2;
    QColor color;
    QColor fill;
    QImage image;         // pictures
    std::vector<std::vector<bool>> modules; // QR code modules, row by row
    bool checked = false;
    QString objectName;
    // A text that prints one data field (and nothing besides) carries the field's type, so that
    // an export writes every cell of that field alike; Empty for any other text.
    Value::Type fieldType = Value::Type::Empty;
};

struct PreparedPage {
    double width = 210, height = 297; // paper in mm, as it lies (landscape: width > height)
    bool landscape = false;
    std::vector<PreparedItem> items;
};

// Laid-out pages ready to show, print or export. Several documents can be collected into
// one (append), e.g. a batch of invoices in one preview.
class PreparedReport {
public:
    std::vector<PreparedPage> pages;
    QString title;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.empty(); }
    void clear() { pages.clear(); }
    void append(const PreparedReport& other);
    // Adds an empty A4 page when the count is odd, so that a duplex print starts each
    // following document on a front side.
    void padToEven();
    // The texts of a page, top to bottom and left to right, one item per line.
    QString pageText(int page) const;
    // Pages whose texts contain `text` (case-insensitive), from `fromPage` on.
    int find(const QString& text, int fromPage) const;
};

} // namespace qel::reports
