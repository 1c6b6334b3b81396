// The yes/no check boxes with their value lists, the OK/cancel bar and the postal-code and
// place frame.

#include "FormTestSupport.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TfrPLZ_Ort1.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qel;
using qel::test::pickEntry;
using qel::test::typeText;

namespace {

// Builds a text column; a size of 0 is the default when none is given.
FieldDef textField(const char* name, int size = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = Value::Type::Text;
    f.size = size;
    return f;
}

// --- Check boxes -----------------------------------------------------------------------------------

struct CheckCase {
    const char* stored;
    bool fb;             // TDBFBCheckBox, else TDBJNCheckBox
    bool ticked;         // how it shows
    const char* click;   // what a click writes
};

// Each CheckCase instance runs the test once.
class YesNoCheckBox : public ::testing::TestWithParam<CheckCase> {};

TEST_P(YesNoCheckBox, ShowsTheListedValuesAndWritesTheFirst)
{
    const CheckCase c = GetParam();
    RecordSet set;
    // An empty stored string puts a null value in the record, so the "" case checks a null field.
    set.open({{textField("FLAG", 6)}, {{c.stored[0] ? Value(c.stored) : Value()}}});
    FormBinding binding(set);
    // Both kinds are held through a TDBJNCheckBox pointer, which the FB kind derives from.
    std::unique_ptr<TDBJNCheckBox> box(c.fb ? new TDBFBCheckBox("x") : new TDBJNCheckBox("x"));
    binding.bind(box.get(), "FLAG");
    // Only the displayed tick is checked here; the record must stay in Browse.
    EXPECT_EQ(box->isChecked(), c.ticked);
    EXPECT_EQ(set.state(), RecordSet::State::Browse) << "showing changes nothing";
    // A click writes the first entry of the opposite list, so "J" or "N", never the stored word.
    box->click();
    EXPECT_EQ(set.value("FLAG"), Value(c.click));
}

// The JN box matches "J" regardless of case ("j" ticks), but not "Ja". The FB box also knows
// longer words such as Wahr and EIN, and "A" is in its unchecked list. A word in neither list
// shows unticked, and a click writes "J".
INSTANTIATE_TEST_SUITE_P(Values, YesNoCheckBox,
                         ::testing::Values(CheckCase{"J", false, true, "N"}, CheckCase{"N", false, false, "J"},
                                           CheckCase{"j", false, true, "N"}, CheckCase{"", false, false, "J"},
                                           CheckCase{"Ja", false, false, "J"}, CheckCase{"Ja", true, true, "N"},
                                           CheckCase{"Wahr", true, true, "N"}, CheckCase{"EIN", true, true, "N"},
                                           CheckCase{"Falsch", true, false, "J"}, CheckCase{"A", true, false, "J"},
                                           CheckCase{"vielleicht", true, false, "J"}));

TEST(YesNoCheckBoxLists, FormsMaySetOtherValues)
{
    RecordSet set;
    set.open({{textField("FLAG", 1)}, {{"1"}}});
    FormBinding binding(set);
    TDBJNCheckBox box("Aktiv");
    // A form may replace both lists; a click on the ticked box then writes the unchecked value
    // "0".
    box.setValueChecked("1");
    box.setValueUnchecked("0");
    binding.bind(&box, "FLAG");
    EXPECT_TRUE(box.isChecked());
    box.click();
    EXPECT_EQ(set.value("FLAG"), Value("0"));

    TDBFBCheckBox fb;
    // The FB lists are semicolon-separated, and their first entries are the "J" and "N" that
    // clicks write.
    EXPECT_EQ(fb.valueChecked(), "J;Wahr;Ja;Ein;W;E");
    EXPECT_EQ(fb.valueUnchecked(), "N;Falsch;Nein;Aus;F;A");
}

// --- OK/cancel bar ---------------------------------------------------------------------------------

TEST(OkCancelBar, EndsItsDialogWithTheButtonsResult)
{
    // For each button, the test checks the dialog's result, its hiding and the bar's own
    // accepted() flag.
    for (bool ok : {true, false}) {
        QDialog dialog;
        // The bar is parented to the dialog, which is the dialog it ends.
        auto* bar = new TfrmOkCancel(&dialog);
        dialog.show();
        ok ? bar->ok() : bar->cancel();
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(bar->accepted(), ok);
    }
}

TEST(OkCancelBar, AHandlerMayKeepTheWindowOpen)
{
    QDialog dialog;
    auto* bar = new TfrmOkCancel(&dialog);
    int additional = 0;
    QObject::connect(bar, &TfrmOkCancel::additionalClicked, [&] { ++additional; });
    bool allow = false;
    // An OK handler that returns false keeps the dialog open; the same handler runs for a real
    // click on the button.
    bar->setOkHandler([&] { return allow; });
    dialog.show();
    bar->ok();
    EXPECT_TRUE(dialog.isVisible());
    bar->additional();
    EXPECT_EQ(additional, 1);
    EXPECT_TRUE(dialog.isVisible()) << "the third button only reports";
    allow = true;
    // A real click on OK takes the same path as ok().
    bar->OKBtn()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(OkCancelBar, CancelInAChildWindowClosesIt)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* form = new QWidget;
    auto* bar = new TfrmOkCancel(form);
    QMdiSubWindow* child = area->addSubWindow(form);
    // DeleteOnClose is turned off so the child still exists for the visibility check after cancel
    // closes it.
    child->setAttribute(Qt::WA_DeleteOnClose, false);
    main.show();
    child->show();
    ASSERT_EQ(area->subWindowList().size(), 1);
    // Cancel closes only the MDI child that holds the form; the main window stays.
    bar->cancel();
    EXPECT_FALSE(child->isVisible());
    EXPECT_TRUE(main.isVisible());
}

TEST(OkCancelBar, ButtonsSitAroundTheMiddle)
{
    TfrmOkCancel bar;
    bar.resize(400, 40);
    bar.show();
    EXPECT_FALSE(bar.AdditionalBtn()->isVisible());
    // The bar is 400 wide, so its middle is at 200, and each button keeps 10 px from it: Cancel
    // ends at 190 and OK starts at 210. QRect::right is inclusive, hence the +1.
    EXPECT_EQ(bar.CancelBtn()->geometry().right() + 1, 200 - 10);
    EXPECT_EQ(bar.OKBtn()->geometry().left(), 200 + 10);
    EXPECT_TRUE(bar.OKBtn()->isDefault());

    // With the third button shown, Cancel moves to the centre (within 1 px), and the other two sit
    // 10 px to its left and right.
    bar.showAdditional("Stammblatt");
    EXPECT_TRUE(bar.AdditionalBtn()->isVisible());
    const QRect cancel = bar.CancelBtn()->geometry();
    EXPECT_LE(std::abs(cancel.center().x() - 200), 1) << "Cancel centred";
    EXPECT_EQ(bar.AdditionalBtn()->geometry().right() + 1, cancel.left() - 10);
    EXPECT_EQ(bar.OKBtn()->geometry().left(), cancel.right() + 1 + 10);
    EXPECT_EQ(bar.AdditionalBtn()->text(), "Stammblatt");
}

// --- Postal code and place -------------------------------------------------------------------------

QList<OrtRow> places()
{
    // Each row holds the code, the place, and two display texts, "code, place" and "place, code".
    // The rows are listed unsorted, so the boxes' sorting is visible.
    auto row = [](const char* plz, const char* ort) {
        return OrtRow{plz, ort, QString("%1, %2").arg(plz, ort), QString("%1, %2").arg(ort, plz)};
    };
    return {row("50667", "Köln"), row("01067", "Dresden"), row("10115", "Berlin"), row("04103", "Leipzig")};
}

class PlaceFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first row holds a code and place that are in no list; RPLZ and RORT start null.
        set.open({{textField("PLZ", 10), textField("ORT", 40), textField("RPLZ", 10), textField("RORT", 40)},
                  {{"99999", "Irgendwo", Value(), Value()}}});
        // Places are set before any bind, in each test.
        frame.setPlaces(places());
    }
    ScriptedPrompter prompter;
    ScopedPrompter scoped{prompter};
    RecordSet set;
    FormBinding binding{set};
    TfrPLZ_Ort1 frame;
};

