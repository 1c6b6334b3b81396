// The club form's billing page headless: the settings of each year created, switched and
// saved (a failed save reported with the input kept), the presets grid with its group tabs and
// the print flag that reaches the members' open charges, the year copy, and the insurance
// conditions of the club.

#include "ClubTestSupport.h"

#include "billing/ChargeCopies.h"
#include "federation_clubs/ui/BillingSettingsForm.h"
#include "federation_clubs/ui/ClubBillingPage.h"
#include "federation_clubs/ui/ClubInsurancePage.h"
#include "federation_clubs/ui/TfVereinsMask.h"
#include "foundation/FormTestSupport.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/dialogs/TfJahrDlg.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Each test gets clubs 5 and 6 with one member each, and the club form opened on club 5. All of
// this is set up in the constructor, so the form is already activated and `page` already points at
// its billing page when a test body runs.
class ClubBillingPageTest : public test::DatabaseTest {
protected:
    ClubBillingPageTest()
    {
        // Club 6 and its member 60 exist only so tests can show that counts, copies and
        // assignments stay inside club 5.
        data.club(5, "Eins");
        data.club(6, "Zwei");
        data.member(50, 5);
        data.member(60, 6);
        // Club 5 is made the current club in the app state before the form is built, so the form
        // and its pages start on that club.
        context.state().pID_VE = 5;
        // The record set holds just club 5's row and is passed to the form by reference. `club` is
        // declared before `form`, so it is destroyed after the form that uses it.
        club = CreateIBClientDataSet(db(), "select V.* from T_VEREINE V where ID_VE = ?", {5}, "T_VEREINE");
        form = std::make_unique<TfVereinsMask>(context, *club, nullptr, 5);
        // The form is activated the way showing it would, and only then is the billing page
        // pointer taken from it.
        form->FormActivate();
        page = form->billingPage();
        // The year dialog as a user who accepts the proposed year.
        page->dialogRunner = [](QDialog& dialog) {
            if (auto* year = qobject_cast<TfJahrDlg*>(&dialog)) {
                year->done(QDialog::Accepted);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
    }

    // A failed ASSERT inside a void helper returns only from the helper, not from the test. The
    // SQL text is printed with the failure.
    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql; }
    Value value(const char* sql, const db::Params& params = {})
    {
        // Reads column V of the result, so every query passed here aliases the value it checks as
        // V.
        return GetIBSQLResult(db(), QStringLiteral("V"), QString::fromUtf8(sql), params);
    }
    // IDs are offset by 90000, so preset(3, ...) writes ID_SOLL 90003, which the group-tab test
    // expects after switching to 2025. Each preset is a member preset (BEZUG 'M') of 1 unit at 10,
    // total 10, with print flag DA 'N'. RENR is NULL unless `renr` is given.
    void preset(int idSoll, int idVe, int year, int idKa, const char* group, const char* renr = nullptr)
    {
        exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, GRUPPE, BMENGE, EBETRAG, GBETRAG, STATUS, "
             "DA, RENR) values (?, ?, ?, 'M', ?, 'Vorgabe', ?, 1, 10, 10, 'A', 'N', ?)",
             {90000 + idSoll, idVe, year, idKa, QString::fromUtf8(group), renr ? Value(QString::fromLatin1(renr)) : Value()});
    }
    // Returns null if the editor for the field is not a spin box. Callers dereference the result
    // directly, so only spin-box fields may be passed.
    QSpinBox* spin(const char* field)
    {
        return qobject_cast<QSpinBox*>(page->settingsForm()->editorFor(QString::fromLatin1(field)));
    }

    // Declaration order matters: `data` and `context` use db(), `prompter` refers into `context`,
    // and `page` is a plain pointer that the form owns.
    test::ClubData data{db()};
    test::ClubTestContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
    std::unique_ptr<RecordSet> club;
    std::unique_ptr<TfVereinsMask> form;
    ClubBillingPage* page = nullptr;
};

