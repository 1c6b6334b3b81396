// A small form assembled from the building blocks, one line per field: the place frame,
// the OK/cancel bar and the binding's checks work together as a real form uses them.

#include "FormTestSupport.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TfrPLZ_Ort1.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qel;
using qel::test::escapeOnOpenList;
using qel::test::pickEntry;
using qel::test::pressEscape;
using qel::test::pressKey;
using qel::test::typeText;

namespace {

// The whole form: declarations, no wiring.
class ClubDialog : public QDialog {
public:
    // The binding is given the dialog as well as the set. The form layout is built without a
    // parent and is only put into the dialog through the outer layout.
    explicit ClubDialog(RecordSet& set) : binding(set, this)
    {
        auto* layout = new QFormLayout;
        // FormFields adds a labelled row to the layout for each call and binds the editor it
        // creates. Each call returns that editor, so the tests can type into it.
        FormFields f(binding, layout);
        verein = f.text("VEREIN (Kurzbez.):", "VEREIN");
        gegruendet = f.date("gegründet am:", "GEGRUENDET");
        beitrag = f.money("Beitrag:", "BEITRAG");
        fibu = f.check("FIBU für Verein aktivieren", "MITFIBU");
        zahlart = f.choice("Zahlungsart:", "ZAHLART", {"Überweisung", "Lastschrift", "Barzahlung"});
        // The place frame is bound to two fields at once, PLZ and ORT.
        places = f.frame(new TfrPLZ_Ort1, "PLZ", "ORT");
        // Each place carries its code, its name, and two display texts, one starting with the code
        // and one with the name. The ORT list is picked by the name-first text.
        places->setPlaces({{"10115", "Berlin", "10115, Berlin", "Berlin, 10115"},
                           {"50667", "Köln", "50667, Köln", "Köln, 50667"}});
        // The one check of the form: an empty club name stops OK.
        binding.addCheck("VEREIN", notEmpty("Bitte geben Sie den Vereinsnamen ein."));

        bar = new TfrmOkCancel;
        // Attached to the binding, OK posts and accepts the dialog, and cancel drops the edit and
        // rejects it.
        bar->attach(binding);
        // With changes pending, Escape asks "Änderungen verwerfen?" before dropping them; without
        // changes it closes at once.
        binding.askBeforeEscape(*this);
        auto* outer = new QVBoxLayout(this);
        outer->addLayout(layout);
        outer->addWidget(bar);
    }

    FormBinding binding;
    // The editors are children of the dialog through its layouts. These pointers only give the
    // tests access to them.
    QLineEdit* verein;
    DateEdit* gegruendet;
    MoneyEdit* beitrag;
    TDBJNCheckBox* fibu;
    QComboBox* zahlart;
    TfrPLZ_Ort1* places;
    TfrmOkCancel* bar;
};

// One club row. BEITRAG has scale 2, and MITFIBU is a one-letter J/N field for the check box.
RecordData clubs()
{
    auto f = [](const char* name, Value::Type type, int size = 0, int scale = 0) {
        FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        d.scale = scale;
        return d;
    };
    return {{f("VEREIN", Value::Type::Text, 40), f("GEGRUENDET", Value::Type::Date),
             f("BEITRAG", Value::Type::Money, 0, 2), f("MITFIBU", Value::Type::Text, 1),
             f("ZAHLART", Value::Type::Text, 20), f("PLZ", Value::Type::Text, 10), f("ORT", Value::Type::Text, 40)},
            {{"KGV Sonnenschein", QDate(1921, 4, 1), Money::fromInt(80), "N", "Überweisung", "10115", "Berlin"}}};
}

TEST(BindingForm, OkPostsTheEditedRowAndClosesTheForm)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    RecordSet set;
    set.open(clubs());
    ClubDialog dialog(set);
    dialog.show();

    typeText(dialog.verein, "KGV Abendrot");
    typeText(dialog.gegruendet, "17.06.1950");
    // "95,5" becomes 9550 cents.
    typeText(dialog.beitrag, "95,5");
    dialog.fibu->click();
    // Index 2 of the choice is "Barzahlung".
    pickEntry(dialog.zahlart, 2);
    pickEntry(dialog.places->OrtBox(), 1);  // "Köln, 50667"
    // OK posts the row, accepts the dialog and hides it.
    dialog.bar->ok();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(set.state(), RecordSet::State::Browse);
    EXPECT_EQ(set.currentValues(),
              (VarArray{"KGV Abendrot", QDate(1950, 6, 17), Money::fromCents(9550), "J", "Barzahlung", "50667", "Köln"}));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST(BindingForm, AFailedCheckKeepsTheFormOpenAndCancelRestores)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    RecordSet set;
    set.open(clubs());
    const VarArray before = set.currentValues();
    ClubDialog dialog(set);
    dialog.show();

