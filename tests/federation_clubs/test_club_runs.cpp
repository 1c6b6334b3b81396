// The club form's and the federation form's runs headless: the member invoice run of the year
// from the preset grid's menu with its questions, the progress window and its cancel button, the
// club's own charges computed and invoiced, and the federation's year over its clubs from the
// page "Vereins-Abrechnung" with the crosstab previews of what it invoices. The club form's
// invoice commands refuse the club's charges of a year whose federation run was cut off at
// another seat, and bill the year the form shows.

#include "ClubTestSupport.h"
#include "TestInstallation.h"

#include "billing/ChargeRunRecords.h"

#include "federation_clubs/ui/ClubBillingPage.h"
#include "federation_clubs/ui/FederationBillingPage.h"
#include "federation_clubs/ui/FederationWindows.h"
#include "federation_clubs/ui/TfVerband.h"
#include "federation_clubs/ui/TfVereinsMask.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/pickers/ui/DialogChooser.h"
#include "foundation/pickers/ui/ScriptedChooserRunner.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <tuple>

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

// The rows of a table that meet a condition ("T_VB_REKOPF where ID_VE = 5").
int countRows(db::Database& database, const char* tableAndCondition)
{
    return GetIBSQLResult(database, QStringLiteral("N"),
                          QStringLiteral("select count(*) as N from ") + QString::fromUtf8(tableAndCondition))
        .toInt();
}

// Club 5's form, shown on its page "Abrechnung" with the year 2024.
struct ClubFormOnBilling {
    ClubFormOnBilling(db::Database& database, AppContext& context)
        : club(CreateIBClientDataSet(database, "select V.* from T_VEREINE V where ID_VE = ?", {5}, "T_VEREINE")),
          form(std::make_unique<TfVereinsMask>(context, *club, nullptr, 5))
    {
        form->FormActivate();
        page = form->billingPage();
        form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
        page->EGJahr()->setValue(2024);
    }

    std::unique_ptr<RecordSet> club;
    std::unique_ptr<TfVereinsMask> form;
    ClubBillingPage* page = nullptr;
};

class ClubRunsTest : public test::DatabaseTest {
protected:
    explicit ClubRunsTest(bool federationEdition = false)
    {
        context.state().vVerband = federationEdition;
        data.club(5, "Eins");
        for (int mg = 51; mg <= 56; ++mg) {
            data.member(mg, 5);
            charge(mg, 1010, "30");
            charge(mg, 2000, "4.5");
        }
        exec("update T_MITGL set ARCHIVSATZ = 'J' where ID_MG = 56");
        context.state().pID_VE = 5;
        shown = std::make_unique<ClubFormOnBilling>(db(), context);
        page = shown->page;
    }

    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql; }
    int count(const char* tableAndCondition) { return countRows(db(), tableAndCondition); }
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
    std::unique_ptr<ClubFormOnBilling> shown;
    ClubBillingPage* page = nullptr;
    bool progressSeen = false;
    qint64 m_charge = 7000;
};

const QString kYearRun = QStringLiteral("Rechnungen f. Sollp. des akt. Gesch.-Jahres für alle Mitglieder erstellen");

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
    // The result comes once the progress window has gone: its "Abbrechen" means nothing then.
    bool progressBehindResult = false;
    prompter.setOnMessage([&](const ScriptedPrompter::Message&) {
        for (auto* dialog : page->findChildren<QProgressDialog*>())
            progressBehindResult = progressBehindResult || dialog->isVisible();
    });
    calcAction(QStringLiteral("Berechne Sollst. für alle Kostenarten bei allen Mitgliedern"))->trigger();
    prompter.setOnMessage({});
    EXPECT_TRUE(progressSeen);
    EXPECT_FALSE(progressBehindResult);
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information) << prompter.lastMessage().text.toStdString();
    EXPECT_EQ(count("T_MG_SOLL where GBETRAG = 30"), 5) << "the archived member is not computed";

    prompter.expectQuestion(Answer::No);
    prompter.expectQuestion(Answer::Yes);
    action(kYearRun)->trigger();
    EXPECT_EQ(count("T_VE_REKOPF where SUMME = 30"), 5);
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("5 Rechnungen mit 5 Positionen erstellt."));
}

