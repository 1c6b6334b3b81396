// A new treasurer's first year on an installation made from the templates, through the
// program's own functions: the club made in the club list, the standard presets with the
// delivered cost types, assigned to all members and computed, invoices written and printed with
// the delivered form set, the delivered chart of accounts taken over on the question, and a
// payment booked on the accounts the presets carried. The same for a federation office, whose
// invoice is printed once with its delivered form and once with the form chosen in the chooser.

#include "ClubTestSupport.h"
#include "ModalDialogs.h"
#include "ShownReports.h"
#include "TestInstallation.h"

#include "billing/ChargeCopies.h"
#include "billing/ClubCharges.h"
#include "billing/ui/ChargeRuns.h"
#include "billing/ui/InvoicePrints.h"
#include "billing/ui/TfRechnungMG.h"
#include "billing/ui/TfZEingang.h"
#include "bookkeeping/BookkeepingModule.h"
#include "federation_clubs/ui/ClubBillingPage.h"
#include "federation_clubs/ui/TfVereine.h"
#include "federation_clubs/ui/TfVereinsMask.h"
#include "foundation/FormTestSupport.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/pickers/ui/DialogChooser.h"
#include "foundation/pickers/ui/ScriptedChooserRunner.h"
#include "reports/TQELR.h"
#include "reports/ui/TfReformAuswahl.h"

#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>

#include <utility>

namespace qel {
namespace {

using Answer = Prompter::Answer;

class FreshInstallation : public ::testing::Test {
protected:
    void start(bool federation)
    {
        install = std::make_unique<test::TestInstallation>(test::Access::Embedded);
        install->state.vVerband = federation;
        verein = std::make_unique<TVEREIN>(install->state);
        dm = std::make_unique<TDM>(install->state, verein.get());
        ASSERT_TRUE(dm->ConnectIB());
        context = std::make_unique<test::ClubTestContext>(dm->IB());
        context->state().vVerband = federation;
        context->state().gjahr = Year;
        context->state().paths.F_ReportPath = reportDir.path() + u'/';
        context->state().paths.InstallDir = reportDir.path() + u'/';
        context->state().paths.HomeDir = reportDir.path() + u'/';
        context->state().conn.embedmode = false; // the definitions shipped in the database
        reports = std::make_unique<TQELR>(dm->IB(), context->tempTables(), context->settings(), context->state());
        shown.attach(*reports);
        context->reportsOverride = reports.get();
        auto runner = std::make_unique<ScriptedChooserRunner>();
        chooser = runner.get();
        pickers = std::make_unique<TDM_QEL_SEL>(dm->IB(), context->state(),
                                                std::make_unique<DialogChooser>(&layouts, nullptr, std::move(runner)));
        context->setPickers(pickers.get());
        // The runs' progress windows stay: closing one would cancel its run.
        closer.answer<QProgressDialog>([](QProgressDialog&) {});
    }

    ScriptedPrompter& prompter() { return context->scriptedPrompter(); }
    db::Database& main() { return dm->IB(); }
    void exec(const QString& sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(main(), sql, params)) << sql.toStdString(); }
    Value value(db::Database& database, const QString& sql, const db::Params& params = {})
    {
        return GetIBSQLResult(database, QStringLiteral("V"), sql, params);
    }
    Value value(const QString& sql, const db::Params& params = {}) { return value(main(), sql, params); }

    // "Vereine" › new row: the club form, name typed, saved. Returns the club's key.
    int newClubThroughTheList(const QString& name)
    {
        TfVereine list(*context);
        list.setFormRunner([&](TfVereinsMask& form) {
            form.FormActivate();
            test::typeText(qobject_cast<QLineEdit*>(form.editorFor(QStringLiteral("VEREIN"))), name);
            test::typeText(qobject_cast<QLineEdit*>(form.editorFor(QStringLiteral("NAME"))), QStringLiteral("KGV ") + name);
            form.saveButton()->click();
            return form.result();
        });
        list.NewClub();
        return context->state().pID_VE;
    }

