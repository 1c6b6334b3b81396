// The billing basis the clubs report, kept as a user would: on the club form's billing page the
// club's row of the year (federation edition), on the federation form every club's row of the
// year; a row is added on purpose, typed in, written when the page is left, and read back.

#include "ClubTestSupport.h"

#include "federation_clubs/ui/ClubBasisPage.h"
#include "federation_clubs/ui/ClubBillingPage.h"
#include "federation_clubs/ui/FederationBillingPage.h"
#include "federation_clubs/ui/TfVerband.h"
#include "federation_clubs/ui/TfVereinsMask.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QAction>
#include <QSpinBox>
#include <QTabWidget>

namespace qel {
namespace {

// Types into a cell of the grid's current row as its editor does.
bool type(TfrTabG& grid, const char* field, const char* text)
{
    GridTableModel* model = grid.model();
    const int column = model->columnOf(QString::fromLatin1(field));
    EXPECT_GE(column, 0) << field;
    return model->setData(model->index(grid.CD().currentRow(), column), QString::fromUtf8(text), Qt::EditRole);
}

class ClubBasisPageTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        data.club(5, "Eins", "101");
        data.club(6, "Zwei", "102");
        context.state().pID_VE = 5;
    }
    void openClubForm(bool federationEdition)
    {
        context.state().vVerband = federationEdition;
        club = CreateIBClientDataSet(db(), "select V.* from T_VEREINE V where ID_VE = ?", {5}, "T_VEREINE");
        form = std::make_unique<TfVereinsMask>(context, *club, nullptr, 5);
        form->FormActivate();
        form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
        form->billingPage()->EGJahr()->setValue(2024);
    }
    QString basis(int idVe, int year)
    {
        const Value v = GetIBSQLResult(db(), "V",
                                       "select cast(ANZAKTIV as varchar(30)) || '|' || cast(VB_BEITRAG_AKTIV as varchar(30)) "
                                       "|| '|' || cast(PREIS_PARZ_RECHTSSCHUTZ as varchar(30)) as V from T_VE_ABR_BASIS "
                                       "where ID_VE = ? and JAHR = ?",
                                       {idVe, year});
        return v.toString();
    }

    test::ClubData data{db()};
    test::ClubTestContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
    std::unique_ptr<RecordSet> club;
    std::unique_ptr<TfVereinsMask> form;
};

TEST_F(ClubBasisPageTest, TheClubsBasisOfTheYearIsAddedTypedAndKept)
{
    openClubForm(true);
    QTabWidget* pages = form->billingPage()->PC_AB();
    ClubBasisPage* page = form->basisPage();
    const int index = pages->indexOf(page);
    ASSERT_TRUE(pages->isTabVisible(index));
    EXPECT_EQ(pages->tabText(index), QStringLiteral("Abrechnungsgrundlage"));
    pages->setCurrentIndex(index);
    TfrTabG& grid = *page->grid();
    ASSERT_TRUE(grid.CD().isOpen());
    EXPECT_EQ(grid.CD().rowCount(), 0);

    grid.navigatorAction("insert")->trigger();
    ASSERT_EQ(grid.CD().rowCount(), 1);
    EXPECT_EQ(basis(5, 2024), "0.0000|0.0000|0.0000") << "added at once, every value 0";
    // A second row of the same club and year is refused.
    grid.navigatorAction("insert")->trigger();
    EXPECT_EQ(prompter.lastMessage().text,
              QStringLiteral("Für diesen Verein gibt es im Jahr 2024 bereits eine Abrechnungsgrundlage."));
    EXPECT_EQ(grid.CD().rowCount(), 1);
    // The keys are no input.
    EXPECT_FALSE(type(grid, "JAHR", "2030"));

    EXPECT_TRUE(type(grid, "ANZAKTIV", "25"));
    EXPECT_TRUE(type(grid, "VB_BEITRAG_AKTIV", "8,40"));
    EXPECT_TRUE(type(grid, "PREIS_PARZ_RECHTSSCHUTZ", "1,5"));
    pages->setCurrentIndex(0);  // leaving the sub-page writes it
    EXPECT_FALSE(grid.CD().isOpen());
    EXPECT_EQ(basis(5, 2024), "25.0000|8.4000|1.5000");

    // Another year has none; back in 2024 the row is read again.
    pages->setCurrentIndex(index);
    form->billingPage()->EGJahr()->setValue(2025);
    EXPECT_EQ(grid.CD().rowCount(), 0);
    form->billingPage()->EGJahr()->setValue(2024);
    ASSERT_EQ(grid.CD().rowCount(), 1);
    EXPECT_EQ(grid.CD().value("VB_BEITRAG_AKTIV").toMoney(), *Money::parse(QStringLiteral("8.4")));

    // Typed and cancelled: nothing of it is kept.
    EXPECT_TRUE(type(grid, "ANZAKTIV", "99"));
    grid.CD().cancel();
    pages->setCurrentIndex(0);
    EXPECT_EQ(basis(5, 2024), "25.0000|8.4000|1.5000");
}

