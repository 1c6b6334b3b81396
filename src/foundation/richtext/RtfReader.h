#pragma once

#include <QString>

class QTextDocument;

namespace qel::richtext {

// True when the text is a rich text ("{\rtf...").
bool isRtf(const QString& text);

// Replaces the document's content with the rich text: paragraphs with their alignment,
// indents and bullets; bold, italic, underline, strike-out, font family and size, colour.
// Groups that do not hold text (font and colour tables, style sheets, pictures, fields'
// instructions, ignorable "\*" groups of any name) are read or skipped, never shown.
// A text that is not a rich text is taken as plain text.
void readRtf(const QString& rtf, QTextDocument& document);

} // namespace qel::richtext
