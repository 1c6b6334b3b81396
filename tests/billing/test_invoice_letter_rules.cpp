// The rules the invoice and reminder letters share: salutation, payment target and texts,
// placeholders, remittance texts, file names, and the payment QR code's payload.

#include "billing/GiroCodePayload.h"
#include "billing/InvoiceLetterRules.h"
#include "reports/Placeholders.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Parses a decimal literal into Money and dereferences the result without a check, so every
// literal passed in must parse.
Money amount(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// A compact IBAN without blanks, shared by the GiroCode tests as the valid sender account.
const QString Iban = QStringLiteral("DE02120300000000202051");

} // namespace

TEST(InvoiceLetterRules, SalutationOfMemberAndPartner)
{
    // Fields: the member's salutation, surname and first name; the partner's three; the two J/N
    // flags; and the expected "salutation|names".
    struct Case {
        const char *anrede, *name, *vorname, *panrede, *pname, *pvorname, *smp, *sverh, *expected;
    };
    // Read from the cases: the partner is named only when both flags are J. The joint salutation
    // then depends on the classes of both salutations, and other surnames or a second flag of N
    // name both people in full.
    const Case cases[] = {
        // Not co-leasing: the member alone, whatever the partner fields hold; Herr → Herrn.
        {"Herr", "Meier", "Hans", "Frau", "Meier", "Erika", "N", "J", "Herrn|Hans Meier"},
        {"Herrn", "Meier", "Hans", "", "", "", "", "", "Herrn|Hans Meier"},
        {"Herr Dr.", "Meier", "Hans", "", "", "", "N", "N", "Herrn Dr.|Hans Meier"},
        {"Frau  ", "Schulz", "Anna", "Herr", "Schulz", "Udo", "N", "J", "Frau|Anna Schulz"},
        // Married, same surname: the example, and every class of the member's salutation.
        {"Herr", "Meier", "Hans", "Frau", "Meier", "Erika", "J", "J", "Frau und Herrn|Erika und Hans Meier"},
        {"Frau", "Meier", "Erika", "Herr", "Meier", "Hans", "J", "J", "Frau und Herrn|Erika und Hans Meier"},
        {"Frau", "Meier", "Erika", "Frau", "Meier", "Eva", "J", "J", "Gartenfreunde|Erika und Eva Meier"},
        {"Herr", "Meier", "Hans", "Herr", "Meier", "Max", "J", "J", "Gartenfreunde|Max und Hans Meier"},
        {"Gartenfreundin", "Lang", "Ute", "Gfrd.", "Lang", "Olaf", "J", "J", "Gartenfreunde|Ute und Olaf Lang"},
        {"Gfrdn.", "Lang", "Ute", "Herr", "Lang", "Olaf", "J", "J", "Gartenfreunde|Ute und Olaf Lang"},
        {"Gartenfreund", "Lang", "Olaf", "Gfrdn.", "Lang", "Ute", "J", "J", "Gartenfreunde|Ute und Olaf Lang"},
        {"Gfrd.", "Lang", "Olaf", "Frau", "Lang", "Ute", "J", "J", "Gartenfreunde|Ute und Olaf Lang"},
        {"Familie", "Lang", "Olaf", "Frau", "Lang", "Ute", "J", "J", "Familie|Olaf Lang"},
        // Comparisons are case-sensitive: "frau" is no class.
        {"frau", "Lang", "Ute", "Herr", "Lang", "Olaf", "J", "J", "frau|Ute Lang"},
        // Co-leasing, but not married or another surname: both in full.
        {"Herr", "Meier", "Hans", "Frau", "Schulz", "Erika", "J", "J", "Herrn und Frau|Hans Meier und Erika Schulz"},
        {"Herr", "Meier", "Hans", "Frau", "Meier", "Erika", "J", "N", "Herrn und Frau|Hans Meier und Erika Meier"},
    };
    for (const Case& c : cases) {
        // Converts the UTF-8 literals so that umlauts survive.
        const auto u = [](const char* s) { return QString::fromUtf8(s); };
        // Get_AnredeName returns the salutation line and the name line joined by '|'.
        EXPECT_EQ(Get_AnredeName(u(c.anrede), u(c.name), u(c.vorname), u(c.panrede), u(c.pname), u(c.pvorname), u(c.smp),
                                 u(c.sverh)),
                  u(c.expected))
            << c.anrede << " " << c.vorname << " / " << c.panrede << " " << c.pvorname;
    }
    // salutationLines splits the combined text at '|' and trims the trailing blanks from the name.
    const SalutationLines lines = salutationLines(QStringLiteral("Frau und Herrn|Erika und Hans Meier  "));
    EXPECT_EQ(lines.salutation, QStringLiteral("Frau und Herrn"));
    EXPECT_EQ(lines.name, QStringLiteral("Erika und Hans Meier"));
}

