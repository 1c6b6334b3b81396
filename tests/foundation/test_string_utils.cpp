/*
 * Pins down the StringUtils helpers with table-driven GoogleTest cases that compare literal inputs
 * against hand-written expected strings. The cases dwell on boundaries: null and empty QStrings,
 * zero or negative counts, and lengths shorter than the text. They also dwell on character sets,
 * where only ASCII counts as a digit or letter and only the space counts as a blank. Tests share
 * no state, except that the locale test changes the process-wide default QLocale and puts it back
 * before asserting.
 */
#include "foundation/util/StringUtils.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace qel {
namespace {

// One input and its expected output, shared by the tables of every test here whose helper maps one
// string to one string.
struct TextCase {
    QString input;
    QString expected;
};

TEST(StringUtils, ReplaceCharReplacesEveryOccurrenceOrDeletesIt)
{
    // Every occurrence is replaced, not only the first, and the replacement may be longer than the
    // character it replaces.
    EXPECT_EQ(ReplaceChar(u',', QStringLiteral("."), QStringLiteral("1,2,3")), QStringLiteral("1.2.3"));
    EXPECT_EQ(ReplaceChar(u'"', QStringLiteral("''"), QStringLiteral("a\"b\"")), QStringLiteral("a''b''"));
    // An empty replacement deletes the character, so "12-34-56" loses both dashes and gives
    // "123456".
    EXPECT_EQ(ReplaceChar(u'-', QString(), QStringLiteral("12-34-56")), QStringLiteral("123456"));
}

TEST(StringUtils, TrimBlanksRemovesOnlySpaces)
{
    // Each row gives, for one input, the expected result of the left, the right and the two-sided
    // trim.
    const struct {
        QString input, left, right, both;
    } cases[] = {
        {QStringLiteral("  ab c  "), QStringLiteral("ab c  "), QStringLiteral("  ab c"), QStringLiteral("ab c")},
        {QStringLiteral("    "), QString(), QString(), QString()},
        {QString(), QString(), QString(), QString()},
        {QStringLiteral("\t x \t"), QStringLiteral("\t x \t"), QStringLiteral("\t x \t"), QStringLiteral("\t x \t")},
        {QStringLiteral(" \tx\t "), QStringLiteral("\tx\t "), QStringLiteral(" \tx\t"), QStringLiteral("\tx\t")},
    };
    // The tab rows show that only the space is a blank. "\t x \t" comes back unchanged from all
    // three trims, and in " \tx\t " each trim stops at the first tab on its side.
    for (const auto& c : cases) {
        EXPECT_EQ(TrimBlanksLeft(c.input), c.left) << qPrintable(c.input);
        EXPECT_EQ(TrimBlanksRight(c.input), c.right) << qPrintable(c.input);
        EXPECT_EQ(TrimBlanks(c.input), c.both) << qPrintable(c.input);
    }
}

TEST(StringUtils, BlanksAndRepeatStrGiveNothingForZeroOrLess)
{
    EXPECT_EQ(Blanks(3), QStringLiteral("   "));
    // Zero and negative counts both give a null QString rather than failing or repeating
    // backwards.
    EXPECT_EQ(Blanks(0), QString());
    EXPECT_EQ(Blanks(-2), QString());
    EXPECT_EQ(RepeatStr(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    EXPECT_EQ(RepeatStr(QStringLiteral("ab"), 0), QString());
    EXPECT_EQ(RepeatStr(QStringLiteral("ab"), -1), QString());
}

TEST(StringUtils, PaddingGivesExactlyTheRequestedLength)
{
    // Every result has exactly the requested length. ZeroPad keeps the head of a longer text
    // ("12345",3 -> "123") and ZeroPadTail keeps its tail ("345"). Shorter texts get zeros in
    // front, or spaces behind for BlankPad ("7",3 -> "007" and "7  ").
    const struct {
        QString text;
        int length;
        QString zeroPad, zeroPadTail, blankPad;
    } cases[] = {
        {QStringLiteral("12345"), 3, QStringLiteral("123"), QStringLiteral("345"), QStringLiteral("123")},
        {QStringLiteral("7"), 3, QStringLiteral("007"), QStringLiteral("007"), QStringLiteral("7  ")},
        {QStringLiteral("AB"), 4, QStringLiteral("00AB"), QStringLiteral("00AB"), QStringLiteral("AB  ")},
        {QStringLiteral("abc"), 3, QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(), 2, QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("  ")},
        {QStringLiteral("abc"), 0, QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        // One loop checks three helpers, so the trace labels a failure with text and length, for
        // example "7/3".
        SCOPED_TRACE(qPrintable(c.text + u'/' + QString::number(c.length)));
        EXPECT_EQ(ZeroPad(c.text, c.length), c.zeroPad);
        EXPECT_EQ(ZeroPadTail(c.text, c.length), c.zeroPadTail);
        EXPECT_EQ(BlankPad(c.text, c.length), c.blankPad);
    }
}

TEST(StringUtils, RightCharsAndEnsureTrailing)
{
    EXPECT_EQ(RightChars(QStringLiteral("ABCDE"), 2), QStringLiteral("DE"));
    // Asking for more characters than the text has returns the whole text, without padding.
    EXPECT_EQ(RightChars(QStringLiteral("ABC"), 5), QStringLiteral("ABC"));
    EXPECT_EQ(RightChars(QStringLiteral("ABC"), 0), QString());

    EXPECT_EQ(EnsureTrailing(QStringLiteral("/daten"), u'/'), QStringLiteral("/daten/"));
    EXPECT_EQ(EnsureTrailing(QStringLiteral("/daten/"), u'/'), QStringLiteral("/daten/"));
    // An empty input still gets the trailing character, so the result is never empty.
    EXPECT_EQ(EnsureTrailing(QString(), u'/'), QStringLiteral("/"));
}

TEST(StringUtils, DtausTextSpellsOutUmlautsAndBlanksUnknownPunctuation)
{
    // Umlauts and ß become two capitals (ü -> UE, Ö -> OE, ß -> SS) while the rest of the word
    // keeps its case. Parentheses, double quote, hash, apostrophe, tab and newline each become a
    // single blank. Point, comma, colon, semicolon, equals, the arithmetic signs and the euro sign
    // pass through unchanged.
    const TextCase cases[] = {
        {QStringLiteral("Müller & Söhne (GmbH)"), QStringLiteral("MUEller & SOEhne  GmbH ")},
        {QStringLiteral("Äpfel Öl Übel Straße"), QStringLiteral("AEpfel OEl UEbel StraSSe")},
        {QStringLiteral("a.b,c-d+e*f%g/h$i"), QStringLiteral("a.b,c-d+e*f%g/h$i")},
        {QStringLiteral("!\"#'\t\n"), QStringLiteral("      ")},
        {QStringLiteral("Zaun: 50 €; Nr=1"), QStringLiteral("Zaun: 50 €; Nr=1")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DtausText(c.input), c.expected) << qPrintable(c.input);
}

TEST(StringUtils, PosFromEndFindsTheLastOccurrence)
{
    // Positions are 1-based and 0 means not found. The last "CD" in "ABCDCD" starts at 5, the
    // search is case-sensitive ("cd" gives 0), and an empty part also gives 0.
    const struct {
        QString part, text;
        int expected;
    } cases[] = {
        {QStringLiteral("CD"), QStringLiteral("ABCDCD"), 5},
        {QStringLiteral("A"), QStringLiteral("ABC"), 1},
        {QStringLiteral("cd"), QStringLiteral("ABCDCD"), 0},
        {QStringLiteral("X"), QStringLiteral("ABC"), 0},
        {QString(), QStringLiteral("ABC"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosFromEnd(c.part, c.text), c.expected) << qPrintable(c.part + u'|' + c.text);
}

TEST(StringUtils, SplitToListCutsAtEachSeparator)
{
    // An empty field between separators and a leading empty field are kept. A single trailing
    // separator adds no empty part, and an empty text gives an empty list.
    const struct {
        QString text;
        QStringList parts;
    } cases[] = {
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a,b,"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("abc"), {QStringLiteral("abc")}},
        {QStringLiteral(",a"), {QString(), QStringLiteral("a")}},
        {QString(), {}},
    };
    for (const auto& c : cases) {
        // The list starts non-empty so each case also shows that SplitToList clears its output
        // before filling it.
        QStringList list{QStringLiteral("old content")};
        SplitToList(c.text, u',', list);
        EXPECT_EQ(list, c.parts) << qPrintable(c.text);
    }
}

TEST(StringUtils, SortUniqueListSortsDropsDuplicatesAndEmptyParts)
{
    // Every item, the last included, is followed by the separator ("b,a,b" -> "a,b,"). Sorting is
    // by character code, so "B" precedes "b" and "12" precedes "3". Empty items and duplicates
    // vanish.
    const TextCase cases[] = {
        {QStringLiteral("b,a,b"), QStringLiteral("a,b,")},
        {QStringLiteral("c,,B,a,"), QStringLiteral("a,B,c,")},
        {QStringLiteral("b,B,b"), QStringLiteral("B,b,")},
        {QStringLiteral("12,3,12"), QStringLiteral("12,3,")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortUniqueList(c.input, u','), c.expected) << qPrintable(c.input);
    // The separator is a parameter and is also the one written between and after the output items.
    EXPECT_EQ(SortUniqueList(QStringLiteral("z;y"), u';'), QStringLiteral("y;z;"));
}

TEST(StringUtils, QuoteCommaListQuotesEachItem)
{
    // Each comma-separated item is wrapped in single quotes and the items are joined by commas
    // without a trailing one. An empty input gives an empty string rather than a quoted empty
    // item.
    const TextCase cases[] = {
        {QStringLiteral("a,b"), QStringLiteral("'a','b'")},
        {QStringLiteral("7"), QStringLiteral("'7'")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteCommaList(c.input), c.expected) << qPrintable(c.input);
}

TEST(StringUtils, CharacterClassesAreAsciiOnly)
{
    for (QChar ch : QStringLiteral("0123456789"))
        EXPECT_TRUE(IsDigitChar(ch));
    for (QChar ch : QStringLiteral("azAZmQ"))
        EXPECT_TRUE(IsLetterChar(ch));
    // Superscript two, an Arabic-Indic digit, the blank and the minus sign must not count as
    // digits.
    for (QChar ch : QStringLiteral("aZ ²٣-"))
        EXPECT_FALSE(IsDigitChar(ch)) << int(ch.unicode());
    // The letter class excludes umlauts and ß, plus the ASCII neighbours just outside A–Z and a–z
    // (@, [, `, {).
    for (QChar ch : QStringLiteral("0äÄß@[`{ "))
        EXPECT_FALSE(IsLetterChar(ch)) << int(ch.unicode());
}

TEST(StringUtils, FloatToPointStrWritesShortestFormWithPoint)
{
    // Output always uses a point and the shortest text that reads back as the same double. For
    // example, 0.1 + 0.2 keeps all 17 significant digits, whole values drop the fraction, and 1e20
    // switches to exponent form.
    const struct {
        double value;
        QString expected;
    } cases[] = {
        {12.5, QStringLiteral("12.5")},
        {-0.75, QStringLiteral("-0.75")},
        {100000.0, QStringLiteral("100000")},
        {0.1 + 0.2, QStringLiteral("0.30000000000000004")},
        {1234.45, QStringLiteral("1234.45")},
        {0.0, QStringLiteral("0")},
        {1e20, QStringLiteral("1e+20")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToPointStr(c.value), c.expected) << c.value;
}

TEST(StringUtils, FloatToPointStrIgnoresAGermanDefaultLocale)
{
    // The default is captured first and restored before the assertion, so a failing check cannot
    // leave the German locale in place for later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = FloatToPointStr(12.5);
    QLocale::setDefault(previous);
    EXPECT_EQ(text, QStringLiteral("12.5"));
}

} // namespace
} // namespace qel
