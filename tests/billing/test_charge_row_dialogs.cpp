// The charge-row dialogs driven headless over real grids: choosing a cost type copies it into the
// row, the duplicate check (open, invoiced, other year), the total from quantity and unit price,
// the unit price's decimals, the calculation kind by the kind of cost type, and the arbour
// insurance conditions with their default names.

#include "BillingTestSupport.h"
#include "TestAppContext.h"
#include "foundation/FormTestSupport.h"

#include "billing/ChargeRowChecks.h"
#include "billing/ui/BillingUiSupport.h"
#include "billing/ui/ChargeGrids.h"
#include "billing/ui/TfLVBedMask.h"
#include "billing/ui/TfSollMaske.h"
#include "billing/ui/TfSollMaskeKA.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <tuple>
#include <utility>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;
using test::typeText;

QLineEdit* lineEdit(QWidget* widget)
{
    return qobject_cast<QLineEdit*>(widget);
}

// Picks the cost type through the combo box itself, by the row index whose ID_KA matches, so the
// dialog reacts as it would to a user's choice. If the box does not offer `idKa`, a non-fatal
// failure is recorded and the earlier choice stays, so the test goes on and its later checks show
// the consequence.
void chooseCostType(ChargeRowDialog& dialog, int idKa)
{
    TNSQLComboBox* box = dialog.costTypeBox();
    const RecordSet& rows = box->rows();
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (rows.value(i, rows.fieldIndex("ID_KA")).toInt() == idKa) {
            box->choose(i);
            return;
        }
    }
    ADD_FAILURE() << "cost type " << idKa << " not offered";
}

// The caption beside a field's editor.
QString captionOf(ChargeRowDialog& dialog, const char* field)
{
    // Every QFormLayout in the dialog is searched, because the editor may sit in any of them;
    // labelForField gives null in forms that do not hold it, and the first QLabel found wins. An
    // editor with no caption, or no editor, yields an empty string.
    QWidget* editor = dialog.editorFor(QString::fromLatin1(field));
    for (QFormLayout* form : dialog.findChildren<QFormLayout*>())
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(editor)))
            return label->text();
    return {};
}

// Scans the same rows as chooseCostType but chooses nothing, so a test can prove that a cost type
// is left out of the box.
bool offered(ChargeRowDialog& dialog, int idKa)
{
    const RecordSet& rows = dialog.costTypeBox()->rows();
    for (int i = 0; i < rows.rowCount(); ++i)
        if (rows.value(i, rows.fieldIndex("ID_KA")).toInt() == idKa)
            return true;
    return false;
}

// The fixture gives member 123 of club 7 four charges, read from the later asserts as (year, cost
// type, quantity, unit price): 1010 open in 2024 (1 × 30), 2000 in 2024 billed on invoice
// 2024-0003 (1 × 5), 6300 open in 2023 (2 × 10) and 6100 open in 2024 (1 × 12). These are the
// cases of the duplicate check. The grid holds the member's T_MG_SOLL rows ordered by ID_SOLL, and
// the dialogs edit its current row through CD().
class ChargeRowDialogTest : public test::DatabaseTest {
protected:
    ChargeRowDialogTest()
    {
        data.club(7);
        data.member(123, 7);
        open1010 = data.memberCharge(123, 2024, 1010, "1", "30");
        billed2000 = data.memberCharge(123, 2024, 2000, "1", "5", {}, "2024-0003");
        last6300 = data.memberCharge(123, 2023, 6300, "2", "10");
        open6100 = data.memberCharge(123, 2024, 6100, "1", "12");
        OpenBoundGrid(charges, context, QStringLiteral("select * from T_MG_SOLL where ID_MG = ? order by ID_SOLL"),
                      {123}, QStringLiteral("T_MG_SOLL"), QStringLiteral("MG_SOLL"));
    }

    // Reads the column straight from the table by ID_SOLL. After ApplyPendingUpdates it shows what
    // reached the database, not what the grid still buffers.
    Value stored(const char* column, qint64 idSoll)
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_MG_SOLL where ID_SOLL = ?").arg(QString::fromLatin1(column)),
                          {idSoll});
    }

    // Members are built in declaration order, so the database helpers and the context exist before
    // the constructor body opens the grid with them.
    test::BillingData data{db()};
    test::TestAppContext context{db()};
    TfrTabG charges;
    qint64 open1010 = 0, billed2000 = 0, last6300 = 0, open6100 = 0;
};