    // Members typed in their forms: active, paying by transfer, each with a plot.
    void members(int idVe, int first, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int idMg = first + i;
            exec(QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, STATUS, ARCHIVSATZ, ZAHLART, "
                                "ANREDE, STRASSE, PLZ, ORT) values (?, ?, ?, ?, 'Jörg', 'A', 'N', 'Ü', 'Herr', "
                                "'Gartenweg 1', '01067', 'Dresden')"),
                 {idMg, idVe, idMg, QStringLiteral("Müller %1").arg(i + 1)});
            exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, KL, FLAECHE) values (?, ?, ?, ?, 'P', 300)"),
                 {idMg, idVe, idMg, QString::number(i + 1)});
        }
    }

    // The bookkeeping of the client as the program opens it.
    void openBookkeeping(int idVe)
    {
        install->state.pID_VE = idVe;
        books = std::make_unique<TDMBu>(install->state, *dm, *context, verein.get());
        ASSERT_TRUE(books->ConnectToFiBu());
        context->bookkeepingOverride = books.get();
        context->connectBookkeepingFn = [] { return true; };
    }

    // The invoice form's "Zahlungseingang": the question for the delivered chart answered "Ja",
    // the open amount booked on the bank account of that chart.
    void payInFull(InvoiceForm& form)
    {
        bool answered = false;
        closer.answer<TfZEingang>([&](TfZEingang& dialog) {
            if (std::exchange(answered, true))
                return;
            dialog.chooseMoneyAccount(QStringLiteral("1200"));
            dialog.BuchenClick();
        });
        prompter().expectQuestion(Answer::Yes);
        form.paymentReceived();
        EXPECT_TRUE(answered);
        EXPECT_EQ(prompter().questions().value(prompter().questions().size() - 1),
                  QStringLiteral("Es sind keine Konten für das Geschäftsjahr vorhanden.\n"
                                 "Wollen Sie den Standardkontenrahmen übernehmen?"));
    }

    // The bookings as "KONTO|GELDKONTO|BETRAG".
    QStringList bookings()
    {
        QStringList list;
        const RecordData rows = UnitOfWork::read(books->FB(), [](db::Transaction& t) {
            return readQuery(t, QStringLiteral("select KONTO, GELDKONTO, BETRAG from T_BUCHUNG order by ID_BUCH"));
        });
        for (const VarArray& r : rows.rows)
            list << QStringList{r[0].toString().trimmed(), r[1].toString().trimmed(), r[2].toMoney().toString()}.join(u'|');
        return list;
    }

    const int Year = QDate::currentDate().year();
    std::unique_ptr<test::TestInstallation> install;
    std::unique_ptr<TVEREIN> verein;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<test::ClubTestContext> context;
    QTemporaryDir reportDir;
    std::unique_ptr<TQELR> reports;
    test::ShownReports shown;
    MemoryGridLayoutStore layouts;
    ScriptedChooserRunner* chooser = nullptr;
    std::unique_ptr<TDM_QEL_SEL> pickers;
    std::unique_ptr<TDMBu> books;
    // A dialog nobody planned is closed, and the test fails on what did not happen.
    test::ModalCloser closer;
    // Whether the form chooser came up.
    bool chooserShown()
    {
        for (const QString& window : closer.closed())
            if (window.startsWith(QStringLiteral("qel::TfReformAuswahl")))
                return true;
        return false;
    }
};

