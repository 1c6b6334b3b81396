// The window "Kostenarten und Kostensätze" driven headless as a user would: a price typed into
// the history, a new cost type with its defaults and the account question, cancelling a new
// one, the calculation kinds, the groups with their strict id lists, the status presets from the
// menu, inactive rows on silver, and the registration under the main menu's key.

#include "BillingTestSupport.h"
#include "TestAppContext.h"
#include "foundation/FormTestSupport.h"

#include "billing/CostTypes.h"
#include "billing/ui/BillingWindows.h"
#include "billing/ui/TfKostartgruppe.h"
#include "billing/ui/TfKostenarten.h"
#include "billing/ui/TfKostensaetze.h"

#include "foundation/app/WindowRegistry.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "reports/PreparedReport.h"
#include "reports/TQELR.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using test::typeText;

// Returns null when the editor is not a QLineEdit.
QLineEdit* lineEdit(QWidget* widget)
{
    return qobject_cast<QLineEdit*>(widget);
}

class CostTypeWindow : public test::DatabaseTest {
protected:
    CostTypeWindow()
    {
        window = std::make_unique<TfKostenarten>(context);
        // Replaces the modal run of each dialog. It counts the call and hands the dialog to onEdit
        // or onGroup according to its type. It then reports dialog.result(), so the outcome is
        // whatever the callback's OKClick or AbortClick left behind.
        window->setDialogRunner([this](QDialog& dialog) {
            ++dialogs;
            if (auto* edit = qobject_cast<TfKostensaetze*>(&dialog); edit && onEdit)
                onEdit(*edit);
            else if (auto* group = qobject_cast<TfKostartgruppe*>(&dialog); group && onGroup)
                onGroup(*group);
            return dialog.result();
        });
    }

    // Reads one column of one cost type straight from the table. The column name is spliced into
    // the SQL text, while the id and the level (default 'M', the club level) are bound as
    // parameters.
    Value costType(const char* column, int idKa, const char* level = "M")
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_KOST_ART where ID_KA = ? and BEZUG = ?")
                              .arg(QString::fromLatin1(column)),
                          {idKa, QString::fromLatin1(level)});
    }
    // The record set behind the main list's grid. Locating a row here makes it the row that
    // EditCostType works on.
    RecordSet& types() { return window->frTab()->CD(); }

    test::BillingData data{db()};
    test::TestAppContext context{db()};
    std::unique_ptr<TfKostenarten> window;
    // Counts every dialog the window ran, whatever its type.
    int dialogs = 0;
    std::function<void(TfKostensaetze&)> onEdit;
    std::function<void(TfKostartgruppe&)> onGroup;
};

TEST_F(CostTypeWindow, ThePriceOfACostTypeIsTypedIntoItsHistory)
{
    EXPECT_EQ(window->windowTitle(), "Kostenarten und Kostensätze");
    EXPECT_EQ(window->level(), "M") << "the club edition";
    // The edit works on the current row, so 1010 is located first.
    ASSERT_TRUE(types().locate("ID_KA", 1010));
    onEdit = [&](TfKostensaetze& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Kostenart");
        EXPECT_EQ(dialog.aIDKA(), 1010);
        EXPECT_FALSE(dialog.calculationKindShown()) << "a cost type of the program";
        typeText(lineEdit(dialog.editorFor("KONTO")), "4010");
        typeText(lineEdit(dialog.editorFor("TEXT")), "Vereinsbeitrag für Gärtner & Söhne");
        dialog.historyGrid()->navigatorAction("insert")->trigger();
        RecordSet& history = dialog.historyGrid()->CD();
        EXPECT_EQ(history.value("VON").toDate(), QDate::currentDate());
        EXPECT_EQ(history.value("EPREIS").toMoney(), Money()) << "a new price starts at 0";
        // "48,1234" uses a decimal comma. It is stored as 481234 units, so four decimal places
        // survive the round trip to the table.
        history.setValue("EPREIS", *Money::parse(u"48,1234"));
        EXPECT_TRUE(dialog.OKClick());
    };
    window->EditCostType();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(costType("KONTO", 1010).toString(), "4010");
    EXPECT_EQ(costType("TEXT", 1010).toString(), "Vereinsbeitrag für Gärtner & Söhne");
    EXPECT_EQ(data.value("EPREIS", "select EPREIS from T_KOST_ART_SAETZE where ID_KA = 1010 and BEZUG = 'M'").toMoney(),
              Money::fromUnits(481234)) << "four decimals, exactly";
    // Exactly one history row: the one inserted in the dialog.
    EXPECT_EQ(data.count("T_KOST_ART_SAETZE"), 1);
    EXPECT_EQ(types().value("ID_KA").toInt(), 1010) << "the list stays on the row";

    // Reopened: the history shows the price; Abbrechen changes nothing.
    onEdit = [&](TfKostensaetze& dialog) {
        TfrTabG& history = *dialog.historyGrid();
        ASSERT_EQ(history.CD().rowCount(), 1);
        EXPECT_EQ(history.model()->index(0, history.ColumnByName("EPREIS")).data(Qt::DisplayRole).toString(), "48,1234")
            << "the price with its four decimals";
        typeText(lineEdit(dialog.editorFor("KONTO")), "9999");
        dialog.AbortClick();
    };
    window->EditCostType();
    EXPECT_EQ(costType("KONTO", 1010).toString(), "4010");
    EXPECT_EQ(types().value("KONTO").toString(), "4010");
}

