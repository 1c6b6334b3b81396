#include "foundation/util/StringUtils.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace qel {

QString ReplaceChar(QChar ch, const QString& replacement, const QString& text)
{
    QString result = text;
    return result.replace(ch, replacement);
}

QString TrimBlanksLeft(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ')
        ++start;
    return text.mid(start);
}

QString TrimBlanksRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

QString TrimBlanks(const QString& text)
{
    return TrimBlanksLeft(TrimBlanksRight(text));
}

QString Blanks(int n)
{
    return n > 0 ? QString(n, u' ') : QString();
}

QString RepeatStr(const QString& text, int n)
{
    return n > 0 ? text.repeated(n) : QString();
}

QString ZeroPad(const QString& text, int n)
{
    if (n <= 0)
        return {};
    return text.size() >= n ? text.left(n) : QString(n - text.size(), u'0') + text;
}

QString ZeroPadTail(const QString& text, int n)
{
    if (n <= 0)
        return {};
    return text.size() >= n ? text.right(n) : QString(n - text.size(), u'0') + text;
}

QString BlankPad(const QString& text, int n)
{
    if (n <= 0)
        return {};
    return text.size() >= n ? text.left(n) : text + Blanks(n - int(text.size()));
}

QString RightChars(const QString& text, int n)
{
    return n > 0 ? text.right(n) : QString();
}

QString EnsureTrailing(const QString& text, QChar ch)
{
    return text.endsWith(ch) ? text : text + ch;
}

QString DtausText(const QString& text)
{
    QString result = text;
    const QString ae = QStringLiteral("AE"), oe = QStringLiteral("OE"), ue = QStringLiteral("UE");
    result.replace(u'ä', ae).replace(u'Ä', ae);
    result.replace(u'ö', oe).replace(u'Ö', oe);
    result.replace(u'ü', ue).replace(u'Ü', ue);
    result.replace(u'ß', QStringLiteral("SS"));

    // Below '+' DTAUS knows only these; everything else there becomes a blank.
    static const QString keptLowCharacters = QStringLiteral(" .,&-+*%/$");
    for (QChar& ch : result) {
        if (ch.unicode() < u'+' && !keptLowCharacters.contains(ch))
            ch = u' ';
    }
    return result;
}

int PosFromEnd(const QString& part, const QString& text)
{
    if (part.isEmpty())
        return 0;
    return int(text.lastIndexOf(part, -1, Qt::CaseSensitive)) + 1;
}

QString QuoteCommaList(const QString& commaList)
{
    QStringList items;
    SplitToList(commaList, u',', items);
    for (QString& item : items)
        item = u'\'' + item + u'\'';
    return items.join(u',');
}

void SplitToList(const QString& text, QChar separator, QStringList& list)
{
    list.clear();
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype at = rest.indexOf(separator);
        if (at < 0) {
            list.append(rest);
            break;
        }
        list.append(rest.left(at));
        rest = rest.mid(at + 1);
    }
}

QString SortUniqueList(const QString& text, QChar separator)
{
    QStringList parts;
    SplitToList(text, separator, parts);
    // Case-insensitive order; the case-sensitive tie-break keeps equal parts next to
    // each other so that dropping "equal to the one before" drops every duplicate.
    std::sort(parts.begin(), parts.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });

    QString result;
    const QString* previous = nullptr;
    for (const QString& part : parts) {
        if (!part.isEmpty() && (previous == nullptr || part != *previous))
            result += part + separator;
        previous = &part;
    }
    return result;
}

bool IsDigitChar(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool IsLetterChar(QChar ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

QString FloatToPointStr(double value)
{
    // Fixed notation in the everyday range (Qt's shortest 'g' would write 100000 as 1e+05),
    // exponent notation only for very large or very small magnitudes.
    const double magnitude = std::fabs(value);
    const bool fixed = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e15);
    return QString::number(value, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
}

} // namespace qel