// Without the club's billing settings of the year the computation says so before its question:
// nothing is computed, and the marks of the preset grid stay.
TEST_F(ClubRunsTest, WithoutTheYearsSettingsTheComputationStopsBeforeItsQuestionAndTheMarksStay)
{
    exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, ID_KA, BEZUG, BMENGE, EBETRAG, GBETRAG) values "
         "(9001, 5, 2024, 1010, 'M', 1, 30, 30)");
    page->SetPresetMode(QStringLiteral("M"));
    page->EGJahr()->setValue(2023);
    page->EGJahr()->setValue(2024);
    TfrTabG& grid = *page->presetGrid();
    ASSERT_EQ(grid.CD().rowCount(), 1);
    grid.btSAllClick();
    const QString missing = QStringLiteral("Keine Abrechnungseinstellungen für Verein und Jahr gefunden.\n"
                                           "Bitte eingeben bei: Verein-Abrechnung-Abrechnungseinstellungen ");
    const int before = count("T_MG_SOLL");

    for (const char* entry : {"Berechne Sollst. für alle Kostenarten bei allen Mitgliedern",
                              "Berechne Sollst. für ausgewählte Kostenarten bei allen Mitgliedern"}) {
        SCOPED_TRACE(entry);
        prompter.clear();
        calcAction(QString::fromUtf8(entry))->trigger();
        EXPECT_TRUE(prompter.questions().isEmpty()) << "asked before the settings were checked";
        ASSERT_FALSE(prompter.messages().isEmpty());
        EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
        EXPECT_EQ(prompter.lastMessage().text, missing);
        EXPECT_EQ(grid.markedRows().size(), 1u) << "the marks stay";
        EXPECT_EQ(count("T_MG_SOLL"), before);
    }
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

// The club's own charges towards the federation are the federation edition's.
class FederationClubRunsTest : public ClubRunsTest {
protected:
    FederationClubRunsTest() : ClubRunsTest(true) {}
};

TEST_F(ClubRunsTest, AllShownClubChargesAreComputedOnlyInTheFederationEdition)
{
    page->SetPresetMode(QStringLiteral("V"));
    EXPECT_EQ(calcAction(QStringLiteral("Berechne beim Verein Sollst. aller angezeigten Kostenarten ")), nullptr);
    EXPECT_NE(calcAction(QStringLiteral("Berechne beim Verein Sollst. aller ausgewählten Kostenarten ")), nullptr);
}

TEST_F(FederationClubRunsTest, TheClubsOwnChargesAreComputedAndInvoicedFromTheForm)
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