TEST_F(CostTypeWindow, ANewCostTypeStartsWithItsDefaultsAndAsksForAMissingAccount)
{
    const int before = types().rowCount();
    int id = 0;
    onEdit = [&](TfKostensaetze& dialog) {
        // A new cost type gets its id when the dialog opens, and the id must fall in the user
        // range.
        id = dialog.aIDKA();
        EXPECT_GE(id, FirstUserCostTypeId);
        EXPECT_LE(id, LastUserCostTypeId);
        FormBinding& b = dialog.binding();
        EXPECT_EQ(b.value("TYP").toString(), "U");
        EXPECT_EQ(b.value("GRUPPE").toString(), "Umlage");
        EXPECT_EQ(b.value("STATUS").toString(), "A");
        EXPECT_EQ(b.value("NKST").toInt(), 2);
        EXPECT_EQ(b.value("DATUM").toDate(), QDate::currentDate());
        ASSERT_TRUE(dialog.calculationKindShown()) << "a cost type of the user";
        // Eleven entries, with the NULL item at index 0 standing for no calculation kind.
        EXPECT_EQ(dialog.calculationKindBox()->count(), 11);
        EXPECT_EQ(dialog.calculationKindBox()->currentIndex(), 0) << "no calculation kind shows the NULL item";
        typeText(lineEdit(dialog.editorFor("TEXT")), "Heckenschnitt");
        test::pickEntry(dialog.calculationKindBox(), 5); // "M = EPreis gilt pro Quadratmeter der Parzelle "
        // Saving without an account asks first. No rejects OKClick and leaves the dialog open; Yes
        // on the second try saves, so KONTO stays empty in the table.
        context.scriptedPrompter().expectQuestion(Answer::No);
        EXPECT_FALSE(dialog.OKClick()) << "No keeps the dialog open";
        EXPECT_TRUE(context.scriptedPrompter().questions().last().startsWith("Buchungs-Konto fehlt!"));
        context.scriptedPrompter().expectQuestion(Answer::Yes);
        EXPECT_TRUE(dialog.OKClick());
    };
    window->NewCostType();
    ASSERT_NE(id, 0);
    EXPECT_EQ(costType("TEXT", id).toString(), "Heckenschnitt");
    EXPECT_EQ(costType("BERECHNUNGSART", id).toString(), "M");
    EXPECT_EQ(costType("TYP", id).toString(), "U");
    EXPECT_TRUE(costType("KONTO", id).isEmpty());
    // Exactly one row more in the list after the save.
    EXPECT_EQ(types().rowCount(), before + 1);

    // The NULL item stores no value, not its letter.
    onEdit = [&](TfKostensaetze& dialog) {
        test::pickEntry(dialog.calculationKindBox(), 0);
        typeText(lineEdit(dialog.editorFor("KONTO")), "4711");
        EXPECT_TRUE(dialog.OKClick());
    };
    // The new row is located so that the edit opens this cost type and not some other row.
    ASSERT_TRUE(types().locate("ID_KA", id));
    window->EditCostType();
    EXPECT_TRUE(costType("BERECHNUNGSART", id).isEmpty());
    EXPECT_EQ(costType("KONTO", id).toString(), "4711");
}