// Apart from the caption order, this checks the starting state: the year, the preset mode and the
// hidden club-charges label.
TEST_F(ClubBillingPageTest, TheSubPagesStandInTheirPlaces)
{
    QStringList captions;
    for (int i = 0; i < page->PC_AB()->count(); ++i)
        captions << page->PC_AB()->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Vorgaben f. Mitglieder", "Abrechnungs- Einstellungen", "Laubenversicherung",
                                     "Rechnungsform", "Rechnungen", "Post- / Rechnungsempfänger", "Wasser-Hauptzähler",
                                     "Elektro-Hauptzähler", "Abrechnungsgrundlage"}));
    // 2024 comes from the fiscal year ClubTestContext puts in the app state.
    EXPECT_EQ(page->EGJahr()->value(), 2024);
    EXPECT_EQ(page->presetMode(), "M");
    // isVisibleTo() is measured against the form, so it works even though nothing is shown on
    // screen.
    EXPECT_FALSE(page->clubChargesLabel()->isVisibleTo(form.get()));
}

// Each year has its own settings row. The row is written when the year changes or the page is
// left, and read back when the year returns.
TEST_F(ClubBillingPageTest, TheSettingsOfEachYearAreCreatedSwitchedAndSaved)
{
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    // Index 1 is "Abrechnungs- Einstellungen" in the caption order checked above.
    page->PC_AB()->setCurrentIndex(1);
    ASSERT_TRUE(page->settingsForm()->isOpen());
    // The new 2024 row so far exists only in the form. The table stays empty until the sub-page is
    // left.
    EXPECT_EQ(value("select count(*) as V from T_ABRVORG_VE").toInt(), 0) << "written when the page is left";
    EXPECT_EQ(page->settingsForm()->insuranceModeBox()->currentText(), "Detaillierte LV");
    auto* lease = qobject_cast<QComboBox*>(page->settingsForm()->editorFor(QStringLiteral("MODUS_PACHTZINS")));
    ASSERT_NE(lease, nullptr);
    EXPECT_EQ(lease->currentText(), "Flurstücksbezogen") << "a new row shows the defaults";
    spin("MAHNFRIST1")->setValue(14);

    // Switching to 2025 first writes 2024 (MAHNFRIST1 = 14), then opens a fresh 2025 row whose
    // value starts at 0.
    page->EGJahr()->setValue(2025);
    EXPECT_EQ(value("select MAHNFRIST1 as V from T_ABRVORG_VE where ID_VE = 5 and JAHR = 2024").toInt(), 14);
    EXPECT_EQ(spin("MAHNFRIST1")->value(), 0) << "the new year's row";
    // The second entry of the mode box is stored as 'E', as the concatenation below shows.
    test::pickEntry(page->settingsForm()->insuranceModeBox(), 1); // "Einfach-LV"
    spin("MAHNFRIST2")->setValue(30);

    page->PC_AB()->setCurrentIndex(0);
    // ABRMODUS_LV 'E' joined to MAHNFRIST2 30 gives "E30", so one query checks both fields.
    EXPECT_EQ(value("select ABRMODUS_LV || MAHNFRIST2 as V from T_ABRVORG_VE where ID_VE = 5 and JAHR = 2025").toString(),
              "E30");
    page->EGJahr()->setValue(2024);
    page->PC_AB()->setCurrentIndex(1);
    EXPECT_EQ(spin("MAHNFRIST1")->value(), 14);
    // Leaving the billing page for the general page writes the 2024 row again. That leaves exactly
    // two rows, 2024 and 2025, both for club 5.
    form->PC1()->setCurrentIndex(TfVereinsMask::Allgemein);
    EXPECT_EQ(value("select count(*) as V from T_ABRVORG_VE").toInt(), 2);
    EXPECT_EQ(value("select count(*) as V from T_ABRVORG_VE where ID_VE <> 5").toInt(), 0);
    // No message at all means none of the saves failed or asked anything.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ClubBillingPageTest, AnEmptyInsuranceModeShowsAndStoresTheDetailedOne)
{
    // A stored row with a NULL mode and LV_ALS_SUMME 'J' is shown as the detailed mode with "total
    // only" checked. Leaving the page writes 'D' back in place of the NULL.
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR, ABRMODUS_LV, LV_ALS_SUMME) values (5, 2024, NULL, 'J')");
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    page->PC_AB()->setCurrentIndex(1);
    EXPECT_EQ(page->settingsForm()->insuranceModeBox()->currentText(), "Detaillierte LV");
    EXPECT_TRUE(page->settingsForm()->totalOnlyBox()->isChecked());
    page->PC_AB()->setCurrentIndex(0);
    EXPECT_EQ(value("select ABRMODUS_LV as V from T_ABRVORG_VE where ID_VE = 5 and JAHR = 2024").toString(), "D");
}

