#pragma once

#include <QChar>
#include <QString>

namespace qel {

// A character banks accept in SEPA texts: a letter A-Z/a-z, a digit, the blank or one of
// "':?-,()+./".
bool IsSepaCharacter(QChar c);

// Latin letters written with the 26 letters of the alphabet: German umlauts and ß spelled out
// (ä → ae, Ä → AE, ß → ss), other accented letters as their base letter (é → e, Ñ → N, ż → z),
// the letters that carry no accent to strip by a fixed spelling (Ł → L, Ø → O, Æ → AE, Œ → OE,
// Þ → TH, ı → i, ...). Everything else stays as it is.
QString LatinBaseLetters(const QString& s);

// A text reduced to the character set banks accept in SEPA files: accents ´ and ` removed,
// the letters as LatinBaseLetters writes them, then every character that is not a SEPA
// character removed (ampersands, asterisks, double quotes, line breaks, letters without a Latin
// base). The apostrophe stays.
QString ReplUml(const QString& s);

// The first `length` characters of the text.
QString CutTo(const QString& s, int length);

// The text without any blank (account numbers, bank codes, IBANs typed in groups).
QString WithoutBlanks(const QString& s);

} // namespace qel
