/*
 * Spells amounts in German words for receipts. Worte covers 0 to 999 from three fixed word tables,
 * and Inworten rounds a Money amount to cents, splits the whole part into groups of thousands and
 * spells each group with Worte and its name.
 */
#include "billing/AmountInWords.h"

#include <array>

namespace qel {

namespace {

// Index 0 is empty, so a zero digit adds no word.
const std::array<const char*, 10> Units = {"", "ein", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
// Indexed by the units digit for 11 to 19 only; 10 goes through Tens.
const std::array<const char*, 10> Teens = {"", "elf", "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn",
                                           "achtzehn", "neunzehn"};
const std::array<const char*, 10> Tens = {"", "zehn", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig",
                                          "achtzig", "neunzig"};

// A group of thousands with its name: "eine" + the singular for 1, else the words + plural.
QString group(qint64 count, const char* one, const char* many)
{
    // A zero group adds nothing; 1 takes "eine" plus the singular; 2 to 999 take Worte plus the
    // plural, e.g. 2 gives "zweimillionen".
    if (count == 0)
        return {};
    if (count == 1)
        return QStringLiteral("eine") + QString::fromUtf8(one);
    return Worte(int(count)) + QString::fromUtf8(many);
}

} // namespace

QString Worte(int value)
{
    // Trace for 121: r 21, u 1, d 2, h 1, giving "einhundert" + "ein" + "und" + "zwanzig". For 110
    // the units word is empty, giving "einhundertundzehn"; 15 gives "fünfzehn" alone.
    const int r = value % 100;
    const int u = value % 10;
    const int d = (value / 10) % 10;
    const int h = (value / 100) % 10;
    QString unitWord, tenWord;
    if (r > 10 && r < 20) {
        tenWord = QString::fromUtf8(Teens[size_t(u)]);
    } else {
        if (u > 0)
            unitWord = QString::fromUtf8(Units[size_t(u)]);
        if (d > 0)
            tenWord = QString::fromUtf8(Tens[size_t(d)]);
    }
    QString result;
    if (h > 0)
        result = QString::fromUtf8(Units[size_t(h)]) + QStringLiteral("hundert");
    result += unitWord;
    if (!tenWord.isEmpty())
        result = result.isEmpty() ? tenWord : result + QStringLiteral("und") + tenWord;
    return result;
}

QString Inworten(const Money& amount)
{
    // Cents from the exact units (the maximum itself would overflow Money's rounding).
    const qint64 units = amount.units();
    const bool negative = units < 0;
    // Negating in __int128 keeps the smallest qint64 from overflowing.
    const __int128 magnitude = negative ? -__int128(units) : __int128(units);
    // Adding 50 before dividing rounds half up on the magnitude, so an amount and its negative
    // give the same words apart from the sign.
    const __int128 totalCents = (magnitude + 50) / 100;
    const qint64 whole = qint64(totalCents / 100);
    const int cents = int(totalCents % 100);
    // An amount that rounds to zero is "Null" without "minus".
    if (whole == 0 && cents == 0)
        return QStringLiteral("Null");

    QString words;
    if (whole == 0) {
        // Cents alone read as "null 05/100".
        words = QStringLiteral("null");
    } else {
        // Trace for 2000001: the millions group gives "zweimillionen", and the thousands are 0, so
        // nothing is added for them. The rest 1 gives "ein", and the s below makes it
        // "zweimillioneneins".
        words = group(whole / 1'000'000'000'000LL, "billion", "billionen")
                + group((whole / 1'000'000'000LL) % 1000, "milliarde", "milliarden")
                + group((whole / 1'000'000LL) % 1000, "million", "millionen");
        const qint64 thousands = (whole / 1000) % 1000;
        // Thousands go through Worte, not group, so 1000 is "eintausend".
        if (thousands > 0)
            words += Worte(int(thousands)) + QStringLiteral("tausend");
        const int rest = int(whole % 1000);
        words += Worte(rest);
        // Any rest ending in 01 is caught, e.g. 101 and 1: 11 ends in 11 and keeps "elf".
        if (rest % 100 == 1)
            words += u's'; // "eins" at the end: "einhunderteins", "zweimillioneneins"
    }
    if (cents != 0)
        words += QStringLiteral(" %1/100").arg(cents, 2, 10, QLatin1Char('0'));
    return negative ? QStringLiteral("minus ") + words : words;
}

} // namespace qel
