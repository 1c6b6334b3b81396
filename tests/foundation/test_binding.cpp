// The form binding: values flow between bound widgets and the row with the dataset's states,
// read-only fields stay read-only, and checks run before the post.

#include "FormTestSupport.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace qel;
using qel::test::pickEntry;
using qel::test::pressKey;
using qel::test::typeText;
using State = RecordSet::State;

namespace {

// Builds a field definition with only name, type and size set, so every other member of FieldDef
// keeps its default; a size of 0 is passed for fields whose width is not limited by the test.
FieldDef field(const char* name, Value::Type type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

// Two-row member fixture: the first row fills every field, and the second leaves date, amount,
// number, remark and area empty, so tests can see how blanks are shown and stored. ID_MG is made
// read-only and NAME is limited to 10 characters. BETRAG gets scale 2, so Money::fromCents(1050)
// shows as "10,50".
RecordData members()
{
    FieldDef id = field("ID_MG", Value::Type::Int);
    id.readOnly = true;
    FieldDef name = field("NAME", Value::Type::Text, 10);
    FieldDef betrag = field("BETRAG", Value::Type::Money);
    betrag.scale = 2;
    return {{id, name, field("GEBDATUM", Value::Type::Date), betrag, field("MNR", Value::Type::Int),
             field("ARCHIVSATZ", Value::Type::Text, 1), field("ZAHLART", Value::Type::Text, 20),
             field("ZAHLUNGSMODUS", Value::Type::Text, 1), field("BEMERKUNG", Value::Type::Text),
             field("FLAECHE", Value::Type::Double)},
            {{1, "Adler", QDate(1960, 5, 1), Money::fromCents(1050), 7, "N", "Überweisung", "J", "alt", 12.5},
             {2, "Becker", Value(), Value(), Value(), "J", "Lastschrift", "H", Value(), Value()}}};
}

// A form's editors bound to every kind of field.
struct MemberForm {
    // Every editor is bound in the body, which runs after all members are built. ID_MG is bound
    // twice, to a line edit and to a label, so both follow the same value.
    explicit MemberForm(RecordSet& set) : binding(set)
    {
        // The entries are added before the binding so the row's ZAHLART can be shown as a selected
        // entry as soon as the binding shows the current row. A value with no matching entry
        // leaves the box at index -1.
        zahlart.addItems({"Überweisung", "Lastschrift", "Barzahlung"});
        group.addButton(&jaehrlich);
        group.addButton(&halbjaehrlich);
        mnr.setRange(0, 99999);
        // The blank special text makes the minimum, 0, display as nothing. This is how an empty
        // MNR shows on the second row, and how a test clears the field by setting the minimum.
        mnr.setSpecialValueText(" ");
        flaeche.setRange(0, 1000000);
        binding.bind(&id, "ID_MG");
        binding.bind(&name, "NAME");
        binding.bind(&geb, "GEBDATUM");
        binding.bind(&betrag, "BETRAG");
        binding.bind(&mnr, "MNR");
        binding.bind(&archiv, "ARCHIVSATZ");
        binding.bind(&zahlart, "ZAHLART");
        // The value list follows the order the buttons were added: jaehrlich stores "J" and
        // halbjaehrlich stores "H".
        binding.bind(&group, "ZAHLUNGSMODUS", {"J", "H"});
        binding.bind(&bemerkung, "BEMERKUNG");
        binding.bind(&flaeche, "FLAECHE");
        binding.bind(&idLabel, "ID_MG");
    }
    // Declared first, so it is constructed before the widgets it binds and destroyed after them.
    FormBinding binding;
    QLineEdit id;
    QLineEdit name;
    DateEdit geb;
    MoneyEdit betrag;
    QSpinBox mnr;
    TDBJNCheckBox archiv;
    QComboBox zahlart;
    QRadioButton jaehrlich, halbjaehrlich;
    QButtonGroup group;
    QPlainTextEdit bemerkung;
    QDoubleSpinBox flaeche;
    QLabel idLabel;
};

// Each test gets the member data freshly opened. The scripted prompter is installed for the test's
// lifetime, so messages and questions are recorded for the checks instead of being shown. The
// scope is declared after the prompter, so it is built after it and destroyed before it.
class Binding : public ::testing::Test {
protected:
    void SetUp() override { set.open(members()); }
    RecordSet set;
    ScriptedPrompter prompter;
    ScopedPrompter scoped{prompter};
};

TEST_F(Binding, WidgetsShowTheCurrentRowAndFollowItsMoves)
{
    MemberForm form(set);
    EXPECT_EQ(form.name.text(), "Adler");
    EXPECT_EQ(form.geb.date(), QDate(1960, 5, 1));
    // The amount is shown in German format: 1050 cents gives "10,50".
    EXPECT_EQ(form.betrag.text(), "10,50");
    EXPECT_EQ(form.mnr.value(), 7);
    EXPECT_FALSE(form.archiv.isChecked());
    EXPECT_EQ(form.zahlart.currentText(), "Überweisung");
    EXPECT_TRUE(form.jaehrlich.isChecked());
    EXPECT_EQ(form.bemerkung.toPlainText(), "alt");
    EXPECT_EQ(form.idLabel.text(), "1");

    // Moving to the second row refreshes every bound widget from that row.
    set.next();
    EXPECT_EQ(form.name.text(), "Becker");
    EXPECT_FALSE(form.geb.date().isValid()) << "an empty date shows blank";
    EXPECT_EQ(form.geb.text().trimmed(), "");
    EXPECT_EQ(form.betrag.text(), "");
    EXPECT_EQ(form.mnr.text().trimmed(), "");
    EXPECT_TRUE(form.archiv.isChecked());
    EXPECT_TRUE(form.halbjaehrlich.isChecked());
    EXPECT_EQ(form.bemerkung.toPlainText(), "");

    // A value set by code shows at once.
    set.edit();
    // In edit state a value set by code reaches the widget without any input.
    set.setValue("NAME", "Carstens");
    EXPECT_EQ(form.name.text(), "Carstens");
}

TEST_F(Binding, EditingThroughTheWidgetsPostsTheRightValues)
{
    MemberForm form(set);
    ASSERT_EQ(set.state(), State::Browse);

    // With auto edit on by default, the first keystroke moves the row from Browse into Edit.
    typeText(&form.name, "Zander");
    EXPECT_EQ(set.state(), State::Edit) << "typing puts the row into edit";
    // The two-digit year "71" is read as 1971, so "28.2.71" becomes 28 February 1971.
    typeText(&form.geb, "28.2.71");
    // A dot groups thousands and the comma marks decimals, so "1.234,5" becomes 123450 cents.
    typeText(&form.betrag, "1.234,5");
    form.mnr.setValue(4711);
    form.archiv.click();
    pickEntry(&form.zahlart, 1);
    form.halbjaehrlich.click();
    typeText(&form.bemerkung, "neu");
    form.flaeche.setValue(300.25);

    // On failure the assertion prints the binding's last error text.
    ASSERT_TRUE(form.binding.post()) << form.binding.lastError().toStdString();
    EXPECT_EQ(set.state(), State::Browse);
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(set.value("NAME"), Value("Zander"));
    EXPECT_EQ(set.value("GEBDATUM"), Value(QDate(1971, 2, 28)));
    EXPECT_EQ(set.value("BETRAG"), Value(Money::fromCents(123450)));
    // Integer fields come back as qint64, which is why the expected value is built from one.
    EXPECT_EQ(set.value("MNR"), Value(qint64(4711)));
    // A TDBJNCheckBox on a one-letter text field stores "J" when checked; the row held "N" before
    // the click.
    EXPECT_EQ(set.value("ARCHIVSATZ"), Value("J"));
    EXPECT_EQ(set.value("ZAHLART"), Value("Lastschrift"));
    EXPECT_EQ(set.value("ZAHLUNGSMODUS"), Value("H"));
    EXPECT_EQ(set.value("BEMERKUNG"), Value("neu"));
    EXPECT_EQ(set.value("FLAECHE"), Value(300.25));
    // The changes of one row count as a single change, however many fields were edited.
    EXPECT_EQ(set.changeCount(), 1);
    // The amount edit shows the posted amount in German format.
    EXPECT_EQ(form.betrag.text(), "1.234,50");
}

TEST_F(Binding, ClearedEditorsStoreNoValue)
{
    MemberForm form(set);
    typeText(&form.name, "");
    typeText(&form.betrag, "");
    pressKey(&form.mnr, Qt::Key_A);  // no effect; the spin box is cleared through its value
    // Setting the minimum shows the blank special text, and the binding stores no value for it.
    form.mnr.setValue(form.mnr.minimum());
    typeText(&form.geb, "");
    ASSERT_TRUE(form.binding.post());
    for (const char* f : {"NAME", "BETRAG", "MNR", "GEBDATUM"})
        EXPECT_TRUE(set.value(f).isEmpty()) << f;
}

// Name, amount, check box and radio group are all changed first, so the test shows that cancel
// undoes each kind of widget.
TEST_F(Binding, CancelRestoresTheValuesAndTheWidgets)
{
    MemberForm form(set);
    typeText(&form.name, "Zander");
    typeText(&form.betrag, "99");
    form.archiv.click();
    form.halbjaehrlich.click();
    ASSERT_EQ(set.state(), State::Edit);

    // Cancel drops the edit, so the row's stored values come back and the widgets are refreshed
    // from them.
    form.binding.cancel();
    EXPECT_EQ(set.state(), State::Browse);
    EXPECT_EQ(set.value("NAME"), Value("Adler"));
    EXPECT_EQ(set.value("BETRAG"), Value(Money::fromCents(1050)));
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_EQ(form.name.text(), "Adler");
    EXPECT_EQ(form.betrag.text(), "10,50");
    EXPECT_FALSE(form.archiv.isChecked());
    EXPECT_TRUE(form.jaehrlich.isChecked());
}

// The appended row is cancelled before it is posted, so the row count returns to the fixture's 2.
// The name edit then shows whichever row the cursor ends on.
TEST_F(Binding, CancelOfANewRowRemovesIt)
{
    MemberForm form(set);
    set.append();
    typeText(&form.name, "Neu");
    form.binding.cancel();
    EXPECT_EQ(set.rowCount(), 2);
    EXPECT_EQ(form.name.text(), set.value("NAME").toString());
}

TEST_F(Binding, AFailedCheckKeepsTheRowInEditWithItsMessage)
{
    MemberForm form(set);
    // A field check gets the field name and returns the message to show when the field fails.
    form.binding.addCheck("NAME", notEmpty("Bitte geben Sie einen Namen ein."));
    // A row check sees the whole set and returns an empty string to pass, or the message text to
    // fail.
    form.binding.addCheck([](const RecordSet& s) {
        return s.value("ZAHLART").toString() == "Lastschrift" && s.value("BEMERKUNG").isEmpty()
                   ? QStringLiteral("Lastschrift erfordert eine Bemerkung")
                   : QString();
    });

    // An empty name fails the field check. The message goes through the prompter, is also kept as
    // lastError, and the row stays in Edit.
    typeText(&form.name, "");
    EXPECT_FALSE(form.binding.post());
    EXPECT_EQ(set.state(), State::Edit);
    EXPECT_EQ(prompter.lastMessage().text, "Bitte geben Sie einen Namen ein.");
    EXPECT_EQ(form.binding.lastError(), "Bitte geben Sie einen Namen ein.");
    EXPECT_EQ(form.name.text(), "") << "the input stays for correcting";

    typeText(&form.name, "Zander");
    // Index 1 is "Lastschrift". With an empty remark this trips the row check even though the name
    // now passes.
    pickEntry(&form.zahlart, 1);
    typeText(&form.bemerkung, "");
    EXPECT_FALSE(form.binding.post());
    EXPECT_EQ(prompter.lastMessage().text, "Lastschrift erfordert eine Bemerkung");
    EXPECT_EQ(set.state(), State::Edit);

    typeText(&form.bemerkung, "ok");
    EXPECT_TRUE(form.binding.post());
    EXPECT_EQ(set.value("NAME"), Value("Zander"));
}

TEST_F(Binding, ChecksAlsoGuardAPostStartedElsewhere)
{
    MemberForm form(set);
    form.binding.addCheck("NAME", notEmpty("Bitte geben Sie einen Namen ein."));
    // A single blank counts as empty for notEmpty, so the check fails.
    typeText(&form.name, " ");
    // A row move posts first: the check stops it, the row stays in edit where it was.
    EXPECT_THROW(set.next(), Error);
    EXPECT_EQ(set.state(), State::Edit);
    EXPECT_EQ(set.currentRow(), 0);
}

// "zwölf" is no amount, so the post fails with exactly one message, and that message names the
// BETRAG field.
TEST_F(Binding, InputTheFieldCannotTakeIsReportedByThePost)
{
    MemberForm form(set);
    typeText(&form.betrag, "zwölf");
    EXPECT_FALSE(form.binding.post());
    EXPECT_EQ(set.state(), State::Edit);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.lastMessage().text.contains("BETRAG")) << prompter.lastMessage();

    typeText(&form.betrag, "12");
    EXPECT_TRUE(form.binding.post());
    EXPECT_EQ(set.value("BETRAG"), Value(Money::fromInt(12)));
}

TEST_F(Binding, RefusalsOfTheDatasetKeepTheEdit)
{
    MemberForm form(set);
    // The field definition is copied, changed and written back, because the set holds its own
    // definitions.
    FieldDef name = set.field("NAME");
    name.required = true;
    set.setField(set.fieldIndex("NAME"), name);
    typeText(&form.name, "");
    EXPECT_FALSE(form.binding.post());
    // The required rule of the dataset itself refuses the post, and its message reaches the user
    // through the binding.
    EXPECT_EQ(prompter.lastMessage().text, "Das Feld NAME muss einen Wert haben.");
    EXPECT_EQ(set.state(), State::Edit);

    // A host hook that asked the user and got No stops silently.
    typeText(&form.name, "Zander");
    // A BeforePost hook that throws Abort makes post return false without any message.
    set.addHook(RecordSet::Event::BeforePost, [](RecordSet&) { throw Abort(); });
    // Clearing the recorded messages first lets the next check prove that the Abort case added
    // none.
    prompter.clear();
    EXPECT_FALSE(form.binding.post());
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(set.state(), State::Edit);
}

TEST_F(Binding, ReadOnlyFieldsAndSetsShowReadOnly)
{
    MemberForm form(set);
    EXPECT_TRUE(form.id.isReadOnly()) << "the key field is read-only";
    EXPECT_FALSE(form.name.isReadOnly());
    EXPECT_EQ(form.name.maxLength(), 10) << "the field's size limits the edit";

    // Field names are matched without regard to case: "name" finds NAME.
    form.binding.setFieldReadOnly("name", true);
    EXPECT_TRUE(form.name.isReadOnly());
    form.binding.setFieldReadOnly("NAME", false);

    // Making the set read-only takes effect in the widgets only after refresh. Check boxes and
    // combo boxes are then disabled rather than made read-only.
    set.setReadOnly(true);
    form.binding.refresh();
    EXPECT_TRUE(form.name.isReadOnly());
    EXPECT_FALSE(form.archiv.isEnabled());
    EXPECT_FALSE(form.zahlart.isEnabled());
    set.setReadOnly(false);

    // Read-only on the binding covers every bound editor, including the plain text edit and the
    // date edit, while the set stays writable.
    form.binding.setReadOnly(true);
    EXPECT_TRUE(form.bemerkung.isReadOnly());
    EXPECT_TRUE(form.geb.isReadOnly());
    form.archiv.click();  // a disabled box takes no click
    EXPECT_EQ(set.state(), State::Browse);
    EXPECT_EQ(set.value("ARCHIVSATZ"), Value("N"));
}

// A set with no rows leaves nothing to edit, so the editors stay empty and read-only until a row
// is appended.
TEST_F(Binding, AnEmptySetLeavesTheWidgetsEmptyAndReadOnly)
{
    RecordSet empty;
    RecordData data = members();
    data.rows.clear();
    empty.open(data);
    MemberForm form(empty);
    EXPECT_EQ(form.name.text(), "");
    EXPECT_TRUE(form.name.isReadOnly());
    empty.append();
    EXPECT_FALSE(form.name.isReadOnly());
    typeText(&form.name, "Neu");
    EXPECT_TRUE(form.binding.post());
    EXPECT_EQ(empty.value("NAME"), Value("Neu"));
}

// With auto edit off, typing cannot start an edit, so the editors stay read-only until edit()
// succeeds.
TEST_F(Binding, WithoutAutoEditInputWaitsForEdit)
{
    MemberForm form(set);
    form.binding.setAutoEdit(false);
    EXPECT_TRUE(form.name.isReadOnly());
    ASSERT_TRUE(form.binding.edit());
    EXPECT_FALSE(form.name.isReadOnly());
}

// Binding to a field the set does not have throws Error at once, at bind time.
TEST_F(Binding, AnUnknownFieldIsAProgrammingErrorShownAtOnce)
{
    FormBinding binding(set);
    QLineEdit edit;
    EXPECT_THROW(binding.bind(&edit, "NICHTDA"), Error);
}

// Each field starts unchecked (false, 0 and "N"), so one click checks every box. A bool field
// stores true, an integer field stores 1, and a one-letter text field stores "J".
TEST_F(Binding, CheckBoxesMapTheirFieldTypes)
{
    RecordSet flags;
    flags.open({{field("B", Value::Type::Bool), field("I", Value::Type::Int), field("T", Value::Type::Text, 1)},
                {{false, 0, "N"}}});
    FormBinding binding(flags);
    QCheckBox b, i, t;
    binding.bind(&b, "B");
    binding.bind(&i, "I");
    binding.bind(&t, "T");
    b.click();
    i.click();
    t.click();
    ASSERT_TRUE(binding.post());
    EXPECT_EQ(flags.value("B"), Value(true));
    EXPECT_EQ(flags.value("I"), Value(qint64(1)));
    EXPECT_EQ(flags.value("T"), Value("J"));
}

// Each case gives the typed text, the amount expected from it (none for empty or bad input), and
// whether the input counts as valid.
TEST(MoneyEditText, ReadsGermanAmountsExactly)
{
    struct Case {
        const char* typed;
        std::optional<Money> money;
        bool valid;
    };
    // "1.234" and "1.234.567" read the dots as thousand groups, while "12.5" reads the dot as a
    // decimal point. One unit is the fourth decimal place, so "0,0001" is fromUnits(1). Empty
    // input is valid and holds no amount.
    const Case cases[] = {
        {"1.234,56", Money::fromCents(123456), true}, {"1.234", Money::fromInt(1234), true},
        {"1.234.567", Money::fromInt(1234567), true}, {"12.5", Money::fromCents(1250), true},
        {"-7", Money::fromInt(-7), true},            {"0,0001", Money::fromUnits(1), true},
        {"", std::nullopt, true},                    {"zwölf", std::nullopt, false},
    };
    for (const Case& c : cases) {
        MoneyEdit edit;
        typeText(&edit, c.typed);
        EXPECT_EQ(edit.money(), c.money) << c.typed;
        EXPECT_EQ(edit.hasValidInput(), c.valid) << c.typed;
    }
    MoneyEdit edit;
    // -123456789 cents is shown with thousand groups and two decimals.
    edit.setMoney(Money::fromCents(-123456789));
    EXPECT_EQ(edit.text(), "-1.234.567,89");
    // Four decimals pad the amount with zeros.
    edit.setDecimals(4);
    EXPECT_EQ(edit.text(), "-1.234.567,8900");
    edit.setDecimals(2);
    // fromUnits(12345) is 1,2345. Its four decimals are kept even with two set.
    edit.setMoney(Money::fromUnits(12345));
    EXPECT_EQ(edit.text(), "1,2345") << "decimals the value has are not hidden";
}

TEST_F(Binding, ComboBoxesStoreTextOrItemData)
{
    MemberForm form(set);
    QComboBox modus;
    modus.addItem("jährlich", "J");
    modus.addItem("halbjährlich", "H");
    // ComboStores::Data stores the item data ("J" or "H") while the box shows the item text. The
    // row's "J" therefore selects "jährlich".
    form.binding.bind(&modus, "ZAHLUNGSMODUS", ComboStores::Data);
    EXPECT_EQ(modus.currentText(), "jährlich");
    // Picking an entry writes to the set at once, before any post. The radio group bound to the
    // same field follows it.
    pickEntry(&modus, 1);
    EXPECT_EQ(set.value("ZAHLUNGSMODUS"), Value("H"));
    EXPECT_TRUE(form.halbjaehrlich.isChecked()) << "every widget of the field follows";

    // An editable box takes typed text; an unknown value shows no entry.
    QComboBox art;
    // An editable box stores whatever is typed. The non-editable ZAHLART box has no entry for the
    // new value, so it shows index -1.
    art.setEditable(true);
    art.addItems({"Überweisung", "Lastschrift"});
    form.binding.bind(&art, "ZAHLART");
    typeText(&art, "Ratenzahlung");
    EXPECT_EQ(set.value("ZAHLART"), Value("Ratenzahlung"));
    EXPECT_EQ(form.zahlart.currentIndex(), -1);
}

} // namespace
