/*
 * Checks two address readers. recipientAddresses takes the address part of recipient lines.
 * parseAddressText splits a typed address text into name and address pairs, and throws an Error
 * for any entry it cannot use.
 */
#include "exchange/mail/MailAddress.h"

#include "foundation/core/Error.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(RecipientLines, NameSemicolonAddressOrAddressElseIgnored)
{
    const QStringList lines{
        QStringLiteral("Kleingartenverein Sonnenschein;vorstand@sonnenschein.example"),
        QStringLiteral("kasse@verband.example"),
        QStringLiteral("Hans Meier"),                 // neither ";" nor "@": ignored
        QStringLiteral("Nur Name;"),                  // nothing after ";": ignored
        QStringLiteral("Nur Name;   "),               // blanks only: ignored
        QStringLiteral(""),
        QStringLiteral("A;b@x.example;c@y.example"),  // the text after the FIRST ";"
        QStringLiteral("Ohne At;irgendwas"),          // ";" decides, "@" is not asked
        QStringLiteral("Mit Blanks; anna@x.example "), // taken unchanged
    };
    // The result keeps the order of the input lines. Five of the nine lines give an address, and
    // each is kept exactly as it stands after the first semicolon, blanks included.
    EXPECT_EQ(recipientAddresses(lines),
              (QStringList{QStringLiteral("vorstand@sonnenschein.example"), QStringLiteral("kasse@verband.example"),
                           QStringLiteral("b@x.example;c@y.example"), QStringLiteral("irgendwas"),
                           QStringLiteral(" anna@x.example ")}));
}

TEST(AddressText, SeparatorsNamesAndQuotes)
{
    // Commas and semicolons both separate entries, a comma inside quotes belongs to the name, and
    // empty entries between separators are dropped.
    const QList<MailAddress> parsed = parseAddressText(QStringLiteral(
        " a@x.example, \"Meier, Hans\" <hans@meier.example>; Jörg Müller <jm@example.org>,, ; b@y.example "));
    EXPECT_EQ(parsed, (QList<MailAddress>{{QString(), QStringLiteral("a@x.example")},
                                          {QStringLiteral("Meier, Hans"), QStringLiteral("hans@meier.example")},
                                          {QStringLiteral("Jörg Müller"), QStringLiteral("jm@example.org")},
                                          {QString(), QStringLiteral("b@y.example")}}));
    EXPECT_TRUE(parseAddressText(QStringLiteral("  ")).isEmpty());
}

TEST(AddressText, UnusableEntriesAreRefusedByName)
{
    // Each text has one defect: no at sign, two of them, an empty local or domain part, a blank,
    // CR LF followed by an SMTP command, or a blank inside angle brackets.
    for (const char* text : {"kein-at-zeichen", "a@b@c.example", "@x.example", "x@", "a b@x.example",
                             "a@x.example\r\nRCPT TO:c@y.example", "Name <a b@x.example>"}) {
        try {
            parseAddressText(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Error& e) {
            // Only the start of the message is fixed, so the rest of it may differ from entry to
            // entry.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ungültige E-Mail-Adresse"))) << text;
        }
    }
}

} // namespace
} // namespace qel
