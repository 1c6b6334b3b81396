// Letters: long texts break across pages below the headers and above the footer, keep rules,
// the band at the bottom of the last page, texts the program sets printed as they stand,
// and definitions read strictly.

#include "ReportTestSupport.h"

#include "foundation/core/Error.h"
#include "reports/Placeholders.h"
#include "reports/ReportRenderer.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::reports;
using qel::test::makeRows;
using qel::test::runTool;

namespace {

// An invoice: address block, column titles, positions with an attachment below each, the
// total, and a bank footer on every page.
const QString InvoiceXml = QStringLiteral(R"(<report name="RECHNUNG">
  <page paper="A4" left="20" right="10" top="10" bottom="10" font-size="10"/>
  <dataset name="frxTab"><field name="POS"/><field name="TEXT"/><field name="GBETRAG"/><field name="DA"/><field name="ANHANG"/></dataset>
  <band type="reporttitle" name="ReportTitle1" height="70">
    <text name="sAbsZeile" top="40" width="120" height="5">KGV Sonnenschein e.V., Gartenweg 1, 01067 Dresden</text>
    <text name="mAnschrift" top="50" width="120" height="15">Erika Muster</text>
  </band>
  <band type="pageheader" name="PageHeader1" height="10" print-on="notfirst">
    <text name="mKopf" width="180" height="6">Rechnung 2024-0042, Seite [Page]</text>
  </band>
  <band type="columnheader" name="Spalten" height="7">
    <text name="mSpPos" width="15" height="6" bold="true">Pos</text>
    <text name="mSpText" left="15" width="135" height="6" bold="true">Leistung</text>
    <text name="mSpBetrag" left="150" width="30" height="6" bold="true" align="right">Betrag</text>
  </band>
  <band type="masterdata" name="MasterData1" dataset="frxTab" height="5">
    <text width="15" height="5">[frxTab.POS]</text>
    <text left="15" width="135" height="5">[frxTab.TEXT]</text>
    <text left="150" width="30" height="5" align="right" format="%2.2n">[frxTab.GBETRAG]</text>
  </band>
  <band type="child" name="Child1" height="5" visible-if="frxTab.DA = 'J'">
    %1
  </band>
  <band type="footer" name="Footer1" height="8">
    <text left="100" width="80" height="6" bold="true" align="right" format="%2.2n">Summe [SUM(frxTab.GBETRAG)]</text>
  </band>
  <band type="pagefooter" name="PageFooter1" height="25">
    <line width="180" height="0"/>
    <text name="mBank" top="2" width="180" height="20">Bankverbindung: Sparkasse, IBAN DE02 1203 0000 0000 2020 51</text>
  </band>
</report>)");

// The two forms of the attachment, each taken in turn by the long-attachment test. One is a text
// with a field placeholder, the other a rich text bound through its field attribute; both are 135
// mm wide, start 5 mm tall and can grow.
const QString TextAttachment = QStringLiteral(R"(<text name="sAnhang" left="15" width="135" height="5" can-grow="true">[frxTab.ANHANG]</text>)");
const QString RichAttachment = QStringLiteral(R"(<richtext name="sAnhang" left="15" width="135" height="5" can-grow="true" field="frxTab.ANHANG"/>)");

// Lines with their number zero-padded to three digits, so count 220 gives "Anlagezeile 007 von
// 220". Each line is distinct, so its count across pages shows whether it was lost or repeated at
// a break.
QString attachmentLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Anlagezeile %1 von %2").arg(i, 3, 10, QLatin1Char('0')).arg(count);
    return lines.join(u'\n');
}

// Loads the definition under the name RECHNUNG and binds frxTab to the rows by address, so the
// rows must stay alive until prepare returns.
PreparedReport prepared(const QString& xml, const RecordData& rows)
{
    Report report;
    report.loadFromText(xml, QStringLiteral("RECHNUNG"));
    report.setDataset(QStringLiteral("frxTab"), &rows);
    return report.prepare();
}

