/*
 * Checks the rich-text reader and writer against each other and against hand-written RTF.
 * Documents built with QTextCursor are written with writeRtf, read back with readRtf, and compared
 * paragraph by paragraph and run by run. The helpers flatten a QTextDocument into blocks, and each
 * block into Run records holding only the properties the tests compare, so a difference shows up
 * as one mismatched field. Other cases feed fixed RTF strings to the reader and check the raw
 * text, alignment, list membership and character formats it produces, and check that isRtf
 * recognises the opening marker.
 */
#include "foundation/richtext/RtfReader.h"
#include "foundation/richtext/RtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <gtest/gtest.h>

namespace qel::richtext {
namespace {

// One fragment of a block, reduced to the character properties the round trip compares.
struct Run {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString family;
    qreal points = 0;
    // Stays an invalid QColor when the fragment sets no foreground, so an unset colour and an
    // explicit black remain distinct.
    QColor colour;
};

// Takes the first entry of the format's family list, or an empty string when none is set;
// charFormat below always sets a one-entry list, so that entry is the whole family.
QString familyOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

QVector<Run> runsOf(const QTextBlock& block)
{
    QVector<Run> runs;
    // Each fragment is a maximal stretch of equal character format, so a run boundary in the
    // result means the format changed there.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        // Only a format that carries the foreground property yields a colour, so a reader that
        // adds an explicit colour where none was written fails the comparison.
        const QColor colour = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor();
        // Bold is any weight from DemiBold up, so a heavy weight other than exactly Bold still
        // counts as bold.
        runs.push_back({it.fragment().text(), f.fontWeight() >= QFont::DemiBold, f.fontItalic(),
                        f.fontUnderline(), familyOf(f), f.fontPointSize(), colour});
    }
    return runs;
}

QVector<QTextBlock> blocksOf(const QTextDocument& document)
{
    QVector<QTextBlock> blocks;
    // Walks by next() from the first block until it reaches the invalid block past the end.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        blocks.push_back(b);
    return blocks;
}

Qt::Alignment horizontal(const QTextBlock& block)
{
    // Masks off the vertical flags so only left, right, centre or justify is compared;
    // AlignHCenter | AlignTop compares as AlignHCenter.
    return block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

QTextCharFormat charFormat(const QString& family, qreal points, bool bold = false, bool italic = false,
                           bool underline = false, QColor colour = {})
{
    // Every compared property is set explicitly, including normal weight and false italic and
    // underline, so the original carries the same explicit values the reader has to produce.
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    // Colour is set only when valid, which matches the rule runsOf uses to report an unset colour.
    if (colour.isValid())
        f.setForeground(colour);
    return f;
}

// A letterhead as a treasurer formats it: a bold centred name, an italic line with
// umlauts and a colour, a right-aligned date line with a line break.
void buildSenderText(QTextDocument& document)
{
    QTextCursor cursor(&document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    // Typographic quotes and umlauts lie outside ASCII, so the writer has to escape them.
    cursor.insertText(QStringLiteral("Kleingärtnerverein „Süd“ e.V."), charFormat("Arial", 14, true));
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    // The left margin of 24 is compared after the round trip, so indents must survive as well.
    left.setLeftMargin(24);
    cursor.insertBlock(left);
    cursor.insertText(QStringLiteral("Straße der Gärten 5 · "), charFormat("Times New Roman", 10, false, true));
    // Braces and a backslash in the text are RTF control characters that must be escaped and
    // unescaped; the colour and underline make this a second run in the same paragraph.
    cursor.insertText(QStringLiteral("Öffnungszeiten {Mo}\\Fr"), charFormat("Times New Roman", 10, false, false, true, QColor(200, 0, 10)));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right);
    // The line separator stays inside one block, unlike a paragraph break; the tab, the en dash
    // and the euro sign each need their own escape.
    cursor.insertText(QStringLiteral("Kassenwart: Jürgen Weiß") + QChar(QChar::LineSeparator) + QStringLiteral("Tel. 0341\t12 34 – €"),
                      charFormat("Arial", 9, true, true));
}

TEST(RichText, RoundTripKeepsTextAndFormatting)
{
    QTextDocument original;
    buildSenderText(original);

    const QString rtf = writeRtf(original);
    QTextDocument copy;
    // readRtf fills the empty copy from the string that writeRtf returned.
    readRtf(rtf, copy);

    // toRawText keeps U+2028 and U+2029 unconverted, so a line break that came back as a paragraph
    // break fails here.
    EXPECT_EQ(copy.toRawText(), original.toRawText());
    const auto before = blocksOf(original);
    const auto after = blocksOf(copy);
    // The RTF is streamed into the failure message so a structural mismatch can be read straight
    // from the output.
    ASSERT_EQ(after.size(), before.size()) << qPrintable(rtf);
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(horizontal(after[i]), horizontal(before[i])) << "paragraph " << i;
        EXPECT_EQ(after[i].blockFormat().leftMargin(), before[i].blockFormat().leftMargin()) << "paragraph " << i;
        const auto runsBefore = runsOf(before[i]);
        const auto runsAfter = runsOf(after[i]);
        // ASSERT rather than EXPECT, because the loop below would index past the shorter run list.
        ASSERT_EQ(runsAfter.size(), runsBefore.size()) << "paragraph " << i << qPrintable(rtf);
        for (int r = 0; r < runsBefore.size(); ++r) {
            SCOPED_TRACE(qPrintable(runsBefore[r].text));
            EXPECT_EQ(runsAfter[r].text, runsBefore[r].text);
            EXPECT_EQ(runsAfter[r].bold, runsBefore[r].bold);
            EXPECT_EQ(runsAfter[r].italic, runsBefore[r].italic);
            EXPECT_EQ(runsAfter[r].underline, runsBefore[r].underline);
            EXPECT_EQ(runsAfter[r].family, runsBefore[r].family);
            // Exact comparison of qreal sizes; 14, 10 and 9 points are whole numbers of the half
            // points that RTF's \fs uses.
            EXPECT_EQ(runsAfter[r].points, runsBefore[r].points);
            EXPECT_EQ(runsAfter[r].colour, runsBefore[r].colour);
        }
    }
    // Written again, the text is the same: storing an unchanged sender text changes nothing.
    EXPECT_EQ(writeRtf(copy), rtf);
}

TEST(RichText, WrittenTextIsAsciiWithCodePageAndUnicodeEscapes)
{
    QTextDocument document;
    // ü, € and á exist in code page 1252 while ř does not, so the output mixes two kinds of
    // escape.
    document.setPlainText(QStringLiteral("Müller € Dvořák"));
    const QString rtf = writeRtf(document);

    // The header must declare ANSI with code page 1252.
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252")));
    // Every character of the output has to be 7-bit.
    for (const QChar ch : rtf)
        ASSERT_LT(ch.unicode(), 0x80) << qPrintable(rtf);
    EXPECT_TRUE(rtf.contains(QStringLiteral("M\\'fcller \\'80 Dvo\\u345?\\'e1k"))) << qPrintable(rtf);
}

TEST(RichText, BulletsSurviveTheRoundTrip)
{
    QTextDocument original;
    QTextCursor cursor(&original);
    cursor.insertText(QStringLiteral("Anlagen:"));
    cursor.insertBlock();
    // createList turns the current, second block into a disc list item; blocks inserted after it
    // inherit the list.
    cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("Satzung"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Gartenordnung"));
    cursor.insertBlock();
    // insertBlock put the fourth block into the list too, so it is removed before Ende is typed,
    // leaving plain, item, item, plain.
    original.lastBlock().textList()->remove(original.lastBlock());
    cursor.insertText(QStringLiteral("Ende"));

    QTextDocument copy;
    readRtf(writeRtf(original), copy);

    const auto blocks = blocksOf(copy);
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks[0].textList(), nullptr);
    ASSERT_NE(blocks[1].textList(), nullptr);
    // Both items must end up in the same QTextList, not in two separate lists.
    EXPECT_EQ(blocks[2].textList(), blocks[1].textList());
    EXPECT_EQ(blocks[3].textList(), nullptr);
    EXPECT_EQ(copy.toRawText(), original.toRawText());
}

// As Word writes a short letterhead: font table with character sets and alternative names,
// colour table, style sheet, generator, list text, a field, \'xx escapes and \uN.
const char* const kForeignLetterhead =
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch0\r\n"
    "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}\r\n"
    "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial{\\*\\falt Helvetica};}\r\n"
    "{\\f2\\fswiss\\fcharset238\\fprq2 Arial CE;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}\r\n"
    "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\f0\\fs24 \\snext0 Normal;}}\r\n"
    "{\\*\\generator Microsoft Word 16.0;}{\\info{\\title Briefkopf}{\\author Gesch\\'e4ftsstelle}}\r\n"
    "{\\*\\rsidtbl \\rsid123456}\\viewkind4\r\n"
    "\\pard\\plain \\qc \\li0\\ri0\\f1\\fs28\\cf2 {\\b\\insrsid123456 Verband der Gartenfreunde e.V.}\\par\r\n"
    "\\pard \\qr \\f1\\fs20\\cf1 {\\i Gesch\\'e4ftsstelle:} Hauptstra\\'dfe 1, 04103 Leipzig\\par\r\n"
    "\\pard \\ql {\\listtext\\f3\\'b7\\tab}\\ls1 Ansprechpartnerin: Frau Nov\\u225\\'e1kov\\u225? "
    "\\f2 \\'9a\\'e8\\f1\\par\r\n"
    "\\pard {\\field{\\*\\fldinst { HYPERLINK \"http://example.invalid\" }}{\\fldrslt {\\ul Webseite}}}"
    " \\u8211\\'96 Tel. 0341\\~12345\\par\r\n"
    "}\r\n";

TEST(RichText, ForeignTextReadsWithTheRightTextAndFormat)
{
    QTextDocument document;
    // fromLatin1 maps each byte to the same code point, so the reader receives the 7-bit RTF
    // unchanged.
    readRtf(QString::fromLatin1(kForeignLetterhead), document);

    const auto blocks = blocksOf(document);
    ASSERT_EQ(blocks.size(), 4) << qPrintable(document.toRawText());
    EXPECT_EQ(blocks[0].text(), QStringLiteral("Verband der Gartenfreunde e.V."));
    // \'e4 and \'df are read through the declared code page 1252.
    EXPECT_EQ(blocks[1].text(), QStringLiteral("Geschäftsstelle: Hauptstraße 1, 04103 Leipzig"));
    EXPECT_EQ(blocks[2].text(), QStringLiteral("Ansprechpartnerin: Frau Nováková šč"));
    EXPECT_EQ(blocks[3].text(), QStringLiteral("Webseite – Tel. 0341\u00A012345"));

    EXPECT_EQ(horizontal(blocks[0]), Qt::AlignHCenter);
    EXPECT_EQ(horizontal(blocks[1]), Qt::AlignRight);
    EXPECT_EQ(horizontal(blocks[2]), Qt::AlignLeft);
    // \ls1 marks the paragraph as a list item even though the source has no list table.
    EXPECT_NE(blocks[2].textList(), nullptr);

    const auto title = runsOf(blocks[0]);
    ASSERT_EQ(title.size(), 1);
    EXPECT_TRUE(title[0].bold);
    EXPECT_EQ(title[0].family, QStringLiteral("Arial"));
    // \fs28 is in half points, so 14 points.
    EXPECT_EQ(title[0].points, 14);
    // \cf2 picks table entry 2, counting the empty first entry as 0, which is 192,0,0.
    EXPECT_EQ(title[0].colour, QColor(192, 0, 0));

    const auto office = runsOf(blocks[1]);
    // The italic group ends after the colon, which splits the paragraph into two runs.
    ASSERT_EQ(office.size(), 2);
    EXPECT_TRUE(office[0].italic);
    EXPECT_FALSE(office[1].italic);
    // \cf1 is an explicit black from the table, so runsOf reports a valid QColor rather than the
    // unset one.
    EXPECT_EQ(office[1].colour, QColor(0, 0, 0));
}

TEST(RichText, ReaderCases)
{
    const struct {
        const char* rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1 a\\tab b}", QStringLiteral("a\tb")},
        {"{\\rtf1 \\\\ \\{x\\}}", QStringLiteral("\\ {x}")},
        {"{\\rtf1 Stra\\u223?e}", QStringLiteral("Straße")},
        {"{\\rtf1\\uc2 \\u8364\\'80\\'80 5}", QStringLiteral("€ 5")},
        {"{\\rtf1\\uc0 \\u8364 5}", QStringLiteral("€5")},
        {"{\\rtf1 {\\*\\unknowndestination ignored {nested}}y}", QStringLiteral("y")},
        {"{\\rtf1 {\\pict\\wmetafile8 0a0b0c}{\\header Kopf}z}", QStringLiteral("z")},
        {"{\\rtf1 a\\bin3 }}}b}", QStringLiteral("ab")},
        {"{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8\\'fc}", QStringLiteral("ščü")},
        {"{\\rtf1\\pca \\'81\\'94\\'e1}", QStringLiteral("üöß")},
        {"{\\rtf1 Zeile\\line zwei}", QStringLiteral("Zeile\u2028zwei")},
        {"{\\rtf1 Eins\\par Zwei\\par}", QStringLiteral("Eins\u2029Zwei")},
        {"{\\rtf1 Eins\\par\\par}", QStringLiteral("Eins\u2029")},
        {"{\\rtf1 ohne Ende", QStringLiteral("ohne Ende")},
        {"{\\rtf1 a}} danach kein Text", QStringLiteral("a")},
        {"{\\rtf1 \\'", QString()},
        {"{\\rtf1 M\xfcller \xdf}", QStringLiteral("Müller ß")},
        {"{\\rtf1\\ansi\\ansicpg1250 \x9a\xe8}", QStringLiteral("šč")},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        // Raw bytes above 0x7f in the last two literals become U+0080..U+00FF here, and the reader
        // must reinterpret them through the active code page, as 1250 turns them into š and č.
        readRtf(QString::fromLatin1(c.rtf), document);
        EXPECT_EQ(document.toRawText(), c.text) << c.rtf;
    }
}

TEST(RichText, PlainTextIsTakenAsItIs)
{
    // A leading blank means the text is not RTF: the marker must start at the first character.
    EXPECT_FALSE(isRtf(QStringLiteral(" {\\rtf1 davor ein Blank")));
    EXPECT_TRUE(isRtf(QStringLiteral("{\\rtf1}")));
    QTextDocument document;
    // Text without the marker goes in as plain text, with each \n becoming a paragraph break.
    readRtf(QStringLiteral("Verband\nStraße 1"), document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Verband\nStraße 1"));
}

} // namespace
} // namespace qel::richtext
