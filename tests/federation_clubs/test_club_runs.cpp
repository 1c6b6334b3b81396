// The club form's and the federation form's runs headless: the member invoice run of the year
// from the preset grid's menu with its questions, the progress window and its cancel button, the
// club's own charges computed and invoiced, and the federation's runs over its clubs.

#include "ClubTestSupport.h"

#include "federation_clubs/ui/ClubBillingPage.h"
#include "federation_clubs/ui/TfVereinsMask.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QAction>
#include <QMenu>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// The action of a menu (or of its submenus) by its text.
QAction* actionOf(QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (QAction* inner = actionOf(a->menu(), text))
            return inner;
    }
    return nullptr;
}

class ClubRunsTest : public test::DatabaseTest {
protected:
    ClubRunsTest()
    {
        data.club(5, "Eins");
        for (int mg = 51; mg <= 56; ++mg) {
            data.member(mg, 5);
            charge(mg, 1010, "30");
            charge(mg, 2000, "4.5");
        }
        exec("update T_MITGL set ARCHIVSATZ = 'J' where ID_MG = 56");
        context.state().pID_VE = 5;
        club = CreateIBClientDataSet(db(), "select V.* from T_VEREINE V where ID_VE = ?", {5}, "T_VEREINE");
        form = std::make_unique<TfVereinsMask>(context, *club, nullptr, 5);
        form->FormActivate();
        page = form->billingPage();
        form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
        page->EGJahr()->setValue(2024);
    }

    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql; }
    int count(const char* tableAndCondition)
    {
        return GetIBSQLResult(db(), QStringLiteral("N"),
                              QStringLiteral("select count(*) as N from ") + QString::fromUtf8(tableAndCondition))
            .toInt();
    }
    void charge(int idMg, int idKa, const char* price)
    {
        exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, BMENGE, EBETRAG, GBETRAG) values (?, ?, 2024, ?, "
             "'Beitrag', 1, ?, ?)",
             {++m_charge, idMg, idKa, *Money::parse(QString::fromLatin1(price)), *Money::parse(QString::fromLatin1(price))});
    }
    QAction* action(const QString& text) { return actionOf(page->presetGrid()->UB(5)->menu(), text); }
    QAction* calcAction(const QString& text) { return actionOf(page->presetGrid()->UB(4)->menu(), text); }

    // Watches the progress window while the run works; `cancel` presses its button at once.
    void watchProgress(bool cancel)
    {
        QTimer::singleShot(0, page, [this, cancel] {
            auto* dialog = page->findChild<QProgressDialog*>(QStringLiteral("RunProgress"));
            progressSeen = dialog && dialog->isVisible();
            if (dialog && cancel)
                dialog->cancel();
        });
    }

    test::ClubData data{db()};
    test::ClubTestContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
    std::unique_ptr<RecordSet> club;
    std::unique_ptr<TfVereinsMask> form;
    ClubBillingPage* page = nullptr;
    bool progressSeen = false;
    qint64 m_charge = 7000;
};

const QString kYearRun = QStringLiteral("Rechnungen f. Sollp. des akt. Gesch.-Jahres für alle Mitgliedern erstellen");

TEST_F(ClubRunsTest, TheYearsMemberInvoicesFromTheClubFormWithProgressOnceOnly)
{
    QAction* run = action(kYearRun);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->isEnabled());
    prompter.expectQuestion(Answer::Yes); // backup first
    prompter.expectQuestion(Answer::Yes); // now
    watchProgress(false);
    run->trigger();
    EXPECT_EQ(context.backupCalls, 1);
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(count("T_VE_REKOPF"), 5);
    EXPECT_EQ(count("T_VE_REPOS"), 10);
    EXPECT_EQ(count("T_VE_REKOPF where ID_MG = 56"), 0);
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information);
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("5 Rechnungen mit 10 Positionen erstellt."));

    // Pressed again: nothing is billed twice; "No" to the backup and to the run itself.
    prompter.expectQuestion(Answer::No);
    prompter.expectQuestion(Answer::Yes);
    run->trigger();
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("0 Rechnungen mit 0 Positionen erstellt."));
    prompter.expectQuestion(Answer::No);
    prompter.expectQuestion(Answer::No);
    run->trigger();
    EXPECT_EQ(count("T_VE_REKOPF"), 5);
}

