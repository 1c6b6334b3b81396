// Forms whose fields are bound to no record (a reading, a meter, an asset, a receipt) ask before
// Escape drops what was typed, as the record forms do: a changed field of any kind asks, an
// untouched form closes at once, and an Escape on an open list closes only the list.

#include "FormTestSupport.h"
#include "foundation/forms/EscapeQuestion.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qel;
using qel::test::escapeOnOpenList;
using qel::test::pickEntry;
using qel::test::pressEscape;
using qel::test::typeText;

namespace {

// A form of unbound fields, one of each kind, filled before it shows.
class UnboundForm : public QDialog {
public:
    UnboundForm()
    {
        auto* layout = new QFormLayout(this);
        layout->addRow(QStringLiteral("Stand:"), value);
        kind->addItems({QStringLiteral("Wasser"), QStringLiteral("Elektro")});
        layout->addRow(QStringLiteral("Art:"), kind);
        layout->addRow(inUse);
        layout->addRow(QStringLiteral("Bemerkung:"), remark);
        value->setText(QStringLiteral("100"));
        EscapeQuestion::askOnChangedFields(*this);
    }
    // Shown as the program shows a form; its values are taken once it is shown.
    void open()
    {
        show();
        QCoreApplication::processEvents();
    }

    QLineEdit* value = new QLineEdit;
    QComboBox* kind = new QComboBox;
    QCheckBox* inUse = new QCheckBox(QStringLiteral("In Betrieb"));
    QPlainTextEdit* remark = new QPlainTextEdit;
};

TEST(EscapeQuestion, AnUntouchedFormClosesWithoutAQuestion)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    UnboundForm form;
    form.open();
    ASSERT_TRUE(pressEscape(form, form.value));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(prompter.questions().isEmpty());
}

TEST(EscapeQuestion, EachKindOfChangedFieldAsksAndNeinKeepsTheInput)
{
    const struct {
        const char* name;
        std::function<void(UnboundForm&)> change;
        std::function<bool(UnboundForm&)> kept;
    } cases[] = {
        {"typed value", [](UnboundForm& f) { typeText(f.value, QStringLiteral("125,5")); },
         [](UnboundForm& f) { return f.value->text() == QStringLiteral("125,5"); }},
        {"other choice", [](UnboundForm& f) { pickEntry(f.kind, 1); },
         [](UnboundForm& f) { return f.kind->currentText() == QStringLiteral("Elektro"); }},
        {"ticked box", [](UnboundForm& f) { f.inUse->click(); }, [](UnboundForm& f) { return f.inUse->isChecked(); }},
        {"typed remark", [](UnboundForm& f) { typeText(f.remark, QStringLiteral("Zähler getauscht")); },
         [](UnboundForm& f) { return f.remark->toPlainText() == QStringLiteral("Zähler getauscht"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;
        ScopedPrompter scoped(prompter);
        UnboundForm form;
        form.open();
        c.change(form);

        // An Escape on the open list closes the list alone.
        ASSERT_TRUE(escapeOnOpenList(form.kind)) << "the list did not open";
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(prompter.questions().isEmpty());

        prompter.expectQuestion(Prompter::Answer::No);
        ASSERT_TRUE(pressEscape(form, form.remark));
        EXPECT_TRUE(form.isVisible()) << "Nein keeps the form";
        EXPECT_EQ(prompter.questions(), QStringList{"Änderungen verwerfen?"});
        EXPECT_TRUE(c.kept(form));

        prompter.expectQuestion(Prompter::Answer::Yes);
        ASSERT_TRUE(pressEscape(form, form.value));
        EXPECT_FALSE(form.isVisible()) << "Ja closes it";
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_TRUE(prompter.allAnswersUsed());
    }
}

// A form destroyed with changed fields asks nothing: while it goes, its children leave it
// (events the question's filter sees) after the dialog's own part is gone.
TEST(EscapeQuestion, AChangedFormGoesWithoutAQuestion)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    auto form = std::make_unique<UnboundForm>();
    form->open();
    typeText(form->value, QStringLiteral("125,5"));
    form.reset();
    EXPECT_TRUE(prompter.questions().isEmpty());
}

} // namespace
