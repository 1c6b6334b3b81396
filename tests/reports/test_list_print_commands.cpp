// The list prints of the main menu "Auswertungen" as their "print:" keys run them on the seeded
// database: each shows its report with the rows its arguments select; the picked function and
// award choose the rows regardless of case, umlauts included; a cancelled picker prints nothing.

#include "ListTestSupport.h"

#include "foundation/app/WindowRegistry.h"
#include "foundation/pickers/Chooser.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "reports/ChosenLists.h"
#include "reports/ui/ListPrintCommands.h"

using namespace qel;
using namespace qel::test;

namespace {

// Collects only the prompter messages of kind Error, so notices and warnings a list shows do not
// fail these tests.
QStringList errorsOf(const ScriptedPrompter& prompter)
{
    QStringList errors;
    for (const ScriptedPrompter::Message& message : prompter.messages())
        if (message.kind == ScriptedPrompter::MessageKind::Error)
            errors << message.text;
    return errors;
}

// Picks the given text (the picker's first column); an empty text closes the picker.
class PickingText : public Chooser {
public:
    // Ignores the database, title and request; an empty answer returns false as a cancelled picker
    // does, otherwise it returns one row whose first column is the answer.
    bool choose(db::Database&, const QString&, const PickRequest&, PickedRows& rows) override
    {
        if (answer.isEmpty())
            return false;
        rows.push_back({answer});
        return true;
    }
    // The text the next pick returns; tests set it before each run and clear it to cancel.
    QString answer;
};

// Fixture that runs the "print:" entries through a real registry, with the picker and the report
// module redirected to test doubles.
class ListPrintCommands : public ListPrintTest {
protected:
    ListPrintCommands()
    {
        // The raw pointer is taken before the unique_ptr is moved into TDM_QEL_SEL, which then
        // holds the chooser; m_chooser stays a non-owning handle for setting answers.
        auto chooser = std::make_unique<PickingText>();
        m_chooser = chooser.get();
        m_pickers = std::make_unique<TDM_QEL_SEL>(db(), state(), std::move(chooser));
        // The context hands these pickers and this report module to the commands, so the entries
        // pick through PickingText and show through the handler below.
        m_context.pickersOverride = m_pickers.get();
        m_context.reportsOverride = &module();
        // Records each preview and its report name instead of opening a window, so names tells
        // which definition a command chose.
        module().setShowHandler([this](const reports::PreparedReport& pages, TQELR& r) {
            shown.push_back(pages);
            names << r.reportname;
        });
        // Registers the entries against the context whose overrides are already set above.
        registerListPrintCommands(m_registry, m_context);
    }

    // Runs the entry; the text of the preview's pages, or empty when nothing was shown.
    QString run(const QString& key)
    {
        // Entries are keyed "print:" plus the key; an unknown key fails the test and run returns
        // empty.
        const WindowRegistry::Command* command = m_registry.command(QStringLiteral("print:") + key);
        EXPECT_NE(command, nullptr) << key.toStdString();
        if (!command)
            return {};
        const size_t before = shown.size();
        (*command)();
        // No new preview means the command printed nothing, as after a cancelled picker; empty
        // text signals that to the caller.
        if (shown.size() == before)
            return {};
        QString text;
        // Joins the text of every page of the newest preview, one newline after each page, so rows
        // on any page can be found.
        for (int page = 0; page < shown.back().pageCount(); ++page)
            text += shown.back().pageText(page) + u'\n';
        return text;
    }

    // Non-owning; the chooser object lives inside m_pickers.
    PickingText* m_chooser = nullptr;
    std::unique_ptr<TDM_QEL_SEL> m_pickers;
    WindowRegistry m_registry;
    // Report names in the order their previews were shown; its size counts the previews a test
    // produced.
    QStringList names;
};

// One menu entry: its key after "print:", the report it must show, a text of a selected row, and a
// text its arguments must leave out.
struct CommandCase {
    const char* key;
    const char* report;
    const char* row;    // a text the preview shows
    // An empty string skips the absence check.
    const char* absent; // a text it must not show (empty: none)
};

} // namespace