// The top of the page footer on the page (paper millimetres).
double footerTop(const PreparedPage& page)
{
    // In InvoiceXml only the page footer holds a line, so the first line item marks the footer's
    // top. On a page without one the page height is returned, which makes the bound below no bound
    // at all.
    for (const PreparedItem& item : page.items)
        if (item.kind == ItemKind::Line)
            return item.rect.top();
    return page.height;
}

bool isFooterItem(const PreparedItem& item)
{
    // The two objects of the page footer, which alone may lie below its top.
    return item.kind == ItemKind::Line || item.objectName == u"mBank";
}

} // namespace

TEST(ReportLetters, LongAttachmentBreaksAcrossPagesAboveTheFooter)
{
    // Without pdftotext on the path only the PDF part is skipped; the layout checks still run.
    const bool pdfTools = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    for (const QString& attachment : {TextAttachment, RichAttachment}) {
        SCOPED_TRACE(attachment.toStdString());
        // Row 1 has DA = 'J', so its child prints 220 attachment lines. Row 2 has 'N' and prints
        // no child. The amounts 120.00 and 34.50 give the total of 154.50 checked below.
        const RecordData rows = makeRows({"POS", "TEXT", "GBETRAG", "DA", "ANHANG"},
            {{qint64(1), QStringLiteral("Pacht 2024"), Money::fromCents(12000), QStringLiteral("J"), attachmentLines(220)},
             {qint64(2), QStringLiteral("Wasser"), Money::fromCents(3450), QStringLiteral("N"), QString()}});
        const PreparedReport pages = prepared(InvoiceXml.arg(attachment), rows);
        ASSERT_GE(pages.pageCount(), 4);
        QString all;
        for (int p = 0; p < pages.pageCount(); ++p) {
            const PreparedPage& page = pages.pages[size_t(p)];
            const double limit = footerTop(page);
            // A4 is 297 mm high; less the bottom margin of 10 and the footer height of 25 puts the
            // footer top at 262 mm on every page.
            EXPECT_NEAR(limit, 297 - 10 - 25, 0.01) << "page " << p + 1;
            for (const PreparedItem& item : page.items) {
                // Every item starts below the top margin of 10 mm and ends left of 200 mm, which
                // is 210 mm of A4 width less the right margin of 10.
                EXPECT_GE(item.rect.top(), 10 - 0.01);
                EXPECT_LE(item.rect.right(), 210 - 10 + 0.01);
                if (!isFooterItem(item)) {
                    EXPECT_LE(item.rect.bottom(), limit + 0.01) << "page " << p + 1 << ": " << item.text.left(40).toStdString();
                }
            }
            const QString text = pages.pageText(p);
            // The page header prints only on pages after the first, so page 1 is not checked here.
            if (p > 0) {
                // Continuation pages: the page header, then the column titles, then the text.
                EXPECT_TRUE(text.startsWith(QStringLiteral("Rechnung 2024-0042, Seite %1\nPos\nLeistung\nBetrag\nAnlagezeile").arg(p + 1)))
                    << text.left(120).toStdString();
            }
            // Page texts are joined with a newline, so the searches below run over the whole
            // document in page order.
            all += text + u'\n';
        }
        // Every line once, in order, and the rest of the invoice after it.
        qsizetype at = 0;
        // Each line must occur exactly once and at or after the line before it. at holds the
        // position where the previous line was found.
        for (int i = 1; i <= 220; ++i) {
            const QString line = QStringLiteral("Anlagezeile %1 von 220").arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_EQ(all.count(line), 1) << line.toStdString();
            const qsizetype next = all.indexOf(line, at);
            ASSERT_GE(next, at) << line.toStdString();
            at = next;
        }
        EXPECT_GT(all.indexOf(QStringLiteral("Wasser")), at);
        // 12000 + 3450 cents = 154.50, printed with a decimal comma on the last page.
        EXPECT_TRUE(pages.pageText(pages.pageCount() - 1).contains(QStringLiteral("Summe 154,50")))
            << pages.pageText(pages.pageCount() - 1).right(300).toStdString();

        if (!pdfTools)
            continue;
        // The directory and the PDF in it are removed when dir goes out of scope at the end of the
        // iteration.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("rechnung.pdf"));
        writePdf(pages, pdf, QStringLiteral("Rechnung"));
        // The "-" argument makes pdftotext write to standard output, whose bytes are read as
        // UTF-8.
        const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
        // Checks the written PDF as well as the prepared pages: each attachment line once, neither
        // clipped at a page edge nor drawn twice.
        for (int i = 1; i <= 220; ++i) {
            const QString line = QStringLiteral("Anlagezeile %1 von 220").arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_EQ(text.count(line), 1) << line.toStdString();
        }
    }
}

