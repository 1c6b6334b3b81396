/*
 * Tests the IBAN helpers: the mod-97 validity check with per-country lengths, grouping for print,
 * the raw mod-97 remainder of a digit string, building a German IBAN from BIC, bank code and
 * account, and cleaning and explaining typed input. Most tests are tables of literal cases fed
 * through one helper, with the offending input streamed into each failure. The mod-97 test also
 * compares the helper with a local long-division reference on random digit strings. The tests
 * share no state, so their order does not matter.
 */
#include "QtPrinters.h"

#include "payments/bank/Iban.h"
#include "foundation/core/Error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace qel;

namespace {

// Converts from UTF-8, so that non-ASCII cases such as the umlaut or the dotless i reach the
// helpers as one character each.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// One validation case: the input, the verdict CheckIBAN must give, and a label that SCOPED_TRACE
// prints with any failure.
struct CheckCase {
    const char* iban;
    bool valid;
    const char* what;
};

TEST(IbanCheck, AcceptsValidIbansOfEveryLengthAndRefusesTheRest)
{
    // Valid cases run from 5 to 34 characters and include lower and mixed case. Invalid cases
    // cover one-digit changes, swaps, a wrong length for a country with a registered length, fewer
    // than 5 or more than 34 characters, blanks, punctuation and non-ASCII letters. Unlike
    // NormalizeIBAN, CheckIBAN accepts no blanks at all.
    const CheckCase cases[] = {
        {"NO9386011117947", true, "Norway, 15"},
        {"BE68539007547034", true, "Belgium, 16"},
        {"DE89370400440532013000", true, "Germany, 22"},
        {"GB29NWBK60161331926819", true, "United Kingdom, 22 with letters"},
        {"FR1420041010050500013M02606", true, "France, 27"},
        {"MT84MALT011000012345MTLCAST001S", true, "Malta, 31"},
        {"LC55HEMM000100010012001200023015", true, "Saint Lucia, 32"},
        {"XY601", true, "5 characters, check digits fit"},
        {"XY46MALT011000012345MTLCAST001S123", true, "34 characters of a country without a registered length"},
        {"de89370400440532013000", true, "lower case"},
        {"fr1420041010050500013m02606", true, "lower case letters inside"},
        {"Lc55hEmM000100010012001200023015", true, "mixed case"},

        {"DE88370400440532013000", false, "wrong check digits"},
        {"DE89370400440532013001", false, "one digit changed"},
        {"DE89370400440532031000", false, "two digits swapped"},
        {"GB29NWBK60161331926818", false, "wrong check digits, foreign"},
        {"MT84MALT011000012345MTLCAST001T", false, "one letter changed"},
        {"DE5137040044053201300", false, "German with 21 characters although the check digits fit"},
        {"DE543704004405320130001", false, "German with 23 characters although the check digits fit"},
        {"MT71MALT011000012345MTLCAST001S1234", false, "35 characters although the check digits fit"},
        {"XY60", false, "4 characters"},
        {"", false, "empty"},
        {"DE89 370400440532013000", false, "a blank inside"},
        {"DE89 3704 0044 0532 0130 00", false, "printed in groups"},
        {"NO93 86011117947", false, "a blank inside, foreign"},
        {" BE68539007547034", false, "a leading blank"},
        {"BE68539007547034 ", false, "a trailing blank"},
        {"BE68-539007547034", false, "a hyphen"},
        {"BE68539007547O34", false, "letter O for a zero"},
        {"GB37NWBKı0161331926819", false, "dotless i, which upper-cases to I elsewhere"},
        {"GB37NWBKÄ0161331926819", false, "umlaut"},
        {"BE68\t539007547034", false, "a tab"},
        // The sum fits in each of these, the IBAN does not (and the first two break the banks' schemas).
        {"DEA1370400440000000056", false, "a letter among the check digits"},
        {"12340000000057", false, "no country letters"},
        {"AT5012345678901234567", false, "Austrian with 21 characters"},
        {"MT63MALT011000012345MTLCAST001S123", false, "Maltese with 34 characters"},
        {"DE00370400441000000026", false, "check digits 00 for 97"},
        {"DE01370400441000000008", false, "check digits 01 for 98"},
    };
    for (const CheckCase& c : cases) {
        // Keeps the case label in the output of every failing expectation within this iteration.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckIBAN(S(c.iban)), c.valid) << c.iban;
    }
    // The dotless-i case is genuine: with a plain I it is valid.
    EXPECT_TRUE(CheckIBAN(QStringLiteral("GB37NWBKI0161331926819")));
}

TEST(IbanFormat, GroupsOfFourWithoutCuttingAnything)
{
    // Blanks anywhere are dropped and the rest is printed in groups of four, with a shorter last
    // group: 15 characters give 4+4+4+3. Input of only blanks prints as empty.
    const std::pair<const char*, const char*> cases[] = {
        {"DE89370400440532013000", "DE89 3704 0044 0532 0130 00"},
        {"DE89 37040044 0532013000", "DE89 3704 0044 0532 0130 00"},
        {"  DE89 3704 0044 0532 0130 00 ", "DE89 3704 0044 0532 0130 00"},
        {"NO9386011117947", "NO93 8601 1117 947"},
        {"BE68539007547034", "BE68 5390 0754 7034"},
        {"FR1420041010050500013M02606", "FR14 2004 1010 0505 0001 3M02 606"},
        {"XK7212345678901234567890123456", "XK72 1234 5678 9012 3456 7890 1234 56"},
        {"MT84MALT011000012345MTLCAST001S", "MT84 MALT 0110 0001 2345 MTLC AST0 01S"},
        {"LC55HEMM000100010012001200023015", "LC55 HEMM 0001 0001 0012 0012 0002 3015"},
        {"MT63MALT011000012345MTLCAST001S123", "MT63 MALT 0110 0001 2345 MTLC AST0 01S1 23"},
        {"XY601", "XY60 1"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(FormatIBAN(S(input)), S(expected)) << input;
}

// The remainder by long division in blocks of 16 digits: 97 * 10^16 still fits 64 bits.
int blockwiseRemainder(const std::string& digits)
{
    // The remainder carried from one block to the next is always below 97, and that keeps the
    // product in the update within range. Worked: "12345" is a single block with scale 10^5, so
    // 12345 % 97 = 26. A 17-digit string adds a second, one-digit block with scale 10.
    std::uint64_t remainder = 0;
    for (std::size_t i = 0; i < digits.size(); i += 16) {
        const std::string block = digits.substr(i, 16);
        // The scale is 10 to the power of the block's length, so a shorter last block shifts the
        // carried remainder only by its own digit count.
        std::uint64_t scale = 1;
        for (std::size_t k = 0; k < block.size(); ++k)
            scale *= 10;
        // stoull reads leading zeros, so a block such as "0000000000000097" counts as 97.
        remainder = (remainder * scale + std::stoull(block)) % 97;
    }
    return int(remainder);
}

// The known remainders cover zero, 96, 97, leading zeros and the German example. The random
// strings are then checked against blockwiseRemainder.
TEST(IbanMod97, AgreesWithBigIntegerResultsOnLongInputs)
{
    // Remainders computed with arbitrary-precision integers.
    const std::pair<const char*, int> known[] = {
        {"0", 0},
        {"96", 96},
        {"97", 0},
        {"000000000000000000000000000000000000000097", 0},
        {"370400440532013000131400", 9}, // DE00 with its bank code and account: 98 - 9 = 89
        {"5260181590830166131860913909960", 15},
        {"1234567890123456789012345678901234567890", 28},
        {"30824628194821993518190937865797543231948757491186", 68},
        {"2527601895559797114710497465075291703423667127684268465632122330792440268599528907866661760313721590", 60},
        {"1092815901396245957117777412154728038528084148525388853933633875004743957551313735379907511637265167"
         "6122202972997528820018263304348395486205798682828807290222791805888718033401878017598983478878384837"
         "2616751361341252427316723268656355150587706589481131144024264628897514026140141931417058649208312402",
         93},
    };
    for (const auto& [digits, remainder] : known)
        EXPECT_EQ(Mod97Digits(S(digits)), remainder) << digits;

    // The fixed seed gives the same strings on every run, so a failure can be replayed. Lengths up
    // to 200 cross the reference's 16-digit block boundary many times.
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 200);
    for (int run = 0; run < 500; ++run) {
        std::string digits;
        for (int n = length(random); n > 0; --n)
            digits += char('0' + digit(random));
        // ASSERT stops at the first mismatch instead of reporting up to 500 of them.
        ASSERT_EQ(Mod97Digits(QString::fromStdString(digits)), blockwiseRemainder(digits)) << digits;
    }
}

TEST(IbanMod97, RefusesEverythingButDigits)
{
    // Empty input, signs, blanks, a decimal point and non-ASCII digits must each throw Error
    // rather than yield a remainder.
    for (const char* text : {"", "12a4", "-5", "+5", " 5", "5 ", "1.0", "١٢"}) {
        EXPECT_THROW(Mod97Digits(S(text)), Error) << text;
    }
}

TEST(IbanBuild, GermanIbanFromBankCodeAndAccount)
{
    // The country comes from letters five and six of the BIC, and the account is left-padded with
    // zeros to ten digits. The result keeps the bank code and the account as separate groups.
    // FormatIBAN is therefore needed for the standard grouping, and the blanks must be removed
    // before CheckIBAN.
    const QString built = BuildIBAN(QStringLiteral("COBADEFFXXX"), QStringLiteral("37040044"), QStringLiteral("532013000"));
    EXPECT_EQ(built, QStringLiteral("DE89 37040044 0532013000"));
    EXPECT_EQ(FormatIBAN(built), QStringLiteral("DE89 3704 0044 0532 0130 00"));
    EXPECT_TRUE(CheckIBAN(QString(built).remove(QLatin1Char(' '))));
}

TEST(IbanBuild, CasesAndPadding)
{
    struct Case {
        const char* bic;
        const char* bankCode;
        const char* account;
        const char* iban;
    };
    // A lower-case BIC and blanks inside the account are accepted. Extra leading zeros are cut
    // back to ten digits, and letters in the account are upper-cased. An empty argument gives an
    // empty result rather than an error. Check digits below ten keep their zero.
    const Case cases[] = {
        {"cobadeff", "37040044", "532 013 000", "DE89 37040044 0532013000"},
        {"COBADEFF", "37040044", "000000532013000", "DE89 37040044 0532013000"},
        {"COBADEFF", "37040044", "6", "DE03 37040044 0000000006"}, // check digits below ten keep their zero
        {"COBADEFF", "37040044", "12345abc", "DE28 37040044 0012345ABC"},
        {"", "37040044", "532013000", ""},
        {"COBADEFF", "", "532013000", ""},
        {"COBADEFF", "37040044", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildIBAN(S(c.bic), S(c.bankCode), S(c.account)), S(c.iban)) << c.bic << " " << c.bankCode << " " << c.account;
}

TEST(IbanBuild, EveryBuiltIbanPassesTheCheck)
{
    // Five bank codes by five accounts give 25 IBANs. Each must be 22 characters long once the
    // blanks are gone and must pass the full check, from one-digit to ten-digit accounts.
    const char* bankCodes[] = {"37040044", "10020030", "50010517", "76026000", "00000001"};
    const char* accounts[] = {"1", "532013000", "9999999999", "0000000097", "4711"};
    for (const char* bankCode : bankCodes) {
        for (const char* account : accounts) {
            const QString iban = BuildIBAN(QStringLiteral("MARKDEF1100"), S(bankCode), S(account)).remove(QLatin1Char(' '));
            EXPECT_EQ(iban.size(), 22) << bankCode << " " << account;
            EXPECT_TRUE(CheckIBAN(iban)) << iban;
        }
    }
}

TEST(IbanBuild, ABankCodeOfOtherThanEightDigitsIsNamed)
{
    // try/catch is used instead of EXPECT_THROW because the message must name the rejected bank
    // code and state the required eight digits.
    try {
        BuildIBAN(QStringLiteral("COBADEFF"), QStringLiteral("3704004"), QStringLiteral("532013000"));
        // Reached only if BuildIBAN returned instead of throwing.
        FAIL() << "an IBAN was built from a seven-digit bank code";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("3704004")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("acht Ziffern")) << e.message().toStdString();
    }
}

TEST(IbanInput, PastedBlanksOfEveryKindAreRemoved)
{
    // The inputs contain no-break spaces, zero-width spaces, a narrow no-break space, a tab, a
    // newline and a byte order mark. Each of these must vanish and the letters must be
    // upper-cased, giving the same 22 characters.
    const char* typed[] = {
        "DE89 3704 0044 0532 0130 00",         "de89370400440532013000",
        "DE89\u00A03704\u00A00044\u00A00532\u00A00130\u00A000", "\u200BDE89370400440532013000\u200B",
        "DE89\u202F3704 0044\t0532 0130 00\n",  "\uFEFFDE89 3704 0044 0532 0130 00",
    };
    for (const char* text : typed) {
        EXPECT_EQ(NormalizeIBAN(S(text)), QStringLiteral("DE89370400440532013000")) << text;
        EXPECT_TRUE(IbanProblem(NormalizeIBAN(S(text))).isEmpty()) << text;
    }
}

TEST(IbanInput, TheProblemIsSaid)
{
    // Each expected text is a fragment that the message must contain. Length messages name the
    // country, the registered length and the actual length. A swap is reported apart from plain
    // wrong check digits, and bad characters are quoted. Check digits outside 02 to 98 are named
    // even when the sum fits.
    const struct { const char* iban; const char* says; } cases[] = {
        {"DE8937040044053201300", "Eine IBAN aus DE hat 22 Stellen, diese hat 21."},
        {"DE893704004405320130000", "Eine IBAN aus DE hat 22 Stellen, diese hat 23."},
        {"FR142004101005050001302606", "Eine IBAN aus FR hat 27 Stellen, diese hat 26."},
        {"DE89370400440532013001", "Prüfziffern"},
        {"DE89370400440532031000", "vertauscht"},
        {"DE89-370400440532013000", "Zeichen \"-\""},
        {"DE8937O400440532013000", "Prüfziffern"},
        {"DE89 3704 0044 0532 0130 00", "Leerzeichen"},
        {"DEXX370400440532013000", "zwei Prüfziffern"},
        {"8937040044053201300000", "zwei Buchstaben ihres Landes"},
        {"XY60", "5 bis 34 Stellen, diese hat 4"},
        {"GB37NWBKÄ0161331926819", "Zeichen \"Ä\""},
        {"DEA1370400440000000056", "zwei Prüfziffern"},
        {"12340000000057", "zwei Buchstaben ihres Landes"},
        {"AT5012345678901234567", "Eine IBAN aus AT hat 20 Stellen, diese hat 21."},
        {"DE00370400441000000026", "zwischen 02 und 98, diese hat 00"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(IbanProblem(S(c.iban)).contains(S(c.says))) << c.iban << ": " << IbanProblem(S(c.iban)).toStdString();
    // Both a valid IBAN and empty input give no problem, so an empty field is not reported here.
    EXPECT_TRUE(IbanProblem(QStringLiteral("DE89370400440532013000")).isEmpty());
    EXPECT_TRUE(IbanProblem(QString()).isEmpty());
    // A foreign IBAN that the check accepts has no problem, whatever its length.
    EXPECT_TRUE(IbanProblem(QStringLiteral("XY601")).isEmpty());
    // IbanLengthOf ignores case and returns 0 for a country without a registered length. For such
    // a country IbanProblem only asks for 5 to 34 characters.
    EXPECT_EQ(IbanLengthOf(QStringLiteral("de")), 22);
    EXPECT_EQ(IbanLengthOf(QStringLiteral("XY")), 0);
}

TEST(IbanBuild, RefusesWhatCannotMakeAnIban)
{
    // Malformed non-empty arguments throw, unlike the empty arguments that return an empty string.
    // An account with more than ten significant digits is refused rather than cut.
    const char* cases[][3] = {
        {"COBADEFF", "3704 0044", "532013000"},   // blank in the bank code
        {"COBADEFF", "37040044", "532-013-000"},  // hyphens in the account
        {"COBADEFF", "37040044", "5320130ö0"},    // umlaut
        {"COBA", "37040044", "532013000"},        // no country letters
        {"COBA12FF", "37040044", "532013000"},    // digits where the country belongs
        {"COBADEFF", "37040044", "12345678901"},  // eleven digits: no digit may be dropped
        {"COBADEFF", "1002003a", "532013000"},    // a letter in the bank code
        {"COBADEFF", "3704004", "532013000"},     // seven digits
        {"COBADEFF", "370400440", "532013000"},   // nine digits
    };
    for (const auto& c : cases)
        EXPECT_THROW(BuildIBAN(S(c[0]), S(c[1]), S(c[2])), Error) << c[0] << " " << c[1] << " " << c[2];
}

} // namespace
