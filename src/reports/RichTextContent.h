#pragma once

#include <QString>

namespace qel::reports {

// The HTML a rich-text object shows for a stored text: RTF (as the memo columns hold it)
// or plain text, whose line breaks are kept.
QString richTextToHtml(const QString& storedText);
// Its plain text (for search and the text exports).
QString richTextToPlain(const QString& storedText);

} // namespace qel::reports