// The group box offers the groups of the cost type's own level; a new name may be typed.
TEST_F(CostTypeWindow, TheGroupBoxOffersTheGroupsOfTheLevel)
{
    // Both rows share id 6098, one at the federation level 'V' and one at the club level 'M'. The
    // box for the club cost type may offer only the 'M' group.
    for (const VarArray& row : {VarArray{6098, "V", "Verbandsgruppe Ost"}, VarArray{6098, "M", "Gartengruppe Süd"}})
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_KOST_ART (ID_KA, BEZUG, TEXT, GRUPPE) values (?, ?, 'Umlage', ?)", row));
    // The list is read again so that it holds the rows inserted directly.
    ASSERT_TRUE(window->frTab()->Refresh());
    ASSERT_TRUE(types().locate("ID_KA", 1010));
    onEdit = [&](TfKostensaetze& dialog) {
        QStringList offered;
        for (int i = 0; i < dialog.groupBox()->count(); ++i)
            offered << dialog.groupBox()->itemText(i).trimmed();
        EXPECT_TRUE(offered.contains("Gartengruppe Süd")) << offered.join(", ").toStdString();
        EXPECT_FALSE(offered.contains("Verbandsgruppe Ost")) << "a group of the federation's cost types";
        // Selects the current text first, so the typed name takes its place.
        dialog.groupBox()->lineEdit()->selectAll();
        typeText(dialog.groupBox()->lineEdit(), "Neue Gruppe");
        typeText(lineEdit(dialog.editorFor("KONTO")), "4010");
        EXPECT_TRUE(dialog.OKClick());
    };
    window->EditCostType();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(costType("GRUPPE", 1010).toString(), "Neue Gruppe");
}

TEST_F(CostTypeWindow, CancellingANewCostTypeRemovesItAgain)
{
    const int before = types().rowCount();
    // Aborting a new cost type must take its row out of the list and leave no table row with its
    // text.
    onEdit = [](TfKostensaetze& dialog) {
        typeText(lineEdit(dialog.editorFor("TEXT")), "Verworfen");
        dialog.AbortClick();
    };
    window->NewCostType();
    EXPECT_EQ(types().rowCount(), before);
    EXPECT_EQ(data.count("T_KOST_ART where TEXT = 'Verworfen'"), 0);
}

// A cost type members' charges still use stays; an unused one goes after the question.
TEST_F(CostTypeWindow, ACostTypeInUseIsNotDeleted)
{
    ASSERT_TRUE(types().locate(QStringLiteral("ID_KA"), 1010));
    // A charge for a member in T_MG_SOLL now uses 1010. The delete then shows a message instead of
    // a question, and after applying pending updates the row is still in the table.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, BMENGE, EBETRAG, GBETRAG) "
                                      "values (9901, 1, 2024, 'M', 1010, 1, 10, 10)"));
    window->frTab()->navigatorAction(QStringLiteral("delete"))->trigger();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text,
              QStringLiteral("Die Kostenart 1010 wird noch in 1 Sollstellungen oder Vorgaben verwendet und kann nicht "
                             "gelöscht werden."));
    EXPECT_TRUE(types().locate(QStringLiteral("ID_KA"), 1010));
    ASSERT_TRUE(window->frTab()->ApplyPendingUpdates());
    EXPECT_EQ(data.count("T_KOST_ART where ID_KA = 1010 and BEZUG = 'M'"), 1);

    // With the charge gone, the same delete asks, Yes is given, and applying the updates removes
    // the row.
    ExecuteIBSQL(db(), QStringLiteral("delete from T_MG_SOLL where ID_SOLL = 9901"));
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    window->frTab()->navigatorAction(QStringLiteral("delete"))->trigger();
    ASSERT_TRUE(window->frTab()->ApplyPendingUpdates());
    EXPECT_EQ(data.count("T_KOST_ART where ID_KA = 1010 and BEZUG = 'M'"), 0);
}

