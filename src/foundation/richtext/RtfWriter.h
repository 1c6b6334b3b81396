#pragma once

#include <QString>

class QTextDocument;

namespace qel::richtext {

// The document as a rich text that WordPad-like readers and RtfReader read back: a font
// and a colour table, one \par per paragraph with its alignment, indents and bullet, and
// the character formats bold, italic, underline, strike-out, font, size and colour.
// Characters outside Windows-1252 are written as \uN with "?" for older readers, so the
// text itself is plain ASCII and survives any column character set.
QString writeRtf(const QTextDocument& document);

} // namespace qel::richtext