// All three cases edit the same row open6100 in turn. After an accepted case the row holds that
// case's cost type, so `before` is 6100, then 6100 again after the refusal, then 2000. Cost type
// 1010 is refused because the member already has it open in 2024. Cost type 2000 is accepted
// because its only row is invoiced, and 6300 because its open row is of 2023.
TEST_F(ChargeRowDialogTest, ACostTypeTheMemberHasOpenIsRefused)
{
    struct Case {
        const char* what;
        int idKa;
        bool accepted;
    };
    for (const Case& c : std::initializer_list<Case>{{"open in the same year", 1010, false},
                                                     {"invoiced only", 2000, true},
                                                     {"open in another year", 6300, true}}) {
        ASSERT_TRUE(charges.CD().locate("ID_SOLL", open6100)) << c.what;
        const int before = int(charges.CD().value("ID_KA").toInt64());
        TfSollMaske dialog(context, charges.CD(), "M", "Alles");
        dialog.FormActivate();
        EXPECT_EQ(dialog.windowTitle(), "Zahlungssumme (Soll-Position)");
        EXPECT_EQ(dialog.openingCostType(), before);
        chooseCostType(dialog, c.idKa);
        // SpeichernClick reports whether the row was taken; on a refusal the prompter holds the
        // message.
        const bool saved = dialog.SpeichernClick();
        EXPECT_EQ(saved, c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "Kostenart schon vorhanden.");
            // A refused save ends the dialog as rejected, puts the cost type back and leaves the
            // grid out of edit mode.
            EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog ends with Abort";
            EXPECT_EQ(charges.CD().value("ID_KA").toInt(), before) << "the row is left unchanged";
            EXPECT_FALSE(charges.CD().isEditing());
        } else {
            ASSERT_TRUE(charges.ApplyPendingUpdates());
            EXPECT_EQ(stored("ID_KA", open6100).toInt(), c.idKa) << c.what;
        }
    }
    // What choosing 6300 copied from the cost type.
    EXPECT_EQ(stored("TEXT", open6100).toString(), "Fehlende Arbeitsstunden");
    EXPECT_EQ(stored("GRUPPE", open6100).toString(), "Arbeitsstunden");
    EXPECT_EQ(stored("ME", open6100).toString(), "Std.");
    EXPECT_EQ(stored("TYP", open6100).toString(), "P");
    EXPECT_EQ(stored("BEZUG", open6100).toString(), "M");
    EXPECT_EQ(stored("STATUS", open6100).toString(), "A");
}

// The total is rounded to cents while the unit price keeps its decimals: 2.5 × 12.3456 = 30.864 is
// stored as 30.86, and the price stays 12.3456.
TEST_F(ChargeRowDialogTest, TheTotalIsQuantityTimesUnitPriceInCents)
{
    ASSERT_TRUE(charges.CD().locate("ID_SOLL", open1010));
    TfSollMaske dialog(context, charges.CD(), "M", "Alles");
    dialog.FormActivate();
    EXPECT_EQ(dialog.helpMemo()->toPlainText(),
              "Einzelbetrag = Jahresbeitrag Verein f. aktive Mitglieder\nBezugsmenge = wird automatisch gesetzt, je nach Status");
    // NKST is set before the price is typed, so the price edit already takes four decimals;
    // otherwise 12,3456 would not be kept whole.
    dialog.binding().setValue("NKST", 4); // a price of four decimals
    typeText(lineEdit(dialog.editorFor("BMENGE")), "2,5");
    typeText(dialog.unitPriceEdit(), "12,3456");
    EXPECT_EQ(dialog.binding().value("GBETRAG").toMoney(), money("30.86")) << "30.864";
    // Checks that umlauts and a slash survive the round trip through the table.
    typeText(lineEdit(dialog.editorFor("ZUSATZ")), "Nachzahlung für Gärten 12 ä/ö/ü");
    ASSERT_TRUE(dialog.SpeichernClick());
    ASSERT_TRUE(charges.ApplyPendingUpdates());
    EXPECT_EQ(stored("EBETRAG", open1010).toMoney(), money("12.3456"));
    EXPECT_EQ(stored("GBETRAG", open1010).toMoney(), money("30.86"));
    EXPECT_EQ(stored("ZUSATZ", open1010).toString(), "Nachzahlung für Gärten 12 ä/ö/ü");
}

