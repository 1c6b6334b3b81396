// The choice of invoices for a crosstab, headless: its presets, what it hands on, and that OK
// refuses an unreadable or reversed period.

#include "billing/ui/TfReCrossTabDlg.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/DateEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace qel {
namespace {

// Replaces the field's text by typing, as a user does.
void type(DateEdit* edit, const QString& text)
{
    // Selects everything first, so the typed text replaces the field's whole content.
    edit->selectAll();
    // Empty text is sent as the Delete key, which removes the selection. Otherwise key code 0
    // carries the characters in the event's text.
    const int key = text.isEmpty() ? int(Qt::Key_Delete) : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers synchronously, so the field holds the new text when this helper returns.
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &release);
}

TEST(InvoiceCrosstabDialog, PresetsToThisYearByPrintDateWithEveryStatus)
{
    ScriptedPrompter prompter;
    // The second argument true gives the crosstab with the sums box visible; false hides it, as
    // the export further down shows.
    TfReCrossTabDlg dialog(prompter, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Auswahl Rechnungen für Kreuztabelle"));
    const InvoiceCrosstabChoice c = dialog.choice();
    // From is preset to 1 January of the current year, to is preset to today.
    EXPECT_EQ(c.from, QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(c.to, QDate::currentDate());
    EXPECT_EQ(c.dateField, QStringLiteral("DRUCKDATUM"));
    // No status box is checked, which the choice reports as an empty list meaning every status.
    EXPECT_TRUE(c.statuses.isEmpty()) << "none checked: every status";
    EXPECT_FALSE(c.sumsOnly);
    EXPECT_FALSE(dialog.cbAsSumme()->isHidden());
    EXPECT_EQ(dialog.statusBox(QStringLiteral("S"))->text(), QStringLiteral("S (Storniert)"));
    EXPECT_EQ(dialog.dateButton(QStringLiteral("ZAHLZIEL"))->text(), QStringLiteral("Zahlungsziel"));
}

TEST(InvoiceCrosstabDialog, HandsOnWhatTheUserChose)
{
    ScriptedPrompter prompter;
    TfReCrossTabDlg dialog(prompter, true);
    // "1.2.24" is read as 1 February 2024, and "31032024" without separators as 31 March 2024.
    type(dialog.EVon(), QStringLiteral("1.2.24"));
    type(dialog.EBis(), QStringLiteral("31032024"));
    dialog.dateButton(QStringLiteral("DATUM"))->setChecked(true);
    dialog.statusBox(QStringLiteral("B"))->setChecked(true);
    dialog.statusBox(QStringLiteral("O"))->setChecked(true);
    dialog.cbAsSumme()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const InvoiceCrosstabChoice c = dialog.choice();
    EXPECT_EQ(c.from, QDate(2024, 2, 1));
    EXPECT_EQ(c.to, QDate(2024, 3, 31));
    EXPECT_EQ(c.dateField, QStringLiteral("DATUM"));
    // The statuses come out as O, B, not in the order the boxes were checked.
    EXPECT_EQ(c.statuses, (QStringList{QStringLiteral("O"), QStringLiteral("B")}));
    EXPECT_TRUE(c.sumsOnly);
    EXPECT_TRUE(prompter.messages().isEmpty());

    // The export for serial letters has no sums: the box is hidden and never counts.
    TfReCrossTabDlg export_(prompter, false);
    export_.cbAsSumme()->setChecked(true);
    EXPECT_TRUE(export_.cbAsSumme()->isHidden());
    EXPECT_FALSE(export_.choice().sumsOnly);
}

TEST(InvoiceCrosstabDialog, OkRefusesAnUnreadableOrReversedPeriodAndAllowsAnOpenEnd)
{
    struct Case {
        const char* from;
        const char* to;
        bool accepted;
    };
    // Refused: a reversed period, an impossible day and month, and 30 February. Accepted: an empty
    // from or an empty to, each taken as an open end.
    const Case cases[] = {
        {"31.12.2024", "1.1.2024", false},
        {"32.13.2024", "1.1.2024", false},
        {"1.1.2024", "30.02.2024", false},
        {"", "31.12.2024", true},
        {"1.1.2024", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        ScriptedPrompter prompter;
        TfReCrossTabDlg dialog(prompter, true);
        // Shown first, so isVisible tells whether accept closed the dialog.
        dialog.show();
        type(dialog.EVon(), QString::fromUtf8(c.from));
        type(dialog.EBis(), QString::fromUtf8(c.to));
        dialog.accept();
        // A refused OK keeps the dialog open and reports through the prompter; an accepted one
        // closes it without a message.
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(prompter.messages().isEmpty(), c.accepted);
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible()) << "Abbrechen always closes";
    }
}

} // namespace
} // namespace qel