TEST_F(PlaceFrame, ListsAreOrderedByPostalCodeAndByPlace)
{
    frame.bind(binding);
    QStringList plz, ort;
    for (int i = 0; i < frame.PLZBox()->count(); ++i) {
        plz << frame.PLZBox()->itemText(i);
        ort << frame.OrtBox()->itemText(i);
    }
    EXPECT_EQ(plz, (QStringList{"01067, Dresden", "04103, Leipzig", "10115, Berlin", "50667, Köln"}));
    EXPECT_EQ(ort, (QStringList{"Berlin, 10115", "Dresden, 01067", "Köln, 50667", "Leipzig, 04103"}));
    // The dropdown shows at most 20 entries.
    EXPECT_EQ(frame.PLZBox()->maxVisibleItems(), 20);
    // The boxes show the fields, not list entries.
    EXPECT_EQ(frame.PLZBox()->currentText(), "99999");
    EXPECT_EQ(frame.OrtBox()->currentText(), "Irgendwo");
}

TEST_F(PlaceFrame, ChoosingOneFillsTheOther)
{
    frame.bind(binding);
    // Index 1 of the code box is Leipzig, because the box is sorted by code. The box then shows
    // only "04103", not the entry text.
    pickEntry(frame.PLZBox(), 1);
    EXPECT_EQ(set.value("PLZ"), Value("04103"));
    EXPECT_EQ(set.value("ORT"), Value("Leipzig"));
    EXPECT_EQ(frame.PLZBox()->currentText(), "04103");
    EXPECT_EQ(frame.OrtBox()->currentText(), "Leipzig");

    // Index 2 of the place list, sorted by place, is Köln, and its code follows.
    pickEntry(frame.OrtBox(), 2);
    EXPECT_EQ(set.value("PLZ"), Value("50667"));
    EXPECT_EQ(set.value("ORT"), Value("Köln"));
    EXPECT_EQ(frame.OrtBox()->currentText(), "Köln");
}