TEST(InvoiceLetterRules, PaymentTargetOfInvoicesAndReminders)
{
    // The print date, which every case without a later target falls back to.
    const QDate printed(2024, 3, 1);
    // Days after printing, the fixed date, the target stored in the header, and the expected
    // target.
    struct Case {
        int days;
        QDate fixed, header, expected;
    };
    // Traced: 14 days gives Mar 15. With 0 days, a fixed Mar 10 after printing is used, but a
    // fixed Feb 20 falls back to the print date. Negative days also give the print date. A header
    // target wins over days and fixed date, even Jan 31, which lies before printing.
    const Case cases[] = {
        {14, {}, {}, QDate(2024, 3, 15)},
        {0, QDate(2024, 3, 10), {}, QDate(2024, 3, 10)},
        {0, QDate(2024, 2, 20), {}, printed},
        {-3, {}, {}, printed},
        {14, QDate(2024, 3, 10), QDate(2024, 4, 30), QDate(2024, 4, 30)},
        {0, QDate(2024, 3, 10), QDate(2024, 1, 31), QDate(2024, 1, 31)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoicePaymentTarget(printed, c.days, c.fixed, c.header), c.expected) << c.days;
    // Reminders: 10 days after Apr 1 gives Apr 11, a fixed Apr 20 is used, and a fixed Mar 20
    // earlier than the reminder gives the reminder date itself.
    EXPECT_EQ(reminderPaymentTarget(QDate(2024, 4, 1), 10, {}), QDate(2024, 4, 11));
    EXPECT_EQ(reminderPaymentTarget(QDate(2024, 4, 1), 0, QDate(2024, 4, 20)), QDate(2024, 4, 20));
    EXPECT_EQ(reminderPaymentTarget(QDate(2024, 4, 1), 0, QDate(2024, 3, 20)), QDate(2024, 4, 1));
    // Never before the latest due date of the reminded invoices.
    EXPECT_EQ(reminderPaymentTarget(QDate(2024, 12, 16), 7, {}, QDate(2024, 12, 30)), QDate(2024, 12, 30));
    EXPECT_EQ(reminderPaymentTarget(QDate(2024, 12, 16), 0, QDate(2024, 12, 20), QDate(2024, 12, 30)), QDate(2024, 12, 30));
    // A latest due date of Dec 1 lies before Dec 23, so the 7-day target stands.
    EXPECT_EQ(reminderPaymentTarget(QDate(2024, 12, 16), 7, {}, QDate(2024, 12, 1)), QDate(2024, 12, 23));
}

TEST(InvoiceLetterRules, PaymentTexts)
{
    const QDate fixed(2024, 3, 10);
    // Payment kind (L for debit, Ü for transfer), debit text, target text, fixed date, and the
    // expected text.
    struct Case {
        const char *kind, *debit, *target;
        QDate fixed;
        const char* expected;
    };
    // Traced: with L, the debit text is used if given, else a fixed sentence. With Ü, the target
    // text is used; if it is empty, a default sentence with [DATUM] appears, but only when a fixed
    // date exists. Blank target texts count as empty.
    const Case cases[] = {
        {"L", "", "Bitte bis [DATUM]", fixed, "Die Rechnung wird per Lastschrift eingezogen."},
        {"L", "Abbuchung um den [DATUM]", "", {}, "Abbuchung um den [DATUM]"},
        {"Ü", "Abbuchung", "Bitte bis [DATUM] zahlen", {}, "Bitte bis [DATUM] zahlen"},
        {"Ü", "", "", fixed, "Zahlen Sie bitte ohne Abzüge bis zum [DATUM]"},
        {"Ü", "", "", {}, ""},
        {"", "", "  ", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoicePaymentText(QString::fromUtf8(c.kind), QString::fromUtf8(c.debit), QString::fromUtf8(c.target), c.fixed),
                  QString::fromUtf8(c.expected))
            << c.kind << " / " << c.target;
    // An empty reminder text falls back to the same default sentence that invoices use.
    EXPECT_EQ(reminderPaymentText(QString()), QStringLiteral("Zahlen Sie bitte ohne Abzüge bis zum [DATUM]"));
    EXPECT_EQ(reminderPaymentText(QStringLiteral("Sofort zahlen")), QStringLiteral("Sofort zahlen"));
}

// The payment code of an invoice asks for what is still open of its total, and is left out
// where the amount is collected by direct debit.
TEST(InvoiceLetterRules, CodeAmountAndDebit)
{
    // OSUMME holds the open positions and the unpaid reminder fees; the code asks for the
    // positions alone, never for more than their total.
    const struct {
        // Totals, OSUMME, and each reminder level's fee and paid part. Traced: OSUMME minus each
        // fee's unpaid rest, never counting a rest below 0, capped at the total. Examples: 27.50 −
        // 2.50 − 5.00 = 20.00, and 18.50 − max(0, 2.50 − 4.00) = 18.50. Negative results such as
        // −5.00 are kept.
        const char *total, *open, *fee1, *fee1Paid, *fee2, *fee2Paid, *expected;
    } cases[] = {
        {"57.85", "57.85", "0", "0", "0", "0", "57.85"},      // new
        {"57.85", "20.00", "0", "0", "0", "0", "20.00"},      // partly paid
        {"57.85", "0", "0", "0", "0", "0", "0"},              // paid
        {"57.85", "-5.00", "0", "0", "0", "0", "-5.00"},      // overpaid
        {"57.85", "60.35", "2.50", "0", "0", "0", "57.85"},   // a reminder fee open besides
        {"-12.00", "-12.00", "0", "0", "0", "0", "-12.00"},   // a credit
        {"100.00", "5.01", "5.00", "0", "0", "0", "0.01"},    // 99.99 paid, the fee open
        {"100.00", "5.00", "5.00", "0", "0", "0", "0"},       // the positions paid, the fee open
        {"57.85", "22.50", "2.50", "0", "0", "0", "20.00"},   // 37.85 paid, the fee open
        {"57.85", "23.00", "5.00", "2.00", "0", "0", "20.00"}, // the fee partly paid
        {"57.85", "27.50", "2.50", "0", "5.00", "0", "20.00"}, // both levels' fees open
        {"57.85", "25.00", "2.50", "2.50", "5.00", "0", "20.00"}, // the first fee paid, the second open
        {"57.85", "18.50", "2.50", "4.00", "0", "0", "18.50"},  // 1.50 paid beyond the fee counts for the positions
    };
    // The failure output lists every input, so a failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(invoiceCodeAmount({amount(c.total), amount(c.open), amount(c.fee1), amount(c.fee1Paid), amount(c.fee2),
                                     amount(c.fee2Paid)}),
                  amount(c.expected))
            << c.total << " / " << c.open << " / " << c.fee1 << " - " << c.fee1Paid << " / " << c.fee2 << " - " << c.fee2Paid;
    // Only L counts as debit, with surrounding blanks trimmed. Ü, B, R and the empty string do
    // not.
    EXPECT_TRUE(collectedByDebit(QStringLiteral("L")));
    EXPECT_TRUE(collectedByDebit(QStringLiteral(" L ")));
    for (const char* other : {"Ü", "B", "R", ""})
        EXPECT_FALSE(collectedByDebit(QString::fromUtf8(other))) << other;
}

