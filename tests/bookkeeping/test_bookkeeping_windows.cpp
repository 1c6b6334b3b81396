// The bookkeeping windows as a treasurer meets them: the accounts overview of an empty year,
// the account dialog, a locked year, the settings dialog and the templates window.

#include "BookkeepingWindowTestSupport.h"
#include "foundation/FormTestSupport.h"

#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/BookkeepingWindows.h"
#include "bookkeeping/ui/TfFibuOptions.h"
#include "bookkeeping/ui/TfFibuStammdaten.h"
#include "bookkeeping/ui/TfKontoMask.h"
#include "bookkeeping/ui/TfKonten.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/data/UserValues.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Settings.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "reports/PreparedReport.h"
#include "reports/TQELR.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Access;
using Answer = Prompter::Answer;

// Each test drives the bookkeeping windows directly through their accessors and slots instead of
// through clicks: a scripted prompter hands out queued answers in order and records every question
// and message, and a dialog runner set on the window takes the account dialog in place of its
// modal loop, returning the result the window then acts on. Windows are built on the shared test
// context, the database behind them is changed with plain SQL, and each check compares what the
// window shows with what ended up in the tables. Block scopes close one window before the next
// opens, so each constructor meets the data the previous one left.
class BookkeepingWindows : public test::BookkeepingWindowTest {};

TEST_F(BookkeepingWindows, AnEmptyYearAsksForTheChartAndThenForTheGroups)
{
    const QString accounts = QStringLiteral("Es sind keine Konten für das Geschäftsjahr vorhanden.\n"
                                            "Wollen Sie den Standardkontenrahmen übernehmen?");
    const QString groups = QStringLiteral("Es sind keine Kontengruppen für das Geschäftsjahr vorhanden.\n"
                                          "Wollen Sie die Standardgruppen übernehmen?");
    // Two answers are queued and consumed in the order asked: the first declines the chart, the
    // second declines the groups, so the constructor asks both questions and the account grid
    // stays empty.
    prompter().expectQuestion(Answer::No);
    prompter().expectQuestion(Answer::No);
    {
        // Both questions are asked by the constructor itself, so they are already recorded when
        // the next line reads them.
        TfKonten overview(*m_context);
        EXPECT_EQ(prompter().questions(), (QStringList{accounts, groups}));
        EXPECT_EQ(overview.windowTitle(), QStringLiteral("Kontenübersicht"));
        EXPECT_EQ(overview.frTabKonten()->CD().rowCount(), 0);
    }
    // The groups were declined above, so this window meets an empty year again and asks both
    // questions once more: declining the chart but taking the groups fills only the group table.
    prompter().expectQuestion(Answer::No);
    prompter().expectQuestion(Answer::Yes);
    {
        TfKonten overview(*m_context);
        // Six rows is the number of delivered groups; the same count is checked wherever a year
        // takes its groups.
        EXPECT_EQ(overview.frTabKoGr()->CD().rowCount(), 6);
        EXPECT_EQ(overview.frTabKonten()->CD().rowCount(), 0);
    }
    // Taking the chart brings its groups along: one question only.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("delete from T_KONTENGR")));
    // Counting the questions so far lets the check below count only what the helper's window asks;
    // it must ask exactly once, since its group table was emptied by the delete above.
    const int asked = prompter().questions().size();
    auto overview = overviewWithChart();
    EXPECT_EQ(prompter().questions().size(), asked + 1);
    // The account grid holds one row per row of the delivered chart table T_VE_KONTEN.
    EXPECT_EQ(overview->frTabKonten()->CD().rowCount(), count(QStringLiteral("select count(*) as N from T_VE_KONTEN")));
    EXPECT_EQ(overview->frTabKoGr()->CD().rowCount(), 6);
    // A queued answer left over would mean an expected question was never asked.
    EXPECT_TRUE(prompter().allAnswersUsed());
}

