#pragma once

#include <QString>

namespace qel {

// The decimal sum of two digit texts, as the check sums of a DTAUS file are kept: each text is
// taken with at most its first 18 characters, digits are added from the right with a carry, a
// character that is not a digit counts as 0 and the shorter text counts as zeros on the left.
// The result keeps its last 18 digits at most and loses its leading zeros down to one digit;
// two empty texts give an empty text.
QString AddDigitStrings(const QString& a, const QString& b);

} // namespace qel