TEST_F(ClubBillingPageTest, AFailedSaveIsReportedAndTheInputStays)
{
    // A Firebird exception raised by a before-insert trigger makes every insert into T_ABRVORG_VE
    // fail, so the first save of the new row cannot succeed.
    exec("create exception E_TEST_SAVE 'gesperrt'");
    exec("create trigger T_TEST_SAVE for T_ABRVORG_VE before insert as begin exception E_TEST_SAVE; end");
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    page->PC_AB()->setCurrentIndex(1);
    spin("MAHNFRIST1")->setValue(21);
    // Trying to leave the sub-page runs the save. It fails, an error is shown, the tab stays at 1
    // and the typed 21 is kept.
    page->PC_AB()->setCurrentIndex(0);
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_EQ(page->PC_AB()->currentIndex(), 1) << "the user stays with what was typed";
    EXPECT_EQ(spin("MAHNFRIST1")->value(), 21);

    // Once the trigger is gone, the same leave writes the 21 that was kept, so the failed save
    // lost no input.
    exec("drop trigger T_TEST_SAVE");
    page->PC_AB()->setCurrentIndex(0);
    EXPECT_EQ(value("select MAHNFRIST1 as V from T_ABRVORG_VE where ID_VE = 5 and JAHR = 2024").toInt(), 21);
}

TEST_F(ClubBillingPageTest, ThePresetsOfTheYearWithTheirGroupTabs)
{
    // Only presets 1 and 2 belong to club 5 in 2024, which gives the count of 2. Preset 3 is
    // another year and preset 4 another club.
    preset(1, 5, 2024, 1010, "Beitrag");
    preset(2, 5, 2024, 2000, "Sonstiges");
    preset(3, 5, 2025, 1010, "Beitrag");
    preset(4, 6, 2024, 1010, "Beitrag");
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    RecordSet& rows = page->presetGrid()->CD();
    ASSERT_TRUE(rows.isOpen());
    EXPECT_EQ(rows.rowCount(), 2);
    QTabBar* tabs = page->groupTabs();
    // The group tabs are followed by a last "Alles" tab, so there must be more than one tab.
    ASSERT_GT(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), "Alles");
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == "Beitrag")
            tabs->setCurrentIndex(i);
    }
    EXPECT_EQ(rows.rowCount(), 1) << "the group's rows";
    // In 2025 only preset 3 shows, i.e. ID 90003 by the preset() offset.
    page->EGJahr()->setValue(2025);
    EXPECT_EQ(page->presetGrid()->CD().rowCount(), 1);
    EXPECT_EQ(page->presetGrid()->CD().value(QStringLiteral("ID_SOLL")).toInt(), 90003);
}