TEST_F(FreshInstallation, AClubsFirstYearRunsWithoutDetours)
{
    start(false);
    const int club = newClubThroughTheList(QStringLiteral("Sonnenschein"));
    ASSERT_GT(club, 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as V from T_VE_REFORM where ID_VE = ? and FORMULAR = 'Standard'"), {club})
                  .toInt(),
              3)
        << "the club has its own invoice and reminder forms";
    EXPECT_EQ(value(QStringLiteral("select count(*) as V from T_ABRVORG_VE where ID_VE = ? and JAHR = ?"), {club, Year}).toInt(), 1)
        << "the club has the billing settings of the year from its first save, before any visit to their page";
    members(club, 101, 4);

    // The club form's billing page: the settings of the year, the standard presets.
    auto clubRow = CreateIBClientDataSet(main(), QStringLiteral("select V.* from T_VEREINE V where ID_VE = ?"), {club},
                                         QStringLiteral("T_VEREINE"));
    TfVereinsMask form(*context, *clubRow, nullptr, club);
    form.FormActivate();
    ClubBillingPage* page = form.billingPage();
    form.PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    page->PC_AB()->setCurrentIndex(1);
    page->PC_AB()->setCurrentIndex(0);
    ASSERT_EQ(value(QStringLiteral("select count(*) as V from T_ABRVORG_VE where ID_VE = ? and JAHR = ?"), {club, Year}).toInt(), 1);
    prompter().expectQuestion(Answer::Yes); // all cost types, not only the group
    prompter().expectQuestion(Answer::Yes); // fields filled before are overwritten
    page->takeOverStandardPresets();
    EXPECT_EQ(value(QStringLiteral("select count(*) as V from T_VE_SOLL where ID_VE = ? and JAHR = ? and BEZUG = 'M' "
                                   "and STATUS = 'A' and coalesce(KONTO, '') = ''"),
                    {club, Year}).toInt(),
              0)
        << "every standard preset carries its account";
    EXPECT_EQ(value(QStringLiteral("select KONTO as V from T_VE_SOLL where ID_VE = ? and JAHR = ? and ID_KA = 6200"), {club, Year})
                  .toString()
                  .trimmed(),
              QStringLiteral("2060"));
    // The prices the treasurer types.
    exec(QStringLiteral("update T_VE_SOLL set EBETRAG = 12.5 where ID_VE = ? and ID_KA = 1000"), {club});
    exec(QStringLiteral("update T_VE_SOLL set EBETRAG = 30 where ID_VE = ? and ID_KA = 1010"), {club});
    exec(QStringLiteral("update T_VE_SOLL set EBETRAG = 15, BMENGE = 1 where ID_VE = ? and ID_KA = 6000"), {club});
    exec(QStringLiteral("update T_VE_SOLL set EBETRAG = 2.5, BMENGE = 1 where ID_VE = ? and ID_KA = 6200"), {club});
    page->presetGrid()->Refresh();

    // "Alle markieren", Zuordnung › Zuordnen › "zu allen Mitgliedern".
    page->presetGrid()->CD().markAll();
    page->AssignPresetsToMembers(AllStatuses);
    EXPECT_TRUE(prompter().lastMessage().text.endsWith(
        QStringLiteral("Die Mahngebühren (Kostenarten 6200, 6210) werden keinem Mitglied zugeordnet: sie werden mit der "
                       "Mahnung erhoben.")))
        << prompter().lastMessage().text.toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) as V from T_MG_SOLL where ID_KA in (6200, 6210)")).toInt(), 0);

    // Berechnen › "Berechne Sollst. für alle Kostenarten bei allen Mitgliedern".
    prompter().clear();
    EXPECT_EQ(RunMemberChargeComputation(*context, club, Year, {}, nullptr), std::optional<int>(4));
    ASSERT_EQ(prompter().messages().size(), 1) << prompter().lastMessage().text.toStdString();
    EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Information)
        << prompter().lastMessage().text.toStdString();
    EXPECT_TRUE(prompter().lastMessage().text.startsWith(QStringLiteral("Sollstellungen von 4 Mitgliedern berechnet")));
    EXPECT_EQ(value(QStringLiteral("select sum(GBETRAG) as V from T_MG_SOLL where ID_MG = 101 and JAHR = ?"), {Year}).toMoney(),
              *Money::parse(QStringLiteral("57.50")));

    // The invoices of the year, and one printed with the club's delivered form.
    prompter().expectQuestion(Answer::No);  // no backup now
    prompter().expectQuestion(Answer::Yes); // "Rechnungen werden jetzt erstellt!"
    const std::optional<InvoiceRunResult> run = RunMemberInvoices(*context, club, Year, ChargeScope::Year, nullptr);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->invoices(), 4) << run->summary().toStdString();
    const qint64 idRe = run->results.first().idRe;
    context->dateAnswer = QDate::currentDate();
    printInvoices(*context, InvoiceLevel::Member, {idRe}, nullptr);
    EXPECT_FALSE(chooserShown()) << closer.closed().join(u',').toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.lastName(), QStringLiteral("VE_RECHNUNG"));
    EXPECT_TRUE(shown.lastText().contains(QStringLiteral("Wir stellen Ihnen die folgenden Positionen in Rechnung.")));
    EXPECT_TRUE(shown.lastText().contains(QStringLiteral("Bitte überweisen Sie den Rechnungsbetrag ohne Abzüge bis zum ")))
        << shown.lastText().toStdString();
    EXPECT_EQ(value(QStringLiteral("select STATUS as V from T_VE_REKOPF where ID_RE = ?"), {idRe}).toString(), QStringLiteral("O"));

    // "Zahlungseingang" on a bookkeeping without accounts: the question, then the payment booked.
    openBookkeeping(club);
    TfRechnungMG invoice(*context, idRe);
    payInFull(invoice);
    EXPECT_GT(value(books->FB(), QStringLiteral("select count(*) as V from T_KONTEN where JAHR = ?"), {Year}).toInt(), 30)
        << "the delivered chart";
    EXPECT_EQ(bookings(), (QStringList{QStringLiteral("2000|1200|12.50"), QStringLiteral("2000|1200|30.00"),
                                       QStringLiteral("2020|1200|15.00")}));
    EXPECT_EQ(value(QStringLiteral("select STATUS as V from T_VE_REKOPF where ID_RE = ?"), {idRe}).toString(), QStringLiteral("B"));
}