    typeText(dialog.verein, "");
    // An unknown postal code is typed as well, so cancel has to undo more than the name.
    typeText(dialog.places->PLZBox(), "99999");
    dialog.bar->ok();
    EXPECT_TRUE(dialog.isVisible()) << "the form stays open";
    EXPECT_EQ(set.state(), RecordSet::State::Edit);
    EXPECT_EQ(prompter.lastMessage().text, "Bitte geben Sie den Vereinsnamen ein.");

    // Cancel rejects the dialog and brings back every value saved before the form opened, with no
    // change counted.
    dialog.bar->cancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(set.state(), RecordSet::State::Browse);
    EXPECT_EQ(set.currentValues(), before);
    EXPECT_EQ(set.changeCount(), 0);
}

TEST(BindingForm, EscapeOnAFormWithChangesAsksBeforeDroppingThem)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    RecordSet set;
    set.open(clubs());
    ClubDialog dialog(set);
    dialog.show();

    // Nothing typed: Escape closes without a question.
    dialog.binding.edit();
    ASSERT_TRUE(pressEscape(dialog, dialog.verein));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(set.state(), RecordSet::State::Browse) << "the cancel button's Escape ran";
    EXPECT_TRUE(prompter.questions().isEmpty());

    // A new record with input: "Nein" keeps the form and the input, "Ja" drops them.
    set.append();
    // A second dialog on the same set, which now stands on the appended row.
    ClubDialog fresh(set);
    fresh.show();
    typeText(fresh.verein, "KGV Neuland");
    // Each expected question queues the answer the prompter gives to the next question asked.
    prompter.expectQuestion(Prompter::Answer::No);
    // Answering "No" keeps the form visible, the set in Insert, and the typed name in the row.
    ASSERT_TRUE(pressEscape(fresh, fresh.verein));
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(prompter.questions(), QStringList{"Änderungen verwerfen?"});
    EXPECT_EQ(set.state(), RecordSet::State::Insert);
    EXPECT_EQ(set.value("VEREIN").toString(), "KGV Neuland");

    prompter.expectQuestion(Prompter::Answer::Yes);
    // Escape from another editor of the same form asks again; "Yes" rejects the dialog and drops
    // the new row.
    ASSERT_TRUE(pressEscape(fresh, fresh.beitrag));
    EXPECT_FALSE(fresh.isVisible());
    EXPECT_EQ(fresh.result(), QDialog::Rejected);
    EXPECT_EQ(set.state(), RecordSet::State::Browse) << "the new record is dropped";
    EXPECT_TRUE(prompter.allAnswersUsed());

    // A form whose window is not active gets the key press alone and asks the same.
    set.append();
    ClubDialog direct(set);
    direct.show();
    typeText(direct.verein, "KGV Direkt");
    prompter.expectQuestion(Prompter::Answer::No);
    // The key goes straight to the editor rather than through the active window, and still leads
    // to the same question.
    pressKey(direct.verein, Qt::Key_Escape);
    EXPECT_TRUE(direct.isVisible());
    EXPECT_TRUE(prompter.allAnswersUsed());
}

// Escape on an open list (a choice's drop-down, the place frame's list) closes the list only: no
// question, the form and the input stay; the next Escape reaches the form and asks.
TEST(BindingForm, EscapeOnAnOpenListClosesOnlyTheList)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    RecordSet set;
    set.open(clubs());
    set.append();
    ClubDialog dialog(set);
    dialog.show();
    typeText(dialog.verein, "KGV Neuland");

    // The choice box and both lists of the place frame are each tried in turn.
    for (QComboBox* box : {dialog.zahlart, dialog.places->OrtBox(), dialog.places->PLZBox()}) {
        SCOPED_TRACE(qPrintable(box->objectName() + box->currentText()));
        // escapeOnOpenList fails when the list never opened, and then nothing else in the loop can
        // be judged.
        ASSERT_TRUE(escapeOnOpenList(box)) << "the list did not open";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list stays open";
        EXPECT_TRUE(dialog.isVisible()) << "the form closed";
        EXPECT_TRUE(prompter.questions().isEmpty());
        EXPECT_EQ(set.state(), RecordSet::State::Insert);
        EXPECT_EQ(set.value("VEREIN").toString(), "KGV Neuland");
    }

    // With every list closed, the next Escape reaches the form and asks the usual question.
    prompter.expectQuestion(Prompter::Answer::No);
    ASSERT_TRUE(pressEscape(dialog, dialog.zahlart));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompter.questions(), QStringList{"Änderungen verwerfen?"});
}

} // namespace
