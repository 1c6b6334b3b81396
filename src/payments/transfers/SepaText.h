#pragma once

#include <QString>

namespace qel {

// A text reduced to the character set banks accept in SEPA files: accents ´ and ` removed,
// umlauts and ß spelled out (ü → ue, Ü → UE, ß → ss), then every character that is not a
// letter A-Z/a-z, a digit or one of " ':?-,()+./" removed (ampersands, asterisks, double
// quotes, line breaks, other accented letters). The apostrophe stays.
QString ReplUml(const QString& s);

// The first `length` characters of the text.
QString CutTo(const QString& s, int length);

// The text without any blank (account numbers, bank codes, IBANs typed in groups).
QString WithoutBlanks(const QString& s);

} // namespace qel
