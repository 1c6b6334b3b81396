/*
 * Adds two digit texts column by column from the right, the way DTAUS record E keeps its check
 * sums, with the width capped at 18 digits.
 */
#include "payments/files/DigitStrings.h"

#include <algorithm>

namespace qel {

namespace {

constexpr qsizetype MaxDigits = 18;

int digitAt(const QString& text, qsizetype fromRight)
{
    // Positions past the left end yield 0, so the shorter text acts as zero-padded.
    const qsizetype index = text.size() - 1 - fromRight;
    if (index < 0)
        return 0;
    const QChar c = text.at(index);
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
}

} // namespace

QString AddDigitStrings(const QString& a, const QString& b)
{
    const QString left = a.left(MaxDigits);
    const QString right = b.left(MaxDigits);
    QString sum;
    int carry = 0;
    // The loop runs on while a carry remains, so "9" + "1" takes two rounds and gives "10".
    for (qsizetype i = 0; i < std::max(left.size(), right.size()) || carry; ++i) {
        const int digit = digitAt(left, i) + digitAt(right, i) + carry;
        carry = digit / 10;
        sum.prepend(QChar(u'0' + digit % 10));
    }
    // An overflowing 19th digit is dropped: eighteen nines plus "1" leave eighteen zeros, which
    // become "0" below.
    sum = sum.right(MaxDigits);
    qsizetype zeros = 0;
    while (zeros < sum.size() - 1 && sum.at(zeros) == u'0')
        ++zeros;
    return sum.mid(zeros);
}

} // namespace qel
