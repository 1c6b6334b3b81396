/*
 * Maps text onto the character set banks accept in SEPA files. LatinBaseLetters composes the text
 * first and keeps ASCII as it is. It spells out a fixed list of letters through spelledLetter and
 * strips the marks from other letters through baseLetter. ReplUml removes the ´ and ` accents,
 * runs LatinBaseLetters and then keeps only what IsSepaCharacter accepts. CutTo and WithoutBlanks
 * are small helpers for field lengths and grouped account numbers.
 */
#include "payments/transfers/SepaText.h"

namespace qel {

namespace {

// Letters that decomposition leaves whole, with their spelling in the Latin alphabet.
const char16_t* spelledLetter(char16_t u)
{
    switch (u) {
    case u'ä': return u"ae";
    case u'ö': return u"oe";
    case u'ü': return u"ue";
    case u'Ä': return u"AE";
    case u'Ö': return u"OE";
    case u'Ü': return u"UE";
    case u'ß': return u"ss";
    case u'\u1E9E': return u"SS"; // capital ß
    case u'Ł': return u"L";
    case u'ł': return u"l";
    case u'Ø': return u"O";
    case u'ø': return u"o";
    case u'Đ': return u"D";
    case u'đ': return u"d";
    case u'Ð': return u"D";
    case u'ð': return u"d";
    case u'Æ': return u"AE";
    case u'æ': return u"ae";
    case u'Œ': return u"OE";
    case u'œ': return u"oe";
    case u'Þ': return u"TH";
    case u'þ': return u"th";
    case u'ı': return u"i";
    case u'Ħ': return u"H";
    case u'ħ': return u"h";
    case u'Ŧ': return u"T";
    case u'ŧ': return u"t";
    default: return nullptr;
    }
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// The base letter of an accented Latin letter ("é" → "e"); empty when the character is none.
QString baseLetter(QChar c)
{
    // The character is decomposed (NFD) and accepted only as an ASCII letter followed by nothing
    // but combining marks. "é" gives "e" plus a mark, so the result is "e". A character that does
    // not decompose keeps size 1 and gives empty.
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
    if (decomposed.size() < 2 || !isAsciiLetter(decomposed.at(0)))
        return {};
    for (qsizetype i = 1; i < decomposed.size(); ++i) {
        const QChar::Category category = decomposed.at(i).category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing)
            return {};
    }
    return decomposed.left(1);
}

} // namespace

bool IsSepaCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || isAsciiLetter(c))
        return true;
    switch (u) {
    case u' ':
    case u'\'':
    case u':':
    case u'?':
    case u'-':
    case u',':
    case u'(':
    case u')':
    case u'+':
    case u'.':
    case u'/':
        return true;
    default:
        return false;
    }
}

QString LatinBaseLetters(const QString& s)
{
    // Composed first, so that a "u" followed by a combining diaeresis is an ü as well.
    const QString composed = s.normalized(QString::NormalizationForm_C);
    QString text;
    text.reserve(composed.size() + 8);
    for (const QChar c : composed) {
        // ASCII is kept even when it is not a SEPA character, such as "&"; ReplUml drops those
        // afterwards.
        if (c.unicode() < 0x80) {
            text += c;
        } else if (const char16_t* spelled = spelledLetter(c.unicode())) {
            text += QString::fromUtf16(spelled);
        } else if (const QString base = baseLetter(c); !base.isEmpty()) {
            text += base;
        } else {
            // A character with neither a spelling nor an ASCII base letter, such as a Cyrillic
            // letter, is kept unchanged.
            text += c;
        }
    }
    return text;
}

QString ReplUml(const QString& s)
{
    QString withoutAccents = s;
    withoutAccents.remove(u'\u00B4').remove(u'`');
    QString text;
    const QString letters = LatinBaseLetters(withoutAccents);
    text.reserve(letters.size());
    for (const QChar c : letters)
        if (IsSepaCharacter(c))
            text += c;
    return text;
}

QString CutTo(const QString& s, int length)
{
    // left() returns the whole text when `length` is at least its size or is negative.
    return s.left(length);
}

QString WithoutBlanks(const QString& s)
{
    return QString(s).remove(u' ');
}

} // namespace qel