// A federation of three clubs: its prices of the year for active members (12.50), passive members
// (5.00, the same account) and one flat fee (65.00 as it stands).
class FederationRunsTest : public test::DatabaseTest {
protected:
    FederationRunsTest()
    {
        context.state().vVerband = true;
        exec("insert into T_VERBAND (ID_VB, NAME) values (1, 'Verband')");
        exec("insert into T_ABRVORG_VB (ID_VB, JAHR, MODUS_PACHTZINS, APPEND_JAHR) values (1, 2024, 'F', 'N')");
        price(1000, "0", "12.5", "8400");
        price(1100, "0", "5", "8400");
        price(2300, "1", "65", "8410");
        data.club(5, "Eins", "101");
        data.club(6, "Zwei", "102");
        data.club(7, "Drei", "103");
        for (const auto& [idMg, idVe, status, archived] : std::initializer_list<std::tuple<int, int, const char*, const char*>>{
                 {51, 5, "A", "N"}, {52, 5, "A", "N"}, {53, 5, "A", "N"}, {54, 5, "P", "N"},
                 {61, 6, "A", "N"}, {62, 6, "A", "N"}, {63, 6, "A", "J"},
                 {71, 7, "A", "N"}, {72, 7, "P", "N"}, {73, 7, "P", "N"}}) {
            data.member(idMg, idVe);
            exec("update T_MITGL set STATUS = ?, ARCHIVSATZ = ? where ID_MG = ?", {status, archived, idMg});
        }
    }

    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql; }
    void price(int idKa, const char* quantity, const char* unitPrice, const char* account)
    {
        exec("insert into T_KA_VB (ID_VB, JAHR, ID_KA, TEXT, KONTO, BMENGE, EBETRAG, GBETRAG, STATUS, BEZUG) "
             "values (1, 2024, ?, ?, ?, ?, ?, 0, 'A', 'V')",
             {idKa, QStringLiteral("Vorgabe %1").arg(idKa), account, *Money::parse(QString::fromLatin1(quantity)),
              *Money::parse(QString::fromLatin1(unitPrice))});
    }
    int count(const char* tableAndCondition) { return countRows(db(), tableAndCondition); }
    // The crosstab shown: per club key, the amounts of its columns named in `columns`.
    std::map<int, std::vector<Money>> shownCrosstab(const QStringList& columns)
    {
        std::map<int, std::vector<Money>> result;
        QString sql = QStringLiteral("select ID_VE");
        for (const QString& column : columns)
            sql += QStringLiteral(", ") + column;
        const RecordData table = context.tempTables().readQuery(sql + QStringLiteral(" from TEMP"));
        for (const VarArray& row : table.rows) {
            std::vector<Money>& amounts = result[int(row[0].toInt64())];
            for (size_t i = 1; i < row.size(); ++i)
                amounts.push_back(row[i].toMoney());
        }
        return result;
    }
    static Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

    // Opens the federation form through its main-menu command, as the program does, and runs
    // `work` on its page "Vereins-Abrechnung" while the form is shown; the form is closed after.
    void onFederationPage(const std::function<void(FederationBillingPage&)>& work)
    {
        WindowRegistry registry;
        registerFederationWindows(registry, context);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TfVerband*>(QApplication::activeModalWidget());
            if (!form)
                return;
            ran = true;
            form->PC1()->setCurrentWidget(form->page(TfVerband::VereinsAbrechnung));
            try {
                work(*form->billingPage());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            static_cast<QDialog*>(form)->reject(); // as the window's close button
        });
        (*registry.command(QStringLiteral("TfVerband")))();
        EXPECT_TRUE(ran) << "the form was shown";
    }

    // A menu action of the price grid's button `ub`, by its text.
    static QAction* action(FederationBillingPage& page, int ub, const QString& text)
    {
        return actionOf(page.priceGrid()->UB(ub)->menu(), text);
    }
    // Triggers an action while a progress window may show; true when one was seen.
    bool triggerWatched(FederationBillingPage& page, QAction* run)
    {
        bool seen = false;
        QTimer::singleShot(0, &page, [&] {
            for (auto* dialog : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(dialog); progress && progress->isVisible())
                    seen = true;
            for (auto* progress : page.findChildren<QProgressDialog*>())
                seen = seen || progress->isVisible();
        });
        run->trigger();
        return seen;
    }

    test::ClubData data{db()};
    test::ClubTestContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
};