TEST(ReportLetters, AWordWiderThanItsColumnBreaksBetweenCharacters)
{
    const QString word = QStringLiteral("Kleingartenvereinsvorstandsvorsitzendenstellvertreterin");
    const RecordData rows = makeRows({"NAME"}, {{word}});
    const auto pages = qel::test::layout(R"(<report><band type="masterdata" name="M" dataset="frxTab" height="5">
        <text width="20" height="5" can-grow="true">[frxTab.NAME]</text></band></report>)", &rows);
    const PreparedItem& item = pages.pages[0].items[0];
    // The text comes back unchanged, with no hyphen or space inserted where it broke.
    EXPECT_EQ(item.text, word);
    // Several lines, all of the word within the column.
    EXPECT_GT(item.rect.height(), 3 * 4.0);
    FontDef font;
    font.size = 10;
    // The report sets no font size, and the expected height is measured at size 10 with a 20 mm
    // width, with breaking between characters switched on.
    EXPECT_NEAR(item.rect.height(), textHeightMm(word, font, 20, true) + 0.4, 0.01);
}

namespace {

// One keep rule per case, checked on A4 with 10 mm top and bottom margins.
struct KeepCase {
    const char* name;
    const char* xml;  // the bands after the declaration
    int rows;         // rows of frxTab: NR 1..n, GRP "A" for the first n-1, "B" for the last
    const char* mustStartPage2; // the text the second page begins with
    // The expected page count. 0 marks the case that splits a block taller than a page, which is
    // checked line by line instead.
    int pages;
};

} // namespace

