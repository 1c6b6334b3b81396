// The month chooser of the monthly lists.

#include "reports/ui/TfMonatsdlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(MonthDialog, OffersTheTwelveMonthsFromTheCurrentOne)
{
    // The month names come in German, January first.
    TfMonatsdlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Auswahl Monat"));
    QComboBox* box = dialog.MonatBox();
    ASSERT_EQ(box->count(), 12);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Januar"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("März"));
    EXPECT_EQ(box->itemText(11), QStringLiteral("Dezember"));
    // The current month is preselected, its index being the month minus one.
    EXPECT_EQ(box->currentIndex(), QDate::currentDate().month() - 1);
}

TEST(MonthDialog, ClosingGivesThePositionOfTheMonth)
{
    for (int index : {0, 2, 11}) {
        TfMonatsdlg dialog;
        dialog.MonatBox()->setCurrentIndex(index);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // After accept, monat() is the chosen index plus one: index 0 gives 1 and index 11 gives
        // 12.
        EXPECT_EQ(dialog.monat(), index + 1);
    }
    TfMonatsdlg dialog;
    dialog.MonatBox()->setCurrentIndex(-1);
    dialog.accept();
    EXPECT_EQ(dialog.monat(), 0) << "no month shown";
}

TEST(MonthDialog, OnlyOkGivesAMonth)
{
    auto answer = [](bool ok) {
        // A zero timer fires once ChooseMonth's dialog runs its event loop. It picks index 4 (May)
        // and clicks the button labelled OK or Abbrechen.
        QTimer::singleShot(0, [ok] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<TfMonatsdlg*>(w); dialog && dialog->isVisible()) {
                    dialog->MonatBox()->setCurrentIndex(4);
                    // The buttons are found by their German texts, so relabelling them breaks this
                    // test.
                    auto* buttons = dialog->findChild<QDialogButtonBox*>();
                    for (QAbstractButton* button : buttons->buttons())
                        if (button->text() == (ok ? QStringLiteral("OK") : QStringLiteral("Abbrechen")))
                            button->click();
                }
            }
        });
    };
    answer(true);
    EXPECT_EQ(ChooseMonth(), 5);
    answer(false);
    // Cancelling gives 0 even though May was chosen.
    EXPECT_EQ(ChooseMonth(), 0);
}

} // namespace
} // namespace qel