// The invoice prints the unit price with NKST decimals: a price typed with more is rounded to
// them (half away from zero), so that quantity times the printed price is the stored total.
TEST_F(ChargeRowDialogTest, ATypedUnitPriceKeepsTheDecimalsItIsInvoicedWith)
{
    // Each case has a quantity of 37. NKST 2: 12,345 becomes 12,35, and 37 × 12.35 = 456.95;
    // 12,344 becomes 12,34, giving 456.58. NKST 0: 2,5 becomes 3 (half away from zero), giving
    // 111. NKST 4: 0,12345 becomes 0,1235, and 37 × 0.1235 = 4.5695, stored as 4.57. NKST 2:
    // -0,005 becomes -0,01, giving -0.37. NKST 3: 1,2 is shown as 1,200 and stored as 1.2, giving
    // 44.40.
    const struct {
        int nkst;
        const char *typed, *shown, *price, *total;
    } cases[] = {{2, "12,345", "12,35", "12.35", "456.95"}, {2, "12,344", "12,34", "12.34", "456.58"},
                 {0, "2,5", "3", "3", "111"},                {4, "0,12345", "0,1235", "0.1235", "4.57"},
                 {2, "-0,005", "-0,01", "-0.01", "-0.37"},    {3, "1,2", "1,200", "1.2", "44.40"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(charges.CD().locate("ID_SOLL", open1010));
        TfSollMaske dialog(context, charges.CD(), "M", "Alles");
        dialog.FormActivate();
        dialog.binding().setValue("NKST", c.nkst);
        typeText(lineEdit(dialog.editorFor("BMENGE")), "37");
        typeText(dialog.unitPriceEdit(), c.typed);
        // Leaving the edit is what rounds the shown text to NKST decimals. The signal is emitted
        // by hand because nothing takes the focus away in a headless dialog.
        emit dialog.unitPriceEdit()->editingFinished(); // the edit is left
        EXPECT_EQ(dialog.unitPriceEdit()->text(), c.shown) << c.typed;
        EXPECT_EQ(dialog.binding().value("GBETRAG").toMoney(), money(c.total)) << c.typed;
        ASSERT_TRUE(dialog.SpeichernClick());
        ASSERT_TRUE(charges.ApplyPendingUpdates());
        EXPECT_EQ(stored("EBETRAG", open1010).toMoney(), money(c.price)) << c.typed;
        EXPECT_EQ(stored("GBETRAG", open1010).toMoney(), money(c.total)) << c.typed;
    }

    // Saved straight after typing, and a stored price the user leaves alone keeps its decimals.
    ExecuteIBSQL(db(), "update T_MG_SOLL set NKST = 2");
    // The table is written directly, past the dialog, to give open6100 a stored price with four
    // decimals although the rows' NKST is now 2. The Refresh then makes the grid read both
    // changes.
    ExecuteIBSQL(db(), "update T_MG_SOLL set EBETRAG = 0.1234, GBETRAG = 0.12 where ID_SOLL = ?", {open6100});
    ASSERT_TRUE(charges.Refresh());
    // For open1010, 7,777 is saved without leaving the edit and still arrives as 7.78, so the save
    // rounds as well. For open6100 the price is left untouched and stays 0.1234: rounding applies
    // to typed prices only.
    for (const auto& [id, typed, price] : {std::tuple{open1010, "7,777", "7.78"}, std::tuple{open6100, "", "0.1234"}}) {
        ASSERT_TRUE(charges.CD().locate("ID_SOLL", id));
        TfSollMaske dialog(context, charges.CD(), "M", "Alles");
        dialog.FormActivate();
        // An empty `typed` means the price is left alone; the ZUSATZ edit below gives the dialog
        // something to save in both cases.
        if (*typed)
            typeText(dialog.unitPriceEdit(), typed);
        typeText(lineEdit(dialog.editorFor("ZUSATZ")), "geprüft");
        ASSERT_TRUE(dialog.SpeichernClick());
        ASSERT_TRUE(charges.ApplyPendingUpdates());
        EXPECT_EQ(stored("EBETRAG", id).toMoney(), money(price)) << typed;
    }
}

// The federation's new price for the clubs: 37 × 12,345 is billed as 37,00 × 12,35 = 456,95.
TEST_F(ChargeRowDialogTest, TheFederationsNewPriceKeepsTheDecimalsOfItsCostType)
{
    // The federation's price rows for federation 1 and 2024 in T_KA_VB, edited with the preset
    // dialog at level "V".
    TfrTabG prices;
    OpenBoundGrid(prices, context, QStringLiteral("select K.* from T_KA_VB K where ID_VB = ? and K.JAHR = ?"), {1, 2024},
                  QStringLiteral("T_KA_VB"), QStringLiteral("VB_KAVORG"));
    prices.CD().append();
    prices.CD().setValue("ID_VB", 1);
    prices.CD().setValue("JAHR", 2024);
    SetNewChargeValues(prices.CD());
    {
        TfSollMaskeKA dialog(context, prices.CD(), "V");
        dialog.FormActivate();
        chooseCostType(dialog, 1000);
        // Choosing cost type 1000 sets NKST to 2 from the cost type, so the typed 12,345 is
        // rounded to 12,35 and 37 × 12.35 = 456.95.
        EXPECT_EQ(dialog.binding().value("NKST").toInt(), 2);
        typeText(lineEdit(dialog.editorFor("BMENGE")), "37");
        typeText(dialog.unitPriceEdit(), "12,345");
        // The dialog sits in its own block, so it is destroyed before the grid's updates are
        // applied.
        ASSERT_TRUE(dialog.SpeichernClick());
    }
    ASSERT_TRUE(prices.ApplyPendingUpdates());
    const QString row = QStringLiteral("select %1 from T_KA_VB where ID_VB = 1 and JAHR = 2024 and ID_KA = 1000");
    EXPECT_EQ(data.value("EBETRAG", row.arg("EBETRAG")).toMoney(), money("12.35"));
    EXPECT_EQ(data.value("GBETRAG", row.arg("GBETRAG")).toMoney(), money("456.95"));
}

// A billed charge keeps what its invoice's position holds; its other fields can still be
// changed.
TEST_F(ChargeRowDialogTest, ABilledChargeKeepsItsAmounts)
{
    // The billed row refuses a new price and names its invoice, and the dialog shows the billed
    // price 5 again. A change to ZUSATZ alone still saves, and the amounts stay 1 × 5 = 5.
    ASSERT_TRUE(charges.CD().locate("ID_SOLL", billed2000));
    {
        TfSollMaske dialog(context, charges.CD(), "M", "Alles");
        dialog.FormActivate();
        typeText(dialog.unitPriceEdit(), "60");
        EXPECT_FALSE(dialog.SpeichernClick());
        EXPECT_EQ(context.scriptedPrompter().lastMessage().text,
                  "Die Sollposition ist mit Rechnung 2024-0003 abgerechnet.\nKostenart, Jahr, Menge und Einzelpreis können "
                  "nicht mehr geändert werden.");
        EXPECT_EQ(dialog.binding().value("EBETRAG").toMoney(), money("5")) << "the billed price is back in the dialog";
        typeText(lineEdit(dialog.editorFor("ZUSATZ")), "Nachtrag ä");
        ASSERT_TRUE(dialog.SpeichernClick());
    }
    ASSERT_TRUE(charges.ApplyPendingUpdates());
    EXPECT_EQ(stored("EBETRAG", billed2000).toMoney(), money("5"));
    EXPECT_EQ(stored("GBETRAG", billed2000).toMoney(), money("5"));
    EXPECT_EQ(stored("ZUSATZ", billed2000).toString(), "Nachtrag ä");
}

// Dots are thousands separators in the typed text. 99,999,999,999 × 1,000,000 (either sign) and
// 10,000,000 × 10,000,000 both lie outside the range. The message appears while typing and again
// on save. After Abbrechen, applying succeeds, and the fixture's 1 × 30 is still stored.
TEST_F(ChargeRowDialogTest, ATotalOutsideTheRangeIsShownAndNothingIsSaved)
{
    const struct {
        const char* quantity;
        const char* price;
    } cases[] = {{"99.999.999.999", "1.000.000"}, {"-99.999.999.999", "1.000.000"}, {"10.000.000", "10.000.000"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(charges.CD().locate("ID_SOLL", open1010));
        TfSollMaske dialog(context, charges.CD(), "M", "Alles");
        dialog.FormActivate();
        typeText(lineEdit(dialog.editorFor("BMENGE")), c.quantity);
        typeText(dialog.unitPriceEdit(), c.price);
        EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "Betrag außerhalb des zulässigen Bereichs") << c.quantity;
        EXPECT_FALSE(dialog.SpeichernClick()) << c.quantity;
        EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "Betrag außerhalb des zulässigen Bereichs") << c.quantity;
        dialog.AbbrechenClick();
        EXPECT_TRUE(charges.ApplyPendingUpdates());
        EXPECT_EQ(stored("BMENGE", open1010).toMoney(), money("1")) << c.quantity;
        EXPECT_EQ(stored("EBETRAG", open1010).toMoney(), money("30")) << c.quantity;
    }
}

