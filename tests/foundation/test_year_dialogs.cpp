// The year and period dialogs: defaults, presets, and what OK and Cancel leave behind.

#include "foundation/widgets/dialogs/TfJahrDlg.h"
#include "foundation/widgets/dialogs/TfJahrVonBisDlg.h"
#include "foundation/widgets/dialogs/TfVonBisDlg.h"
#include "foundation/widgets/controls/DateEdit.h"

#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qel;

namespace {

const int ThisYear = QDate::currentDate().year();

TEST(YearDialog, WithoutPresetsShowsTheCurrentYearAndTheDefaultPrompt)
{
    TfJahrDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Auswahl Jahr");
    EXPECT_EQ(dlg.EJahr()->value(), ThisYear);
    EXPECT_EQ(dlg.EJahr()->text(), QString::number(ThisYear));
    dlg.show();
    EXPECT_EQ(dlg.promptLabel()->text(), "Bitte geben Sie ein Jahr ein:");
    EXPECT_EQ(dlg.jahr(), 0) << "reset when shown";
    dlg.accept();
    EXPECT_EQ(dlg.jahr(), ThisYear);
}

TEST(YearDialog, OkHandsBackThePresetOrEnteredYear)
{
    TfJahrDlg dlg;
    dlg.setTitel("Kopiere nach Jahr:");
    dlg.EJahr()->setValue(2031);
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_EQ(dlg.promptLabel()->text(), "Kopiere nach Jahr:");
        EXPECT_EQ(dlg.jahr(), 0);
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
    dlg.EVon()->setDate(QDate(ThisYear, 1, 1));
    QTimer::singleShot(0, &dlg, [&] { dlg.reject(); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(dlg.von(), QDate(ThisYear, 1, 1));
}

} // namespace