TEST(ReportLetters, KeepRules)
{
    // A4 with 10 mm margins: 277 mm. Rows of 10 mm.
    const KeepCase cases[] = {
        // 26 rows of group A (5 + 260 = 265 mm), then the header of B (8 mm) would still fit
        // but its first row would not: the header moves with it.
        {"group header keeps with its data",
         R"(<band type="groupheader" name="G" condition="frxTab.GRP" height="5"><text width="80" height="5">Gruppe [frxTab.GRP]</text></band>
            <band type="masterdata" name="M" dataset="frxTab" height="10"><text width="80" height="10">Zeile [frxTab.NR]</text></band>)",
         27, "Gruppe B\nZeile 27", 2},
        // 27 rows fill the page exactly; the 27th row's child (10 mm) no longer fits, and the
        // row goes with it to the next page.
        {"child stays with its parent",
         R"(<band type="masterdata" name="M" dataset="frxTab" height="10"><text width="80" height="10">Zeile [frxTab.NR]</text></band>
            <band type="child" name="C" height="10" visible-if="frxTab.NR = 27"><text width="80" height="10">Anhang [frxTab.NR]</text></band>)",
         27, "Zeile 27\nAnhang 27", 2},
        // A block that keeps together moves whole when it fits on one page (without the rule
        // the row and the first line of its child would stay, 7 mm being left) ...
        {"keep-together moves the block",
         R"(<band type="masterdata" name="M" dataset="frxTab" height="10" keep-together="true"><text width="80" height="10">Zeile [frxTab.NR]</text></band>
            <band type="child" name="C" height="4" visible-if="frxTab.NR = 27"><text width="80" height="4" can-grow="true">Anhang [frxTab.NR]&#10;zweite Zeile&#10;dritte Zeile&#10;vierte Zeile</text></band>)",
         27, "Zeile 27\nAnhang 27", 2},
        // ... and one taller than a page still breaks, at a line.
        {"a block taller than a page splits",
         R"(<band type="masterdata" name="M" dataset="frxTab" height="10" keep-together="true"><text width="80" height="10" can-grow="true">[IIF(frxTab.NR = 2, frxTab.LANG, 'Zeile ' + frxTab.NR)]</text></band>)",
         3, "", 0},
    };
    // Lines "Z 0" to "Z 99", the LANG value of every row. Only the last case prints it, and only
    // for row 2.
    QStringList longText;
    for (int i = 0; i < 100; ++i)
        longText << QStringLiteral("Z %1").arg(i);
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VarArray> data;
        // NR is text; every row is in group A except the last, which is the only one in group B.
        for (int i = 1; i <= c.rows; ++i)
            data.push_back({QString::number(i), QString::fromLatin1(i < c.rows ? "A" : "B"), longText.join(u'\n')});
        const RecordData rows = makeRows({"NR", "GRP", "LANG"}, data);
        const QString xml = QStringLiteral("<report><page top=\"10\" bottom=\"10\"/>"
                                           "<dataset name=\"frxTab\"><field name=\"NR\"/><field name=\"GRP\"/><field name=\"LANG\"/></dataset>%1</report>")
                                .arg(QString::fromUtf8(c.xml));
        const PreparedReport pages = qel::test::layout(xml, &rows);
        // The split case: page 1 must hold row 1 and then the first lines of row 2, every Z line
        // must occur once across all pages, and the last page must end with the rest of row 2 and
        // then row 3.
        if (c.pages == 0) {
            // Page 1: row 1 and the first lines of row 2, up to the page's end; all lines once.
            ASSERT_GE(pages.pageCount(), 2);
            EXPECT_TRUE(pages.pageText(0).startsWith(QStringLiteral("Zeile 1\nZ 0\n")));
            QStringList all;
            for (int p = 0; p < pages.pageCount(); ++p)
                all += pages.pageText(p).split(u'\n');
            for (const QString& line : longText)
                EXPECT_EQ(all.count(line), 1) << line.toStdString();
            EXPECT_TRUE(pages.pageText(pages.pageCount() - 1).endsWith(QStringLiteral("Z 99\nZeile 3")));
            continue;
        }
        ASSERT_EQ(pages.pageCount(), c.pages);
        // The start of the second page shows which band moved there with which.
        EXPECT_TRUE(pages.pageText(1).startsWith(QString::fromUtf8(c.mustStartPage2))) << pages.pageText(1).toStdString();
    }
}

TEST(ReportLetters, GroupHeadersReprintOnContinuationPages)
{
    std::vector<VarArray> data;
    // Forty rows of one group, so the header prints once on its own and then only again through
    // reprint.
    for (int i = 1; i <= 40; ++i)
        data.push_back({QStringLiteral("00042"), QString::number(i)});
    const RecordData rows = makeRows({"VNR", "NR"}, data);
    const auto pages = qel::test::layout(R"(<report><page top="10" bottom="10"/>
        <band type="groupheader" name="VGroup" condition="frxTab.VNR" height="10" reprint="true"><text width="80" height="10">Verein [frxTab.VNR]</text></band>
        <band type="masterdata" name="M" dataset="frxTab" height="10"><text width="80" height="10">Zeile [frxTab.NR]</text></band></report>)", &rows);
    // Header 10 + 26 rows × 10 = 270 mm fits the 277 mm; the 27th row would reach 280, so it opens
    // page 2 after the reprinted header. The remaining 14 rows fit there.
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_TRUE(pages.pageText(1).startsWith(QStringLiteral("Verein 00042\nZeile 27")));
}