TEST_F(ListPrintCommands, EveryEntryShowsItsReportWithTheRowsOfItsArguments)
{
    // Club 1 is the current club, so the club lists show its rows only; "Hahn" appears only where
    // an entry's case allows it.
    state().pID_VE = 1;
    const CommandCase cases[] = {
        {"Durchschnittsalter", "AW_DURCHSCHNITTS_ALTER", "KGV Am Wald", ""},
        {"Mitglieder_Schmal", "MITGLIEDER_SCHMAL", "Anders, Anna", "Hahn"},
        {"Mitglieder_Breit:-:N", "MITGLIEDER_BREIT", "Conrad", "Hahn"},
        {"Mitglieder_Breit:-:G", "MITGLIEDER_BREIT", "Conrad", ""},
        {"Mitglieder_Breit:-:M", "MITGLIEDER_BREIT", "Conrad", ""},
        {"Mitglieder_Breit:-:BN", "MITGLIEDER_BREIT", "Conrad", ""},
        {"Mitglieder_Breit:-:BG", "MITGLIEDER_BREIT", "Conrad", ""},
        {"Mitglieder_Breit:-:BM", "MITGLIEDER_BREIT", "Conrad", ""},
        {"Mitglieder_Breit:A:N", "MITGLIEDER_BREIT", "Anders", "Conrad"},
        {"Mitglieder_Breit:A:G", "MITGLIEDER_BREIT", "Anders", "Conrad"},
        {"Mitglieder_Breit:A:M", "MITGLIEDER_BREIT", "Anders", "Conrad"},
        {"Mitglieder_Breit:A:BN", "MITGLIEDER_BREIT", "Anders", "Conrad"},
        {"Mitglieder_Breit:A:BG", "MITGLIEDER_BREIT", "Anders", "Conrad"},
        {"Mitglieder_Breit:A:BM", "MITGLIEDER_BREIT", "Anders", "Conrad"},
        {"Mitglieder_Kurzform:B", "MITGLIEDER_SCHMAL_ONE_PAGE", "Anders", ""},
        {"Pflichtstunden:G:M:A", "VE_PFLICHTSTUNDEN", "Anders", "Conrad"},
        {"Pflichtstunden:G:P:A", "VE_PFLICHTSTUNDEN", "Anders", "Conrad"},
        {"Pflichtstunden:G:M:P", "VE_PFLICHTSTUNDEN", "Status: P", "Anders"},
        {"Pflichtstunden:G:P:P", "VE_PFLICHTSTUNDEN", "Status: P", "Anders"},
        {"Pflichtstunden:F:M:A", "VE_PFLICHTSTUNDEN", "Graf", "Anders"},
        {"Pflichtstunden:F:P:A", "VE_PFLICHTSTUNDEN", "Graf", "Anders"},
        {"Pflichtstunden:F:M:P", "VE_PFLICHTSTUNDEN", "Conrad", "Graf"},
        {"Pflichtstunden:F:P:P", "VE_PFLICHTSTUNDEN", "Conrad", "Graf"},
        {"Vereinsfunktionaere:A", "VEREINSFUNKTIONAERE", "Fachberater", ""},
        {"Vereinsfunktionaere:W", "VEREINSFUNKTIONAERE", "Kassiererin", "Fachberater"},
        {"Sonderfunktionen", "SONDERFUNKTIONEN", "Fachberater", ""},
        {"Zeitungsbezug:J:MNR", "VE_ZEITUNGSBEZUG", "Anders", ""},
        {"Zeitungsbezug:J:NAME", "VE_ZEITUNGSBEZUG", "Berger", ""},
        {"VorstandsGeburtstage:-", "GEBURTSTAGE_V", "Dietrich", ""},
        {"Anwesenheit_VE:0:1:-", "VB_ANWESENHEITSLISTE_1", "KGV Ruhe", ""},
        {"Anwesenheit_VE:0:2:-", "VB_ANWESENHEITSLISTE_2", "KGV Ruhe", ""},
        {"Anwesenheit_VE:0:1:VNR", "VB_ANWESENHEITSLISTE_1", "KGV Elbe", ""},
        {"Anwesenheit_VE:0:2:VNR", "VB_ANWESENHEITSLISTE_2", "KGV Elbe", ""},
        {"Auszeichnungen:-", "AUSZEICHNUNGEN", "Ehrennadel Silber", "Ehrennadel Gold"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.key);
        // The attendance lists ask for a text before printing; the scripted prompt answers it with
        // no text.
        if (QByteArray(c.key).startsWith("Anwesenheit"))
            prompter().expectText(std::nullopt);
        const QString text = run(QString::fromLatin1(c.key));
        // Empty text means no preview was shown, which fails the case at once.
        ASSERT_FALSE(text.isEmpty());
        // Several keys share a report, so the name tells the argument combination chose the
        // expected definition.
        EXPECT_EQ(names.last(), QString::fromLatin1(c.report));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.row))) << text.toStdString();
        if (*c.absent) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.absent))) << text.toStdString();
        }
    }
    EXPECT_TRUE(errorsOf(prompter()).isEmpty()) << errorsOf(prompter()).join(u'\n').toStdString();
}