TEST_F(FederationRunsTest, TheYearOfThreeClubsIsComputedPreviewedAndInvoicedFromTheFederationPage)
{
    const QString byCostType = QStringLiteral("über Kosten&arten (lfd. Jahr)");
    const QString byAccount = QStringLiteral("über K&onten (lfd. Jahr)");
    onFederationPage([&](FederationBillingPage& page) {
        ASSERT_EQ(page.year(), 2024);
        ASSERT_EQ(page.priceGrid()->CD().rowCount(), 3);
        // The prices to every club, then every club's charges of the year computed.
        page.priceGrid()->btSAllClick();
        action(page, 3, QStringLiteral("Zuordnung ausgewählter Kostenarten zu Vereinen"))->trigger();
        EXPECT_EQ(count("T_VE_SOLL where JAHR = 2024 and BEZUG = 'V'"), 9);
        prompter.expectQuestion(Answer::Yes);
        EXPECT_TRUE(triggerWatched(page, action(page, 4, QStringLiteral("alle Kostenarten bei allen Vereinen berechnen"))));
        EXPECT_EQ(prompter.questions().last(), QStringLiteral("Es werden für alle Vereine alle Kostenarten neu berechnet.\nAusführen?"));
        EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information) << prompter.lastMessage().text.toStdString();

        // What the invoices will bill, per cost type and per account; a club's zero row is not shown.
        action(page, 5, byCostType)->trigger();
        ASSERT_EQ(context.shownTempTables.size(), 1);
        EXPECT_EQ(shownCrosstab({"KA_1000", "KA_1100", "KA_2300"}),
                  (std::map<int, std::vector<Money>>{{5, {m("37.50"), m("5.00"), m("65.00")}},
                                                     {6, {m("25.00"), m("0"), m("65.00")}},
                                                     {7, {m("12.50"), m("10.00"), m("65.00")}}}));
        action(page, 5, byAccount)->trigger();
        ASSERT_EQ(context.shownTempTables.size(), 2);
        EXPECT_EQ(shownCrosstab({"KO_8400", "KO_8410"}),
                  (std::map<int, std::vector<Money>>{{5, {m("42.50"), m("65.00")}},
                                                     {6, {m("25.00"), m("65.00")}},
                                                     {7, {m("22.50"), m("65.00")}}}));

        // Invoiced with progress: one invoice per club, the zero row left open and said so.
        const QString zeroRowLeftOpen =
            QStringLiteral("\n1 offene Sollstellung mit dem Betrag 0,00 wurde nicht in Rechnung gestellt.");
        prompter.expectQuestion(Answer::Yes);
        EXPECT_TRUE(triggerWatched(
            page, action(page, 5, QStringLiteral("Rechnungen f. Sollp. des akt. Gesch.-Jahres für alle Vereine erstellen"))));
        EXPECT_TRUE(prompter.lastMessage().text.startsWith(QStringLiteral("3 Rechnungen mit 8 Positionen erstellt.")
                                                           + zeroRowLeftOpen))
            << prompter.lastMessage().text.toStdString();
        EXPECT_EQ(count("T_VB_REKOPF"), 3);
        EXPECT_EQ(count("T_VB_REKOPF where ID_VE = 5 and SUMME = 107.5"), 1);
        EXPECT_EQ(count("T_VB_REKOPF where ID_VE = 6 and SUMME = 90"), 1);
        EXPECT_EQ(count("T_VB_REKOPF where ID_VE = 7 and SUMME = 87.5"), 1);

        // Nothing open is left to preview; pressed again, nothing is billed twice.
        action(page, 5, byCostType)->trigger();
        EXPECT_TRUE(shownCrosstab({}).empty());
        prompter.expectQuestion(Answer::Yes);
        action(page, 5, QStringLiteral("Rechnungen f. Sollp. des akt. Gesch.-Jahres für alle Vereine erstellen"))->trigger();
        EXPECT_TRUE(prompter.lastMessage().text.startsWith(QStringLiteral("0 Rechnungen mit 0 Positionen erstellt.")
                                                           + zeroRowLeftOpen))
            << prompter.lastMessage().text.toStdString();
        EXPECT_EQ(count("T_VB_REKOPF"), 3);
    });
}

// Two seats through the server, each with a login of its own that is neither SYSDBA nor the
// owner: at seat A the federation's run over the clubs of 2024 was cut off; seat B, in the
// business year 2025, has club 5's charges of 2024 open in its club form.
class CutOffClubInvoicing : public test::DatabaseTest {
protected:
    CutOffClubInvoicing()
    {
        data.club(5, "Eins");
        for (const auto& [idSoll, year, quantity, total] :
             {std::tuple{801, 2024, 5, "12.5"}, std::tuple{802, 2024, 2, "5"}, std::tuple{803, 2023, 1, "2.5"}})
            exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, BMENGE, EBETRAG, GBETRAG) "
                 "values (?, 5, ?, 'V', 1000, 'Verbandsbeitrag', ?, 2.5, ?)",
                 {idSoll, year, quantity, *Money::parse(QString::fromLatin1(total))});
        exec("insert into T_VB_REKOPF (ID_RE, RENR, ID_VE, DATUM, STATUS) values (90, '240000501', 5, current_date, 'E')");
    }

    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        db().detach();
        test::attachThroughServerAs(seatA, m_database.path(), test::serverLogin(QStringLiteral("KASSE_A")));
        test::attachThroughServerAs(db(), m_database.path(), test::serverLogin(QStringLiteral("KASSE_B")));
        { ChargeRunMark run(seatA, ChargeRunKind::Clubs, 0, 2024, {}, RunSeat{QStringLiteral("KASSE-1"), QStringLiteral("Anna")}); }
        cutOff = CutOffRunMessages(db()).value(0);

        context = std::make_unique<test::ClubTestContext>(db());
        context->state().vVerband = true;
        context->state().gjahr = 2025;
        context->state().pID_VE = 5;
        auto runner = std::make_unique<ScriptedChooserRunner>();
        chooser = runner.get();
        pickers = std::make_unique<TDM_QEL_SEL>(db(), context->state(),
                                                std::make_unique<DialogChooser>(&layouts, nullptr, std::move(runner)));
        context->setPickers(pickers.get());
        shown = std::make_unique<ClubFormOnBilling>(db(), *context);
        page = shown->page;
        page->SetPresetMode(QStringLiteral("V"));
        page->EGJahr()->setValue(2023);
        page->EGJahr()->setValue(2024); // the club's charges of the year read anew
    }

    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql; }
    int count(const char* tableAndCondition) { return countRows(db(), tableAndCondition); }
    QAction* action(const QString& text) { return actionOf(page->presetGrid()->UB(5)->menu(), text); }
    ScriptedPrompter& prompter() { return context->scriptedPrompter(); }

    test::ClubData data{db()};
    db::Database seatA;
    QString cutOff;
    MemoryGridLayoutStore layouts;
    std::unique_ptr<test::ClubTestContext> context;
    ScriptedChooserRunner* chooser = nullptr;
    std::unique_ptr<TDM_QEL_SEL> pickers;
    std::unique_ptr<ClubFormOnBilling> shown;
    ClubBillingPage* page = nullptr;
};

