// The club form's list prints: its own contribution list by status and the member movement
// statistics, and every entry of "&Listendruck", the buttons "Stammblatt" and "Funktionen"
// and the board's print entry showing their report on the club's data.

#include "ClubTestSupport.h"
#include "ModalDialogs.h"
#include "ShownReports.h"

#include "federation_clubs/ClubListPrints.h"
#include "federation_clubs/ui/ClubBoardPage.h"
#include "federation_clubs/ui/TfVerband.h"
#include "federation_clubs/ui/TfVereine.h"
#include "federation_clubs/ui/TfVereinsMask.h"
#include "foundation/core/Money.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qel;

namespace {

// "Menu/Sub/Entry" of every entry below the menu, in menu order.
void collectEntries(QMenu& menu, const QString& prefix, QList<std::pair<QString, QAction*>>& out)
{
    // Walks the menu depth-first. Separators are skipped; a submenu adds its title and a slash to
    // the prefix and recurses; only leaf actions are appended. So menu "Parzellen" with entry
    // "Sortiert nach Parzelle" yields "Parzellen/Sortiert nach Parzelle", and submenu actions
    // never appear in out.
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu())
            collectEntries(*sub, prefix + sub->title() + u'/', out);
        else
            out.append({prefix + action->text(), action});
    }
}

// Each test gets clubs 5 and 6 with members in both, club 5 current, and a report module. Its
// previews record every report shown in shown, as a pair of report name and rendered text. Prints
// reach this module through reportsOverride and printRowsFn.
class ClubListPrints : public test::DatabaseTest {
protected:
    static constexpr int Year = 2024;

    ClubListPrints()
    {
        AppState& state = context.state();
        // The report, install and home paths point into temporary directories owned by the
        // fixture, each given a trailing slash.
        state.paths.F_ReportPath = m_reports.path() + u'/';
        state.paths.InstallDir = m_install.path() + u'/';
        state.paths.HomeDir = m_home.path() + u'/';
        state.conn.embedmode = false; // the definitions the template database ships
        module = std::make_unique<TQELR>(db(), context.tempTables(), context.settings(), context.state());
        previews.attach(*module);
        context.reportsOverride = module.get();
        // Prints of grid rows go to PrintRowsWithReport with the fixture's module and prompter, so
        // they land in shown as well.
        context.printRowsFn = [this](RecordSet& rows, const QString& report) {
            return PrintRowsWithReport(*module, rows, report, prompter);
        };
        data.club(5, "Eins", "00005");
        data.club(6, "Zwei", "00006");
        // Club 5 has one member of status A, one of P, a current E member and an archived E
        // member; club 6 has one E member. The contribution and movement tests count against this
        // set.
        member(50, 5, "A", "Anders", {}, {});
        member(51, 5, "P", "Berger", {}, {});
        member(52, 5, "E", "Conrad", {}, {});
        member(53, 5, "E", "Dorn", {}, {}, "J"); // archived
        member(60, 6, "E", "Elster", {}, {});
        context.state().pID_VE = 5;
        context.currentClub().Refresh();
    }

    // An ASSERT inside this helper only leaves the helper on failure; the calling test goes on,
    // with the failing statement in the log.
    void exec(const QString& sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql.toStdString(); }