TEST_F(ListPrintCommands, TheChosenFunctionIsFoundRegardlessOfCaseAndUmlauts)
{
    // A special function spelled with an umlaut, given to member 102, so the pick can be checked
    // against its stored spelling.
    exec(QStringLiteral("insert into T_SOFUNKTIONEN (FUNKTION, AUF_STAMMBLATT) values ('Gerätewart', 'J')"));
    exec(QStringLiteral("insert into T_MITGL_FUNKTION (ID_MG, LFD, FUNKTION, AKTIV) values (102, 2, 'Gerätewart', 'J')"));
    state().pID_VE = 1;
    // The same function picked in capitals and in small letters, the umlaut included in both.
    for (const char* picked : {"GERÄTEWART", "gerätewart"}) {
        SCOPED_TRACE(picked);
        m_chooser->answer = QString::fromUtf8(picked);
        const QString text = run(QStringLiteral("Funktion_Auswahl"));
        EXPECT_EQ(names.last(), "VEREINSFUNKTIONAERE");
        EXPECT_TRUE(text.contains("Berger")) << text.toStdString();
        EXPECT_FALSE(text.contains("Fachberater")) << text.toStdString();
        // TEMP holds only the stored spelling, so the pick matched the row regardless of case and
        // did not copy the typed text.
        EXPECT_EQ(rows(QStringLiteral("select FUNKTION from TEMP")), QStringList{"Gerätewart"});
    }
    // A cancelled picker prints nothing.
    m_chooser->answer.clear();
    // The cleared answer makes the picker return false, so no preview is shown.
    EXPECT_TRUE(run(QStringLiteral("Funktion_Auswahl")).isEmpty());
    // One preview for each of the two successful picks and none for the cancelled one.
    EXPECT_EQ(names.size(), 2);
}

TEST_F(ListPrintCommands, AChosenAwardIsListedAcrossClubsWithoutACurrentClub)
{
    // Lower-case award name; with no current club (0) the list is drawn from every club.
    m_chooser->answer = QStringLiteral("ehrennadel gold");
    state().pID_VE = 0;
    QString text = run(QStringLiteral("Auszeichnungen_Auswahl"));
    EXPECT_EQ(names.last(), "AUSZEICHNUNGEN");
    // Hahn holds the gold pin and belongs to another club, so his row shows that the list spans
    // clubs.
    EXPECT_TRUE(text.contains("Hahn")) << text.toStdString();
    EXPECT_FALSE(text.contains("Anders")) << text.toStdString();

    // With a current club only its members.
    state().pID_VE = 1;
    // With club 1 current only its members are listed; TEMP then holds the single matching row.
    m_chooser->answer = QStringLiteral("Ehrennadel Bronze");
    text = run(QStringLiteral("Auszeichnungen_Auswahl"));
    EXPECT_TRUE(text.contains("Anders")) << text.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select NAME, AUSZEICHNUNG from TEMP")), QStringList{"Anders|Ehrennadel Bronze"});
    m_chooser->answer = QStringLiteral("Ehrennadel Gold");
    text = run(QStringLiteral("Auszeichnungen_Auswahl"));
    // The gold pin is held in another club, so with club 1 current Hahn must not appear.
    EXPECT_FALSE(text.contains("Hahn")) << "a member of another club";

    m_chooser->answer.clear();
    // Remembers the count so a cancelled pick can be shown to add no preview.
    const int before = names.size();
    EXPECT_TRUE(run(QStringLiteral("Auszeichnungen_Auswahl")).isEmpty());
    EXPECT_EQ(names.size(), before) << "a cancelled picker prints nothing";
}