// Taking over the standard presets asks in words; "Nein" changes nothing.
TEST_F(ClubBillingPageTest, TakingOverTheStandardPresetsAsksInWords)
{
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    page->SetPresetMode(QStringLiteral("M"));
    const int before = page->presetGrid()->CD().rowCount();
    // One "No" is queued. allAnswersUsed() below proves the question was really asked, and the
    // unchanged row count proves the refusal changed nothing.
    prompter.expectQuestion(Answer::No);
    page->takeOverStandardPresets();
    EXPECT_EQ(prompter.questions().value(0),
              QStringLiteral("Es werden alle Kostenarten übernommen,\nnicht nur die aktuelle Gruppe!\nWeiter?"));
    EXPECT_EQ(page->presetGrid()->CD().rowCount(), before);
    EXPECT_TRUE(prompter.allAnswersUsed());
}

// A preset's unit price keeps four decimals and the grid shows all four; a quantity shows
// two, more where it has them; the total shows cents.
TEST_F(ClubBillingPageTest, ThePresetGridShowsTheUnitPriceWithFourDecimals)
{
    // Display uses German separators. EBETRAG always shows four decimals (12 → "12,0000"). BMENGE
    // shows at least two (1 → "1,00", 1234.5678 → "1.234,5678"). GBETRAG shows two ("354,94").
    exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, GRUPPE, BMENGE, EBETRAG, GBETRAG, STATUS, DA) "
         "values (90001, 5, 2024, 'M', 2000, 'Strom', 'Beitrag', 1234.5678, 0.2875, 354.94, 'A', 'N')");
    exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, GRUPPE, BMENGE, EBETRAG, GBETRAG, STATUS, DA) "
         "values (90002, 5, 2024, 'M', 1010, 'Beitrag', 'Beitrag', 1, 12, 12, 'A', 'N')");
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    TfrTabG& grid = *page->presetGrid();
    ASSERT_EQ(grid.CD().rowCount(), 2);
    const struct {
        int idSoll;
        const char* field;
        const char* shown;
    } cases[] = {
        {90001, "EBETRAG", "0,2875"}, {90001, "BMENGE", "1.234,5678"}, {90001, "GBETRAG", "354,94"},
        {90002, "EBETRAG", "12,0000"}, {90002, "BMENGE", "1,00"},       {90002, "GBETRAG", "12,00"},
    };
    for (const auto& c : cases) {
        // Rows are found by ID_SOLL because the grid's row order is not asserted; find() gives a
        // negative row when the ID is missing.
        const int row = grid.CD().find({QStringLiteral("ID_SOLL")}, {c.idSoll});
        ASSERT_GE(row, 0);
        const QModelIndex cell = grid.model()->index(row, grid.ColumnByName(QString::fromLatin1(c.field)));
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QString::fromLatin1(c.shown)) << c.idSoll << " " << c.field;
    }
    const int price = grid.ColumnByName(QStringLiteral("EBETRAG"));
    EXPECT_EQ(grid.model()->headerData(price, Qt::Horizontal, Qt::DisplayRole).toString(), "Einzelbetrag");
}

TEST_F(ClubBillingPageTest, AChangedPrintFlagReachesTheOpenChargesOfThatClubAndYear)
{
    // The preset is club 5's, 2024, cost type 1010. Of the member charges, only 11 matches it with
    // no invoice number. 12 has RENR 'R-1', 13 is 2023, and 14 belongs to club 6's member 60, so
    // those three must keep 'N'.
    preset(1, 5, 2024, 1010, "Beitrag");
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, DA) values (11, 50, 2024, 1010, 'N')");
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, DA, RENR) values (12, 50, 2024, 1010, 'N', 'R-1')");
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, DA) values (13, 50, 2023, 1010, 'N')");
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, DA) values (14, 60, 2024, 1010, 'N')");
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    RecordSet& rows = page->presetGrid()->CD();
    ASSERT_EQ(rows.rowCount(), 1);
    // The edit is not posted here. Leaving the billing page posts it, and that post is what
    // carries the flag on.
    rows.edit();
    rows.setValue(QStringLiteral("DA"), QStringLiteral("J"));
    form->PC1()->setCurrentIndex(TfVereinsMask::Allgemein);
    EXPECT_EQ(value("select DA as V from T_VE_SOLL where ID_SOLL = 90001").toString(), "J");
    // Firebird's list() joins the rows; the ordered derived table fixes the order as 11, 12, 13,
    // 14.
    EXPECT_EQ(value("select list(ID_SOLL || DA) as V from (select * from T_MG_SOLL order by ID_SOLL)").toString(),
              "11J,12N,13N,14N");
}