// The windows that book ask for the delivered chart when the business year has none, once in a
// run: after "Nein" they open without it; the accounts overview, where accounts are kept, still
// asks; another year asks again, and "Ja" brings the chart with its groups.
TEST_F(BookkeepingWindows, TheWindowsThatBookAskOnceForTheChartOfAnEmptyYear)
{
    const QString question = QStringLiteral("Es sind keine Konten für das Geschäftsjahr vorhanden.\n"
                                            "Wollen Sie den Standardkontenrahmen übernehmen?");
    WindowRegistry registry;
    registerBookkeepingWindows(registry, *m_context);
    // Each call builds one window through its registered factory and destroys it when the lambda
    // returns, so constructor and destructor both run; an unknown key fails both expectations
    // without dereferencing a null factory.
    const auto open = [&](const char* key) {
        const WindowRegistry::WindowFactory* factory = registry.window(QString::fromLatin1(key));
        EXPECT_NE(factory, nullptr) << key;
        std::unique_ptr<QWidget> window(factory ? (*factory)() : nullptr);
        EXPECT_NE(window, nullptr) << key;
    };
    // Only one answer is queued for three windows: the first asks, the two after it must take the
    // earlier "Nein" for this year and open without asking.
    prompter().expectQuestion(Answer::No);
    open("TfBuchungen");
    EXPECT_EQ(prompter().questions(), QStringList{question});
    open("TfAnlagen");
    open("TfBuchungen");
    EXPECT_EQ(prompter().questions().size(), 1) << "not again after Nein";
    // Declining writes no accounts at all.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN")), 0);

    // The accounts overview asks twice, once for the chart and once for the groups, as in the
    // first test; value(1) is therefore its chart question, after the one asked by TfBuchungen.
    prompter().expectQuestion(Answer::No);
    prompter().expectQuestion(Answer::No);
    { TfKonten overview(*m_context); }
    EXPECT_EQ(prompter().questions().value(1), question) << "the accounts overview asks as before";

    // The remembered "Nein" holds for one year only; moving the state to the next year makes that
    // year ask again. Year + 1 is the 2025 used in the queries below.
    m_context->state().gjahr = Year + 1;
    prompter().expectQuestion(Answer::Yes);
    open("TfAnlagen");
    // One question for the opened window: 1 + 2 + 1 = 4, with no separate groups question, since
    // taking the chart brings the six groups along.
    EXPECT_EQ(prompter().questions().size(), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2025")),
              count(QStringLiteral("select count(*) as N from T_VE_KONTEN")));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTENGR where JAHR = 2025")), 6);
    open("TfBuchungen");
    // The year now has accounts, so no question is added.
    EXPECT_EQ(prompter().questions().size(), 4) << "a year with accounts asks nothing";
    EXPECT_TRUE(prompter().allAnswersUsed());
}

TEST_F(BookkeepingWindows, GroupFourOnAccount1200GivesAccount4200)
{
    // 1200 is looked up in the grid first, because the double click below opens the dialog on the
    // current row.
    auto overview = overviewWithChart();
    ASSERT_TRUE(locate(*overview->frTabKonten(), QStringLiteral("1200")));
    bool shown = false;
    // The runner gets the dialog instead of its modal loop; its return value is taken as the
    // dialog's result. FormActivate is called by hand because the dialog is never shown.
    overview->setDialogRunner([&](QDialog& dialog) {
        auto& mask = dynamic_cast<TfKontoMask&>(dialog);
        shown = true;
        mask.FormActivate();
        EXPECT_EQ(mask.windowTitle(), QStringLiteral("Konto - Kontenrahmen"));
        EXPECT_EQ(mask.Nummer()->text(), QStringLiteral("1200"));
        EXPECT_TRUE(mask.okCancel()->OKBtn()->isEnabled());
        prompter().expectQuestion(Answer::Yes);
        // Picking group 4 puts the group digit in front of the number: after "Ja", 1200 becomes
        // 4200.
        mask.BereichBoxChange(QStringLiteral("4"));
        EXPECT_EQ(prompter().questions().last(), QStringLiteral("Konto ändern?"));
        EXPECT_EQ(mask.Nummer()->text(), QStringLiteral("4200"));
        test::typeText(mask.Bezeichnung(), QStringLiteral("Bank Vermögensverwaltung – Zinsen ÄÖÜ"));
        mask.okCancel()->ok();
        return dialog.result();
    });
    overview->frTabKontenGridDblClick();
    EXPECT_TRUE(shown);
    // The save changes the row in place: one row 4200 in group 4 with the typed text, special
    // characters intact, and no row 1200 left anywhere.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where KONTO = '4200' and JAHR = 2024 and KOGRUPPE = '4' "
                                   "and TEXT = 'Bank Vermögensverwaltung – Zinsen ÄÖÜ'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where KONTO = '1200'")), 0);
    EXPECT_EQ(overview->frTabKonten()->CD().value(QStringLiteral("KONTO")).toString(), QStringLiteral("4200"))
        << "the account is located again";

    // A new account takes the shown year; the group stands in for an empty number.
    overview->setDialogRunner([&](QDialog& dialog) {
        auto& mask = dynamic_cast<TfKontoMask&>(dialog);
        mask.FormActivate();
        // The group is chosen before the number is typed, so the typed 2777 replaces whatever the
        // group put into the empty number field.
        mask.BereichBoxChange(QStringLiteral("2"));
        test::typeText(mask.Nummer(), QStringLiteral("2777"));
        test::typeText(mask.Bezeichnung(), QStringLiteral("Gemeinschaftsgärten"));
        mask.okCancel()->ok();
        return dialog.result();
    });
    overview->newAccount();
    // The new row takes the year shown in the overview, 2024, and is stored with NEG 'N' although
    // nothing set it.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where KONTO = '2777' and JAHR = 2024 and NEG = 'N'")), 1);
}

