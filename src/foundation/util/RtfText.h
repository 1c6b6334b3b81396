#pragma once

#include <QString>

namespace qel {

// Plain text of a rich text (as WordPad and the memo fields store it), lines separated
// by "\n", trailing blanks and line breaks removed. Texts that do not start with
// "{\rtf" are returned unchanged.
QString RtfToPlainText(const QString& text);

} // namespace qel