TEST(InvoiceLetterRules, PlaceholdersFirstOccurrenceWithAndWithoutMasking)
{
    // In order: BIC, IBAN, creditor ID, mandate ID, plot list, date. The expected outputs show
    // [GNR] yields only "12 a" from "12 a, 13".
    const reports::PlaceholderValues values{QStringLiteral("GENODEF1DRS"), QStringLiteral("DE02 1203 0000 0000 2020 51"),
                                            QStringLiteral("DE98ZZZ09999999999"), QStringLiteral("M-0042"),
                                            QStringLiteral("12 a, 13"), QDate(2024, 3, 15)};
    // [DATUM] appears twice, and only its first occurrence is replaced.
    const QString text = QStringLiteral("[GNR] bis [DATUM] von [IBAN] ([BIC]), [GLÄUBIGER_ID]/[MANDANTEN_ID]; [DATUM]");
    EXPECT_EQ(reports::Fill_Platzhalter(text, values, false),
              QStringLiteral("12 a bis 15.03.2024 von DE02 1203 0000 0000 2020 51 (GENODEF1DRS), DE98ZZZ09999999999/M-0042; [DATUM]"));
    // With masking, the middle characters of the IBAN and BIC become X, while the creditor and
    // mandate IDs are printed unchanged.
    EXPECT_EQ(reports::Fill_Platzhalter(text, values, true),
              QStringLiteral("12 a bis 15.03.2024 von DE02 XXXX XXX XXX XXX XX20 51 (GEXXXXXF1DRS), DE98ZZZ09999999999/M-0042; [DATUM]"));
    reports::PlaceholderValues compact = values;
    compact.iban = Iban;
    // An IBAN given without blanks is grouped in the masked output as well.
    EXPECT_EQ(reports::Fill_Platzhalter(QStringLiteral("[IBAN]"), compact, true), QStringLiteral("DE02 XXXX XXX XXX XXX XX2051"));
}