TEST_F(BookkeepingWindows, ALockedYearIsReadOnly)
{
    {
        auto overview = overviewWithChart();
        // Before the lock the same overview is editable and BitBtn1 is enabled.
        EXPECT_FALSE(overview->frTabKonten()->CD().isReadOnly());
        EXPECT_TRUE(overview->BitBtn1()->isEnabled());
    }
    // The closing row is written behind the bookkeeping module, so the module is connected again
    // and handed to the context before the window is built, and the window sees the year as
    // closed.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (42, 2024)")));
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    m_context->bookkeepingOverride = m_bu.get();
    TfKonten overview(*m_context);
    // Both grids, accounts and groups, become read-only and hide every navigator action that could
    // change or reload rows.
    for (TfrTabG* grid : {overview.frTabKonten(), overview.frTabKoGr()}) {
        EXPECT_TRUE(grid->CD().isReadOnly());
        for (const char* name : {"insert", "delete", "edit", "post", "cancel", "refresh"})
            EXPECT_FALSE(grid->navigatorAction(QString::fromLatin1(name))->isVisible()) << name;
    }
    EXPECT_FALSE(overview.BitBtn1()->isEnabled());
    EXPECT_FALSE(overview.frTabKonten()->UB(3)->isEnabled());
    // The dialog still opens on a locked year, but its OK button is disabled; the runner rejects
    // it, so nothing is written.
    ASSERT_TRUE(locate(*overview.frTabKonten(), QStringLiteral("1000")));
    overview.setDialogRunner([&](QDialog& dialog) {
        auto& mask = dynamic_cast<TfKontoMask&>(dialog);
        mask.FormActivate();
        EXPECT_FALSE(mask.okCancel()->OKBtn()->isEnabled());
        return int(QDialog::Rejected);
    });
    overview.frTabKontenGridDblClick();

    // The next year is open again.
    overview.EGJahr()->setValue(2025);
    EXPECT_FALSE(overview.frTabKonten()->CD().isReadOnly());
    EXPECT_TRUE(overview.BitBtn1()->isEnabled());
}

TEST_F(BookkeepingWindows, CopyingIntoTheNextYearCarriesTheBalances)
{
    auto overview = overviewWithChart();
    // An opening balance is set on account 1000 so the copy has a non-zero amount to carry.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("update T_KONTEN set ANFSTAND = 250.75 where KONTO = '1000' and JAHR = 2024")));
    // The runner accepts whatever dialog the copy shows, standing in for the user's confirmation.
    overview->setDialogRunner([](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    });
    overview->BitBtn4Click();
    // The expected amount is parsed from the German form "250,75"; parse returns a value that must
    // be dereferenced before comparing.
    EXPECT_EQ(GetIBSQLResult(fb(), QStringLiteral("ANFSTAND"), QStringLiteral("select ANFSTAND from T_KONTEN where KONTO = '1000' and JAHR = 2025"))
                  .toMoney(), *Money::parse(QStringLiteral("250,75")));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTENGR where JAHR = 2025")), 6);
}