TEST_F(ListPrintCommands, TheGardenHouseInsuranceTableOpensInTheTableWindow)
{
    // This entry opens a temporary table instead of a report preview, so it is run directly
    // without run().
    const WindowRegistry::Command* command = m_registry.command(QStringLiteral("print:Tabelle_Laubenversicherungen"));
    ASSERT_NE(command, nullptr);
    (*command)();
    // The context records each temporary table shown in the table window; exactly this one must
    // have been opened.
    EXPECT_EQ(m_context.shownTempTables, QStringList{"Laubenversicherungen"});
    EXPECT_TRUE(m_context.tempTables().tableExists(QStringLiteral("Laubenversicherungen")));
    EXPECT_TRUE(errorsOf(prompter()).isEmpty()) << errorsOf(prompter()).join(u'\n').toStdString();
}

TEST_F(ListPrintCommands, TheInsuranceBillingModeIsTheEditionsOwnForTheYear)
{
    // The second argument chooses the billing table: false reads the club's T_ABRVORG_VE row for
    // the club and year, whose seeded mode is "D".
    EXPECT_EQ(InsuranceBillingMode(module(), false, 1, Year), "D") << "the billing settings' default";
    // Club 2 has no billing row for the year, which gives an empty mode rather than a default.
    EXPECT_EQ(InsuranceBillingMode(module(), false, 2, Year), "") << "no row for the year";
    exec(QStringLiteral("update T_ABRVORG_VE set ABRMODUS_LV = 'E' where ID_VE = 1 and JAHR = ?"), {Year});
    exec(QStringLiteral("insert into T_ABRVORG_VB (ID_VB, JAHR, ABRMODUS_LV) values (1, ?, 'D')"), {Year});
    EXPECT_EQ(InsuranceBillingMode(module(), false, 1, Year), "E");
    // With true the mode comes from the T_ABRVORG_VB row, so club 1's own "E" does not apply.
    EXPECT_EQ(InsuranceBillingMode(module(), true, 1, Year), "D");
    // No billing row for the next year, so the mode is empty again.
    EXPECT_EQ(InsuranceBillingMode(module(), false, 1, Year + 1), "");
}

TEST_F(ListPrintCommands, ThePlotPropertyTaxAndInsuranceEntriesShowTheirReports)
{
    state().pID_VE = 1;
    const std::pair<const char*, const char*> cases[] = {
        {"Parzellenbelegung:-", "PARZELLENBELEGUNG"},
        {"Parzellenbelegung:B", "PARZELLENBELEGUNG"},
        {"Propanliste", "PARZELLEN_GASANSCHLUSS"},
        {"Pachtzinsueberweisung_1", "VE_PACHTZINS_UW_1"},
        {"LaubenUnfallVersListe:-:S", "LV_UV"},
        {"LaubenUnfallVersListe:-:M", "LV_UV"},
        {"LaubenUnfallVersListe:V:S", "LV_UV_VE"},
        {"LaubenUnfallVersListe:V:M", "LV_UV_VE"},
        {"MitgliederVersicherungenSollSt", "VE_VERSICHERUNGEN_MG"},
        {"MitgliederVersicherungenStamm", "VE_VERSICHERUNGEN_MG"},
        {"GSA", "VE_GRUNDSTEUER_A"},
        {"GSB", "VE_GRUNDSTEUER_B"},
        {"FreieParzellen", "PARZELLEN_FREI_DETAIL"},
    };
    // Each entry must add exactly one preview, and it must carry the report the entry maps to.
    for (const auto& [key, report] : cases) {
        SCOPED_TRACE(key);
        const int before = names.size();
        run(QString::fromLatin1(key));
        ASSERT_EQ(names.size(), before + 1);
        EXPECT_EQ(names.last(), QString::fromLatin1(report));
    }
    // Another billing mode of the club's garden-house insurance in the year: the variant lists.
    exec(QStringLiteral("update T_ABRVORG_VE set ABRMODUS_LV = 'E' where ID_VE = 1 and JAHR = ?"), {Year});
    // With the club's insurance billing mode now "E", the same keys select the _E variants of the
    // insurance lists.
    run(QStringLiteral("LaubenUnfallVersListe:-:M"));
    EXPECT_EQ(names.last(), "LV_UV_E");
    run(QStringLiteral("LaubenUnfallVersListe:V:S"));
    EXPECT_EQ(names.last(), "LV_UV_VE_E");
    EXPECT_TRUE(errorsOf(prompter()).isEmpty()) << errorsOf(prompter()).join(u'\n').toStdString();
}