TEST_F(PlaceFrame, TypedTextIsKeptAndOtherFieldsMayBeBound)
{
    // Other field names may be bound; the default PLZ and ORT must stay untouched.
    frame.bind(binding, "RPLZ", "RORT");
    typeText(frame.OrtBox(), "Kleinkleckersdorf");
    EXPECT_EQ(set.value("RORT"), Value("Kleinkleckersdorf"));
    pickEntry(frame.PLZBox(), 2);
    EXPECT_EQ(set.value("RPLZ"), Value("10115"));
    EXPECT_EQ(set.value("RORT"), Value("Berlin"));
    EXPECT_EQ(set.value("PLZ"), Value("99999")) << "the other fields stay";
    // Cancel drops the edits, RPLZ is null again, and the box shows nothing.
    binding.cancel();
    EXPECT_EQ(frame.PLZBox()->currentText(), "");
}

// A postal code typed in full is a choice: the place follows, also when typed over another
// code; a code that is not in the list leaves the place alone. Where several places share the
// code, the place list opens on the first of them by place.
TEST_F(PlaceFrame, ATypedPostalCodeIsChosen)
{
    // Two places share 01454. Sorted by place, Radeberg comes before Wachau, so it is the one
    // chosen and the list opens on it.
    QList<OrtRow> withShared = places();
    withShared << OrtRow{"01454", "Wachau", "01454, Wachau", "Wachau, 01454"}
               << OrtRow{"01454", "Radeberg", "01454, Radeberg", "Radeberg, 01454"};
    frame.setPlaces(withShared);
    frame.bind(binding);
    frame.show();

    typeText(frame.PLZBox(), "01067");
    EXPECT_EQ(set.value("ORT"), Value("Dresden"));
    typeText(frame.PLZBox(), "04103");
    EXPECT_EQ(set.value("PLZ"), Value("04103"));
    EXPECT_EQ(set.value("ORT"), Value("Leipzig"));
    EXPECT_EQ(frame.OrtBox()->currentText(), "Leipzig");
    // A partial code is written as it stands, leaves the place alone and opens no list.
    typeText(frame.PLZBox(), "0410");
    EXPECT_EQ(set.value("PLZ"), Value("0410"));
    EXPECT_EQ(set.value("ORT"), Value("Leipzig")) << "a code in no list changes nothing else";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    typeText(frame.PLZBox(), "01454");
    EXPECT_EQ(set.value("ORT"), Value("Radeberg"));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the place list is open";
    EXPECT_EQ(frame.OrtBox()->view()->currentIndex().data().toString(), "Radeberg, 01454");
    // The popup is hidden first, so the next pick starts from a closed list.
    frame.OrtBox()->hidePopup();
    pickEntry(frame.OrtBox(), frame.OrtBox()->findText("Wachau, 01454"));
    EXPECT_EQ(set.value("PLZ"), Value("01454"));
    EXPECT_EQ(set.value("ORT"), Value("Wachau"));
}

} // namespace