TEST(InvoiceLetterRules, RemittanceTextsAndFileNames)
{
    // The number and the plot list are trimmed and joined as "Re. …, Grt. …, " followed by the
    // suffix.
    EXPECT_EQ(clubInvoiceRemittance(QStringLiteral("2400012301 "), QStringLiteral("12 a; 13 "), QStringLiteral("APP")),
              QStringLiteral("Re. 2400012301, Grt. 12 a; 13, APP"));
    // A member without plots: no empty plot list.
    for (const char* none : {"", "  "})
        EXPECT_EQ(clubInvoiceRemittance(QStringLiteral("240012301"), QString::fromLatin1(none), QStringLiteral("APP")),
                  QStringLiteral("Re. 240012301, APP"));
    // The federation remittance keeps the blank inside the number and adds the suffix after one
    // blank.
    EXPECT_EQ(federationInvoiceRemittance(QStringLiteral("2400042 01"), QStringLiteral("APP")), QStringLiteral("2400042 01 APP"));
    EXPECT_EQ(clubReminderRemittance(QStringLiteral("M1"), QStringLiteral("2400012301"), QStringLiteral("Müller"),
                                     QStringLiteral("Jörg"), QStringLiteral("APP")),
              QStringLiteral("Mahn. M1 Re. 2400012301, Müller Jörg, APP"));
    EXPECT_EQ(federationReminderRemittance(QStringLiteral("M2"), QStringLiteral("2400042 01 "), QStringLiteral("KGV Süd"),
                                           QStringLiteral("APP")),
              QStringLiteral("Mahnung M2 Re. 2400042 01 KGV Süd APP"));
    // Level 1 gives M1, and every level from 2 upward gives M2 (7 → M2).
    EXPECT_EQ(reminderLevelText(1), QStringLiteral("M1"));
    EXPECT_EQ(reminderLevelText(2), QStringLiteral("M2"));
    EXPECT_EQ(reminderLevelText(7), QStringLiteral("M2"));
    // The parts are trimmed and joined by underscores, blanks inside parts become underscores, and
    // umlauts stay. Slashes also become underscores, so "../../etc" leaves no path separator. An
    // empty first name still leaves the underscore before ".pdf".
    EXPECT_EQ(invoicePdfName(QStringLiteral("2400012301 "), QStringLiteral("Müller "), QStringLiteral("Hans Jörg")),
              QStringLiteral("2400012301_Müller_Hans_Jörg.pdf"));
    EXPECT_EQ(invoicePdfName(QStringLiteral("A-2401"), QStringLiteral("../../etc"), QString()),
              QStringLiteral("A-2401_.._.._etc_.pdf"));
    EXPECT_EQ(reminderPdfName(QStringLiteral("M1"), QStringLiteral("von Bülow"), QStringLiteral("Ann")),
              QStringLiteral("Mahnung_M1_von_Bülow_Ann.pdf"));
}