TEST_F(ChargeRowDialogTest, DecimalsAndCalculationKindFollowTheCostType)
{
    // Cost type 6001 is a user-defined one with no decimals and calculation kind 'P', added at
    // level M. Cost type 1300 is made inactive so that the box must leave it out.
    ExecuteIBSQL(db(), "insert into T_KOST_ART (ID_KA, BEZUG, TEXT, TYP, GRUPPE, NKST, STATUS, BERECHNUNGSART) "
                       "values (6001, 'M', 'Heckenschnitt', 'U', 'Umlage', 0, 'A', 'P')");
    ExecuteIBSQL(db(), "update T_KOST_ART set STATUS = 'N' where ID_KA = 1300 and BEZUG = 'M'");
    ASSERT_TRUE(charges.CD().locate("ID_SOLL", open1010));
    TfSollMaske dialog(context, charges.CD(), "M", "Beitrag");
    dialog.FormActivate();
    EXPECT_FALSE(offered(dialog, 1300)) << "inactive cost types are not offered";
    EXPECT_FALSE(dialog.calculationKindShown());
    EXPECT_FALSE(dialog.areaNote()->isVisibleTo(&dialog));

    // Choosing 6001 shows the calculation kind, gives the price edit 0 decimals from its NKST and
    // tells the user the cost type was placed in a matching group.
    chooseCostType(dialog, 6001);
    EXPECT_TRUE(dialog.calculationKindShown());
    EXPECT_EQ(dialog.unitPriceEdit()->decimals(), 0);
    EXPECT_EQ(dialog.binding().value("BERECHNUNGSART").toString(), "P");
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "Kostenart wurde in passende Gruppe eingefügt.");
    EXPECT_EQ(dialog.helpMemo()->toPlainText().section('\n', 0, 0), "Anwenderdefinierte, eigene Kostenart.");

    // Choosing 6000 hides the calculation kind again and shows the note on the levy by area.
    chooseCostType(dialog, 6000);
    EXPECT_FALSE(dialog.calculationKindShown());
    EXPECT_TRUE(dialog.areaNote()->isVisibleTo(&dialog)) << "the levy by area";
    auto* decimals = qobject_cast<QSpinBox*>(dialog.editorFor("NKST"));
    ASSERT_NE(decimals, nullptr);
    // Typing 4 into the NKST spin box changes the price edit's decimals at once, without a save.
    decimals->selectAll();
    test::pressKey(decimals, 0, "4");
    EXPECT_EQ(dialog.unitPriceEdit()->decimals(), 4);
    // Abbrechen drops every choice made above: both the grid and the table keep cost type 1010.
    dialog.AbbrechenClick();
    EXPECT_EQ(charges.CD().value("ID_KA").toInt(), 1010) << "Abbrechen leaves the row";
    EXPECT_EQ(stored("ID_KA", open1010).toInt(), 1010);
}