TEST(ReportLetters, BandAtTheBottomOfTheLastPage)
{
    std::vector<VarArray> data;
    for (int i = 1; i <= 3; ++i)
        data.push_back({QString::number(i)});
    const RecordData rows = makeRows({"NR"}, data);
    const auto pages = qel::test::layout(R"(<report><page top="10" bottom="10"/>
        <band type="masterdata" name="M" dataset="frxTab" height="10"><text width="80" height="10">Zeile [frxTab.NR]</text></band>
        <band type="footer" name="Girofooter" height="40" print-at-bottom="true"><text name="mSchein" width="80" height="40">Zahlschein</text></band>
        <band type="pagefooter" name="PF" height="15"><text name="mFuss" width="80" height="10">Fuß</text></band></report>)", &rows);
    ASSERT_EQ(pages.pageCount(), 1);
    for (const PreparedItem& item : pages.pages[0].items)
        if (item.objectName == u"mSchein") {
            // The band at the bottom ends directly above the page footer: 297 − 10 − 15 = 272 mm.
            // This holds although the three rows leave room higher up.
            EXPECT_NEAR(item.rect.bottom(), 297 - 10 - 15, 0.01);
        }
    // The band still comes after the rows in the text order, and the page footer follows it.
    EXPECT_EQ(pages.pageText(0), QStringLiteral("Zeile 1\nZeile 2\nZeile 3\nZahlschein\nFuß"));
}

TEST(ReportLetters, TextsTheProgramSetsPrintAsTheyStand)
{
    const RecordData rows = makeRows({"NR"}, {{qint64(1)}});
    Report report;
    report.loadFromText(R"(<report><dataset name="frxTab"><field name="NR"/></dataset><variable name="VEREIN"/>
        <band type="masterdata" name="M" dataset="frxTab" height="60">
          <text name="sZZText" width="100" height="5">[frxTab.NR]</text>
          <text name="sVerein" top="5" width="100" height="5">alt</text>
          <text name="mTitel" top="10" width="100" height="5">Verein: [VEREIN] ([Length(VEREIN)])</text>
          <qrcode name="GIROCODE" top="20" width="30" height="30">[frxTab.NR]</qrcode>
          <richtext name="sAbsender" top="52" width="100" height="5"/>
        </band></report>)", QStringLiteral("BRIEF"));
    report.setDataset(QStringLiteral("frxTab"), &rows);
    // Each call must report success for an object the definition names. Brackets in the set texts
    // are printed as they stand and not evaluated.
    ASSERT_TRUE(report.setMemoText(QStringLiteral("sZZText"), QStringLiteral("Zahlen Sie bitte ohne Abzüge bis zum [DATUM]")));
    ASSERT_TRUE(report.setMemoText(QStringLiteral("sVerein"), QStringLiteral("Kleingarten [Nord] e.V.")));
    ASSERT_TRUE(report.setMemoText(QStringLiteral("GIROCODE"), QStringLiteral("BCD\n002\n1\nSCT\n\nKGV [Nord]\n")));
    ASSERT_TRUE(report.setMemoText(QStringLiteral("sAbsender"), QStringLiteral("<b>[frxTab.NR]</b>")));
    // A variable's value keeps its brackets too. Only the brackets written in the definition are
    // evaluated, so mTitel shows the value and its length of 23.
    report.setVariable(QStringLiteral("VEREIN"), QStringLiteral("Kleingarten [Nord] e.V."));
    const PreparedReport pages = report.prepare();
    // The rich text shows its markup as plain characters, and the field reference inside it is not
    // evaluated.
    EXPECT_EQ(pages.pageText(0), QStringLiteral("Zahlen Sie bitte ohne Abzüge bis zum [DATUM]\nKleingarten [Nord] e.V.\n"
                                                "Verein: Kleingarten [Nord] e.V. (23)\n<b>[frxTab.NR]</b>"));
    bool qr = false;
    // The QR code carries the set text unchanged, empty line and brackets included.
    for (const PreparedItem& item : pages.pages[0].items)
        if (item.kind == ItemKind::QrCode) {
            qr = true;
            EXPECT_EQ(item.text, QStringLiteral("BCD\n002\n1\nSCT\n\nKGV [Nord]\n"));
        }
    EXPECT_TRUE(qr);
}

