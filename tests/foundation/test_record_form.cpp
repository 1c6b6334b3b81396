/*
 * Tests RecordForm, the dialog that edits the current row of a RecordSet through bound fields laid
 * out on pages. A minimal subclass builds two pages, each with one bound line edit, plus a header
 * label; a second subclass counts calls of the dropInput step. Each test opens the same one-row
 * set, puts the binding into edit, types into the editors and ends the dialog by OK, cancel,
 * Escape or close. It then checks the dialog result, the set's state and values, and what the
 * scripted prompter asked or showed.
 */
#include "FormTestSupport.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/forms/RecordForm.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace qel;
using namespace qel::test;

namespace {

// A record form as small as one can be: two pages of fields and the OK/cancel bar.
class PlotForm : public RecordForm {
public:
    PlotForm(AppContext& context, RecordSet& set)
        : RecordForm(context, set, QStringLiteral("Parzelle"), QStringLiteral("fParzelleKlein"))
    {
        auto* general = new QWidget;
        // Each FormFields call adds a labelled line edit bound to the named field and returns it,
        // so the tests can type into it directly.
        name = FormFields(binding(), new QFormLayout(general)).text(QStringLiteral("Pächter:"), QStringLiteral("NAME"));
        auto* extra = new QWidget;
        note = FormFields(binding(), new QFormLayout(extra)).text(QStringLiteral("Notiz:"), QStringLiteral("NOTIZ"));
        // Pages are added in this order, so "Allgemein" is index 0 and "Zusatz-Infos" index 1;
        // setActivePage(2) in the first test names no page.
        addPage(general, QStringLiteral("Allgemein"));
        addPage(extra, QStringLiteral("Zusatz-Infos"));
        header = new QLabel(QStringLiteral("Parzelle 7"));
        // The first test expects the header to end up as a direct child of the form, above the
        // page control.
        layOut(header);
    }

    QLineEdit* name = nullptr;
    QLineEdit* note = nullptr;
    QLabel* header = nullptr;
};

// A form whose page holds more than the row (a grid, say): dropping the input drops that too.
class FormDroppingMore : public PlotForm {
public:
    using PlotForm::PlotForm;
    int drops = 0;

protected:
    // The count is raised before the base step runs. Cancel, Escape and close must each pass
    // through here exactly once; OK must not pass through at all.
    void dropInput() override
    {
        ++drops;
        PlotForm::dropInput();
    }
};

// One row (7, "Müller", "Laube neu"). The loop gives every field size 40, then the integer key's
// size is reset to 0.
RecordData plots()
{
    RecordData data;
    for (const char* name : {"ID_PZ", "NAME", "NOTIZ"}) {
        FieldDef field;
        field.name = QString::fromLatin1(name);
        field.size = 40;
        data.fields.push_back(field);
    }
    data.fields[0].type = Value::Type::Int;
    data.fields[0].size = 0;
    data.rows = {{7, QStringLiteral("Müller"), QStringLiteral("Laube neu")}};
    return data;
}

class RecordFormTest : public DatabaseTest {
protected:
    void SetUp() override { set.open(plots()); }

