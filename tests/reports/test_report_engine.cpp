// The report engine on small definitions: page breaks, groups, sums, bands, formats,
// appended documents and duplex padding.

#include "ReportTestSupport.h"

#include "foundation/core/Error.h"
#include "reports/ReportFormat.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::reports;
using qel::test::layout;
using qel::test::makeRows;

namespace {

std::vector<VarArray> numbered(int count)
{
    std::vector<VarArray> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({qint64(i), QStringLiteral("Zeile %1").arg(i)});
    return rows;
}

int pagesContaining(const PreparedReport& pages, const QString& text)
{
    int count = 0;
    for (int p = 0; p < pages.pageCount(); ++p)
        if (pages.pageText(p).contains(text))
            ++count;
    return count;
}

} // namespace

TEST(ReportEngine, LongMasterBandBreaksPagesAndKeepsRowOrder)
{
    const RecordData rows = makeRows({"NR", "TEXT"}, numbered(100));
    // 297 - 10 - 10 = 277 mm printable: 27 rows of 10 mm per page.
    const auto pages = layout(R"(<report><page top="10" bottom="10"/>
        <band type="masterdata" name="MasterData1" dataset="frxTab" height="10">
          <text left="0" width="100" height="10">[frxTab.TEXT]</text>
        </band></report>)", &rows);
    ASSERT_EQ(pages.pageCount(), 4);
    EXPECT_TRUE(pages.pageText(0).startsWith(QStringLiteral("Zeile 1\nZeile 2\n")));
    EXPECT_TRUE(pages.pageText(0).endsWith(QStringLiteral("Zeile 27")));
    EXPECT_TRUE(pages.pageText(1).startsWith(QStringLiteral("Zeile 28")));
    EXPECT_TRUE(pages.pageText(3).endsWith(QStringLiteral("Zeile 100")));
    EXPECT_EQ(pages.pages[0].items.size(), 27u);
}

TEST(ReportEngine, GroupStartsNewPageAndRestartsPageNumbers)
{
    std::vector<VarArray> data;
    for (int i = 0; i < 60; ++i)
        data.push_back({QStringLiteral("R1"), qint64(i)});
    for (int i = 0; i < 5; ++i)
        data.push_back({QStringLiteral("R2"), qint64(i)});
    const RecordData rows = makeRows({"RENR", "POS"}, data);
    const auto pages = layout(R"(<report>
        <band type="pageheader" name="PageHeader1" height="8">
          <text width="100" height="6">Seite [Page] von [TotalPages] [frxTab."RENR"]</text>
        </band>
        <band type="groupheader" name="GroupHeader1" condition="frxTab.RENR" new-page="true" reset-page-numbers="true" height="8">
          <text width="100" height="6">Rechnung [frxTab.RENR]</text>
        </band>
        <band type="masterdata" name="MasterData1" dataset="frxTab" height="6">
          <text width="50" height="6">[frxTab.POS]</text>
        </band></report>)", &rows);
    ASSERT_EQ(pages.pageCount(), 3);
    EXPECT_TRUE(pages.pageText(0).startsWith(QStringLiteral("Seite 1 von 2 R1\nRechnung R1")));
    EXPECT_TRUE(pages.pageText(1).startsWith(QStringLiteral("Seite 2 von 2 R1")));
    EXPECT_TRUE(pages.pageText(2).startsWith(QStringLiteral("Seite 1 von 1 R2\nRechnung R2")));
}

TEST(ReportEngine, GroupSumsAreExactToTheCent)
{
    // Three times 0.335 is 1.005: exactly half a cent, which rounds up to 1,01 (a double sum
    // lands below it and would show 1,00).
    const RecordData rows = makeRows({"GRP", "BETRAG"},
        {{QStringLiteral("A"), Money::fromUnits(3350)}, {QStringLiteral("A"), Money::fromUnits(3350)},
         {QStringLiteral("A"), Money::fromUnits(3350)}, {QStringLiteral("B"), Money::fromCents(10)},
         {QStringLiteral("B"), Money::fromCents(20)}, {QStringLiteral("B"), Money::fromCents(-1)}});
    const auto pages = layout(R"(<report>
        <band type="groupheader" name="G" condition="frxTab.GRP" height="5"><text width="40" height="5">[frxTab.GRP]</text></band>
        <band type="masterdata" name="MasterData1" dataset="frxTab" height="5"><text width="40" height="5" format="%2.3n">[frxTab.BETRAG]</text></band>
        <band type="groupfooter" name="GF" height="5"><text width="40" height="5" format="%2.2n">Summe [SUM(frxTab.BETRAG, MasterData1)]</text></band>
        <band type="footer" name="F" height="5"><text width="40" height="5" format=",0.00">Gesamt [SUM(frxTab."BETRAG")]</text></band>
        </report>)", &rows);
    const QString text = pages.pageText(0);
    EXPECT_TRUE(text.contains(QStringLiteral("Summe 1,01"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Summe 0,29"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Gesamt 1,30"))) << text.toStdString(); // 1.005 + 0.29 = 1.295
}