TEST_F(ClubBasisPageTest, TheClubEditionHasNoBasisPage)
{
    openClubForm(false);
    QTabWidget* pages = form->billingPage()->PC_AB();
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(form->basisPage())));
}

TEST_F(ClubBasisPageTest, TheFederationSeesEveryClubsBasisOfTheYear)
{
    context.state().vVerband = true;
    ExecuteIBSQL(db(), "insert into T_VERBAND (ID_VB, NAME) values (1, 'Verband')");
    ExecuteIBSQL(db(), "insert into T_VE_ABR_BASIS (ID_VE, JAHR, ANZAKTIV) values (5, 2024, 30)");
    ExecuteIBSQL(db(), "insert into T_VE_ABR_BASIS (ID_VE, JAHR, ANZAKTIV) values (5, 2023, 28)");
    TfVerband federation(context);
    federation.FormActivate();
    FederationBillingPage* billing = federation.billingPage();
    billing->yearEdit()->setValue(2024);
    ClubBasisPage* page = federation.basisPage();
    ASSERT_TRUE(page->allClubs());
    billing->pages()->setCurrentWidget(page);
    federation.PC1()->setCurrentWidget(federation.page(TfVerband::VereinsAbrechnung));
    TfrTabG& grid = *page->grid();
    ASSERT_TRUE(grid.CD().isOpen());
    ASSERT_EQ(grid.CD().rowCount(), 1);
    EXPECT_EQ(grid.CD().value("VEREIN").toString(), "Eins");

    // A club is chosen for a new row; cancelling the choice adds nothing.
    page->pickClub = [](int) { return 0; };
    grid.navigatorAction("insert")->trigger();
    EXPECT_EQ(grid.CD().rowCount(), 1);
    int askedYear = 0;
    page->pickClub = [&](int year) {
        askedYear = year;
        return 6;
    };
    grid.navigatorAction("insert")->trigger();
    EXPECT_EQ(askedYear, 2024);
    ASSERT_EQ(grid.CD().rowCount(), 2);
    EXPECT_EQ(grid.CD().value("VEREIN").toString(), "Zwei") << "the new row is the current one";
    EXPECT_FALSE(type(grid, "VEREIN", "Drei")) << "the club's name is not the basis's";
    EXPECT_TRUE(type(grid, "ANZAKTIV", "12"));
    EXPECT_TRUE(type(grid, "PREIS_PARZ_RECHTSSCHUTZ", "0,75"));
    federation.PC1()->setCurrentIndex(0);  // leaving the page writes the rows
    EXPECT_EQ(basis(6, 2024), "12.0000|0.0000|0.7500");
    EXPECT_EQ(basis(5, 2023), "28.0000|0.0000|0.0000") << "other years stay";
    EXPECT_TRUE(prompter.allAnswersUsed());
}

} // namespace
} // namespace qel