    void member(int id, int club, const char* status, const char* name, const QDate& entry, const QDate& exit,
                const char* archived = "N", const char* reason = nullptr)
    {
        // MNR is set to the member's ID. Invalid dates and a null reason become NULL values, so a
        // member without dates has neither an entry nor an exit.
        exec(QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, STATUS, ARCHIVSATZ, EINTRITT, AUSTRITT, "
                            "AUSTRITTSGRUND) values (?, ?, ?, ?, 'Vorname', ?, ?, ?, ?, ?)"),
             {id, club, id, QString::fromUtf8(name), QString::fromLatin1(status), QString::fromLatin1(archived),
              entry.isValid() ? Value(entry) : Value(), exit.isValid() ? Value(exit) : Value(),
              reason ? Value(QString::fromUtf8(reason)) : Value()});
    }

    void price(int costType, const char* amount)
    {
        // Prices are always for club 5, BEZUG M and the year 2024. ID_SOLL counts up from 101 with
        // each call, and the amount text is parsed as Money.
        exec(QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, BEZUG, ID_KA, JAHR, EBETRAG) values (?, 5, 'M', ?, ?, ?)"),
             {++m_soll, costType, Year, *Money::parse(QString::fromLatin1(amount))});
    }

    QStringList rows(const QString& sql)
    {
        QStringList out;
        // readQuery runs against the temp tables, where the prints leave their rows in TEMP. Each
        // row becomes its cells joined by |, as in "Conrad|E|7,25", with the decimal comma as
        // read.
        for (const VarArray& row : context.tempTables().readQuery(sql).rows) {
            QStringList cells;
            for (const Value& v : row)
                cells << v.toString();
            out << cells.join(u'|');
        }
        return out;
    }

    std::unique_ptr<TfVereinsMask> openForm()
    {
        // The record set is kept in the fixture's club field, which outlives the returned form.
        // The form is activated before it is handed back.
        club = CreateIBClientDataSet(db(), "select V.* from T_VEREINE V where ID_VE = ?", {5}, "T_VEREINE");
        auto form = std::make_unique<TfVereinsMask>(context, *club, nullptr, 5);
        form->FormActivate();
        return form;
    }

    QTemporaryDir m_reports, m_install, m_home;
    test::ClubData data{db()};
    test::ClubTestContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
    ScopedPrompter scope{prompter};
    // module is declared after context, so it is destroyed before context and its temp tables.
    // previews, which is attached to the module, is declared later still and goes first.
    std::unique_ptr<TQELR> module;
    std::unique_ptr<RecordSet> club;
    test::ShownReports previews;
    QList<std::pair<QString, QString>>& shown = previews.shown;
    int m_soll = 100;
};

} // namespace

TEST_F(ClubListPrints, OnlyTheChosenStatusesArePrintedWithThePriceOfTheirStatus)
{
    // As the expectations show, status A takes cost type 1010 (30), P takes 1110 (12.5) and E
    // takes 1210 (7.25).
    price(1010, "30");
    price(1110, "12.5");
    price(1210, "7.25");
    ASSERT_EQ(PrintContributionList(*module, 5, Year, QStringLiteral("E"), QStringLiteral("MNR")), ClubListResult::Shown);
    EXPECT_EQ(rows(QStringLiteral("select NAME, STATUS, BEITRAG from TEMP")), QStringList{"Conrad|E|7,25"})
        << "the archived and the other club's honorary members are left out";
    ASSERT_EQ(shown.size(), 1);
    // The report is shown once, and its text carries the chosen status and the price.
    EXPECT_EQ(shown[0].first, "MITGLIEDER_SCHMAL_BEITRAG");
    EXPECT_TRUE(shown[0].second.contains("Status: E")) << shown[0].second.toStdString();
    EXPECT_TRUE(shown[0].second.contains("7,25")) << shown[0].second.toStdString();

    // With two statuses at once, ordered by name, the result is Anders (A) at 30 and Berger (P) at
    // 12,5.
    ASSERT_EQ(PrintContributionList(*module, 5, Year, QStringLiteral("AP"), QStringLiteral("NAME,VORNAME")),
              ClubListResult::Shown);
    EXPECT_EQ(rows(QStringLiteral("select NAME, BEITRAG from TEMP")), (QStringList{"Anders|30", "Berger|12,5"}));
}

TEST_F(ClubListPrints, AStatusWithoutPriceInTheYearListsContributionZero)
{
    // Only the P price exists, so the A member Anders is listed at 0 rather than left out.
    price(1110, "12.5");
    ASSERT_EQ(PrintContributionList(*module, 5, Year, QStringLiteral("A"), QStringLiteral("MNR")), ClubListResult::Shown);
    EXPECT_EQ(rows(QStringLiteral("select NAME, BEITRAG from TEMP")), QStringList{"Anders|0"});
    // No member of the status: nothing is shown, the caller says "Nichts gefunden".
    EXPECT_EQ(PrintContributionList(*module, 5, Year, QStringLiteral("G"), QStringLiteral("MNR")), ClubListResult::NothingFound);
    // The empty result showed no report, so shown still holds only the earlier list.
    EXPECT_EQ(shown.size(), 1);
    // An order the list does not know never reaches the statement.
    EXPECT_THROW(PrintContributionList(*module, 5, Year, QStringLiteral("A"), QStringLiteral("NAME; drop")), Error);
}

