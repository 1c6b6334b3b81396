// The placeholders of the invoice mail, replaced at their first place only.

#include "billing/InvoiceMailing.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Builds the values for one case. Every field except the salutation is fixed, so the expected
// texts differ only in how the salutation and its greeting come out.
MailTextValues mailValues(const char* salutation)
{
    MailTextValues v;
    v.name = QStringLiteral("Müller");
    v.vorname = QStringLiteral("Jörg");
    v.year = QStringLiteral("2024");
    v.dueDate = QStringLiteral("15.03.2024");
    v.total = QStringLiteral("1.234,50");
    v.salutation = QString::fromUtf8(salutation);
    // The letter salutation is chosen by exact comparison. Only "Frau" gives "Sehr geehrte Frau";
    // "Herr", "Familie", "Herr und Frau" and the empty string all give "Sehr geehrter Herr", as
    // the [BANREDE] cases show.
    v.letterSalutation = QString::fromUtf8(salutation) == QLatin1String("Frau") ? QStringLiteral("Sehr geehrte Frau")
                                                                                : QStringLiteral("Sehr geehrter Herr");
    return v;
}

TEST(InvoiceMailText, PlaceholdersAndGreeting)
{
    // Each case gives a template, a salutation and the expected text. For "Herr" and
    // "Gartenfreund", the "geehrte" just before [ANREDE] becomes "geehrter". An empty salutation
    // becomes "Damen und Herren", and the name placeholders before its comma are dropped. Each
    // placeholder is replaced only at its first place, so "[NAME] [NAME]" gives "Müller [NAME]".
    const struct {
        const char* text;
        const char* salutation;
        const char* expected;
    } cases[] = {
        {"Sehr geehrte [ANREDE] [NAME],", "Herr", "Sehr geehrter Herr Müller,"},
        {"Sehr geehrte [ANREDE] [NAME],", "Frau", "Sehr geehrte Frau Müller,"},
        {"Sehr geehrte [ANREDE] [NAME],", "Familie", "Sehr geehrte Familie Müller,"},
        {"Sehr geehrte [ANREDE] [NAME],", "Herr und Frau", "Sehr geehrte Herr und Frau Müller,"},
        {"Sehr geehrte [ANREDE] [NAME],", "", "Sehr geehrte Damen und Herren,"},
        {"Sehr geehrte [ANREDE] [VORNAME] [NAME], [NAME]", "", "Sehr geehrte Damen und Herren, Müller"},
        {"Sehr geehrte [ANREDE],", "", "Sehr geehrte Damen und Herren,"},
        // The salutation alone, followed by a comma or a line break.
        {"Sehr geehrte [ANREDE],", "Frau", "Sehr geehrte Frau,"},
        {"Sehr geehrte [ANREDE]\n[NAME]", "Frau", "Sehr geehrte Frau\nMüller"},
        {"Sehr geehrte [ANREDE],", "Herr", "Sehr geehrter Herr,"},
        {"Sehr geehrte\n[ANREDE] [NAME]", "Herr", "Sehr geehrter\nHerr Müller"},
        {"Sehr geehrte [ANREDE] [NAME],", "Gartenfreund", "Sehr geehrter Gartenfreund Müller,"},
        {"Sehr geehrte [ANREDE] [NAME],", "Gartenfreundin", "Sehr geehrte Gartenfreundin Müller,"},
        // Only the greeting of the salutation agrees with it.
        {"Sehr geehrte Damen und Herren, [ANREDE]", "Herr", "Sehr geehrte Damen und Herren, Herr"},
        {"Liebe Frau Schulze, sehr geehrte [ANREDE] [NAME],", "Herr", "Liebe Frau Schulze, sehr geehrter Herr Müller,"},
        {"geehrte [VORNAME] [NAME]", "Herr", "geehrte Jörg Müller"}, // no salutation placeholder: unchanged
        {"[NAME] [NAME]", "Herr", "Müller [NAME]"},
        {"Rechnung [JAHR] über [SUMME] € bis [ZZIEL]; [JAHR]", "Herr",
         "Rechnung 2024 über 1.234,50 € bis 15.03.2024; [JAHR]"},
        {"[BANREDE] [NAME],", "Frau", "Sehr geehrte Frau Müller,"},
        {"[BANREDE] [NAME],", "Herr", "Sehr geehrter Herr Müller,"},
        {"Ohne Platzhalter", "Herr", "Ohne Platzhalter"},
    };
    // Each case gets fresh values. The template and salutation are streamed so a failing case can
    // be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(SubstituteMailtext(QString::fromUtf8(c.text), mailValues(c.salutation)), QString::fromUtf8(c.expected))
            << c.text << " / " << c.salutation;
}

// Stored settings hold line breaks as '#'. Reading turns each '#' into CRLF, and writing turns
// both LF and CRLF into a single '#'.
TEST(InvoiceMailText, StoredTextKeepsLineBreaksAsHash)
{
    EXPECT_EQ(mailTextFromSetting(QStringLiteral("Hallo#Welt")), QStringLiteral("Hallo\r\nWelt"));
    EXPECT_EQ(mailTextForSetting(QStringLiteral("Hallo\nWelt\r\nEnde")), QStringLiteral("Hallo#Welt#Ende"));
    // The default subject drops the club name's trailing blank; with no club name it has no dash
    // at all.
    EXPECT_EQ(defaultMailSubject(2024, QStringLiteral("KGV Sonnenblume e.V. ")),
              QStringLiteral("Rechnung 2024 - KGV Sonnenblume e.V."));
    EXPECT_EQ(defaultMailSubject(2024, QString()), QStringLiteral("Rechnung 2024"));
    EXPECT_EQ(defaultMailText(2024), QStringLiteral("Sehr geehrte Damen und Herren,\r\n\r\nIm Anhang erhalten Sie die "
                                                    "Rechnung für 2024\r\n"));
}

} // namespace
} // namespace qel
