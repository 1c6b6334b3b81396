// Every shipped definition of the lists and master sheets, prepared over its routine's TEMP
// from the seeded database and written to PDF: the title, a known row and the sum or count
// are in the PDF's text, a table's sum label stands on one line, and NEWPAGEV starts each
// club on a page of its own.

#include "ListTestSupport.h"

#include "reports/ClubLists.h"
#include "reports/ContributionLists.h"
#include "reports/MasterSheets.h"
#include "reports/MemberLists.h"
#include "reports/ReportRenderer.h"

#include <QRegularExpression>

using namespace qel;
using namespace qel::test;

namespace {

// Fixture for the definition tests; adds a page count read back from a written PDF to the shared
// list-print setup.
class ListDefinitions : public ListPrintTest {
protected:
    // Counts the pages of a PDF by running the pdfinfo tool on it and reading its "Pages:" line.
    int pdfPages(const QString& file)
    {
        const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {file}));
        // pdfinfo prints a line such as "Pages:          3"; the group captures the digits after
        // the run of blanks, so this example gives 3.
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        // -1 when pdfinfo printed no page line, so a page-count expectation fails with a plain
        // mismatch instead of a bogus count.
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
};

// One shipped definition under test: the report name the print must set, the call that prints it,
// and the texts its PDF must contain.
struct DefinitionCase {
    const char* report;
    // Takes the prompter so a case can script the prompts its print asks before it runs; it
    // returns the print function's success.
    std::function<bool(TQELR&, ScriptedPrompter&)> print;
    QStringList expected; // title, a known row, the sum or count
};

// Turns UTF-8 literals into a QStringList, so expected texts with umlauts such as
// "Vereinsfunktionäre" keep their letters.
QStringList texts(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

} // namespace