TEST(InvoiceLetterRules, ASecondLetterOfTheSameNameGetsAFileOfItsOwn)
{
    // The name the two-part reminder letter would get if no other file already used it.
    const QString plain = QStringLiteral("Mahnung_M1_Müller_Hans.pdf");
    const struct {
        QStringList used;
        const char* distinction;
        const char* expected;
    } cases[] = {
        {{}, "18", "Mahnung_M1_Müller_Hans.pdf"},
        {{"Mahnung_M1_Müller_Jörg.pdf"}, "18", "Mahnung_M1_Müller_Hans.pdf"},
        {{plain}, "18", "Mahnung_M1_Müller_Hans_18.pdf"},
        {{plain}, " 0 07/1 ", "Mahnung_M1_Müller_Hans_0_07_1.pdf"},
        {{plain}, "", "Mahnung_M1_Müller_Hans_2.pdf"},
        {{plain, "Mahnung_M1_Müller_Hans_18.pdf"}, "18", "Mahnung_M1_Müller_Hans_2.pdf"},
        {{plain, "Mahnung_M1_Müller_Hans_2.pdf"}, "", "Mahnung_M1_Müller_Hans_3.pdf"},
    };
    // The plain name is returned while it is unused. Otherwise the distinction is added, trimmed,
    // with blanks and slashes turned into underscores (" 0 07/1 " → "_0_07_1"). If the distinction
    // is empty or its name is taken, a counter starts at 2 and takes the next free number.
    for (const auto& c : cases)
        EXPECT_EQ(unusedPdfName(plain, QString::fromLatin1(c.distinction), QSet<QString>(c.used.begin(), c.used.end())),
                  QString::fromUtf8(c.expected))
            << c.used.join(u',').toStdString() << " / " << c.distinction;
}

TEST(GiroCodePayloadRules, ElementsInOrderSeparatedByLineFeeds)
{
    // Lower-case IBAN and BIC with blanks must come out upper-case and compact.
    const GiroCode code = GiroCodePayload({QStringLiteral("KGV Süd e.V."), QStringLiteral("de02 1203 0000 0000 2020 51"),
                                           QStringLiteral("genodef1drs"), amount("12.50"), QStringLiteral("Re. 1, Grt. 12, APP")});
    ASSERT_TRUE(code.ok()) << code.problem.toStdString();
    // The elements follow each other in fixed order, separated by line feeds. The two elements
    // between amount and remittance are empty, and no line feed follows the last element.
    EXPECT_EQ(code.bytes(),
              QByteArray("BCD\n002\n1\nSCT\nGENODEF1DRS\nKGV S\xc3\xbc" "d e.V.\nDE02120300000000202051\nEUR12.5\n\n\nRe. 1, Grt. 12, APP"));
}

TEST(GiroCodePayloadRules, AmountsToTheCent)
{
    // The amount is "EUR" plus the value rounded half up to the cent, with trailing zeros dropped:
    // 12.345 → 12.35, 0.005 → 0.01, 5.00 → 5.
    const struct {
        const char* amount;
        const char* expected;
    } cases[] = {{"12.50", "EUR12.5"},  {"40.50", "EUR40.5"},   {"5.00", "EUR5"},          {"1000.00", "EUR1000"},
                 {"0.01", "EUR0.01"},   {"12.345", "EUR12.35"}, {"12.3449", "EUR12.34"},   {"0.005", "EUR0.01"},
                 {"1234567.8", "EUR1234567.8"}, {"999999999.99", "EUR999999999.99"}};
    for (const auto& c : cases) {
        // Without a BIC and without remittance text, the code is still valid.
        const GiroCode code = GiroCodePayload({QStringLiteral("KGV"), Iban, {}, amount(c.amount), {}});
        ASSERT_TRUE(code.ok()) << c.amount;
        EXPECT_EQ(code.fields.EUR, QString::fromLatin1(c.expected)) << c.amount;
    }
}