TEST_F(FreshInstallation, AFederationOfficesFirstYearRunsWithoutDetours)
{
    start(true);
    EXPECT_EQ(value(QStringLiteral("select REFORMULAR || '/' || MAHNFORMULAR as V from T_VERBAND where ID_VB = 1")).toString(),
              QStringLiteral("Standard/Standard"));
    const int north = newClubThroughTheList(QStringLiteral("Nord"));
    const int south = newClubThroughTheList(QStringLiteral("Süd"));
    ASSERT_GT(north, 0);
    ASSERT_NE(north, south);
    members(north, 201, 3);
    members(south, 301, 2);

    // The federation's standard presets of the year, with the prices typed, and its settings.
    UnitOfWork::run(main(), [&](db::Transaction& t) { SetFederationStandardPresets(t, 1, Year); });
    EXPECT_EQ(value(QStringLiteral("select count(*) as V from T_KA_VB where JAHR = ? and coalesce(KONTO, '') = ''"), {Year}).toInt(), 0)
        << "the federation's presets carry their accounts";
    EXPECT_EQ(value(QStringLiteral("select count(*) as V from T_KA_VB where JAHR = ?"), {Year}).toInt(), 24);
    exec(QStringLiteral("update T_KA_VB set EBETRAG = 8.5 where JAHR = ? and ID_KA = 1000"), {Year});
    exec(QStringLiteral("update T_KA_VB set EBETRAG = 1.2 where JAHR = ? and ID_KA = 2200"), {Year});
    exec(QStringLiteral("insert into T_ABRVORG_VB (ID_VB, JAHR) values (1, ?)"), {Year});
    // Each club takes the standard presets in its form; the federation computes and invoices.
    for (int club : {north, south})
        UnitOfWork::run(main(), [&](db::Transaction& t) { CopyActiveCostTypesToClub(t, club, Year); });
    prompter().clear();
    prompter().expectQuestion(Answer::Yes);
    const std::optional<ClubChargeRunResult> computed = RunClubRecomputation(*context, Year, {}, nullptr);
    ASSERT_TRUE(computed);
    EXPECT_TRUE(computed->errors.isEmpty()) << computed->errors.join(u'\n').toStdString();
    prompter().expectQuestion(Answer::Yes);
    const std::optional<InvoiceRunResult> run = RunClubInvoices(*context, Year, ChargeScope::Year, nullptr);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->invoices(), 2) << run->summary().toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) as V from T_VB_REPOS where coalesce(KONTO, '') = ''")).toInt(), 0);

    // Printed with the federation's delivered form.
    context->dateAnswer = QDate::currentDate();
    const qint64 first = run->results[0].idRe;
    printInvoices(*context, InvoiceLevel::Club, {first}, nullptr);
    EXPECT_FALSE(chooserShown()) << closer.closed().join(u',').toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.lastName(), QStringLiteral("VB_RECHNUNG"));
    EXPECT_TRUE(shown.lastText().contains(QStringLiteral("Bitte überweisen Sie den Rechnungsbetrag ohne Abzüge bis zum ")))
        << shown.lastText().toStdString();

    // Without a current form the chooser lists the federation's forms and the print takes the
    // one chosen there.
    exec(QStringLiteral("update T_VERBAND set REFORMULAR = null"));
    const qint64 second = run->results[1].idRe;
    chooser->markRows({0}).choose(); // the picker's first row
    closer.answer<TfReformAuswahl>([](TfReformAuswahl& dialog) {
        if (dialog.EReformname()->text().isEmpty())
            dialog.chooseForm();
        dialog.accept();
    });
    printInvoices(*context, InvoiceLevel::Club, {second}, nullptr);
    EXPECT_TRUE(chooserShown());
    EXPECT_EQ(chooser->shownCount(), 1);
    ASSERT_EQ(chooser->lastRows().size(), 1u) << "the federation's invoice form";
    EXPECT_EQ(chooser->lastRows()[0][0].toString().trimmed(), QStringLiteral("Standard"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.lastText().contains(QStringLiteral("Wir stellen Ihnen die folgenden Positionen in Rechnung.")))
        << shown.lastText().toStdString();

    // A payment of a club booked on the federation's delivered chart.
    openBookkeeping(0);
    TfRechnungVE invoice(*context, second);
    payInFull(invoice);
    const QStringList booked = bookings();
    ASSERT_FALSE(booked.isEmpty());
    for (const QString& line : booked)
        EXPECT_TRUE(line.startsWith(QStringLiteral("2000|1200|")) || line.startsWith(QStringLiteral("2010|1200|")))
            << line.toStdString();
    EXPECT_EQ(value(QStringLiteral("select STATUS as V from T_VB_REKOPF where ID_RE = ?"), {second}).toString(), QStringLiteral("B"));
}

} // namespace
} // namespace qel
