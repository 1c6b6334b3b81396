// Every definition of the parcel, lease, meter, insurance and plot lists, prepared over its
// routine's TEMP from the seeded database and written to PDF: the title, a known row and the
// sum are in the PDF's text (the lease sums are the sums of the leases printed per parcel).

#include "ParcelListTestSupport.h"

#include "members_plots/LeasePrints.h"
#include "reports/InsuranceLists.h"
#include "reports/MeterLists.h"
#include "reports/ParcelLists.h"
#include "reports/PlotLists.h"

using namespace qel;
using namespace qel::test;

namespace {

// Adds nothing to ParcelListTest, so each test starts from the seeded parcel data.
class ParcelListDefinitions : public ParcelListTest {};

// Describes one report. The print receives the module and the prompter so it can queue answers
// first, and expected holds the texts its PDF must contain.
struct DefinitionCase {
    const char* report;
    std::function<bool(TQELR&, ScriptedPrompter&)> print;
    QStringList expected; // title, a known row, the sum or count
};

// Converts with fromUtf8 so that literals with umlauts, such as "Flurstücke", compare equal to the
// PDF text.
QStringList texts(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

// A lease month chooser that always returns m without asking, e.g. month(3) for March.
LeaseMonthChooser month(int m)
{
    return [m] { return m; };
}

} // namespace

TEST_F(ParcelListDefinitions, EveryDefinitionPrintsItsTitleARowAndItsSum)
{
    // Land tax values for two plots give the sums expected below: 12.3456 + 5 = 17.3456, printed
    // as 17,35 in Grundsteuer A, and 2 + 7.5 = 9,50 in Grundsteuer B.
    exec(QStringLiteral("update T_PARZ set GSA = 12.3456, GSB = 2 where ID_PZ = 1001"));
    exec(QStringLiteral("update T_PARZ set GSA = 5, GSB = 7.5 where ID_PZ = 2001"));
    // The consumption prints ask for last year. The heading "01.01.2024 bis 31.12.2024" expected
    // in a case below holds when Year is 2025.
    m_context.periodAnswer = std::make_pair(QDate(Year - 1, 1, 1), QDate(Year - 1, 12, 31));
    // The chooser reads m_context.periodAnswer, so every consumption case gets the year set above.
    const PeriodChooser period = [this](QDate& from, QDate& to) { return m_context.inputPeriod(from, to); };
    // The current club stays set after a case. A case that does not call club() therefore runs
    // with whatever club the previous case left, e.g. LV_UV_VE runs after LV_UV set -1, so
    // reordering the cases can change their rows.
    auto club = [this](int idVe) { state().pID_VE = idVe; };
    // Each queues one answer for the by-plot question of a consumption print: Yes gives the _GA
    // layout and No the _MNR one.
    auto yes = [](ScriptedPrompter& p) { p.expectQuestion(Prompter::Answer::Yes); };
    auto no = [](ScriptedPrompter& p) { p.expectQuestion(Prompter::Answer::No); };
    // Amounts appear in German format with a thousands separator and two decimals, as in
    // "7.423,50". VE_WASSERVERBRAUCH_GA expects 76,25, the 30,5 × 2,5 of the meter tests.
    const std::vector<DefinitionCase> cases = {
        {"FLURSTUECKE", [](TQELR& r, ScriptedPrompter&) { return Print_Flurstuecke(r, ""); },
         texts({"Flurstücke", "Gut Elbwiese, Erna", "7.423,50", "6 Flurstücke"})},
        {"FLURST_PRO_VEREIN", [](TQELR& r, ScriptedPrompter&) { return Print_Flurst_pro_Verein(r); },
         texts({"Flurstücke pro Verein", "00012 KGV Elbe 2 123,50 41,13", "3.391,91"})},
        {"FLURST_PRO_KLASSE", [](TQELR& r, ScriptedPrompter&) { return Print_Flurst_pro_Klasse(r, "A", {}); },
         texts({"Flurstücke nach Klassen", "alle Klassen", "3.391,91"})},
        {"FLURST_PRO_KLASSE_E", [](TQELR& r, ScriptedPrompter&) { return Print_Flurst_pro_Klasse(r, "1", {}); },
         texts({"Flurstücke nach Klassen (einzeln)", "Gut Elbwiese", "3.391,91"})},
        {"VB_FL_KLASSEN", [](TQELR& r, ScriptedPrompter&) { return Print_Klassenfl(r); },
         texts({"Flächen der Flurstücke nach Klassen", "KGV Elbe", "7.423,50"})},
        {"VB_VERPAECHTER", [](TQELR& r, ScriptedPrompter&) { return Print_Verpaechter(r, ""); },
         texts({"Verpächter", "Gut Elbwiese, Erna", "7 Zeilen"})},
        {"PACHTTERMINLISTE", [](TQELR& r, ScriptedPrompter&) { return Print_PachtzinsTerminliste(r); },
         texts({"Pachtzahlungstermine", "15.03.", "3.391,91"})},
        {"VE_PACHTZINS_UW", [](TQELR& r, ScriptedPrompter&) { return Print_Pachtzinsueberweisung(r); },
         texts({"Pachtzinsüberweisungen", "Pacht Elbwiese", "3.391,91"})},
        {"VE_PACHTZINS_UW_1", [](TQELR& r, ScriptedPrompter&) { return Print_Pachtzinsueberweisung_1(r); },
         texts({"Pachtzinsüberweisung", "DE02120300000000202051", "Betrag: 41,13 EUR"})},
        {"PACHT_PRO_MONAT", [](TQELR& r, ScriptedPrompter&) { return Print_Pachtzinsueberweisung_Monat(r, "", "V", month(3)); },
         texts({"Pachtzahlungen des Monats", "Gut Elbwiese, Erna", "141,00 120,50"})},
        {"UWLISTE_PACHT", [](TQELR& r, ScriptedPrompter&) { return Print_Pacht_UW_Liste(r, "", month(9)); },
         texts({"Überweisungsliste Pacht", "DE02120300000000202051", "20,50"})},
        {"VE_GRUNDSTEUER_A", [](TQELR& r, ScriptedPrompter&) { return Print_GSA(r); },
         texts({"Grundsteuer A", "Anders, Anna", "17,35", "10 Parzellen"})},
        {"VE_GRUNDSTEUER_B", [](TQELR& r, ScriptedPrompter&) { return Print_GSB(r); },
         texts({"Grundsteuer B", "Hahn, Hugo", "9,50"})},
        {"VB_LEERSTAND", [](TQELR& r, ScriptedPrompter&) { return Print_Leerstand(r, ""); },
         texts({"Leerstand der Vereine", "KGV Ruhe", "Summe 9 3 1"})},
        {"VE_EICHAMTSLISTE", [](TQELR& r, ScriptedPrompter&) { return Print_Eichamtsliste(r, "W"); },
         texts({"Zählerliste für das Eichamt", "Wasserzähler", "W1", "2 Zähler"})},
        {"VE_ZAEHLERABLAUF_LISTE", [](TQELR& r, ScriptedPrompter&) { return Print_Ablauffrist(r, "W", "", {}); },
         texts({"Ablauf der Eichfrist", "Berger, Bernd", "1 Zähler"})},
        {"VORDRUCK_VERBRAUCH", [&](TQELR& r, ScriptedPrompter&) { club(1); return Print_VerbrauchsErfassung(r, "W"); },
         texts({"Vordruck für Zählerablesungen (Wasser):", "Anna Anders", "150,50", "2 Zähler"})},
        {"VORDRUCK_VERBRAUCH_HZ", [&](TQELR& r, ScriptedPrompter&) { club(1); return Print_VerbrauchsErfassung_HZ(r, "W"); },
         texts({"Vordruck für Hauptzählerablesungen (Wasser):", "H1", "1.000,00"})},
        {"VE_WASSERVERBRAUCH_GA", [&](TQELR& r, ScriptedPrompter& p) { club(1); yes(p); return Print_WasserListe(r, "N", period); },
         texts({"Wasserverbrauch", "Nicht abgerechnete Verbräuche", "76,25"})},
        {"VE_WASSERVERBRAUCH_MNR", [&](TQELR& r, ScriptedPrompter& p) { club(1); no(p); return Print_WasserListe(r, "V", period); },
         texts({"Wasserverbrauch", "Verbräuche vom 01.01.2024 bis 31.12.2024", "50,00"})},
        {"VE_STROMVERBRAUCH_GA", [&](TQELR& r, ScriptedPrompter& p) { club(-1); yes(p); return Print_StromListe(r, "N", period); },
         texts({"Stromverbrauch", "Hahn, Hugo", "75,00"})},
        {"VE_STROMVERBRAUCH_MNR", [&](TQELR& r, ScriptedPrompter& p) { club(2); no(p); return Print_StromListe(r, "N", period); },
         texts({"Stromverbrauch", "Hahn, Hugo", "1 Ablesungen"})},
        {"LV_UV", [&](TQELR& r, ScriptedPrompter&) { club(-1); return Print_LaubenUnfallVersListe(r, "", "S"); },
         texts({"Lauben- und Unfallversicherung", "Anders, Anna", "33,50"})},
        {"LV_UV_VE", [](TQELR& r, ScriptedPrompter&) { return Print_LaubenUnfallVersListe(r, "V", "S"); },
         texts({"Lauben- und Unfallversicherung der Vereine", "KGV Elbe", "33,50"})},
        {"LV_UV_E", [](TQELR& r, ScriptedPrompter&) { return Print_LaubenUnfallVersListe_E(r, "", "S"); },
         texts({"Lauben- und Unfallversicherung", "Ilse, Ida", "37,50"})},
        {"LV_UV_VE_E", [](TQELR& r, ScriptedPrompter&) { return Print_LaubenUnfallVersListe_E(r, "V", "M"); },
         texts({"Lauben- und Unfallversicherung der Vereine", "KGV Am Wald", "38,00"})},
        {"VE_LV_D", [](TQELR& r, ScriptedPrompter&) { return Print_LaubenVersListe(r, "", "VE_LV_D"); },
         texts({"Laubenversicherung", "Anders, Anna", "20,00"})},
        {"VE_LV_DZ", [](TQELR& r, ScriptedPrompter&) { return Print_LaubenVersListe(r, "", "VE_LV_DZ"); },
         texts({"Laubenversicherung mit Zusatzversicherungen", "Anders, Anna", "20,00"})},
        {"VE_LV_E", [](TQELR& r, ScriptedPrompter&) { return Print_LaubenVersListe(r, "E", ""); },
         texts({"Laubenversicherung", "5.000,00", "24,00"})},
        {"VE_VERSICHERUNGEN_MG", [](TQELR& r, ScriptedPrompter&) { return Print_MitgliederVersicherungenStamm(r); },
         texts({"Versicherungen der Mitglieder", "Dietrich, Dora", "20,00"})},
        {"PARZELLEN_LISTE_VE", [&](TQELR& r, ScriptedPrompter&) { club(1); return Print_ParzellenListe(r, "", ""); },
         texts({"Parzellenliste", "Flurstück Lindenau 12/3 a", "7 Parzellen"})},
        {"PARZELLENBELEGUNG", [&](TQELR& r, ScriptedPrompter&) { club(-1); return Print_Parzellenbelegung(r, ""); },
         texts({"Parzellenbelegung", "Hahn, Hugo", "12 Parzellen"})},
        {"PARZELLEN_FREI_LISTE", [](TQELR& r, ScriptedPrompter&) { return Print_FreieParzellen_List(r, ""); },
         texts({"Freie Parzellen", "Ansprechpartner: Dietrich, Dora", "4 freie Parzellen"})},
        {"PARZELLEN_FREI_LISTE_D", [](TQELR& r, ScriptedPrompter&) { return Print_FreieParzellen_List(r, "D"); },
         texts({"Freie Parzellen mit Datum", "31.10.2023", "4 freie Parzellen"})},
        {"PARZELLEN_FREI_DETAIL", [](TQELR& r, ScriptedPrompter&) { return Print_FreieParzellen(r); },
         texts({"Freie Parzellen", "Ilse, Ida", "Anzahl freier Parzellen: 4"})},
        {"PARZELLEN_GASANSCHLUSS", [](TQELR& r, ScriptedPrompter&) { return Print_Propanliste(r); },
         texts({"Parzellen mit Gasanschluss", "Hahn, Hugo", "2 Parzellen"})},
    };
    // SCOPED_TRACE tags each failure with the report name of its case.
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.report);
        // Each print must show exactly one more report, under the expected name. The PDF is then
        // written from that report and searched for every expected text.
        const size_t before = shown.size();
        ASSERT_TRUE(c.print(module(), prompter()));
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(module().reportname, QString::fromLatin1(c.report));
        const QString text = pdfText(writePdf(QString::fromLatin1(c.report)));
        for (const QString& expected : c.expected)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        // A print that succeeds may still warn, so a failure here prints the last message.
        EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
    }
    // The four consumption cases each used their queued answer; a print that asked nothing would
    // leave one behind.
    EXPECT_TRUE(prompter().allAnswersUsed());
}

TEST_F(ParcelListDefinitions, TheNumberOfFreePlotsHasAThousandsSeparator)
{
    // A Firebird execute block adds 1234 plots to club 3, with IDs 10000 to 11233 and gardens "F0"
    // to "F1233".
    exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 1234) do begin "
                        "insert into T_PARZ (ID_PZ, ID_VE, GARTEN) values (10000 + :i, 3, 'F' || :i); i = i + 1; end end"));
    // With club 3 current, the free-plot detail list covers that club.
    state().pID_VE = 3;
    ASSERT_TRUE(Print_FreieParzellen(module()));
    // The count 1234 is printed as "1.234" with the German thousands separator. Expecting exactly
    // that number means these new plots are the only free ones of club 3.
    EXPECT_TRUE(pdfText(writePdf(QStringLiteral("PARZELLEN_FREI_DETAIL"))).contains(QStringLiteral("Anzahl freier Parzellen: 1.234")));
}
