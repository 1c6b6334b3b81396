// What a rich-text object of a report shows for a stored memo text.

#include "reports/RichTextContent.h"

#include <gtest/gtest.h>

using namespace qel::reports;

TEST(RichTextContent, RtfKeepsItsTextAndFormattingAndPlainTextItsLines)
{
    // Code page 1252 with escaped characters, a bold group and a right-aligned second paragraph.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}"
                                       "\\f0\\fs20 Kleingartenverein \\b Gr\\'fcne Aue\\b0  e.V.\\par "
                                       "\\qr Stra\\'dfe 1\\par}");
    // Plain text keeps the characters, turns each paragraph break into a line break and drops the
    // trailing one.
    EXPECT_EQ(richTextToPlain(rtf), QStringLiteral("Kleingartenverein Grüne Aue e.V.\nStraße 1"));
    const QString html = richTextToHtml(rtf);
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("align=\"right\""))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("fonttbl")));

    // Text that is not RTF comes back as it is.
    EXPECT_EQ(richTextToPlain(QStringLiteral("Zeile 1\nZeile 2")), QStringLiteral("Zeile 1\nZeile 2"));
}
