#pragma once

#include <QByteArray>
#include <QString>

namespace qel {

// Decodes an unstructured header text (a subject) with RFC 2047 encoded words into Unicode.
// Blanks between two encoded words vanish, adjacent words of one charset are joined as bytes
// before converting (a character may be split between them), text outside encoded words is
// read as UTF-8, or as Latin-1 when it is not valid UTF-8. Leading and trailing blanks of
// the text are kept.
QString decodeHeaderText(const QByteArray& text);

} // namespace qel