TEST_F(ClubListPrints, MovementStatisticsOfAQuietPeriodShowZeros)
{
    // 2030 has no entries or exits, so TEMP stays empty, yet the report is still shown.
    ASSERT_TRUE(PrintMemberMovement(*module, 5, QDate(2030, 1, 1), QDate(2030, 12, 31)));
    EXPECT_TRUE(rows(QStringLiteral("select * from TEMP")).isEmpty());
    // The counts are read separately from the print, for the same period.
    const MemberMovementCounts counts = CountMemberMovement(*module, 5, QDate(2030, 1, 1), QDate(2030, 12, 31));
    EXPECT_EQ(counts.entries, 0);
    EXPECT_EQ(counts.exits, 0);
    EXPECT_EQ(counts.current, 3) << "the club's members that are neither archived nor gone";
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].first, "MITGLIEDER_BEWEGUNG");
    EXPECT_TRUE(shown[0].second.contains("Zeitraum von 01.01.2030 bis 31.12.2030")) << shown[0].second.toStdString();
    EXPECT_TRUE(shown[0].second.contains("Bilanz:\n0")) << shown[0].second.toStdString();
}

TEST_F(ClubListPrints, MovementStatisticsCountEntriesExitsAndTheirReasons)
{
    // Entries in 2024 are Neu (March), Neu2 (November) and Kurz (February), making 3. Vorher
    // entered on 31 Dec 2023, just before the period, and Fremd belongs to club 6, so neither
    // counts.
    member(70, 5, "A", "Neu", QDate(2024, 3, 1), {});
    member(71, 5, "A", "Neu2", QDate(2024, 11, 30), {});
    // Exits in 2024 are Tot, Selbst, Raus and Kurz, making 4: one each for deceased, own notice
    // and club notice, plus Kurz with another reason.
    member(72, 5, "A", "Tot", QDate(1990, 5, 1), QDate(2024, 6, 1), "N", "verstorben");
    member(73, 5, "A", "Selbst", QDate(2010, 1, 1), QDate(2024, 2, 1), "N", "Eigenkündigung");
    member(74, 5, "A", "Raus", QDate(2020, 7, 1), QDate(2024, 9, 30), "N", "Vereinskündigung");
    member(75, 5, "A", "Kurz", QDate(2024, 2, 1), QDate(2024, 8, 1), "N", "Umzug");
    member(76, 6, "A", "Fremd", QDate(2024, 3, 1), {});
    member(77, 5, "A", "Vorher", QDate(2023, 12, 31), {});
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    const MemberMovementCounts counts = CountMemberMovement(*module, 5, from, to);
    EXPECT_EQ(counts.entries, 3);
    EXPECT_EQ(counts.exits, 4);
    EXPECT_EQ(counts.deceased, 1);
    EXPECT_EQ(counts.ownNotice, 1);
    EXPECT_EQ(counts.clubNotice, 1);
    // MJAHRE counts completed years: Tot, 1990-05-01 to 2024-06-01, gives 34; Selbst, 2010-01-01
    // to 2024-02-01, gives 14; Raus, 2020-07-01 to 2024-09-30, gives 4. Entry rows and Kurz give
    // 0.
    ASSERT_TRUE(PrintMemberMovement(*module, 5, from, to));
    // One row per entry and per exit; a member who came and went in the period is in both.
    EXPECT_EQ(rows(QStringLiteral("select NAME, GRUND, MJAHRE from TEMP order by NAME, GRUND")),
              (QStringList{"Kurz|Eintritt|0", "Kurz|Umzug|0", "Neu|Eintritt|0", "Neu2|Eintritt|0", "Raus|Vereinskündigung|4",
                           "Selbst|Eigenkündigung|14", "Tot|verstorben|34"}));
    ASSERT_EQ(shown.size(), 1);
    const QString& text = shown[0].second;
    // Bilanz is entries minus exits, 3 − 4 = −1.
    EXPECT_TRUE(text.contains("Bilanz:\n-1")) << text.toStdString();
    EXPECT_TRUE(text.contains("davon verstorben:\n1")) << text.toStdString();
}