TEST_F(BookkeepingWindows, TheAccountListAndTheChartArePrinted)
{
    auto overview = overviewWithChart();
    m_context->state().conn.embedmode = true;
    // A report module is built on the same database, temporary tables, settings and state as the
    // window, so it reads the accounts the window shows.
    TQELR module(m_dm->IB(), m_context->tempTables(), m_context->settings(), m_context->state());
    std::vector<reports::PreparedReport> shown;
    // The show handler collects each prepared report instead of displaying it, so the page text
    // can be read back; reportsOverride routes the window's printing through this module.
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    m_context->reportsOverride = &module;

    overview->printAccountList();
    ASSERT_EQ(shown.size(), 1u);
    QString page = shown[0].pageText(0);
    // Each report's first page starts with its title and carries the club name and the year, as
    // the checks below show.
    EXPECT_TRUE(page.startsWith(QStringLiteral("Kontenliste"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Sonnenschein e.V."))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Mitgliedsbeiträge"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("2024"))) << page.toStdString();

    overview->printChart();
    ASSERT_EQ(shown.size(), 2u);
    page = shown[1].pageText(0);
    EXPECT_TRUE(page.startsWith(QStringLiteral("Kontenplan"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("2 Ideeller Bereich"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Umsatzsteuer"))) << page.toStdString();
    EXPECT_TRUE(prompter().messages().isEmpty());
    // No message means neither print failed, and the temporary table each print fills is closed
    // again afterwards.
    EXPECT_FALSE(m_context->tempTables().ATAB().isOpen()) << "the print closes its table";
}

TEST_F(BookkeepingWindows, LedgerAccountsPerLessorFromTheFunctionMenu)
{
    ASSERT_TRUE(ExecuteIBSQL(m_dm->IB(), QStringLiteral("insert into T_VERPACHT (ID_VP, VPNR, NAME, ORT) values (1, '12345', 'Müller', 'Görlitz')")));
    ASSERT_TRUE(ExecuteIBSQL(m_dm->IB(), QStringLiteral("insert into T_VERPACHT (ID_VP, VPNR, NAME, ORT) values (2, '2000', 'Stadt Zittau', 'Zittau')")));
    auto overview = overviewWithChart();
    prompter().expectQuestion(Answer::Yes);
    // One "Ja" answers the confirmation that warns that each lessor's number becomes an account
    // number.
    overview->ledgerAccountsForLessors();
    EXPECT_EQ(prompter().questions().last(),
              QStringLiteral("Es wird für jeden Verpächter ein Sachkonto angelegt,\n"
                             "die Sachkontonummer entspricht der VPNR der Verpächter.\n"
                             "Die VPNR dürfen sich deshalb nicht mit anderen Sachkonten überschneiden!\nAusführen?"));
    // The account number is the lessor number cut to four characters, 12345 giving 1234; the text
    // joins name and place, and ART is 'A'.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where KONTO = '1234' and JAHR = 2024 "
                                   "and TEXT = 'Müller, Görlitz' and ART = 'A'")), 1);
    // Lessor number 2000 collides with an existing account; the run keeps it and reports it in a
    // message instead of failing.
    EXPECT_TRUE(prompter().lastMessage().text.contains(QStringLiteral("Konto 2000 ist in 2024 bereits vorhanden und bleibt unverändert.")))
        << prompter().lastMessage().text.toStdString();
    EXPECT_TRUE(locate(*overview->frTabKonten(), QStringLiteral("1234"))) << "the list shows the new account";

    // In a locked year nothing is asked or written.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (42, 2024)")));
    const int asked = prompter().questions().size();
    // The lock is checked before the confirmation, so a closed year adds no question and shows
    // only the lock message.
    overview->ledgerAccountsForClubs();
    EXPECT_EQ(prompter().questions().size(), asked);
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
}

TEST_F(BookkeepingWindows, SettingsDialog)
{
    TfFibuOptions dialog(*m_context);
    dialog.FormActivate();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen Buchhaltung"));
    QCheckBox* byKind = dialog.check(QStringLiteral("BELKONTO"));
    QCheckBox* byMoney = dialog.check(QStringLiteral("GELDKO"));
    // The two separations exclude each other: checking one clears the other, whichever is checked
    // last.
    byKind->setChecked(true);
    byMoney->setChecked(true);
    EXPECT_FALSE(byKind->isChecked()) << "the circle separations exclude each other";
    byKind->setChecked(true);
    EXPECT_FALSE(byMoney->isChecked());
    // Each of these prefix fields takes two characters at most.
    for (const char* key : {"KER", "KAR", "KGT", "BK", "KK"})
        EXPECT_EQ(dialog.edit(QString::fromLatin1(key))->maxLength(), 2) << key;
    EXPECT_EQ(dialog.vornull()->minimum(), 3);
    EXPECT_EQ(dialog.vornull()->maximum(), 6);
    EXPECT_FALSE(dialog.pages()->isTabVisible(dialog.pages()->count() - 1)) << "the booking scheme is hidden";
    EXPECT_TRUE(dialog.check(QStringLiteral("BRUTTOON"))->isEnabled()) << "no booking yet";

    // "Ä1" is rejected, so the field keeps its previous "AR"; only letters A to Z pass.
    test::typeText(dialog.edit(QStringLiteral("KAR")), QStringLiteral("Ä1"));
    EXPECT_EQ(dialog.edit(QStringLiteral("KAR"))->text(), QStringLiteral("AR")) << "a prefix is letters A to Z";
    // "RAX" is cut to "RA" by the two-character limit, which is the value saved below.
    test::typeText(dialog.edit(QStringLiteral("KAR")), QStringLiteral("RAX"));
    test::typeText(dialog.edit(QStringLiteral("FKKAS")), QStringLiteral("1001"));
    dialog.vornull()->setValue(5);
    // OK writes the dialog into the context settings and the account numbers into user parameters;
    // FKRBUCHI is saved with its shown value 2510 although it was never typed.
    dialog.OKBtnClick();
    const TStorage& settings = m_context->settings();
    EXPECT_EQ(settings.readString(Settings::KAR), QStringLiteral("RA")) << "two characters at most";
    EXPECT_TRUE(settings.readBool(Settings::BELKONTO));
    EXPECT_FALSE(settings.readBool(Settings::GELDKO));
    EXPECT_EQ(settings.readInt(Settings::VORNULL), 5);
    EXPECT_EQ(ReadUsrParam(m_dm->IB(), QStringLiteral("DEFAULT"), QStringLiteral("FKKASS"), {}), QStringLiteral("1001"));
    EXPECT_EQ(ReadUsrParam(m_dm->IB(), QStringLiteral("DEFAULT"), QStringLiteral("FKRBUCHI"), {}), QStringLiteral("2510"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Once the year has a booking, gross or net entry stays as it is.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_BUCHSTAPEL (ID_STAPEL, JAHR) values (1, 2024)")));
    TfFibuOptions again(*m_context);
    again.FormActivate();
    EXPECT_FALSE(again.check(QStringLiteral("BRUTTOON"))->isEnabled());
    // A second dialog reads back the saved prefix.
    EXPECT_EQ(again.edit(QStringLiteral("KAR"))->text(), QStringLiteral("RA"));
}

TEST_F(BookkeepingWindows, TemplatesWindowShowsTheTablesOfTheEdition)
{
    {
        TfFibuStammdaten window(*m_context);
        // Six tabs, each showing one template table; tab 0 holds the group templates.
        EXPECT_EQ(window.TC1()->count(), 6);
        EXPECT_EQ(window.frTab()->Tablename_i(), QStringLiteral("T_VE_KONTENGR"));
        // TC1Change loads the tab's table into the one grid and returns true when it did.
        EXPECT_TRUE(window.TC1Change(1));
        EXPECT_EQ(window.frTab()->Tablename_i(), QStringLiteral("T_VE_KONTEN"));
        EXPECT_EQ(window.frTab()->Modulname(), QStringLiteral("KONTEN"));
        EXPECT_EQ(window.frTab()->CD().rowCount(), count(QStringLiteral("select count(*) as N from T_VE_KONTEN")));
        EXPECT_TRUE(window.TC1Change(4));
        EXPECT_EQ(window.frTab()->Tablename_i(), QStringLiteral("T_BELEGNR"));
    }
    // With vVerband set, the chart tab shows the VB table in place of the VE one.
    m_context->state().vVerband = true;
    TfFibuStammdaten window(*m_context);
    EXPECT_TRUE(window.TC1Change(1));
    EXPECT_EQ(window.frTab()->Tablename_i(), QStringLiteral("T_VB_KONTEN"));
}

} // namespace
} // namespace qel