TEST_F(ListDefinitions, EveryDefinitionPrintsItsTitleARowAndItsSum)
{
    // An open item of 300 with 120.50 still open for club 1, so the open-items list has the row
    // "V-1" and its sum line reads "Summe 300,00 120,50".
    exec(QStringLiteral("insert into T_VB_REKOPF (ID_RE, RENR, ID_VE, NAME, VORNAME, DATUM, SUMME, OSUMME, STATUS) values "
                        "(1, 'V-1', 1, 'KGV Am Wald', 'Vorstand', '2024-02-01', 300, 120.5, 'O')"));
    // Scripts one text prompt answered with no text; it is queued only before the attendance
    // lists, which ask for one.
    auto title = [](ScriptedPrompter& p) { p.expectText(std::nullopt); };
    // The member, club, contribution and master-sheet lists in one table; the attendance cases
    // capture title by reference to script their prompt first.
    const std::vector<DefinitionCase> cases = {
        {"VB_VE_LISTE_SCHMAL", [](TQELR& r, ScriptedPrompter&) { return Print_Vereinsliste(r, "S", "", ""); },
         texts({"Vereinsliste", "KGV Am Wald", "3 Vereine"})},
        {"VB_VE_LISTE_BREIT", [](TQELR& r, ScriptedPrompter&) { return Print_Vereinsliste(r, "B", "", ""); },
         texts({"Vereinsliste", "Dietrich, Dora", "3 Vereine"})},
        {"VEREINSVORSITZENDE", [](TQELR& r, ScriptedPrompter&) { return Print_Vereinsvorsitzende(r, "", ""); },
         texts({"Vereinsvorsitzende", "Hahn, Hugo", "2 Vorsitzende"})},
        {"VE_ANZ_MG_PARZ", [](TQELR& r, ScriptedPrompter&) { return Print_Vereine_Mitgl_Parz(r, ""); },
         texts({"Mitglieder und Parzellen der Vereine", "00012 KGV Elbe 2 1", "Summe 9 6"})},
        {"VE_ANTRAG_GEM", [](TQELR& r, ScriptedPrompter&) { return Print_Vereine_SteuerGM(r, "DK"); },
         texts({"Gemeinnützigkeit der Vereine", "01.03.2024", "3 Vereine"})},
        {"VB_ANWESENHEITSLISTE_1", [&](TQELR& r, ScriptedPrompter& p) { title(p); return Print_Anwesenheit_VE(r, 0, 1, ""); },
         texts({"Anwesenheitsliste zur Versammlung vom", "KGV Ruhe", "3 Vereine"})},
        {"VB_ANWESENHEITSLISTE_2", [&](TQELR& r, ScriptedPrompter& p) { title(p); return Print_Anwesenheit_VE(r, 0, 2, "VNR"); },
         texts({"Anwesenheitsliste zur Versammlung vom", "KGV Elbe", "3 Vereine"})},
        {"VEREINSFUNKTIONAERE", [](TQELR& r, ScriptedPrompter&) { return Print_Vereinsfunktionaere(r, "A"); },
         texts({"Vereinsfunktionäre", "Kassiererin", "6 Funktionen"})},
        {"SONDERFUNKTIONEN", [](TQELR& r, ScriptedPrompter&) { return Print_Sonderfunktionen(r); },
         texts({"Mitglieder mit Sonderfunktionen", "Fachberater", "2 Funktionen"})},
        {"GEBURTSTAGE_V", [](TQELR& r, ScriptedPrompter&) { return Print_VorstandsGeburtstage(r, ""); },
         texts({"Geburtstage der Vorstandsmitglieder", "Anders, Anna", "6 Vorstandsmitglieder"})},
        {"MITGLIEDER_BREIT", [](TQELR& r, ScriptedPrompter&) { return Print_Mitglieder_Breit(r, "", "N", "", "", ""); },
         texts({"Mitgliederliste", "7 b,12", "2.135,56"})},
        {"MITGLIEDER_BREIT_MIT_PARTNER", [](TQELR& r, ScriptedPrompter&) { return Print_Mitglieder_Breit(r, "A", "M", "P", "", ""); },
         texts({"Mitgliederliste mit Partnern", "Berger, Bernd", "6 Mitglieder"})},
        {"MITGLIEDER_SCHMAL", [](TQELR& r, ScriptedPrompter&) { return Print_Mitglieder_Schmal(r); },
         texts({"Mitgliederliste", "Berger, Bernd", "9 Mitglieder"})},
        {"MITGLIEDER_SCHMAL_ONE_PAGE", [](TQELR& r, ScriptedPrompter&) { return Print_Mitglieder_Kurzform(r, ""); },
         texts({"Parzellen und Pächter", "Anders, Anna", "2.535,56"})},
        {"VE_ANWESENHEITSLISTE", [&](TQELR& r, ScriptedPrompter& p) { title(p); return Print_Anwesenheit_MG(r, 1, "AE", "", ""); },
         texts({"Anwesenheitsliste zur Versammlung vom", "Anders, Anna", "Status: AE"})},
        {"VE_ANWESENHEITSLISTE_G", [&](TQELR& r, ScriptedPrompter& p) { title(p); return Print_Anwesenheit_MG(r, 1, "", "G", "GARTEN,ATT"); },
         texts({"Anwesenheitsliste zur Versammlung vom", "Berger, Bernd", "8 Zeilen"})},
        {"VE_ANWESENHEITSLISTE_B", [&](TQELR& r, ScriptedPrompter& p) { title(p); return Print_Anwesenheit_MG(r, 1, "A", "", "B"); },
         texts({"Anwesenheitsliste zur Versammlung vom", "Bereich Nord", "5 Zeilen"})},
        {"AW_DURCHSCHNITTS_ALTER", [](TQELR& r, ScriptedPrompter&) { return Print_Durchschnittsalter(r); },
         texts({"Durchschnittsalter der Mitglieder", "KGV Am Wald", "3 Vereine"})},
        {"AUSZEICHNUNGEN", [](TQELR& r, ScriptedPrompter&) { return Print_Auszeichnungen(r, ""); },
         texts({"Auszeichnungen", "Ehrennadel Gold", "3 Auszeichnungen"})},
        {"BEITRAGSLISTE_VE", [](TQELR& r, ScriptedPrompter&) { return Print_Beitragsliste(r, 1, Year); },
         texts({"Beitragsliste", "Berger, Bernd", "1.372,07"})},
        {"VE_OFFENEPOSTEN", [](TQELR& r, ScriptedPrompter&) { return Print_OP_VE(r, 1, Year); },
         texts({"Offene Posten des Vorjahres", "V-1", "Summe 300,00 120,50"})},
        {"VE_PFLICHTSTUNDEN", [](TQELR& r, ScriptedPrompter&) { return Print_Pflichtstunden(r, "G", "M", "A"); },
         texts({"Pflichtstunden", "Graf, Gustav", "Summe 19,00 1,00 6,00 2,00"})},
        {"VE_ZEITUNGSBEZUG", [](TQELR& r, ScriptedPrompter&) { return Print_Zeitungsbezug(r, "J", "MNR"); },
         texts({"Zeitungsbezug", "Anders, Anna", "173"})},
        {"VE_STAMMBLATT_VE", [](TQELR& r, ScriptedPrompter&) { return Print_Stammblatt_VE(r, 1); },
         texts({"Stammblatt Verein", "Dora Dietrich", "3.250,78"})},
        {"VB_STAMMBLATT_VB", [](TQELR& r, ScriptedPrompter&) { return Print_Stammblatt_VB(r); },
         texts({"Stammblatt Verband", "Stadtverband Leipzig", "3.250,78"})},
        {"STAMMBLATT_VP", [](TQELR& r, ScriptedPrompter&) { return Print_Stammblatt_VP(r, 1); },
         texts({"Stammblatt Verpächter", "Stadt Leipzig", "7.100,00"})},
        {"VE_STAMMBLATT_FKT", [](TQELR& r, ScriptedPrompter&) { return Print_Fkt_Stammblatt_VE(r, 1); },
         texts({"Stammblatt Funktionäre", "Kassiererin", "3 Funktionen"})},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.report);
        // Counts the previews so far, so the next assertion proves that this print showed exactly
        // one report.
        const size_t before = shown.size();
        ASSERT_TRUE(c.print(module(), prompter()));
        ASSERT_EQ(shown.size(), before + 1);
        // The routine picks its definition by setting reportname; this confirms it picked the
        // definition the case names.
        EXPECT_EQ(module().reportname, QString::fromLatin1(c.report));
        // Writes the last preview as a PDF and reads its text back, so the check covers what the
        // PDF renderer really outputs.
        const QString text = pdfText(writePdf(QString::fromLatin1(c.report)));
        for (const QString& expected : c.expected)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        // "Summe" in the first column of a table: as high as one line, not broken over two.
        for (const reports::PreparedPage& page : shown.back().pages)
            for (const reports::PreparedItem& item : page.items)
                if (item.objectName.endsWith(QStringLiteral("SumLabel"))) {
                    // A sum label's height as laid out at its own width with its wrap setting must
                    // equal the height of one unwrapped "X" in the same font; a label wrapped onto
                    // two lines would be about twice as high and fail.
                    EXPECT_NEAR(reports::textHeightMm(item.text, item.font, item.rect.width(), item.wordWrap),
                                reports::textHeightMm(QStringLiteral("X"), item.font, item.rect.width(), false), 0.01)
                        << item.text.toStdString() << " in " << item.rect.width() << " mm";
                }
        // A print that warns or fails still shows a preview, so any prompter message is counted as
        // a failure of the case.
        EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
    }
    // The club sheet of the federation edition has its own definition.
    state().vVerband = true;
    // With vVerband set the same routine prints the club sheet under VE_STAMMBLATT_VB, whose title
    // carries "(Verbandsmeldung)".
    ASSERT_TRUE(Print_Stammblatt_VE(module(), 1));
    EXPECT_TRUE(pdfText(writePdf(QStringLiteral("VE_STAMMBLATT_VB"))).contains(QStringLiteral("Stammblatt Verein (Verbandsmeldung)")));
}

TEST_F(ListDefinitions, NewPageSettingStartsEachClubOnAPage)
{
    // First without the setting, then with it, so the same data yields both the one-page and the
    // page-per-club layout.
    for (const bool newPage : {false, true}) {
        m_context.setSetting(QStringLiteral("NEWPAGEV"), newPage);
        ASSERT_TRUE(Print_Mitglieder_Breit(module(), QString(), QStringLiteral("N"), QString(), QString(), QString()));
        // With NEWPAGEV each club starts a new page, so the member list spans three pages and the
        // newspaper and award lists two; without it each fits on one page.
        EXPECT_EQ(pdfPages(writePdf(QStringLiteral("MITGLIEDER_BREIT"))), newPage ? 3 : 1);
        ASSERT_TRUE(Print_Zeitungsbezug(module(), QStringLiteral("J"), QString()));
        EXPECT_EQ(pdfPages(writePdf(QStringLiteral("VE_ZEITUNGSBEZUG"))), newPage ? 2 : 1);
        ASSERT_TRUE(Print_Auszeichnungen(module(), QString()));
        EXPECT_EQ(pdfPages(writePdf(QStringLiteral("AUSZEICHNUNGEN"))), newPage ? 2 : 1);
    }
}