TEST_F(ClubListPrints, EveryEntryOfTheListMenuPrintsItsReport)
{
    // These answer the status and period questions put through the context by the entries that ask
    // them.
    context.statusAnswer = QStringLiteral("A");
    context.periodAnswer = std::make_pair(QDate(2024, 1, 1), QDate(2024, 12, 31));
    // Mode D for 2024 enables the additional garden-house insurance entry and makes the standard
    // entry print VE_LV_D.
    exec(QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR, ABRMODUS_LV) values (5, ?, 'D')"), {Year});
    auto form = openForm();
    QMenu* lists = nullptr;
    // When several menus share the title, the last one found is kept.
    for (QMenu* menu : form->findChildren<QMenu*>())
        if (menu->title() == QLatin1String("&Listendruck"))
            lists = menu;
    ASSERT_NE(lists, nullptr);
    ASSERT_TRUE(lists->isEnabled());
    QList<std::pair<QString, QAction*>> entries;
    collectEntries(*lists, {}, entries);

    // Expected entries in menu order, each with its report. An empty report marks an entry whose
    // dialog is closed unanswered and so prints nothing.
    const std::pair<const char*, const char*> expected[] = {
        {"Mitgliederliste  .../sortiert nach MNR", "MITGLIEDER_SCHMAL_BEITRAG"},
        {"Mitgliederliste  .../sortiert nach Name, Vorname", "MITGLIEDER_SCHMAL_BEITRAG"},
        {"Mitglieder-Jubiläen", ""},
        {"Beitragsliste lt. Sollstellung", "BEITRAGSLISTE_VE"},
        {"Anwesenheitsliste .../nach &Name sort.", "VE_ANWESENHEITSLISTE"},
        {"Anwesenheitsliste .../nach Name sort., mit Gartennr.", "VE_ANWESENHEITSLISTE_G"},
        {"Anwesenheitsliste .../nach Name sort., bereichsbezogen", "VE_ANWESENHEITSLISTE_B"},
        {"Anwesenheitsliste .../nach Garten sortiert", "VE_ANWESENHEITSLISTE"},
        {"Anwesenheitsliste .../nach Garten sort., mit Gartennr.", "VE_ANWESENHEITSLISTE_G"},
        {"Anwesenheitsliste .../nach Garten sort., bereichsbezogen", "VE_ANWESENHEITSLISTE_B"},
        {"Mitglieder-Bewegung", "MITGLIEDER_BEWEGUNG"},
        {"Zeitungsliste jahresbezogen/Sortiert nach MNR", "VE_ZEITUNGSBEZUG"},
        {"Zeitungsliste jahresbezogen/Sortiert nach Name", "VE_ZEITUNGSBEZUG"},
        {"Zeitungsliste monatsbezogen", ""},
        {"Versicherungen aus MG-Sollstellung (UV,HV,RV)", "VE_VERSICHERUNGEN_MG"},
        {"Versicherungen aus Mitgliedsdaten (UV,HV,RV) ", "VE_VERSICHERUNGEN_MG"},
        {"Laubenversicherungen .../Standard", "VE_LV_D"},
        {"Laubenversicherungen .../Zusatzversicherungen (falls vorhanden)", "VE_LV_DZ"},
        {"Parzellen/Sortiert nach Parzelle", "PARZELLEN_LISTE_VE"},
        {"Parzellen/Sortiert nach Name", "PARZELLEN_LISTE_VE"},
        {"Daten freier Parzellen", "PARZELLEN_FREI_DETAIL"},
        {"Liste freier Parzellen", "PARZELLEN_FREI_LISTE"},
        {"Grundsteuer A", "VE_GRUNDSTEUER_A"},
        {"Grundsteuer B", "VE_GRUNDSTEUER_B"},
        {"Pachtzins Uberweisungsliste", "VE_PACHTZINS_UW"},
        {"Pachtliste Vereinspachtflächen", "VE_PACHTZINS_UW_1"},
        {"Offen vom Vorjahr", "VE_OFFENEPOSTEN"},
        {"geleistete Pflichtstunden (Arbeitsleistungen)/sortiert nach Namen", "VE_PFLICHTSTUNDEN"},
        {"geleistete Pflichtstunden (Arbeitsleistungen)/sortiert nach Parzellen", "VE_PFLICHTSTUNDEN"},
        {"fehlende Pflichtstunden (Arbeitsleistungen)/sortiert nach Namen", "VE_PFLICHTSTUNDEN"},
        {"fehlende Pflichtstunden (Arbeitsleistungen)/sortiert nach Parzellen", "VE_PFLICHTSTUNDEN"},
        {"Wasserverbrauch (von-bis)", "VE_WASSERVERBRAUCH_MNR"},
        {"Energieverbrauch (von-bis)", "VE_STROMVERBRAUCH_MNR"},
        {"nicht abgerechn. Wasserverbrauch ", "VE_WASSERVERBRAUCH_MNR"},
        {"nicht abgerechn. Energieverbrauch", "VE_STROMVERBRAUCH_MNR"},
        {"Vordruck Zählerablesung Wasser", "VORDRUCK_VERBRAUCH"},
        {"Vordruck Zählerablesung Strom", "VORDRUCK_VERBRAUCH"},
        {"Vordruck Hauptzählerablesung Wasser", "VORDRUCK_VERBRAUCH_HZ"},
        {"Vordruck Hauptzählerablesung Strom", "VORDRUCK_VERBRAUCH_HZ"},
        {"Zählerliste für Eichamt .../Wasserzähler", "VE_EICHAMTSLISTE"},
        {"Zählerliste für Eichamt .../Stromzähler", "VE_EICHAMTSLISTE"},
        {"Liste Ablauf Eichfristen .../Wasser", ""},
        {"Liste Ablauf Eichfristen .../Strom", ""},
        {"Liste Ablauf Eichfristen .../Wasser ohne Eichdaten", "VE_ZAEHLERABLAUF_LISTE"},
        {"Liste Ablauf Eichfristen .../Strom ohne Eichdaten", "VE_ZAEHLERABLAUF_LISTE"},
    };
    QStringList enabled;
    for (const auto& [path, action] : entries)
        if (action->isEnabled())
            enabled << path;
    QStringList expectedPaths;
    for (const auto& [path, report] : expected)
        expectedPaths << QString::fromUtf8(path);
    // The lists are compared whole, so the enabled entries must match the table in number and
    // order.
    EXPECT_EQ(enabled, expectedPaths);

    test::ModalCloser closer; // the jubilee, month and year-range dialogs are closed unanswered
    for (const auto& [path, report] : expected) {
        SCOPED_TRACE(path);
        QAction* action = nullptr;
        for (const auto& [p, a] : entries)
            if (p == QString::fromUtf8(path))
                action = a;
        ASSERT_NE(action, nullptr);
        // Attendance lists first ask for a text, which is answered with no text.
        if (QByteArray(path).startsWith("Anwesenheit"))
            prompter.expectText(std::nullopt);
        // "verb" matches the four consumption entries, case-sensitive, so the Vordruck entries get
        // no question.
        if (QByteArray(path).contains("verb"))
            prompter.expectQuestion(Prompter::Answer::No); // "Nach Gartennr. sortieren?"
        // Each entry that prints adds exactly one report to shown; the size before the trigger is
        // kept to check that.
        const qsizetype before = shown.size();
        action->trigger();
        if (*report) {
            ASSERT_EQ(shown.size(), before + 1);
            EXPECT_EQ(shown.last().first, QString::fromLatin1(report));
        } else {
            EXPECT_EQ(shown.size(), before) << "a closed dialog prints nothing";
        }
    }
    // shown[0] is the member list by MNR, which includes Anders of club 5.
    EXPECT_TRUE(shown[0].second.contains("Anders")) << shown[0].second.toStdString();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().first().text.toStdString();
}

