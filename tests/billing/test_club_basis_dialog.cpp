// "Solldaten für Verein ermitteln" over all clubs as the club list runs it: a club that reported
// its basis gets its rows set from it; a club without a basis of the year is named and keeps
// what was entered, its missing standard rows are made all the same.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/ui/TfSollDlg_VE.h"

#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

constexpr int Year = 2024;

class ClubBasisDialog : public test::DatabaseTest {
protected:
    ClubBasisDialog()
    {
        data.club(5);
        data.club(6);
        // The shipped cost type 1000 of the federation level, computed by the program.
        ExecuteIBSQL(db(), "update T_KOST_ART set TYP = 'P' where ID_KA = 1000 and BEZUG = 'V'");
        ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, TEXT, BMENGE, EBETRAG, ME, STATUS) "
                           "values (1, ?, 1000, 'Beitrag aktive', 0, 7, 'Stk', 'A')",
                     {Year});
        ExecuteIBSQL(db(), "insert into T_VE_ABR_BASIS (ID_VE, JAHR, ANZAKTIV, VB_BEITRAG_AKTIV) values (5, ?, 25, 8.4)",
                     {Year});
        entered = data.clubCharge(6, Year, 1000, "24", "8.4");
    }

    // Checks the one cost type 1000 in the dialog's list.
    static void check1000(TfSollDlg_VE& dialog)
    {
        dialog.clearButton()->click();
        for (int i = 0; i < dialog.CLBox()->count(); ++i)
            if (dialog.CLBox()->item(i)->text().startsWith(QLatin1String("1000 ")))
                dialog.CLBox()->item(i)->setCheckState(Qt::Checked);
        ASSERT_EQ(dialog.checkedCostTypes(), QList<int>{1000});
    }

    Money charge(int idVe, const char* column)
    {
        return data
            .value(QString::fromLatin1(column),
                   QStringLiteral("select %1 from T_VE_SOLL where ID_VE = ? and ID_KA = 1000").arg(QString::fromLatin1(column)),
                   {idVe})
            .toMoney();
    }

    test::BillingData data{db()};
    test::TestAppContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
    ScopedPrompter scoped{prompter};
    qint64 entered = 0;
};

TEST_F(ClubBasisDialog, AClubWithoutBasisIsNamedAndKeepsItsRows)
{
    TfSollDlg_VE dialog(context, 0, Year);
    dialog.eDate()->setDate(QDate(Year, 5, 1));
    check1000(dialog);
    dialog.buttons()->OKBtn()->click();

    EXPECT_EQ(dialog.lastSummary(), QStringLiteral("Solldaten bei 1 von 2 Vereinen ermittelt, 1 Sollpositionen gesetzt.\n"
                                                   "Keine Abrechnungsgrundlage für KGV 6 im Jahr 2024"));
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information);
    EXPECT_EQ(charge(5, "BMENGE"), money("25"));
    EXPECT_EQ(charge(5, "GBETRAG"), money("210.00"));
    // What was entered for club 6 stays.
    EXPECT_EQ(charge(6, "BMENGE"), money("24"));
    EXPECT_EQ(charge(6, "GBETRAG"), money("201.60"));
}

TEST_F(ClubBasisDialog, OneClubWithoutBasisIsToldSo)
{
    ExecuteIBSQL(db(), "delete from T_VE_SOLL");
    TfSollDlg_VE dialog(context, 6, Year);
    dialog.eDate()->setDate(QDate(Year, 5, 1));
    check1000(dialog);
    dialog.buttons()->OKBtn()->click();
    EXPECT_TRUE(dialog.lastSummary().endsWith(QStringLiteral("\nKeine Abrechnungsgrundlage für KGV 6 im Jahr 2024")))
        << dialog.lastSummary().toStdString();
    // The standard row was made with the federation's values and left so.
    EXPECT_EQ(charge(6, "EBETRAG"), money("7"));
}

} // namespace
} // namespace qel
