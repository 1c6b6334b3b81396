#include "foundation/util/RtfText.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// As WordPad saves a short letter text.
const char* const kWordPadLetter =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1031"
    "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang7 Sehr geehrte Frau M\\'fcller,\\par\r\n"
    "die Pacht f\\'fcr Parzelle 12 betr\\'e4gt \\b 123,45 \\'80\\b0 .\\par\r\n"
    "Mit freundlichen Gr\\'fc\\'dfen\\line Der Vorstand\\par\r\n"
    "\\par\r\n"
    "}\r\n";

// The CRLF line ends between the RTF lines add nothing, and the last two \par leave no empty
// lines. The blank that ends \b0 is swallowed, so the Euro sign sits right before the full stop.
TEST(RtfText, WordPadTextBecomesPlainLines)
{
    EXPECT_EQ(RtfToPlainText(QString::fromLatin1(kWordPadLetter)),
              QStringLiteral("Sehr geehrte Frau Müller,\n"
                             "die Pacht für Parzelle 12 beträgt 123,45 €.\n"
                             "Mit freundlichen Grüßen\nDer Vorstand"));
}

TEST(RtfText, ControlSequences)
{
    const struct {
        const char* rtf;
        QString expected;
    } cases[] = {
        {"{\\rtf1 a\\tab b}", QStringLiteral("a\tb")},
        {"{\\rtf1 \\\\ \\{x\\}}", QStringLiteral("\\ {x}")},
        {"{\\rtf1 Stra\\u223?e}", QStringLiteral("Straße")},
        {"{\\rtf1\\uc2 \\u8364\\'80\\'80 5}", QStringLiteral("€ 5")},
        {"{\\rtf1\\uc0 \\u8364 5}", QStringLiteral("€5")},
        {"{\\rtf1 \\u-3913?}", QString(QChar(0xF0B7))},
        {"{\\rtf1 {\\stylesheet{\\s0 Normal;}}{\\info{\\author Kassierer}}x}", QStringLiteral("x")},
        {"{\\rtf1 {\\*\\unknowndestination ignored {nested}}y}", QStringLiteral("y")},
        {"{\\rtf1 \\fs24\\cf1 z\\fs20  }", QStringLiteral("z")},
        {"{\\rtf1 Ende   \\par\\par  }", QStringLiteral("Ende")},
        {"{\\rtf1 \\ldblquote Hallo\\rdblquote}", QStringLiteral("\u201CHallo\u201D")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtfToPlainText(QString::fromLatin1(c.rtf)), c.expected) << c.rtf;
}

TEST(RtfText, OtherTextsStayUnchanged)
{
    // One leading blank is enough to stop a text from being read as RTF, and a null QString comes
    // back as itself.
    for (const QString& text : {QString(), QStringLiteral("Nur Text  \n"), QStringLiteral("{\\rt kein RTF}"),
                                QStringLiteral(" {\\rtf1 davor ein Blank}")})
        EXPECT_EQ(RtfToPlainText(text), text) << qPrintable(text);
}

} // namespace
} // namespace qel