// A page footer sums and counts the rows printed on its page: on the last page too, after the
// data have ended, and a row whose group footer moved to the next page counts on its own page.
TEST(ReportEngine, PageFooterSumsTheRowsOfItsPage)
{
    struct Case {
        const char* name;
        int groupSize; // 0: no groups
        std::vector<const char*> footers;
    };
    // 267 mm below the footer hold 26 rows of 10 mm; the footer of the group of rows 1-26 moves
    // to the second page, so that page holds rows 27-51 only.
    const Case cases[] = {
        {"ohne Gruppen", 0, {"S=351 N=26 C=26", "S=1027 N=26 C=26", "S=452 N=8 C=8"}},
        {"Gruppenfuß bricht um", 26, {"S=351 N=26 C=26", "S=975 N=25 C=25", "S=504 N=9 C=9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VarArray> data;
        for (int i = 1; i <= 60; ++i)
            data.push_back({qint64(i), qint64(c.groupSize > 0 ? (i - 1) / c.groupSize : 0)});
        const RecordData rows = makeRows({"NR", "GRP"}, data);
        const QString groupHeader = c.groupSize > 0
            ? QStringLiteral(R"(<band type="groupheader" name="GH" condition="frxTab.GRP" height="5" visible="false"/>)")
            : QString();
        const QString groupFooter = c.groupSize > 0
            ? QStringLiteral(R"(<band type="groupfooter" name="GF" height="10"><text width="80" height="5">Gruppe [SUM(frxTab.NR, M)]</text></band>)")
            : QString();
        const auto pages = layout(QStringLiteral(R"(<report><page top="10" bottom="10"/>
            <band type="pagefooter" name="PF" height="10">
              <text width="120" height="5">S=[SUM(frxTab.NR)] N=[COUNT(M)] C=[COUNT()]</text></band>)")
                                      + groupHeader + QStringLiteral(R"(
            <band type="masterdata" name="M" dataset="frxTab" height="10"><text width="80" height="5">R[frxTab.NR]</text></band>)")
                                      + groupFooter + QStringLiteral("</report>"),
                                  &rows);
        ASSERT_EQ(pages.pageCount(), int(c.footers.size()));
        for (int p = 0; p < pages.pageCount(); ++p) {
            // The footer agrees with the rows that stand on the page.
            qint64 sum = 0, count = 0;
            for (const PreparedItem& item : pages.pages[size_t(p)].items)
                if (item.text.startsWith(u'R')) {
                    sum += item.text.mid(1).toLongLong();
                    ++count;
                }
            const QString footer = pages.pages[size_t(p)].items.back().text;
            EXPECT_EQ(footer, QStringLiteral("S=%1 N=%2 C=%2").arg(sum).arg(count)) << "Seite " << p + 1;
            EXPECT_EQ(footer, QString::fromUtf8(c.footers[size_t(p)])) << "Seite " << p + 1;
        }
    }
}

TEST(ReportEngine, FirstPageOnlyFooter)
{
    const RecordData rows = makeRows({"NR", "TEXT"}, numbered(80));
    const auto pages = layout(R"(<report>
        <band type="pagefooter" name="PageFooter1" height="10" print-on="first"><text width="80" height="5">Bankverbindung</text></band>
        <band type="masterdata" name="MasterData1" dataset="frxTab" height="10"><text width="80" height="5">[frxTab.TEXT]</text></band>
        </report>)", &rows);
    ASSERT_GE(pages.pageCount(), 3);
    EXPECT_TRUE(pages.pageText(0).endsWith(QStringLiteral("Bankverbindung")));
    EXPECT_EQ(pagesContaining(pages, QStringLiteral("Bankverbindung")), 1);
    // The first page keeps the footer's room free: 267 mm hold 26 rows, later pages 27.
    EXPECT_EQ(pages.pages[0].items.size(), 27u); // 26 rows + footer
    EXPECT_EQ(pages.pages[1].items.size(), 27u);
}

TEST(ReportEngine, ChildBandShowsOnlyWhereItsConditionHolds)
{
    const RecordData rows = makeRows({"POS", "DA", "ANHANG"},
        {{qint64(1), QStringLiteral("J"), QStringLiteral("Anhang eins")},
         {qint64(2), QStringLiteral("N"), QStringLiteral("nicht zeigen")},
         {qint64(3), QStringLiteral("J"), QStringLiteral("  ")}});
    const auto pages = layout(R"X(<report>
        <band type="masterdata" name="MasterData1" dataset="frxTab" height="5"><text width="40" height="5">Pos [frxTab.POS]</text></band>
        <band type="child" name="Child1" height="5" visible-if="(frxTab.DA = 'J') and (Trim(frxTab.ANHANG) &lt;&gt; '')">
          <text width="80" height="5">[frxTab.ANHANG]</text></band>
        </report>)X", &rows);
    EXPECT_EQ(pages.pageText(0), QStringLiteral("Pos 1\nAnhang eins\nPos 2\nPos 3"));
}

TEST(ReportEngine, CanGrowTextPushesTheObjectsBelowIt)
{
    const QString longText = QStringLiteral("Ein langer Text, der in der schmalen Spalte über mehrere Zeilen "
                                            "umbrechen muss, damit nichts abgeschnitten wird. ").repeated(3);
    const RecordData rows = makeRows({"TEXT"}, {{longText}, {QStringLiteral("kurz")}});
    const auto pages = layout(R"(<report>
        <band type="masterdata" name="MasterData1" dataset="frxTab" height="10">
          <text name="Lang" width="40" height="5" can-grow="true">[frxTab.TEXT]</text>
          <text name="Darunter" top="5" width="40" height="5">Ende</text>
        </band></report>)", &rows);
    const auto& items = pages.pages[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_GT(items[0].rect.height(), 20.0);
    EXPECT_NEAR(items[1].rect.top(), items[0].rect.bottom(), 0.01); // "Ende" moved down
    EXPECT_NEAR(items[2].rect.top(), items[1].rect.bottom(), 0.01); // next row after the grown band
    EXPECT_NEAR(items[2].rect.height(), 5.0, 0.01);                // short text keeps its height
}

TEST(ReportEngine, FormatsGiveTheirTexts)
{
    struct Case {
        Value value;
        const char* format;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {Money::fromUnits(12345678), "%2.2n", -1, "1.234,57"},
        {Money::fromUnits(12345), "%2.2n", -1, "1,23"},
        {Money::fromUnits(12350), "%2.2n", -1, "1,24"},
        {Money::fromUnits(-50), "%2.2n", -1, "-0,01"},
        {Money::fromUnits(-49), "%2.2n", -1, "0,00"},
        {Money::fromUnits(12345), "%2.4n", -1, "1,2345"},
        {Money::fromUnits(12345), "%2.4n", 2, "1,23"},
        {Money::fromUnits(12345678), ",0.00", -1, "1.234,57"},
        {Money::fromUnits(12345678), "0.00", -1, "1234,57"},
        {Money::fromUnits(12345678), ",0.00", 3, "1.234,568"},
        {Money::fromUnits(5000), "%2.2m", -1, "0,50 €"},
        {qint64(1234567), "%d", -1, "1234567"},
        {qint64(1234567), ",0", -1, "1.234.567"},
        {2.675, "%2.2n", -1, "2,68"},
        {QStringLiteral("12,5"), "%2.2n", -1, "12,50"},
        {QDate(2024, 3, 1), "dd.mm.yyyy", -1, "01.03.2024"},
        {QDate(2024, 3, 1), "", -1, "01.03.2024"},
        {QStringLiteral("Text"), "%2.2n", -1, "Text"},
        {Value(), "%2.2n", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatReportValue(c.value, QString::fromUtf8(c.format), c.decimals), QString::fromUtf8(c.expected))
            << c.format << " " << c.value.toString().toStdString();
}

TEST(ReportEngine, DecimalsFieldNarrowsTheFormat)
{
    const RecordData rows = makeRows({"EBETRAG", "NKST"}, {{Money::fromUnits(12345), qint64(2)}, {Money::fromUnits(12345), qint64(4)}});
    const auto pages = layout(R"(<report><band type="masterdata" name="M" dataset="frxTab" height="5">
        <text width="40" height="5" format="%2.4n" decimals-field="frxTab.NKST">[frxTab.EBETRAG]</text></band></report>)", &rows);
    EXPECT_EQ(pages.pageText(0), QStringLiteral("1,23\n1,2345"));
}

TEST(ReportEngine, TableObjectListsColumnsWithHeaderOnEveryPageAndSums)
{
    std::vector<VarArray> data;
    for (int i = 1; i <= 120; ++i)
        data.push_back({QStringLiteral("Name %1").arg(i), Money::fromCents(150)});
    const RecordData rows = makeRows({"NAME", "BETRAG"}, data);
    const auto pages = layout(R"(<report>
        <table name="Liste" dataset="frxTab" row-height="5">
          <column title="Name" field="NAME" width="60"/>
          <column title="Betrag" field="BETRAG" width="30" align="right" format=",0.00" sum="true"/>
        </table></report>)", &rows);
    ASSERT_GE(pages.pageCount(), 3);
    for (int p = 0; p < pages.pageCount(); ++p)
        EXPECT_TRUE(pages.pageText(p).startsWith(QStringLiteral("Name\nBetrag"))) << p;
    EXPECT_TRUE(pages.pageText(pages.pageCount() - 1).endsWith(QStringLiteral("Summe\n180,00")));
}

TEST(ReportEngine, TableCellsOfARowWhoseTextGrewShareItsHeight)
{
    const QString longText = QStringLiteral("Ein langer Buchungstext, der in der Spalte umbrechen muss. ").repeated(3);
    const RecordData rows = makeRows({"TEXT", "BETRAG"}, {{longText, Money::fromCents(150)}, {QStringLiteral("kurz"), Money::fromCents(250)}});
    const auto pages = layout(R"(<report>
        <table name="Liste" dataset="frxTab" row-height="5" header="false" frame="bottom">
          <column title="Text" field="TEXT" width="40" can-grow="true"/>
          <column title="Betrag" field="BETRAG" width="30" align="right" format=",0.00"/>
        </table></report>)", &rows);
    const auto& items = pages.pages[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_GT(items[0].rect.height(), 10.0);
    // The amount's frame ends where the grown text's does, so the row's line is one line.
    EXPECT_NEAR(items[1].rect.bottom(), items[0].rect.bottom(), 0.01);
    EXPECT_NEAR(items[1].rect.top(), items[0].rect.top(), 0.01);
    // A row that did not grow keeps the row height in every cell.
    EXPECT_NEAR(items[2].rect.top(), items[0].rect.bottom(), 0.01);
    EXPECT_NEAR(items[2].rect.height(), 5.0, 0.01);
    EXPECT_NEAR(items[3].rect.height(), 5.0, 0.01);
}

TEST(ReportEngine, AppendedDocumentAndDuplexPadding)
{
    const RecordData three = makeRows({"NR", "TEXT"}, numbered(60));
    const RecordData one = makeRows({"NR", "TEXT"}, numbered(1));
    const QString xml = R"(<report><band type="masterdata" name="M" dataset="frxTab" height="10">
        <text width="40" height="5">[frxTab.TEXT] S.[Page]/[TotalPages]</text></band></report>)";
    Report report;
    report.loadFromText(qel::test::declaring(xml, &three), QStringLiteral("DOC"));
    report.setDataset(QStringLiteral("frxTab"), &three);
    report.prepareReport();
    ASSERT_EQ(report.preparedPages().pageCount(), 3);
    report.preparedPages().padToEven();
    EXPECT_EQ(report.preparedPages().pageCount(), 4);
    EXPECT_TRUE(report.preparedPages().pageText(3).isEmpty());
    report.setDataset(QStringLiteral("frxTab"), &one);
    report.prepareReport(false);
    ASSERT_EQ(report.preparedPages().pageCount(), 5);
    // The appended document counts its own pages.
    EXPECT_EQ(report.preparedPages().pageText(4), QStringLiteral("Zeile 1 S.1/1"));
    EXPECT_TRUE(report.preparedPages().pageText(0).endsWith(QStringLiteral("S.1/3")));
    report.preparedPages().padToEven();
    EXPECT_EQ(report.preparedPages().pageCount(), 6);
    report.preparedPages().padToEven();
    EXPECT_EQ(report.preparedPages().pageCount(), 6);
}

TEST(ReportEngine, TitleSummaryAndVisibilityOfBands)
{
    const RecordData rows = makeRows({"NR", "TEXT"}, numbered(2));
    Report report;
    report.loadFromText(R"(<report><dataset name="frxTab"><field name="TEXT"/></dataset>
        <band type="reporttitle" name="Titel" height="10"><text name="mTitel" width="80" height="8">Alt</text></band>
        <band type="masterdata" name="M" dataset="frxTab" height="5"><text width="40" height="5">[frxTab.TEXT]</text></band>
        <band type="summary" name="Schluss" height="5"><text width="40" height="5">[COUNT(M)] Zeilen</text></band>
        </report>)", QStringLiteral("T"));
    report.setDataset(QStringLiteral("frxTab"), &rows);
    EXPECT_TRUE(report.setMemoText(QStringLiteral("MTITEL"), QStringLiteral("Neu")));
    EXPECT_FALSE(report.setMemoText(QStringLiteral("fehlt"), QStringLiteral("x")));
    report.prepareReport();
    EXPECT_EQ(report.preparedPages().pageText(0), QStringLiteral("Neu\nZeile 1\nZeile 2\n2 Zeilen"));
    report.findBand(QStringLiteral("Schluss"))->visible = false;
    report.prepareReport();
    EXPECT_EQ(report.preparedPages().pageText(0), QStringLiteral("Neu\nZeile 1\nZeile 2"));
}

TEST(ReportEngine, BadDefinitionsGiveTheirMessages)
{
    struct Case {
        const char* xml;
        const char* expected;
    };
    const Case cases[] = {
        {"<report><band type=\"masterdata\" dataset=\"frxTab\" height=\"5\">\n<text>x</band></report>",
         "Report KAPUTT, Zeile 2: Die Definition ist kein gültiges XML"},
        {"<report>\n<band type=\"gibtsnicht\" height=\"5\"/></report>", "Report KAPUTT, Zeile 2: Unbekannter Bandtyp \"gibtsnicht\""},
        {"<report>\n\n<band type=\"masterdata\" name=\"M\" dataset=\"frxTab9\" height=\"5\"/></report>",
         "Report KAPUTT, Zeile 3: Die Datenquelle \"frxTab9\" des Bandes M ist unbekannt."},
        {"<report><band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\">\n<text>[frxTab.FEHLT]</text></band></report>",
         "Report KAPUTT, Zeile 2: Das Feld \"frxTab.FEHLT\" existiert nicht."},
        {"<report><band type=\"summary\" height=\"5\">\n<text>[SUM(frxTab.NR, Nirgends)]</text></band>"
         "<band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\"/></report>",
         "Report KAPUTT, Zeile 2: Das Datenband \"Nirgends\" ist unbekannt."},
        // A band named in an aggregate outside an object's text: the band's and objects' expressions.
        {"<report><band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\"/>\n"
         "<band type=\"summary\" name=\"S\" height=\"5\" visible-if=\"COUNT(Daten) &gt; 0\"/></report>",
         "Report KAPUTT, Zeile 2: Das Datenband \"Daten\" ist unbekannt."},
        {"<report>\n<band type=\"groupheader\" name=\"G\" condition=\"COUNT(Daten)\" height=\"5\"/>"
         "<band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\"/></report>",
         "Report KAPUTT, Zeile 2: Das Datenband \"Daten\" ist unbekannt."},
        {"<report><band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\">\n"
         "<checkbox width=\"5\" height=\"5\" checked-if=\"SUM(frxTab.NR, Daten) &gt; 1\"/></band></report>",
         "Report KAPUTT, Zeile 2: Das Datenband \"Daten\" ist unbekannt."},
        {"<report><band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\">\n"
         "<qrcode width=\"20\" height=\"20\" field=\"COUNT(Daten)\"/></band></report>",
         "Report KAPUTT, Zeile 2: Das Datenband \"Daten\" ist unbekannt."},
        {"<report><band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\">\n<text width=\"40\" "
         "height=\"5\" format=\"%2.4n\" decimals-field=\"COUNT(Daten)\">[frxTab.NR]</text></band></report>",
         "Report KAPUTT, Zeile 2: Das Datenband \"Daten\" ist unbekannt."},
        {"<report><band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\">\n<text>[frxTab.NR +]</text></band></report>",
         "Report KAPUTT, Zeile 2: Unvollständiger Ausdruck"},
        {"<liste/>", "Report KAPUTT, Zeile 1: Das Wurzelelement muss <report> sein"},
        {"", "Report KAPUTT, Zeile"},
    };
    const RecordData rows = makeRows({"NR", "TEXT"}, numbered(1));
    for (const Case& c : cases) {
        try {
            layout(QString::fromUtf8(c.xml), &rows, QStringLiteral("KAPUTT"));
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
    }
}