// An appended row has no cost type. Its empty BEZUG takes the dialog's mode "M", saving is refused
// until a cost type is chosen, and 1110 passes the duplicate check because the member has no row
// of it.
TEST_F(ChargeRowDialogTest, ARowNeedsACostType)
{
    charges.CD().append();
    charges.CD().setValue("ID_SOLL", 9001);
    charges.CD().setValue("ID_MG", 123);
    charges.CD().setValue("JAHR", 2024);
    TfSollMaske dialog(context, charges.CD(), "M", "Alles");
    dialog.FormActivate();
    EXPECT_EQ(dialog.binding().value("BEZUG").toString(), "M") << "an empty level becomes the mode";
    EXPECT_FALSE(dialog.SpeichernClick());
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "Wählen Sie bitte eine Kostenart aus!");
    chooseCostType(dialog, 1110);
    EXPECT_TRUE(dialog.SpeichernClick()) << "1110 is new for the member";
}

// Before a cost type gives the row its decimals, a typed price shows its cents, as the invoice
// will print it.
TEST_F(ChargeRowDialogTest, ANewRowShowsThePriceInCentsBeforeACostTypeIsChosen)
{
    // This row has neither a cost type nor NKST, yet 21,21 keeps both decimals, both in the edit
    // and in EBETRAG.
    charges.CD().append();
    charges.CD().setValue("ID_SOLL", 9002);
    charges.CD().setValue("ID_MG", 123);
    TfSollMaske dialog(context, charges.CD(), "M", "Alles");
    dialog.FormActivate();
    typeText(dialog.unitPriceEdit(), "21,21");
    emit dialog.unitPriceEdit()->editingFinished();
    EXPECT_EQ(dialog.unitPriceEdit()->text(), "21,21");
    EXPECT_EQ(dialog.binding().value("EBETRAG").toMoney(), money("21.21"));
    dialog.AbbrechenClick();
}