const QString kMarkedIntoNew = QStringLiteral("Markierte Sollpositionen in neue Rechnung an den Verein");
const QString kMarkedIntoExisting = QStringLiteral("Markierte Sollpositionen in vorhandene Rechnung an den Verein");
const QString kShownIntoNew = QStringLiteral("Rechnungslegung aller angezeigten Sollpositionen in neue Rechnung an Verein");

TEST_F(CutOffClubInvoicing, TheClubFormsInvoiceCommandsRefuseTheCutYearAndBillTheYearShown)
{
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^Die Sollstellungsberechnung für alle Vereine 2024 wurde am .+ abgebrochen; "
                                                  "bitte erst wiederholen\\.$"))
                    .match(cutOff)
                    .hasMatch())
        << cutOff.toStdString();
    ASSERT_EQ(page->presetGrid()->CD().rowCount(), 2);
    for (const QString& command : {kMarkedIntoNew, kMarkedIntoExisting, kShownIntoNew}) {
        SCOPED_TRACE(command.toStdString());
        page->presetGrid()->btSAllClick();
        if (command == kMarkedIntoExisting)
            chooser->mark("ID_RE", {"90"}).choose();
        prompter().clear();
        action(command)->trigger();
        ASSERT_FALSE(prompter().messages().isEmpty());
        EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Error);
        EXPECT_EQ(prompter().lastMessage().text, cutOff);
        EXPECT_EQ(count("T_VB_REKOPF"), 1);
        EXPECT_EQ(count("T_VB_REPOS"), 0);
        EXPECT_EQ(count("T_VE_SOLL where RENR is not null"), 0);
    }

    // The year before was not cut: its charge is billed, the invoice bills 2023.
    page->EGJahr()->setValue(2023);
    ASSERT_EQ(page->presetGrid()->CD().rowCount(), 1);
    action(kShownIntoNew)->trigger();
    EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Information) << prompter().lastMessage().text.toStdString();
    EXPECT_EQ(count("T_VB_REKOPF where ID_VE = 5 and SUMME = 2.5 and ABR_JAHR = '2023'"), 1);

    // Once a complete run of the year went through at seat A, seat B bills the year shown, 2024,
    // not the business year.
    ChargeRunMark(seatA, ChargeRunKind::Clubs, 0, 2024, {}, ThisSeat()).complete();
    page->EGJahr()->setValue(2024);
    action(kShownIntoNew)->trigger();
    EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Information) << prompter().lastMessage().text.toStdString();
    EXPECT_EQ(count("T_VB_REKOPF where ID_VE = 5 and SUMME = 17.5 and ABR_JAHR = '2024'"), 1);
    EXPECT_EQ(count("T_VE_SOLL where RENR is null or RENR = ''"), 0);
}

} // namespace
} // namespace qel