TEST_F(ClubBillingPageTest, CopyingTheYearAsksAndCarriesTheClubsData)
{
    // The year is copied without opening the billing page. Only club 5's preset and settings row
    // reach 2025; club 6's preset stays behind.
    preset(1, 5, 2024, 1010, "Beitrag");
    preset(2, 6, 2024, 1010, "Beitrag");
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1) values (5, 2024, 14)");
    prompter.expectQuestion(Answer::Yes);
    page->copyYear();
    EXPECT_TRUE(prompter.questions().last().contains("Bodenwerte")) << "the shared district rates are named";
    EXPECT_EQ(value("select count(*) as V from T_VE_SOLL where JAHR = 2025").toInt(), 1);
    EXPECT_EQ(value("select MAHNFRIST1 as V from T_ABRVORG_VE where ID_VE = 5 and JAHR = 2025").toInt(), 14);

    // The second copy into a year that already has data is answered "Yes" too, yet 2025 still
    // holds one preset, so the copy adds no duplicate.
    prompter.expectQuestion(Answer::Yes);
    page->copyYear();
    EXPECT_TRUE(prompter.questions().last().contains("bereits Daten")) << "the target year holds data";
    EXPECT_EQ(value("select count(*) as V from T_VE_SOLL where JAHR = 2025").toInt(), 1);
}

TEST_F(ClubBillingPageTest, MarkedPresetsAreCopiedIntoTheChosenYear)
{
    preset(1, 5, 2024, 1010, "Beitrag");
    preset(2, 5, 2024, 2000, "Sonstiges");
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    // With nothing marked, the copy stops with a message.
    page->copyMarkedToYear();
    EXPECT_EQ(prompter.lastMessage().text, "Nichts ausgewählt!");
    page->presetGrid()->toggleMark(0);
    // The dialog runner accepts the year dialog's proposal, which the count shows is 2025. The
    // page itself stays on 2024.
    page->copyMarkedToYear();
    EXPECT_EQ(value("select count(*) as V from T_VE_SOLL where ID_VE = 5 and JAHR = 2025").toInt(), 1);
    EXPECT_EQ(page->EGJahr()->value(), 2024) << "the page keeps its year";
}

// Two marked rows of one cost type (a correction beside the preset) stay two in the chosen
// year, and copying them again adds none.
TEST_F(ClubBillingPageTest, TwoMarkedRowsOfOneCostTypeStayTwoInTheChosenYear)
{
    preset(1, 5, 2024, 1010, "Beitrag");
    preset(2, 5, 2024, 1010, "Beitrag");
    // Preset 90002 becomes a correction of −1 unit and −10 on the same cost type as 90001.
    exec("update T_VE_SOLL set TEXT = 'Korrektur', BMENGE = -1, GBETRAG = -10 where ID_SOLL = 90002");
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    ASSERT_EQ(page->presetGrid()->CD().rowCount(), 2);
    // The rows are marked in reverse order. The result is still listed by ID_SOLL: Vorgabe first,
    // then Korrektur.
    page->presetGrid()->toggleMark(1);
    page->presetGrid()->toggleMark(0);
    // The second pass must yield the same two rows, so copying again adds nothing.
    for (int i = 0; i < 2; ++i) {
        page->copyMarkedToYear();
        EXPECT_EQ(value("select list(TEXT || ':' || GBETRAG, ',') as V from (select * from T_VE_SOLL where ID_VE = 5 "
                        "and JAHR = 2025 order by ID_SOLL)")
                      .toString(),
                  "Vorgabe:10.0000,Korrektur:-10.0000")
            << "copy " << i + 1;
    }
}

