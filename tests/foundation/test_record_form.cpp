#include "FormTestSupport.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/forms/FormBinding.h"
#include "foundation/forms/RecordForm.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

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
        auto* generalFields = new QFormLayout(general);
        name = binding().bind(new QLineEdit, QStringLiteral("NAME"));
        generalFields->addRow(QStringLiteral("Pächter:"), name);
        auto* extra = new QWidget;
        auto* extraFields = new QFormLayout(extra);
        note = binding().bind(new QLineEdit, QStringLiteral("NOTIZ"));
        extraFields->addRow(QStringLiteral("Notiz:"), note);
        addPage(general, QStringLiteral("Allgemein"));
        addPage(extra, QStringLiteral("Zusatz-Infos"));
        okCancel()->attach(binding());
        header = new QLabel(QStringLiteral("Parzelle 7"));
        layOut(header);
    }

    QLineEdit* name = nullptr;
    QLineEdit* note = nullptr;
    QLabel* header = nullptr;
};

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
    PlotForm form(context, set);
    form.binding().edit();
    typeText(form.note, "verworfen");
    form.findChild<TfrmOkCancel*>()->cancel();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(set.value("NOTIZ").toString(), "Laube neu");
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(RecordFormTest, EscapeAsksBeforeInputIsDropped)
{
    PlotForm form(context, set);
    form.show();
    form.binding().edit();
    typeText(form.name, "Schäfer");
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

} // namespace
