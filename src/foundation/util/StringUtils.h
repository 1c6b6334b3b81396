#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Text routines for fixed-width bank fields, list texts and SQL literals.
// "Blank" means the space character alone; tabs and other white space are not blanks.
namespace qel {

// Every occurrence of ch replaced by replacement (an empty replacement deletes it).
QString ReplaceChar(QChar ch, const QString& replacement, const QString& text);

QString TrimBlanksLeft(const QString& text);
QString TrimBlanksRight(const QString& text);
QString TrimBlanks(const QString& text);

// n blanks; none for n of 0 or less.
QString Blanks(int n);
// text repeated n times; empty for n of 0 or less.
QString RepeatStr(const QString& text, int n);

// Exactly n characters: leading "0"s, or cut to the FIRST n characters.
QString ZeroPad(const QString& text, int n);
// Exactly n characters: leading "0"s, or cut to the LAST n characters (running numbers).
QString ZeroPadTail(const QString& text, int n);
// Exactly n characters: trailing blanks, or cut to the first n characters.
QString BlankPad(const QString& text, int n);
// The last n characters; the whole text when it is shorter.
QString RightChars(const QString& text, int n);
// text with ch appended unless it already ends with it.
QString EnsureTrailing(const QString& text, QChar ch);

// The text in the DTAUS character set: umlauts and ß spelled out in capitals,
// control characters and the punctuation DTAUS does not know turned into blanks.
QString DtausText(const QString& text);

// 1-based start of the last occurrence of part in text (case counts); 0 if none.
int PosFromEnd(const QString& part, const QString& text);

// "a,b" -> "'a','b'"; empty stays empty.
QString QuoteCommaList(const QString& commaList);

// Clears list and adds the parts of text cut at separator. A trailing separator yields
// no empty last part; two separators in a row yield an empty part.
void SplitToList(const QString& text, QChar separator, QStringList& list);

// The parts sorted (case-insensitive), duplicates and empty parts dropped,
// each followed by the separator: "b,a,b" -> "a,b,".
QString SortUniqueList(const QString& text, QChar separator);

// ASCII only: 0-9 / A-Z and a-z.
bool IsDigitChar(QChar ch);
bool IsLetterChar(QChar ch);

// Number literal for SQL texts and files: shortest round-trip form with a decimal point.
QString FloatToPointStr(double value);

} // namespace qel