TEST(GiroCodePayloadRules, NoCodeAndTheReason)
{
    // One case per reason: a missing IBAN, an IBAN failing its check digits (last digit changed)
    // or too short, a blank name, an amount rounding to 0 or below (0.004 → 0.00), and one above
    // the upper limit.
    const struct {
        const char *name, *iban, *amount, *problem;
    } cases[] = {
        {"KGV", "", "10", "Kein Girocode: IBAN des Absenders fehlt"},
        {"KGV", "DE02120300000000202052", "10", "Kein Girocode: IBAN des Absenders ungültig"},
        {"KGV", "DE0212030000000020205", "10", "Kein Girocode: IBAN des Absenders ungültig"},
        {"  ", "DE02120300000000202051", "10", "Kein Girocode: Name des Absenders fehlt"},
        {"KGV", "DE02120300000000202051", "0", "Kein Girocode: Betrag 0 oder kleiner"},
        {"KGV", "DE02120300000000202051", "0.004", "Kein Girocode: Betrag 0 oder kleiner"},
        {"KGV", "DE02120300000000202051", "-5", "Kein Girocode: Betrag 0 oder kleiner"},
        {"KGV", "DE02120300000000202051", "1000000000", "Kein Girocode: Betrag über 999.999.999,99"},
    };
    for (const auto& c : cases) {
        const GiroCode code = GiroCodePayload({QString::fromUtf8(c.name), QString::fromUtf8(c.iban), {}, amount(c.amount), {}});
        EXPECT_FALSE(code.ok());
        EXPECT_EQ(code.problem, QString::fromUtf8(c.problem)) << c.name << " " << c.iban << " " << c.amount;
    }
}

TEST(GiroCodePayloadRules, BicNameAndRemittanceLimits)
{
    // A BIC of 8 or 11 characters is kept; any other length is left out (version 002 allows it).
    EXPECT_EQ(GiroCodePayload({QStringLiteral("KGV"), Iban, QStringLiteral("GENODEF1"), amount("1"), {}}).fields.BIC,
              QStringLiteral("GENODEF1"));
    // A 9-character BIC is dropped rather than rejected.
    EXPECT_EQ(GiroCodePayload({QStringLiteral("KGV"), Iban, QStringLiteral("GENODEF1D"), amount("1"), {}}).fields.BIC, QString());

    // The name keeps 70 characters, the remittance text 140; line breaks become blanks.
    const QString longName = QString(80, QChar(u'ä'));
    const GiroCode named = GiroCodePayload({longName, Iban, {}, amount("1"), QString(200, QChar(u'x'))});
    EXPECT_EQ(named.fields.NAMEZE, QString(70, QChar(u'ä')));
    EXPECT_EQ(named.fields.HINWEIS, QString(140, QChar(u'x')));
    EXPECT_LE(named.bytes().size(), GiroCodeMaxBytes);
    const GiroCode broken = GiroCodePayload({QStringLiteral("KGV\nSüd"), Iban, {}, amount("1"), QStringLiteral("Re. 1\r\nGrt. 2")});
    EXPECT_EQ(broken.fields.NAMEZE, QStringLiteral("KGV Süd"));
    EXPECT_EQ(broken.fields.HINWEIS, QStringLiteral("Re. 1  Grt. 2"));
    // Line breaks become blanks ("\r\n" gives two), so only the 10 separators between the 11
    // elements remain.
    EXPECT_EQ(broken.bytes().count('\n'), 10);

    // Multi-byte text is cut between characters so that the whole fits in 331 bytes.
    const GiroCode wide = GiroCodePayload({QString(70, QChar(u'€')), Iban, QStringLiteral("GENODEF1DRS"),
                                           amount("999999999.99"), QString(140, QChar(u'€'))});
    ASSERT_TRUE(wide.ok());
    EXPECT_LE(wide.bytes().size(), GiroCodeMaxBytes);
    // The payload falls short of the limit by at most 2 bytes: the cut drops only as many whole
    // characters as needed.
    EXPECT_GT(wide.bytes().size(), GiroCodeMaxBytes - 3);
    EXPECT_TRUE(wide.fields.HINWEIS.startsWith(QString(10, QChar(u'€'))));
    // Decoding and re-encoding yields the same bytes, so no character was cut in half.
    EXPECT_EQ(QString::fromUtf8(wide.bytes()).toUtf8(), wide.bytes()); // still valid UTF-8
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\xBB"); // a sunflower: two UTF-16 units
    const GiroCode flowers = GiroCodePayload({QString(70, QChar(u'€')), Iban, QStringLiteral("GENODEF1DRS"),
                                              amount("999999999.99"), emoji.repeated(140)});
    EXPECT_LE(flowers.bytes().size(), GiroCodeMaxBytes);
    // Each sunflower takes two UTF-16 units. An even length with no trailing high surrogate shows
    // the cut never splits a pair.
    EXPECT_EQ(flowers.fields.HINWEIS.size() % 2, 0);
    EXPECT_FALSE(flowers.fields.HINWEIS.back().isHighSurrogate());
}