// "Zuordnen" says how many member charges it added: the members without the charge get it,
// a second run adds none, a new member gets his.
TEST_F(ClubBillingPageTest, AssigningMarkedPresetsSaysHowManyMemberChargesItAdded)
{
    data.member(51, 5);
    preset(1, 5, 2024, 1010, "Beitrag");
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    // Members 50 and 51 lack the charge (2). A rerun adds none (0). Member 52, added before the
    // third run, gets his (1, with the singular "Sollposition").
    const char* steps[] = {"2 Sollpositionen bei Mitgliedern zugeordnet.", "0 Sollpositionen bei Mitgliedern zugeordnet.",
                           "1 Sollposition bei Mitgliedern zugeordnet."};
    for (const char* said : steps) {
        SCOPED_TRACE(said);
        // A pointer comparison: `said` walks the same array, so it only matches on the third step.
        if (said == steps[2])
            data.member(52, 5);
        // Marks are cleared and row 0 is marked again on each run, so exactly the one preset is
        // assigned each time.
        page->presetGrid()->btClearAllClick();
        page->presetGrid()->toggleMark(0);
        page->AssignPresetsToMembers(AllStatuses);
        EXPECT_EQ(prompter.lastMessage().text, QString::fromUtf8(said));
    }
    // Member 60 is missing because the preset belongs to club 5.
    EXPECT_EQ(value("select list(ID_MG) as V from (select ID_MG from T_MG_SOLL where JAHR = 2024 and ID_KA = 1010 "
                    "order by ID_MG)").toString(),
              "50,51,52")
        << "the other club's member has none";
}

TEST_F(ClubBillingPageTest, TheClubsInsurancesAndTheirConditions)
{
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    // Index 2 is "Laubenversicherung".
    page->PC_AB()->setCurrentIndex(2);
    ClubInsurancePage* insurance = page->insurancePage();
    EXPECT_TRUE(insurance->detailed()) << "no settings row: the detailed mode";
    // New conditions are refused while no insurance header row exists.
    insurance->newConditions();
    EXPECT_EQ(prompter.lastMessage().text, "Bitte geben Sie erst oben die Kopfdaten ein");
    insurance->newInsurance();
    insurance->newInsurance();
    // left(2) == "1," shows that the first insurance got ID 1 and that at least one more followed;
    // the distinct count below shows the two IDs differ.
    EXPECT_EQ(value("select list(ID_VER) as V from (select ID_VER from T_LAUBENVER where ID_VE = 5 order by ID_VER)")
                  .toString()
                  .left(2),
              "1,");
    EXPECT_EQ(value("select count(distinct ID_VER) as V from T_LAUBENVER where ID_VE = 5").toInt(), 2);
    EXPECT_TRUE(insurance->conditions()->CD().isOpen());
    // The grids title their columns as the conditions dialog shows the fields.
    const auto title = [](TfrTabG& grid, const char* field) {
        const int column = grid.ColumnByName(QString::fromLatin1(field));
        return grid.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    EXPECT_EQ(title(*insurance->insurances(), "VERSICHERUNG"), "Versicherung");
    EXPECT_EQ(title(*insurance->conditions(), "WERT_GRUND_LV"), "Grundversicherter Wert");
    EXPECT_EQ(title(*insurance->conditions(), "BEITRAG_GLAS_LV"), "Glasversicherung Beitrag");
    // Leaving the sub-page closes the insurance grids.
    page->PC_AB()->setCurrentIndex(0);
    EXPECT_FALSE(insurance->insurances()->CD().isOpen());
}

} // namespace
} // namespace qel