    TestAppContext context{db()};
    // A reference into the context's prompter, so answers scripted here are the ones the forms
    // receive.
    ScriptedPrompter& prompter = context.scriptedPrompter();
    RecordSet set;
};

TEST_F(RecordFormTest, PagesAndEditorsOfTheRow)
{
    PlotForm form(context, set);
    EXPECT_EQ(form.windowTitle(), "Parzelle");
    EXPECT_EQ(form.objectName(), "fParzelleKlein");
    EXPECT_EQ(form.PageControl()->objectName(), "PageControl");
    EXPECT_EQ(form.PageControl()->count(), 2);
    EXPECT_EQ(form.editorFor("NAME"), form.name);
    EXPECT_EQ(form.editorFor("GARTEN"), nullptr);
    EXPECT_EQ(form.name->text(), "Müller");
    EXPECT_EQ(form.header->parentWidget(), &form) << "the header stands above the pages";

    form.setActivePage(1);
    EXPECT_EQ(form.activePage(), 1);
    form.setActivePage(2);
    EXPECT_EQ(form.activePage(), 1) << "no such page";
}

TEST_F(RecordFormTest, OkPostsTheInputAndCancelDropsIt)
{
    {
        PlotForm form(context, set);
        form.binding().edit();
        typeText(form.name, "Özdemir");
        form.findChild<TfrmOkCancel*>()->ok();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(set.state(), RecordSet::State::Browse);
        EXPECT_EQ(set.value("NAME").toString(), "Özdemir");
    }
    // The first form has been destroyed, and this one opens on the same set, so it sees the posted
    // "Özdemir".
    PlotForm form(context, set);
    form.binding().edit();
    typeText(form.note, "verworfen");
    form.findChild<TfrmOkCancel*>()->cancel();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(set.value("NOTIZ").toString(), "Laube neu");
    // Cancel drops the input without asking; only Escape asks.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(RecordFormTest, EscapeAsksBeforeInputIsDropped)
{
    PlotForm form(context, set);
    form.show();
    form.binding().edit();
    typeText(form.name, "Schäfer");
    // Answering No to "Änderungen verwerfen?" keeps the dialog open and keeps the typed name in
    // the set.
    prompter.expectQuestion(Prompter::Answer::No);
    pressKey(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter.questions(), QStringList{"Änderungen verwerfen?"});
    EXPECT_EQ(set.value("NAME").toString(), "Schäfer") << "the input is kept";

    prompter.expectQuestion(Prompter::Answer::Yes);
    pressKey(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(RecordFormTest, CancelEscapeAndCloseDropThroughTheFormsStep)
{
    // Each way of ending has a name, which is used in failure messages. The Escape way scripts its
    // own Yes answer, so every scripted answer is used within the loop.
    const struct {
        const char* way;
        std::function<void(FormDroppingMore&)> end;
    } ways[] = {
        {"cancel", [](FormDroppingMore& form) { form.CancelClick(); }},
        {"Escape",
         [this](FormDroppingMore& form) {
             prompter.expectQuestion(Prompter::Answer::Yes);
             pressKey(&form, Qt::Key_Escape);
         }},
        {"close", [](FormDroppingMore& form) { form.close(); }},
    };
    for (const auto& way : ways) {
        // Each round builds a new form on the same set. Every way drops the input, so the next
        // round starts again from "Müller" in Browse.
        FormDroppingMore form(context, set);
        form.show();
        form.binding().edit();
        typeText(form.name, "Weiß");
        way.end(form);
        EXPECT_FALSE(form.isVisible()) << way.way;
        EXPECT_EQ(form.result(), QDialog::Rejected) << way.way;
        EXPECT_EQ(form.drops, 1) << way.way;
        EXPECT_EQ(set.state(), RecordSet::State::Browse) << way.way;
        EXPECT_EQ(set.value("NAME").toString(), "Müller") << way.way;
    }
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(RecordFormTest, OkClickSaysWhetherTheFormClosed)
{
    FormDroppingMore form(context, set);
    // The check on NAME carries the message shown on failure: an empty name makes OKClick return
    // false and show it once.
    form.binding().addCheck(QStringLiteral("NAME"), notEmpty(QStringLiteral("Bitte geben Sie einen Namen ein.")));
    form.show();
    form.binding().edit();
    typeText(form.name, "");
    EXPECT_FALSE(form.OKClick());
    EXPECT_TRUE(form.isVisible()) << "the check keeps the form open";
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.lastMessage().text, "Bitte geben Sie einen Namen ein.");
    typeText(form.name, "Jäger");
    EXPECT_TRUE(form.OKClick());
    EXPECT_EQ(set.value("NAME").toString(), "Jäger");
    EXPECT_EQ(form.drops, 0);
}

} // namespace