TEST_F(ClubListPrints, TheSheetButtonsAndTheBoardEntryPrintTheClubsSheets)
{
    // Anders (member 50) becomes the active first chair of club 5, and that function is marked for
    // the sheet, so the functions sheet has a name to show.
    exec(QStringLiteral("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) values (5, 50, '1. Vorsitzender', '1', 'J')"));
    exec(QStringLiteral("update T_WFUNKTIONEN set AUF_STAMMBLATT = 'J' where FUNKTION = '1. Vorsitzender'"));
    auto form = openForm();
    QPushButton* sheet = nullptr;
    QPushButton* functions = nullptr;
    // The buttons are found by caption, and both must be present and enabled before they are
    // clicked.
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Stammblatt"))
            sheet = button;
        if (button->text() == QLatin1String("Funktionen"))
            functions = button;
    }
    ASSERT_TRUE(sheet && functions);
    ASSERT_TRUE(sheet->isEnabled() && functions->isEnabled());
    sheet->click();
    functions->click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].first, "VE_STAMMBLATT_VE");
    EXPECT_EQ(shown[1].first, "VE_STAMMBLATT_FKT");
    EXPECT_TRUE(shown[1].second.contains("Anders")) << shown[1].second.toStdString();

    QAction* boardEntry = nullptr;
    // The board page's entry is looked up by caption among its grid's actions; it prints the same
    // functions sheet as the button.
    for (QAction* action : form->boardPage()->grid()->findChildren<QAction*>())
        if (action->text() == QLatin1String("Vereinsstammblatt Funktionen"))
            boardEntry = action;
    ASSERT_NE(boardEntry, nullptr);
    ASSERT_TRUE(boardEntry->isEnabled());
    boardEntry->trigger();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].first, "VE_STAMMBLATT_FKT");
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// The federation form's menu "Listen" and its "Stammblatt".
TEST_F(ClubListPrints, TheFederationFormsListsAndSheetPrint)
{
    // A federation row is needed for the federation sheet, and club 6 gets class V, so it is the
    // only virtual club.
    exec(QStringLiteral("insert into T_VERBAND (ID_VB, VERBAND, NAME) values (1, 'Stadtverband', 'Stadtverband der Kleingärtner')"));
    exec(QStringLiteral("update T_VEREINE set KL = 'V' where ID_VE = 6"));
    TfVerband form(context);
    form.FormActivate();
    QMenu* lists = nullptr;
    for (QMenu* menu : form.findChildren<QMenu*>())
        if (menu->title() == QLatin1String("Listen"))
            lists = menu;
    ASSERT_NE(lists, nullptr);
    QList<std::pair<QString, QAction*>> entries;
    collectEntries(*lists, {}, entries);
    const std::pair<const char*, const char*> expected[] = {
        {"&Vereine m. 1.Vors. (schmal) .../Aktive Vereine", "VB_VE_LISTE_SCHMAL"},
        {"&Vereine m. 1.Vors. (schmal) .../Virtuelle Vereine", "VB_VE_LISTE_SCHMAL"},
        {"&Vereine m. 1.Vors. (breit) .../Aktive Vereine", "VB_VE_LISTE_BREIT"},
        {"&Vereine m. 1.Vors. (breit) .../Virtuelle Vereine", "VB_VE_LISTE_BREIT"},
        {"Vereine- Mitgl.-Parzellen", "VE_ANZ_MG_PARZ"},
        {"Vereinsvorsitzende (nur 1. Vors.)", "VEREINSVORSITZENDE"},
        {"Vereinsvorsitzende (alle)", "VEREINSVORSITZENDE"},
        {"Vereine m. Datum Steuerliche/Kleingärtn. Gemeinnützigkeit .../sortiert nach Verein", "VE_ANTRAG_GEM"},
        {"Vereine m. Datum Steuerliche/Kleingärtn. Gemeinnützigkeit .../sortiert nach Datum Steuerl. Gem.", "VE_ANTRAG_GEM"},
        {"Vereine m. Datum Steuerliche/Kleingärtn. Gemeinnützigkeit .../sortiert nach Datum Kleingärtn. Gem.", "VE_ANTRAG_GEM"},
        {"&Flurstücke", "FLURSTUECKE"},
        {"&Verpächter", "VB_VERPAECHTER"},
        {"&Leerstand pro Verein", "VB_LEERSTAND"},
        {"Flächen pro &Klasse", "VB_FL_KLASSEN"},
        {"&Anwesenheitsliste Vereine .../Unterschriften &einzeilig, sortiert n. Verein", "VB_ANWESENHEITSLISTE_1"},
        {"&Anwesenheitsliste Vereine .../Unterschriften &zweizeilig, sortiert n. Verein", "VB_ANWESENHEITSLISTE_2"},
        {"&Anwesenheitsliste Vereine .../Unterschriften &einzeilig, sortiert n. VNR", "VB_ANWESENHEITSLISTE_1"},
        {"&Anwesenheitsliste Vereine .../Unterschriften &zweizeilig, sortiert n. VNR", "VB_ANWESENHEITSLISTE_2"},
    };
    QStringList enabled, expectedPaths;
    for (const auto& [path, action] : entries)
        if (action->isEnabled())
            enabled << path;
    for (const auto& [path, report] : expected)
        expectedPaths << QString::fromUtf8(path);
    EXPECT_EQ(enabled, expectedPaths);
    for (const auto& [path, report] : expected) {
        SCOPED_TRACE(path);
        // Each expected path triggers the entry with that path; attendance entries first get their
        // text question answered with no text.
        for (const auto& [p, action] : entries)
            if (p == QString::fromUtf8(path)) {
                if (QByteArray(path).contains("Anwesenheit"))
                    prompter.expectText(std::nullopt);
                action->trigger();
            }
        ASSERT_FALSE(shown.isEmpty());
        // The last report shown must be the entry's own; the count check after the loop shows that
        // each entry printed exactly once.
        EXPECT_EQ(shown.last().first, QString::fromLatin1(report));
    }
    EXPECT_EQ(shown.size(), qsizetype(std::size(expected)));
    // "Virtuelle Vereine" lists the clubs of class V only.
    EXPECT_TRUE(shown[1].second.contains("Zwei")) << shown[1].second.toStdString();
    EXPECT_FALSE(shown[1].second.contains("Eins")) << shown[1].second.toStdString();

    QPushButton* sheet = nullptr;
    for (QPushButton* button : form.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Stammblatt"))
            sheet = button;
    ASSERT_NE(sheet, nullptr);
    sheet->click();
    EXPECT_EQ(shown.last().first, "VB_STAMMBLATT_VB");
    EXPECT_TRUE(shown.last().second.contains("Stadtverband")) << shown.last().second.toStdString();
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// The club list's print menu: "(Tabellendaten)" prints the clubs the grid shows.
TEST_F(ClubListPrints, TheClubListPrintsTheClubsOfItsGrid)
{
    TfVereine list(context);
    RecordSet& rows = list.frTab()->CD();
    // The list is built directly here, and its record set must be open before the filter is set.
    ASSERT_TRUE(rows.isOpen());
    const int vnr = rows.fieldIndex(QStringLiteral("VNR"));
    // The filter keeps only rows whose VNR is 00006, club Zwei. The field index is looked up once
    // and captured by value.
    rows.setFilter([vnr](const VarArray& values) { return values[size_t(vnr)].toString() == QLatin1String("00006"); });
    const std::pair<const char*, const char*> expected[] = {
        {"Vereine m. 1.Vors.schmal (Tabellendaten)", "VB_VE_LISTE_SCHMAL"},
        {"&Vereine m. 1.Vors. breit (Tabellendaten)", "VB_VE_LISTE_BREIT"},
        {"Vereinsliste schma&l (Tabellendaten)", "VEREINE_SCHMAL"},
        {"Vereinsliste &breit (Tabellendaten)", "VEREINE_BREIT"},
        {"Vereinsvorsitzende (Tabellendaten)", "VEREINSVORSITZENDE"},
        {"Vereine- Mitgl.-Parzellen (Tabellendaten)", "VE_ANZ_MG_PARZ"},
        {"Vereinsvorsitzende (nur 1. Vors.) (Tabellendaten)", "VEREINSVORSITZENDE"},
        {"&Flurstücke (Tabellendaten)", "FLURSTUECKE"},
        {"Verpächter (Tabellendaten)", "VB_VERPAECHTER"},
        {"Leerstand pro Verein (Tabellendaten)", "VB_LEERSTAND"},
        {"Vereinsvorsitzende ", "VEREINSVORSITZENDE"},
        {"Vereinsvorsitzende (alle)", "VEREINSVORSITZENDE"},
        {"Vereine- Mitgl.-Parzellen", "VE_ANZ_MG_PARZ"},
        {"Vereinsvorsitzende (nur 1. Vors.)", "VEREINSVORSITZENDE"},
        {"&Flurstücke", "FLURSTUECKE"},
        {"&Verpächter", "VB_VERPAECHTER"},
        {"&Leerstand pro Verein", "VB_LEERSTAND"},
    };
    QStringList enabled, expectedPaths;
    for (QAction* action : list.frTab()->prntMenu()->actions())
        if (action->isEnabled() && !action->isSeparator())
            enabled << action->text();
    for (const auto& [caption, report] : expected)
        expectedPaths << QString::fromUtf8(caption);
    // Only presence is checked, so the print menu may hold further enabled entries.
    for (const QString& caption : expectedPaths)
        EXPECT_TRUE(enabled.contains(caption)) << caption.toStdString();
    for (const auto& [caption, report] : expected) {
        SCOPED_TRACE(caption);
        // Entries are triggered by exact caption, including the trailing blank of
        // "Vereinsvorsitzende ".
        for (QAction* action : list.frTab()->prntMenu()->actions())
            if (action->text() == QString::fromUtf8(caption))
                action->trigger();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().first, QString::fromLatin1(report));
        // Grid-data prints other than the chair lists must leave out club Eins, which the filter
        // hides; the chair lists are not checked this way.
        const bool gridRows = QByteArray(caption).contains("(Tabellendaten)") && !QByteArray(report).startsWith("VEREINSVORS");
        if (gridRows) {
            EXPECT_FALSE(shown.last().second.contains("Eins")) << "the grid shows club Zwei only: " << shown.last().second.toStdString();
        }
    }
    EXPECT_EQ(shown.size(), qsizetype(std::size(expected)));
    // shown[2] comes from "Vereinsliste schma&l (Tabellendaten)" and lists the filtered club Zwei.
    EXPECT_TRUE(shown[2].second.contains("Zwei")) << shown[2].second.toStdString();
    EXPECT_FALSE(context.tempTables().tableExists(QStringLiteral("TEMP_FI"))) << "the selection goes with the print";
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// "Zusatzversicherungen (falls vorhanden)" only while the club's garden-house insurance of the
// billing year is billed in mode "D"; "Standard" prints in the mode of the year.
TEST_F(ClubListPrints, AdditionalInsurancesOnlyInTheDetailedMode)
{
    // Mode E for 2024 keeps the additional entry disabled, and the standard entry prints VE_LV_E.
    exec(QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR, ABRMODUS_LV) values (5, ?, 'E')"), {Year});
    auto form = openForm();
    QMenu* gardenHouse = nullptr;
    for (QMenu* menu : form->findChildren<QMenu*>())
        if (menu->title() == QLatin1String("Laubenversicherungen ..."))
            gardenHouse = menu;
    ASSERT_NE(gardenHouse, nullptr);
    // value() returns nullptr for a missing position, so the next ASSERT catches a menu with fewer
    // than two entries.
    QAction* standard = gardenHouse->actions().value(0);
    QAction* additional = gardenHouse->actions().value(1);
    ASSERT_TRUE(standard && additional);
    EXPECT_FALSE(additional->isEnabled()) << "mode E";
    standard->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().first, "VE_LV_E");

    exec(QStringLiteral("update T_ABRVORG_VE set ABRMODUS_LV = 'D' where ID_VE = 5 and JAHR = ?"), {Year});
    // The entry states follow the mode only when the menu is about to show, so the signal is
    // emitted by hand after the update; both entries then reflect mode D.
    emit gardenHouse->aboutToShow();
    EXPECT_TRUE(additional->isEnabled()) << "mode D";
    standard->trigger();
    EXPECT_EQ(shown.last().first, "VE_LV_D");
}