TEST_F(ClubRunsTest, TheYearIsComputedAndThenInvoicedForAllMembers)
{
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR, MODUS_PACHTZINS, APPEND_JAHR) values (5, 2024, 'F', 'N')");
    exec("delete from T_MG_SOLL");
    for (int mg = 51; mg <= 56; ++mg)
        exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, BMENGE, EBETRAG, GBETRAG) values (?, ?, 2024, "
             "1000, 'Mitgliedsbeitrag', 1, 30, 0)",
             {7100 + mg, mg});
    prompter.expectQuestion(Answer::Yes);
    watchProgress(false);
    calcAction(QStringLiteral("Berechne Sollst. für alle Kostenarten bei allen Mitgliedern"))->trigger();
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information) << prompter.lastMessage().text.toStdString();
    EXPECT_EQ(count("T_MG_SOLL where GBETRAG = 30"), 5) << "the archived member is not computed";

    prompter.expectQuestion(Answer::No);
    prompter.expectQuestion(Answer::Yes);
    action(kYearRun)->trigger();
    EXPECT_EQ(count("T_VE_REKOPF where SUMME = 30"), 5);
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("5 Rechnungen mit 5 Positionen erstellt."));
}

TEST_F(ClubRunsTest, CancellingTheProgressLeavesOnlyCompleteInvoices)
{
    prompter.expectQuestion(Answer::No);
    prompter.expectQuestion(Answer::Yes);
    watchProgress(true);
    action(kYearRun)->trigger();
    EXPECT_TRUE(progressSeen);
    EXPECT_LT(count("T_VE_REKOPF"), 5);
    EXPECT_EQ(count("T_VE_REPOS"), 2 * count("T_VE_REKOPF"));
    EXPECT_EQ(count("T_VE_REKOPF where SUMME <> 34.5"), 0);
    EXPECT_TRUE(prompter.lastMessage().text.contains(QStringLiteral("abgebrochen")));
}

TEST_F(ClubRunsTest, TheClubsOwnChargesAreComputedAndInvoicedFromTheForm)
{
    exec("insert into T_ABRVORG_VB (ID_VB, JAHR) values (1, 2024)");
    exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, BMENGE, EBETRAG, GBETRAG) "
         "values (801, 5, 2024, 'V', 1000, 'Verbandsbeitrag', 0, 2.5, 0)");
    page->SetPresetMode(QStringLiteral("V"));
    page->EGJahr()->setValue(2023);
    page->EGJahr()->setValue(2024);
    ASSERT_EQ(page->presetGrid()->CD().rowCount(), 1);

    prompter.expectQuestion(Answer::Yes);
    calcAction(QStringLiteral("Berechne beim Verein Sollst. aller angezeigten Kostenarten "))->trigger();
    // Five active members who are not archived.
    EXPECT_EQ(GetIBSQLResult(db(), "G", "select GBETRAG as G from T_VE_SOLL where ID_SOLL = 801").toMoney(),
              *Money::parse(QStringLiteral("12.5")));

    action(QStringLiteral("Rechnungslegung aller angezeigten Sollpositionen in neue Rechnung an Verein"))->trigger();
    EXPECT_EQ(count("T_VB_REKOPF where ID_VE = 5 and SUMME = 12.5"), 1);
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information);
    // Invoiced once: offered again it is not billed and no empty invoice is written.
    page->presetGrid()->btSAllClick();
    action(QStringLiteral("Markierte Sollpositionen in neue Rechnung an den Verein"))->trigger();
    EXPECT_EQ(count("T_VB_REKOPF"), 1);
}

} // namespace
} // namespace qel
