#pragma once

#include "reports/PreparedReport.h"

#include <QFont>
#include <QString>

class QPainter;
class QPrinter;

namespace qel::reports {

// The Qt font of a resolved report font (size in points).
QFont reportFont(const FontDef& font);
// The height in millimetres that a text needs in a box of the given width, as the PDF
// output sets it (the layout measures with it).
// A word wider than the box is broken between characters, never cut off.
double textHeightMm(const QString& text, const FontDef& font, double widthMm, bool wordWrap);
double richTextHeightMm(const QString& html, const FontDef& font, double widthMm);

// Splitting a text across pages at a line boundary. `head` takes the lines that end within
// `heightMm` (measured as textHeightMm measures), `tail` the rest. False when not even the
// first line fits (head and tail are then left alone).
bool splitTextAtLine(const QString& text, const FontDef& font, double widthMm, bool wordWrap, double heightMm,
                     QString& head, QString& tail);
// The same for rich text (HTML): both parts keep their formatting.
struct RichTextParts {
    QString headHtml, tailHtml, headText, tailText;
};
bool splitRichTextAtLine(const QString& html, const FontDef& font, double widthMm, double heightMm, RichTextParts& parts);

// Paints one page onto a painter whose device has the page's size; `dpi` is the device's
// resolution (pixels per inch). White background when `paper` is set.
void renderPage(QPainter& painter, const PreparedPage& page, double dpi, bool paper = true);

// Writes the pages as a PDF file (replacing it through a temporary file). The glyphs used are
// embedded as font subsets: without them Qt's PDF writer draws every glyph as an outline, which
// makes a file dozens of times larger and slower to write. Throws qel::Error with the German
// message.
void writePdf(const PreparedReport& report, const QString& fileName, const QString& title = {});

// Prints the pages (all, or from..to counted from 1) on a printer set up by the caller. Each
// page sets its own paper, unless `keepPrinterPage` (the user chose the page in "Seite
// einrichten"): then the pages go onto that paper, made smaller where it is smaller.
void printReport(const PreparedReport& report, QPrinter& printer, int fromPage = 0, int toPage = 0,
                 bool keepPrinterPage = false);

} // namespace qel::reports