TEST(ReportLetters, DefinitionsAreReadStrictly)
{
    struct Case {
        const char* xml;
        const char* expected;
    };
    const Case cases[] = {
        {"<report>\n<band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\">\n<text can_grow=\"true\">x</text></band></report>",
         "Report BRIEF, Zeile 3: Das Attribut \"can_grow\" ist bei <text> unbekannt."},
        {"<report>\n<band type=\"groupheader\" name=\"G\" condition=\"1\" new_page=\"true\"/></report>",
         "Report BRIEF, Zeile 2: Das Attribut \"new_page\" ist bei <band> unbekannt."},
        {"<report>\n<band type=\"summary\" height=\"5\">\n<text allign=\"right\">x</text></band></report>",
         "Report BRIEF, Zeile 3: Das Attribut \"allign\" ist bei <text> unbekannt."},
        {"<report>\n<band type=\"summary\" height=\"5\">\n<text align=\"rechts\">x</text></band></report>",
         "Report BRIEF, Zeile 3: Die Ausrichtung \"rechts\" ist unbekannt"},
        {"<report>\n<band type=\"summary\" height=\"5\" keep-together=\"ja\"/></report>",
         "Report BRIEF, Zeile 2: Der Wert \"ja\" von keep-together ist weder true noch false."},
        {"<report>\n<band type=\"pageheader\" height=\"5\" dataset=\"frxTab\"/></report>",
         "Report BRIEF, Zeile 2: Das Attribut \"dataset\" ist bei <band> unbekannt."},
        {"<report>\n<bands/></report>", "Report BRIEF, Zeile 2: Unbekanntes Element <bands>."},
        {"<report>\n<band type=\"summary\" height=\"5\">\n<text format=\"%2.2x\">x</text></band></report>",
         "Report BRIEF, Zeile 3: Das Format \"%2.2x\" ist unbekannt."},
        {"<report>\n<band type=\"summary\" height=\"5\">\n<text left=\"150\" width=\"50\">x</text></band></report>",
         "Report BRIEF, Zeile 3: Das Objekt <text> ragt über den rechten Rand hinaus"},
        {"<report><dataset name=\"frxTab\"><field name=\"NAME\"/></dataset>\n<band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\">\n"
         "<text>[frxTab.NAMEN]</text></band></report>",
         "Report BRIEF, Zeile 3: Das Feld \"frxTab.NAMEN\" existiert nicht."},
        {"<report>\n<band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\"/></report>",
         "Report BRIEF, Zeile 2: Die Datenquelle \"frxTab\" des Bandes M ist unbekannt."},
        {"<report>\n<band type=\"summary\" height=\"5\">\n<text>[JAHR]</text></band></report>",
         "Report BRIEF, Zeile 3: Der Name \"JAHR\" ist unbekannt."},
        {"<report><dataset name=\"frxTab\">\n<field name=\"A\" type=\"text\"/></dataset></report>",
         "Report BRIEF, Zeile 2: Das Attribut \"type\" ist bei <field> unbekannt."},
        {"<report>\n<table dataset=\"frxTab\"><column title=\"A\" field=\"A\" width=\"10\" top=\"3\"/></table></report>",
         "Report BRIEF, Zeile 2: Das Attribut \"top\" ist bei <column> unbekannt."},
    };
    // Each case must throw an Error while loading; reaching ADD_FAILURE means it loaded.
    for (const Case& c : cases) {
        try {
            Report report;
            report.loadFromText(QString::fromUtf8(c.xml), QStringLiteral("BRIEF"));
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const Error& e) {
            // Only the start of the message is compared, so details after the expected text do not
            // matter.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
    }
}

TEST(ReportLetters, DeclaredFieldsMustBeInThePrintsData)
{
    const RecordData rows = makeRows({"NAME"}, {{QStringLiteral("Muster")}});
    Report report;
    report.loadFromText(QStringLiteral("<report><dataset name=\"frxTab\"><field name=\"NAME\"/>\n<field name=\"GARTEN\"/></dataset>"
                                       "<band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\"/></report>"),
                        QStringLiteral("BRIEF"));
    report.setDataset(QStringLiteral("frxTab"), &rows);
    try {
        report.prepare();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Report BRIEF, Zeile 2: Das Feld \"frxTab.GARTEN\" fehlt in den Daten des Drucks."));
    }
}