TEST_F(ChargeRowDialogTest, ThePresetDialogChecksTheClubsOpenRowsOfItsLevel)
{
    // Club 7 gets presets 1 (M, 1010), 2 (M, 6100) and 3 (V, 2000); the grid shows the M rows
    // only.
    for (const auto& [id, level, idKa] : {std::tuple{1, "M", 1010}, std::tuple{2, "M", 6100}, std::tuple{3, "V", 2000}})
        ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT) values (?, 7, 2024, ?, ?, 'x')",
                     {id, QString::fromLatin1(level), idKa});
    TfrTabG presets;
    OpenBoundGrid(presets, context, QStringLiteral("select * from T_VE_SOLL where ID_VE = ? and BEZUG = 'M' order by ID_SOLL"),
                  {7}, QStringLiteral("T_VE_SOLL"), QStringLiteral("VE_SOLL_M"));
    ASSERT_TRUE(presets.CD().locate("ID_SOLL", 2));
    {
        // Changing preset 2 to 1010 is refused, because preset 1 of the same level has it. 2000 is
        // accepted, because its only preset is of level V.
        TfSollMaskeKA dialog(context, presets.CD(), "M");
        dialog.FormActivate();
        EXPECT_EQ(dialog.windowTitle(), "Zahlungsvorgabe");
        // The captions are the lists' column titles.
        for (const auto& [field, caption] : {std::pair{"JAHR", "Jahr:"}, std::pair{"ID_KA", "Kostenart:"},
                                             std::pair{"NKST", "Nachkommastellen:"}, std::pair{"EBETRAG", "Einzelbetrag:"},
                                             std::pair{"BMENGE", "Bezugsmenge:"}})
            EXPECT_EQ(captionOf(dialog, field), QString::fromUtf8(caption)) << field;
        // The preset dialog offers no editor for the key or the invoice number.
        EXPECT_EQ(dialog.editorFor("ID_SOLL"), nullptr);
        EXPECT_EQ(dialog.editorFor("RENR"), nullptr);
        chooseCostType(dialog, 1010);
        EXPECT_FALSE(dialog.SpeichernClick());
        EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "Kostenart schon vorhanden.");
    }
    {
        TfSollMaskeKA dialog(context, presets.CD(), "M");
        dialog.FormActivate();
        chooseCostType(dialog, 2000);
        EXPECT_TRUE(dialog.SpeichernClick()) << "the club's row of 2000 is one towards the federation";
    }
    ASSERT_TRUE(presets.ApplyPendingUpdates());
    EXPECT_EQ(data.value("ID_KA", "select ID_KA from T_VE_SOLL where ID_SOLL = 2").toInt(), 2000);
}

