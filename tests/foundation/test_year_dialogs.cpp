// The year and period dialogs: defaults, presets, and what OK and Cancel leave behind.

#include "TypedKeys.h"
#include "foundation/widgets/dialogs/TfJahrDlg.h"
#include "foundation/widgets/dialogs/TfJahrVonBisDlg.h"
#include "foundation/widgets/dialogs/TfVonBisDlg.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Read once when the test program starts, so every test compares against the same year.
const int ThisYear = QDate::currentDate().year();

TEST(YearDialog, WithoutPresetsShowsTheCurrentYearAndTheDefaultPrompt)
{
    // A default-built dialog is checked before it is shown: the spin box already holds the current
    // year as both value and text.
    TfJahrDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Auswahl Jahr");
    EXPECT_EQ(dlg.EJahr()->value(), ThisYear);
    EXPECT_EQ(dlg.EJahr()->text(), QString::number(ThisYear));
    dlg.show();
    EXPECT_EQ(dlg.promptLabel()->text(), "Bitte geben Sie ein Jahr ein:");
    // The result is cleared when the dialog is shown, so jahr() gives 0 even though the spin box
    // holds ThisYear; only accept copies the spin box value, which gives ThisYear at the next
    // check.
    EXPECT_EQ(dlg.jahr(), 0) << "reset when shown";
    dlg.accept();
    EXPECT_EQ(dlg.jahr(), ThisYear);
}

TEST(YearDialog, OkHandsBackThePresetOrEnteredYear)
{
    TfJahrDlg dlg;
    // setTitel sets the prompt label, not the window title, as the check inside the timer shows.
    dlg.setTitel("Kopiere nach Jahr:");
    dlg.EJahr()->setValue(2031);
    // A zero-delay timer fires once exec has started its event loop, so the lambda sees the dialog
    // after show, and its accept ends exec.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_EQ(dlg.promptLabel()->text(), "Kopiere nach Jahr:");
        EXPECT_EQ(dlg.jahr(), 0);
        // The value present at accept wins: 2032 comes back, not the preset 2031.
        dlg.EJahr()->setValue(2032);
        dlg.accept();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.jahr(), 2032);
}

TEST(YearDialog, CancelLeavesTheCallersValue)
{
    int callersYear = 2020;
    TfJahrDlg dlg;
    // reject makes exec return Rejected, so the caller's assignment is skipped and callersYear
    // keeps 2020.
    QTimer::singleShot(0, &dlg, [&] { dlg.reject(); });
    if (dlg.exec() == QDialog::Accepted)
        callersYear = dlg.jahr();
    EXPECT_EQ(callersYear, 2020);
}

TEST(YearRangeDialog, StartsAtTheCurrentYearAndReturnsTheRange)
{
    TfJahrVonBisDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Eingabe Zeitraum");
    EXPECT_EQ(dlg.von(), ThisYear);
    EXPECT_EQ(dlg.bis(), ThisYear);
    // Only the from-year changes; bis stays at ThisYear through accept.
    dlg.EVon()->setValue(2019);
    QTimer::singleShot(0, &dlg, [&] { dlg.accept(); });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.von(), 2019);
    EXPECT_EQ(dlg.bis(), ThisYear);
}

TEST(DateRangeDialog, StartsAtTodayAndTakesPresets)
{
    TfVonBisDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Eingabe Zeitraum");
    EXPECT_EQ(dlg.von(), QDate::currentDate());
    EXPECT_EQ(dlg.bis(), QDate::currentDate());
    EXPECT_EQ(dlg.EVon()->text(), QDate::currentDate().toString("dd.MM.yyyy"));
    // Unlike jahr() in TfJahrDlg, von() still reports the date set in the edit after Cancel: the 1
    // January set here is what it returns.
    dlg.EVon()->setDate(QDate(ThisYear, 1, 1));
    QTimer::singleShot(0, &dlg, [&] { dlg.reject(); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(dlg.von(), QDate(ThisYear, 1, 1));
}

// Typing goes through dates that can be read ("29.02.20" on the way to "29.02.2023"): OK takes
// only the dates of the whole texts, and a text that is no date is named at its field.
TEST(DateRangeDialog, OkTakesOnlyTheDatesTypedAndNamesATextThatIsNoDate)
{
    // While scope lives, the dialog's messages are recorded by prompter, so the test can count
    // them and read the last one.
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    // Each case is a field and a text that is no complete date: 29 February 2023 (not a leap
    // year), a three-digit year, and 31 April.
    const struct { bool from; const char* typed; } cases[] = {
        {true, "29.02.2023"}, {true, "15.03.202"}, {false, "31.04.2024"}, {false, "29.02.2023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from ? "von " : "bis ") + c.typed);
        TfVonBisDlg dlg;
        // A known range of 1 to 31 January 2024 lets the checks after the retype predict both
        // dates.
        dlg.EVon()->setDate(QDate(2024, 1, 1));
        dlg.EBis()->setDate(QDate(2024, 1, 31));
        dlg.show();
        DateEdit* edit = c.from ? dlg.EVon() : dlg.EBis();
        test::retypeKeys(edit, QString::fromUtf8(c.typed));
        ASSERT_EQ(edit->text(), QString::fromUtf8(c.typed));
        // The first button of the box is taken as OK, and its text is asserted before it is
        // clicked.
        QAbstractButton* ok = dlg.findChild<QDialogButtonBox*>()->buttons().first();
        ASSERT_EQ(ok->text(), "OK");
        // The count before the click lets the test require exactly one new message.
        const qsizetype shown = prompter.messages().size();
        ok->click();
        // A rejected OK keeps the dialog open and leaves its result unaccepted.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(prompter.messages().size(), shown + 1);
        EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
        // The error text is the field's own inputError, and focus is moved to that field.
        EXPECT_EQ(prompter.lastMessage().text, edit->inputError());
        EXPECT_EQ(dlg.focusWidget(), edit);

        // With a valid text, OK accepts without a further message. The retyped field gets 10
        // January and the other keeps its preset, so von = 2024-01-10 and bis = 2024-01-31 when
        // from is set.
        test::retypeKeys(edit, QStringLiteral("10.01.2024"));
        ok->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.von(), c.from ? QDate(2024, 1, 10) : QDate(2024, 1, 1));
        EXPECT_EQ(dlg.bis(), c.from ? QDate(2024, 1, 31) : QDate(2024, 1, 10));
        EXPECT_EQ(prompter.messages().size(), shown + 1);
    }
}

} // namespace