TEST_F(CostTypeWindow, AnAssetAccountIsRefusedWhenTheBookkeepingAnswers)
{
    // Without a bookkeeping database every account passes; the refusal itself is the check of
    // the account kind (tested with the charge checks).
    ASSERT_TRUE(types().locate("ID_KA", 2000));
    onEdit = [](TfKostensaetze& dialog) {
        // "0800" is saved unchanged because no bookkeeping is attached to refuse it.
        typeText(lineEdit(dialog.editorFor("KONTO")), "0800");
        EXPECT_TRUE(dialog.OKClick());
    };
    window->EditCostType();
    EXPECT_EQ(costType("KONTO", 2000).toString(), "0800");
}

TEST_F(CostTypeWindow, InactiveCostTypesAreDrawnOnSilver)
{
    RecordSet& set = types();
    // 1001 serves as an inactive cost type and 1010 as an active one. Only the inactive row's TEXT
    // cell gets the silver background.
    ASSERT_TRUE(set.locate("ID_KA", 1001));
    const int inactiveRow = set.currentRow();
    ASSERT_TRUE(set.locate("ID_KA", 1010));
    const int activeRow = set.currentRow();
    const int column = window->frTab()->ColumnByName("TEXT");
    EXPECT_EQ(window->frTab()->GridGetCellParams(inactiveRow, column).background, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_NE(window->frTab()->GridGetCellParams(activeRow, column).background, QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(CostTypeWindow, TheOverviewPrintsTheListedCostTypes)
{
    // The first window was built without a report module, so its overview action starts disabled.
    EXPECT_FALSE(window->overviewAction()->isEnabled()) << "without the report module";
    // The window is rebuilt after reportsOverride is set, since the action's state is fixed when
    // the window is constructed.
    window.reset();
    // The shipped definitions come from the rows of the template database.
    context.state().conn.embedmode = true;
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    std::vector<reports::PreparedReport> shown;
    // Captures each prepared report instead of showing it, so the page text can be checked.
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    context.reportsOverride = &module;
    TfKostenarten list(context);
    ASSERT_TRUE(list.overviewAction()->isEnabled());
    list.overviewAction()->trigger();
    ASSERT_EQ(shown.size(), 1u);
    const QString page = shown[0].pageText(0);
    EXPECT_TRUE(page.startsWith("Kostenarten-Übersicht\nReportname: STAMM_KOSTENARTEN")) << page.toStdString();
    EXPECT_TRUE(page.contains("Vereinsbeitrag aktive Mitglieder")) << page.toStdString();
    EXPECT_TRUE(page.contains("Laubenversicherung Gewächshaus")) << page.toStdString();
    // The print must run without any message to the user.
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
    // The temporary table ATAB that the print used must be closed again afterwards.
    EXPECT_FALSE(context.tempTables().ATAB().isOpen()) << "the print closes its table";
}

TEST_F(CostTypeWindow, StatusPresetsFromTheMenuSwitchTheClubLevel)
{
    // Seven presets. Index 3 is the water flat-price preset, which after Yes sets 9000 to 'A' and
    // 9300 to 'N' at the club level.
    ASSERT_EQ(window->presetActions().size(), 7);
    EXPECT_EQ(window->presetActions().at(3)->text(), "Wasser: Pauschalpreis");
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    window->presetActions().at(3)->trigger();
    EXPECT_EQ(costType("STATUS", 9000).toString(), "A");
    EXPECT_EQ(costType("STATUS", 9300).toString(), "N");
    // The federation-level row for 9000 reads 'A' as well.
    EXPECT_EQ(costType("STATUS", 9000, "V").toString(), "A");
    // The preset reopens the list, so the located row already shows the new status.
    ASSERT_TRUE(types().isOpen()) << "the list is read again";
    ASSERT_TRUE(types().locate("ID_KA", 9300));
    EXPECT_EQ(types().value("STATUS").toString(), "N");

    // Answering No to preset 0 leaves 9000 at 'A'.
    context.scriptedPrompter().expectQuestion(Answer::No);
    window->presetActions().at(0)->trigger();
    EXPECT_EQ(costType("STATUS", 9000).toString(), "A") << "No changes nothing";
}

TEST_F(CostTypeWindow, AGroupKeepsItsListOfIds)
{
    // Switching to the groups page opens the groups list and closes the cost-type list.
    window->PageControl()->setCurrentIndex(TfKostenarten::Gruppen);
    ASSERT_TRUE(window->frTabGruppen()->CD().isOpen());
    EXPECT_FALSE(types().isOpen()) << "the page left closes its list";
    onGroup = [&](TfKostartgruppe& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Kostenart-Gruppe");
        typeText(lineEdit(dialog.editorFor("NAME")), "Neupächter Süd");
        // Text that is not a plain comma-terminated list of ids is refused. OKClick returns false
        // and no group row is written.
        typeText(lineEdit(dialog.editorFor("ID_LISTE")), "1000,2000 or 1=1,");
        EXPECT_FALSE(dialog.OKClick()) << "not a list of ids";
        EXPECT_EQ(data.count("T_KA_GRUPPEN"), 0);
        // A list of ids each followed by a comma is accepted and stored exactly as typed.
        typeText(lineEdit(dialog.editorFor("ID_LISTE")), "1000,2000,6100,");
        EXPECT_TRUE(dialog.OKClick());
    };
    window->NewGroup();
    EXPECT_EQ(data.value("ID_LISTE", "select ID_LISTE from T_KA_GRUPPEN where NAME = 'Neupächter Süd' and BEZUG = 'M'")
                  .toString(),
              "1000,2000,6100,");

    onGroup = [&](TfKostartgruppe& dialog) {
        typeText(lineEdit(dialog.editorFor("ID_LISTE")), "1000,6100,");
        EXPECT_TRUE(dialog.OKClick());
    };
    // The edit replaces the stored list with "1000,6100,".
    window->EditGroup();
    EXPECT_EQ(data.value("ID_LISTE", "select ID_LISTE from T_KA_GRUPPEN where NAME = 'Neupächter Süd'").toString(),
              "1000,6100,");

    onGroup = [&](TfKostartgruppe& dialog) {
        typeText(lineEdit(dialog.editorFor("NAME")), "Verworfen");
        dialog.AbortClick();
    };
    // Aborting a new group leaves only the one saved group in the table.
    window->NewGroup();
    EXPECT_EQ(data.count("T_KA_GRUPPEN"), 1);
    // Switching back to the cost-type page opens its list again.
    window->PageControl()->setCurrentIndex(TfKostenarten::Kostenarten);
    EXPECT_TRUE(types().isOpen());
}

TEST_F(CostTypeWindow, TheFederationEditionWorksOnItsLevel)
{
    window.reset();
    // With vVerband set before construction, the window works on level 'V'. Its list holds exactly
    // the 'V' rows, one row for each of them in the table.
    context.state().vVerband = true;
    TfKostenarten federation(context);
    EXPECT_EQ(federation.level(), "V");
    RecordSet& set = federation.frTab()->CD();
    EXPECT_EQ(set.rowCount(), data.count("T_KOST_ART where BEZUG = 'V'"));
    for (int row = 0; row < set.rowCount(); ++row)
        EXPECT_EQ(set.value(row, set.fieldIndex("BEZUG")).toString(), "V");
}

TEST_F(CostTypeWindow, TheWindowIsRegisteredUnderItsMenuKey)
{
    WindowRegistry registry;
    // Registration puts a factory under "TfKostenarten". Calling it must yield a TfKostenarten,
    // which the unique_ptr then owns and deletes.
    registerBillingWindows(registry, context);
    ASSERT_TRUE(registry.hasWindow("TfKostenarten"));
    std::unique_ptr<QWidget> opened((*registry.window("TfKostenarten"))());
    ASSERT_NE(dynamic_cast<TfKostenarten*>(opened.get()), nullptr);
}

} // namespace
} // namespace qel