TEST(ReportLetters, PlaceholdersAreReplacedOnceBeforeTheTextIsSet)
{
    PlaceholderValues values;
    values.bic = QStringLiteral("GENODEF1DRS");
    values.iban = QStringLiteral("DE02 1203 0000 0000 2020 51");
    values.creditorId = QStringLiteral("DE98ZZZ09999999999");
    values.mandateRef = QStringLiteral("M-0042");
    values.plots = QStringLiteral("12 a, 13");
    values.date = QDate(2024, 3, 15);
    const QString text = QStringLiteral("Garten [GNR], zahlbar bis [DATUM] an [IBAN] ([BIC]), Gläubiger [GLÄUBIGER_ID], "
                                        "Mandat [MANDANTEN_ID]; nochmals [DATUM]");
    // Each placeholder is replaced at its first occurrence only, so the second [DATUM] stays.
    // [GNR] becomes "12 a", the part of plots before the comma.
    EXPECT_EQ(Fill_Platzhalter(text, values, false),
              QStringLiteral("Garten 12 a, zahlbar bis 15.03.2024 an DE02 1203 0000 0000 2020 51 (GENODEF1DRS), "
                             "Gläubiger DE98ZZZ09999999999, Mandat M-0042; nochmals [DATUM]"));
    // With true, the IBAN and the BIC are printed mostly as X, keeping the start and the end as in
    // the expected strings.
    EXPECT_EQ(Fill_Platzhalter(QStringLiteral("[IBAN] [BIC]"), values, true),
              QStringLiteral("DE02 XXXX XXX XXX XXX XX20 51 GEXXXXXF1DRS"));
    // The same IBAN without spaces is masked differently, so the result depends on the form it was
    // given in.
    values.iban = QStringLiteral("DE02120300000000202051");
    EXPECT_EQ(Fill_Platzhalter(QStringLiteral("[IBAN]"), values, true), QStringLiteral("DE02 XXXX XXX XXX XXX XX2051"));

    // What is left of brackets after the replacement is printed as it stands.
    const RecordData rows = makeRows({"NR"}, {{qint64(1)}});
    Report report;
    report.loadFromText(R"(<report><dataset name="frxTab"><field name="NR"/></dataset>
        <band type="masterdata" name="M" dataset="frxTab" height="10"><text name="sZZText" width="180" height="5" can-grow="true"/></band></report>)",
                        QStringLiteral("RECHNUNG"));
    report.setDataset(QStringLiteral("frxTab"), &rows);
    // The replaced text is set as it stands, so the [DATUM] left over is printed with its brackets
    // and not read as a name.
    report.setMemoText(QStringLiteral("sZZText"), Fill_Platzhalter(QStringLiteral("Bis [DATUM], nicht [DATUM]"), values, true));
    EXPECT_EQ(report.prepare().pageText(0), QStringLiteral("Bis 15.03.2024, nicht [DATUM]"));
}