// Club 7's rows toward the federation: 1000 open, 6100 open (`other`) and 2000 billed on invoice
// VB-2024-2. Changing `other` to 1000 is refused, and to 2000 it is accepted; the row `open` keeps
// 1000.
TEST_F(ChargeRowDialogTest, AClubsChargeTowardsTheFederationIsCheckedAgainstItsOwnRows)
{
    const qint64 open = data.clubCharge(7, 2024, 1000, "10", "8");
    const qint64 other = data.clubCharge(7, 2024, 6100, "1", "3");
    data.clubCharge(7, 2024, 2000, "1", "5", "VB-2024-2");
    TfrTabG clubCharges;
    OpenBoundGrid(clubCharges, context,
                  QStringLiteral("select * from T_VE_SOLL where ID_VE = ? and BEZUG = 'V' order by ID_SOLL"), {7},
                  QStringLiteral("T_VE_SOLL"), QStringLiteral("VE_SOLL_V"));
    ASSERT_TRUE(clubCharges.CD().locate("ID_SOLL", other));
    {
        TfSollMaske dialog(context, clubCharges.CD(), "V", "Alles");
        dialog.FormActivate();
        chooseCostType(dialog, 1000);
        EXPECT_FALSE(dialog.SpeichernClick());
        EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "Kostenart schon vorhanden.");
    }
    {
        TfSollMaske dialog(context, clubCharges.CD(), "V", "Alles");
        dialog.FormActivate();
        // At level V the box leaves out 6300.
        EXPECT_FALSE(offered(dialog, 6300)) << "the federation level has no work hours";
        chooseCostType(dialog, 2000);
        EXPECT_TRUE(dialog.SpeichernClick()) << "2000 is invoiced only";
    }
    ASSERT_TRUE(clubCharges.ApplyPendingUpdates());
    EXPECT_EQ(data.value("ID_KA", "select ID_KA from T_VE_SOLL where ID_SOLL = ?", {other}).toInt(), 2000);
    EXPECT_EQ(data.value("ID_KA", "select ID_KA from T_VE_SOLL where ID_SOLL = ?", {open}).toInt(), 1000);
}

// The club's only insurance-conditions row names just the second additional insurance. After OK,
// NAME_ZV1 and NAME_ZV4 carry their default names, while "Sturm" is kept.
TEST_F(ChargeRowDialogTest, UnnamedAdditionalInsurancesGetTheirDefaultNames)
{
    ExecuteIBSQL(db(), "insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, NAME_ZV2) values (7, 1, 2024, 'Sturm')");
    TfrTabG conditions;
    OpenBoundGrid(conditions, context, QStringLiteral("select * from T_LAUBENVER_POS where ID_VE = ?"), {7},
                  QStringLiteral("T_LAUBENVER_POS"), QStringLiteral("LV_BED"));
    ASSERT_EQ(conditions.CD().rowCount(), 1);
    TfLVBedMask dialog(context, conditions.CD());
    dialog.FormActivate();
    EXPECT_EQ(dialog.windowTitle(), "Bedingungen Laubenversicherung");
    // German separators are typed: 2.500,50 is stored as 2500.5, and the contribution keeps four
    // decimals (18.1234).
    typeText(lineEdit(dialog.editorFor("WERT_GRUND_LV")), "2.500,50");
    typeText(lineEdit(dialog.editorFor("BEITRAG_GRUND_LV")), "18,1234");
    ASSERT_TRUE(dialog.OKClick());
    ASSERT_TRUE(conditions.ApplyPendingUpdates());
    // Reads a column of club 7's single row straight from the table, after the updates were
    // applied.
    auto column = [&](const char* name) {
        return data.value(QString::fromLatin1(name),
                          QStringLiteral("select %1 from T_LAUBENVER_POS where ID_VE = 7").arg(QString::fromLatin1(name)));
    };
    EXPECT_EQ(column("NAME_ZV1").toString(), "Zusatzversicherung 1");
    EXPECT_EQ(column("NAME_ZV2").toString(), "Sturm");
    EXPECT_EQ(column("NAME_ZV4").toString(), "Zusatzversicherung 4");
    EXPECT_EQ(column("WERT_GRUND_LV").toMoney(), money("2500.5"));
    EXPECT_EQ(column("BEITRAG_GRUND_LV").toMoney(), money("18.1234"));
}

} // namespace
} // namespace qel
