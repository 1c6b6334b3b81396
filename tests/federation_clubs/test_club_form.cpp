// The club form headless: its pages, saving the club row, the payment-kind rule, the sum
// buttons, the SEPA date for the other clubs, the levy groups, the free fields and the form
// for the current club.

#include "ClubTestSupport.h"

#include "billing/ui/InvoicePage.h"
#include "federation_clubs/ui/ClubAttachmentPage.h"
#include "federation_clubs/ui/ClubBillingPage.h"
#include "federation_clubs/ui/ClubBoardPage.h"
#include "federation_clubs/ui/ClubRecipientPage.h"
#include "federation_clubs/ui/FormSetPage.h"
#include "federation_clubs/ui/TfVereinsMask.h"
#include "members_plots/ui/ClubParcelsPage.h"
#include "members_plots/ui/ClubPlotsPage.h"
#include "members_plots/ui/MeterPage.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/FormTestSupport.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "payments/ui/TfrBLZBankG.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// The picker's dialog as a user who chooses the given groups.
class ChoosingGroups : public Chooser {
public:
    // Keeps the groups exactly as given, duplicates and order included, so any sorting or
    // de-duplication a test sees must come from the form.
    explicit ChoosingGroups(QStringList groups) : m_groups(std::move(groups)) {}
    // Records the pre-selection the form passed in, then appends one row per group with an empty
    // second value; returns false when the list is empty.
    bool choose(db::Database&, const QString&, const PickRequest& request, PickedRows& rows) override
    {
        preSelection = request.preSelection;
        for (const QString& g : m_groups)
            rows.push_back({g, QString()});
        return !m_groups.isEmpty();
    }
    // Lets a test check which stored groups the form handed to the dialog as already chosen.
    QString preSelection;

private:
    QStringList m_groups;
};

// The fixture has two clubs, 5 and 6, and two plots of club 5 whose last values 300 and 200 add up
// to the 500 the area question shows; only one of the two is counted as occupied by the plot-count
// button.
class ClubFormTest : public test::DatabaseTest {
protected:
    ClubFormTest()
    {
        data.club(5, "Eins");
        data.club(6, "Zwei");
        data.plot(700, 5, 50, "P", "300");
        data.plot(701, 5, 0, "P", "200");
        // Setting pID_VE to 5 makes club 5 the current club; OpenCurrentClubForm reads the same
        // value.
        context.currentClub().Refresh();
        context.state().pID_VE = 5;
        // The row of club 5 that every form in these tests edits; its values show what the form
        // put into the row, while data.clubValue shows what reached the table.
        club = CreateIBClientDataSet(db(), "select V.* from T_VEREINE V where ID_VE = ?", {5}, "T_VEREINE");
    }

    // FormActivate puts the club row into edit state, which PagesInTheirOrder checks; tests that
    // open a second form reset the first one before calling this again.
    std::unique_ptr<TfVereinsMask> openForm()
    {
        auto form = std::make_unique<TfVereinsMask>(context, *club, nullptr, 5);
        form->FormActivate();
        return form;
    }
    // Looks up the widget bound to the named field and casts it; an unbound field or a widget of
    // another type yields null and a failure that names the field.
    template <typename W>
    W* editor(TfVereinsMask& form, const char* field)
    {
        auto* w = qobject_cast<W*>(form.editorFor(QString::fromLatin1(field)));
        EXPECT_NE(w, nullptr) << field;
        return w;
    }

    // Members are built in declaration order, so data and context exist before prompter, which is
    // a reference into context.
    test::ClubData data{db()};
    test::ClubTestContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
    std::unique_ptr<RecordSet> club;
};

TEST_F(ClubFormTest, PagesInTheirOrder)
{
    // Checks the tab captions of PC1 in order, the window title, and that opening alone leaves the
    // club row in edit state.
    auto form = openForm();
    QStringList captions;
    for (int i = 0; i < form->PC1()->count(); ++i)
        captions << form->PC1()->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Allgemein", "Finanzdaten", "Zusatzdaten", "Mitglieder", "Flurstücke", "Parzellen",
                                     "Laubenversicherungen", "Vorstand/Wahlfunktionen", "Anhänge",
                                     "Mitglieder-Abrechnung"}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vereins-Daten"));
    EXPECT_EQ(form->clubCaption()->text(), QStringLiteral("Eins Kleingartenverein Eins"));
    EXPECT_EQ(club->state(), RecordSet::State::Edit);
}

TEST_F(ClubFormTest, TheClubsPagesOpenTheirGridsWhenEnteredAndCloseThemWhenLeft)
{
    // Parcel 901 belongs to club 6, so a count of 1 shows the parcels grid is filtered to club 5.
    data.parcel(900, 5, "500");
    data.parcel(901, 6, "300");
    data.member(50, 5);
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) "
                                   "values (5, 50, '1. Vorsitzender', '1', 'J')"));
    // One form set for club 5, which the form-set sub-page must list.
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (5, 'Rechnung Eins', 'R')"));
    // Attachments live in a separate objects database, which must be set before the attachment
    // page is entered.
    test::TestDatabase objects(test::Template::Objects);
    auto form = openForm();
    form->attachmentPage()->setObjectsDatabase(&objects.db());

    // Each page opens its grid only when it becomes current, and the previously current page's
    // grid is closed at the same moment.
    form->PC1()->setCurrentIndex(TfVereinsMask::Flurstuecke);
    ASSERT_TRUE(form->parcelsPage()->frTabFlurst()->CD().isOpen());
    EXPECT_EQ(form->parcelsPage()->frTabFlurst()->CD().rowCount(), 1) << "the club's own parcels";
    EXPECT_EQ(form->parcelsPage()->club(), 5);

    form->PC1()->setCurrentIndex(TfVereinsMask::Vorstand);
    EXPECT_FALSE(form->parcelsPage()->frTabFlurst()->CD().isOpen());
    ASSERT_TRUE(form->boardPage()->grid()->CD().isOpen());
    EXPECT_EQ(form->boardPage()->grid()->CD().rowCount(), 1);
    EXPECT_TRUE(form->boardPage()->activeOnly());

    form->PC1()->setCurrentIndex(TfVereinsMask::Anhaenge);
    EXPECT_FALSE(form->boardPage()->grid()->CD().isOpen());
    EXPECT_TRUE(form->attachmentPage()->grid()->CD().isOpen());

    // The club edition shows the club's form sets on the billing page, not the recipient.
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    EXPECT_FALSE(form->attachmentPage()->grid()->CD().isOpen());
    // Both sub-pages exist in PC_AB; the edition decides which of the two is visible.
    const int formSets = form->PC_AB()->indexOf(form->formSetPage());
    const int recipient = form->PC_AB()->indexOf(form->recipientPage());
    EXPECT_TRUE(form->PC_AB()->isTabVisible(formSets));
    EXPECT_FALSE(form->PC_AB()->isTabVisible(recipient));
    EXPECT_EQ(form->PC_AB()->tabText(formSets), QStringLiteral("Rechnungsform"));
    form->PC_AB()->setCurrentIndex(formSets);
    ASSERT_TRUE(form->formSetPage()->grid()->CD().isOpen());
    EXPECT_EQ(form->formSetPage()->grid()->CD().rowCount(), 1);

    // Leaving the billing page also closes the grid of its current sub-page; an empty message list
    // means no page reported an error.
    form->PC1()->setCurrentIndex(TfVereinsMask::Allgemein);
    EXPECT_FALSE(form->formSetPage()->grid()->CD().isOpen());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ClubFormTest, TheMainMetersAreSubPagesOfTheBillingPage)
{
    // Two water meters for clubs 5 and 6 and one power meter for club 5, so the single row on each
    // sub-page proves the club filter.
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_HAUPT_WZ (ID_VE, ZNUMMER, AKTIV) values (5, 'HW-5', 'J')"));
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_HAUPT_WZ (ID_VE, ZNUMMER, AKTIV) values (6, 'HW-6', 'J')"));
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_HAUPT_EZ (ID_VE, ZNUMMER, AKTIV) values (5, 'HE-5', 'J')"));
    auto form = openForm();
    QTabWidget* pages = form->PC_AB();
    const int water = pages->indexOf(form->mainWaterPage());
    const int power = pages->indexOf(form->mainPowerPage());
    // The meter sub-pages sit at fixed positions 6 and 7 in PC_AB.
    EXPECT_EQ(water, 6);
    EXPECT_EQ(power, 7);
    EXPECT_EQ(pages->tabText(water), QStringLiteral("Wasser-Hauptzähler"));
    EXPECT_EQ(pages->tabText(power), QStringLiteral("Elektro-Hauptzähler"));
    // Both preset modes show them.
    for (const char* mode : {"V", "M"}) {
        form->billingPage()->SetPresetMode(QString::fromLatin1(mode));
        EXPECT_TRUE(pages->isTabVisible(water)) << mode;
        EXPECT_TRUE(pages->isTabVisible(power)) << mode;
    }
    // Their reading forms are prints of the report module.
    EXPECT_FALSE(form->mainWaterFormAction()->isEnabled());
    EXPECT_FALSE(form->mainPowerFormAction()->isEnabled());

    // A sub-page's grids open only when both the billing page and that sub-page are current.
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    pages->setCurrentIndex(water);
    RecordSet& waterMeters = form->mainWaterPage()->meterGrid()->CD();
    ASSERT_TRUE(waterMeters.isOpen());
    EXPECT_EQ(waterMeters.rowCount(), 1) << "the club's own main meters";
    EXPECT_EQ(waterMeters.value("ZNUMMER").toString(), "HW-5");
    EXPECT_TRUE(form->mainWaterPage()->readingGrid()->CD().isOpen());

    pages->setCurrentIndex(power);
    // Switching sub-pages closes the grid of the one that was left.
    EXPECT_FALSE(waterMeters.isOpen());
    RecordSet& powerMeters = form->mainPowerPage()->meterGrid()->CD();
    ASSERT_TRUE(powerMeters.isOpen());
    EXPECT_EQ(powerMeters.value("ZNUMMER").toString(), "HE-5");

    form->PC1()->setCurrentIndex(TfVereinsMask::Allgemein);
    EXPECT_FALSE(powerMeters.isOpen());
    // Coming back to the billing page opens the sub-page the user left.
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    EXPECT_TRUE(powerMeters.isOpen());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ClubFormTest, TheFederationEditionShowsTheInvoiceRecipientOnTheBillingPage)
{
    // With vVerband set the billing page shows the invoice recipient instead of the form sets.
    context.state().vVerband = true;
    data.member(50, 5);
    // Name and town of member 50 are what the recipient fields must take over.
    ASSERT_TRUE(ExecuteIBSQL(db(), "update T_MITGL set NAME = 'Beet', VORNAME = 'Rosa', ORT = 'Leipzig' where ID_MG = 50"));
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) "
                                   "values (5, 50, 'Kassierer', '3', 'J')"));
    auto form = openForm();
    EXPECT_FALSE(form->PC_AB()->isTabVisible(form->PC_AB()->indexOf(form->formSetPage())));
    EXPECT_TRUE(form->PC_AB()->isTabVisible(form->PC_AB()->indexOf(form->recipientPage())));
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    form->PC_AB()->setCurrentWidget(form->recipientPage());
    QComboBox* board = form->recipientPage()->boardBox();
    // The box lists each active board member followed by a "Leer" entry.
    ASSERT_EQ(board->count(), 2) << "the active board member and \"Leer\"";
    EXPECT_EQ(board->itemText(1), QStringLiteral("Leer"));
    // Choosing entry 0 copies the board member into the recipient fields; BitBtn1Click then writes
    // the row, so RNAME, RORT and RID_MG are read from the table.
    form->recipientPage()->chooseEntry(0);
    form->BitBtn1Click();
    EXPECT_EQ(data.clubValue(5, "RNAME").toString(), QStringLiteral("Beet"));
    EXPECT_EQ(data.clubValue(5, "RORT").toString(), QStringLiteral("Leipzig"));
    EXPECT_EQ(data.clubValue(5, "RID_MG").toInt(), 50);
}

TEST_F(ClubFormTest, TheFederationEditionShowsTheClubsInvoicesOnTheBillingPage)
{
    context.state().vVerband = true;
    // Invoice 90 belongs to club 5 and 91 to club 6, so one row on the invoice page proves the
    // club filter.
    data.clubBilling(5, 900, 90);
    data.clubBilling(6, 901, 91);
    // Dating invoice 90 in 2023 lets the year filter be traced: year 2023 shows 1 row, year 2024
    // shows 0.
    ASSERT_TRUE(ExecuteIBSQL(db(), "update T_VB_REKOPF set DATUM = '2023-05-01' where ID_RE = 90"));
    auto form = openForm();
    form->PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
    form->billingPage()->SetPresetMode(QStringLiteral("V"));
    const int invoicePage = form->PC_AB()->indexOf(form->invoicePage());
    EXPECT_EQ(form->PC_AB()->tabText(invoicePage), QStringLiteral("Rechnungen"));
    EXPECT_TRUE(form->PC_AB()->isTabVisible(invoicePage));
    form->PC_AB()->setCurrentIndex(invoicePage);
    RecordSet& invoices = form->invoicePage()->grid()->CD();
    ASSERT_TRUE(invoices.isOpen());
    ASSERT_EQ(invoices.rowCount(), 1) << "only the club's invoices";
    // "DD" filters by the billing page's year.
    form->invoicePage()->grid()->UB(2)->click();
    form->billingPage()->setYear(2023);
    EXPECT_EQ(invoices.rowCount(), 1);
    form->billingPage()->setYear(2024);
    EXPECT_EQ(invoices.rowCount(), 0);
    // Button 1 drops the year filter again, bringing back the single invoice.
    form->invoicePage()->grid()->UB(1)->click();
    ASSERT_EQ(invoices.rowCount(), 1);

    // With every row marked and the question answered Yes, the reset action sets STATUS to 'Z',
    // after which single printing is disabled.
    invoices.markAll();
    prompter.expectQuestion(Prompter::Answer::Yes);
    form->invoicePage()->action(QStringLiteral("Rechnung zurücksetzen"))->trigger();
    EXPECT_EQ(GetIBSQLResult(db(), "STATUS", "select STATUS from T_VB_REKOPF where ID_RE = 90").toString(), QStringLiteral("Z"));
    EXPECT_FALSE(form->invoicePage()->action(QStringLiteral("Druckt einzelne Rechnung"))->isEnabled());
    // Leaving the invoice sub-page closes its grid.
    form->PC_AB()->setCurrentIndex(form->PC_AB()->indexOf(form->recipientPage()));
    EXPECT_FALSE(invoices.isOpen());
}

TEST_F(ClubFormTest, TheFormFitsOnAScreen)
{
    auto form = openForm();
    // The minimum size must stay within 1280 by 900.
    EXPECT_LE(form->minimumSizeHint().width(), 1280);
    EXPECT_LE(form->minimumSizeHint().height(), 900);
}

TEST_F(ClubFormTest, LeavingADataPageSavesTheClubRow)
{
    auto form = openForm();
    // Both values are typed on the first page; changing pages posts the row to the table while the
    // row itself goes back into edit.
    test::typeText(editor<QLineEdit>(*form, "STANDORT"), "Am Stadtpark");
    test::typeText(editor<QLineEdit>(*form, "GLAEUBIGER_ID"), "DE98ZZZ09999999999");
    form->PC1()->setCurrentIndex(TfVereinsMask::Finanzdaten);
    EXPECT_EQ(data.clubValue(5, "STANDORT").toString(), QStringLiteral("Am Stadtpark"));
    form->PC1()->setCurrentIndex(TfVereinsMask::Zusatzdaten);
    EXPECT_EQ(data.clubValue(5, "GLAEUBIGER_ID").toString(), QStringLiteral("DE98ZZZ09999999999"));
    EXPECT_EQ(club->state(), RecordSet::State::Edit);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ClubFormTest, SaveWritesAndEndsTheFormCancelDropsTheInputTheCloseBoxKeepsIt)
{
    // Three ways out: the save button writes and accepts, cancel discards and rejects, and closing
    // the window keeps the typed value.
    auto form = openForm();
    test::typeText(editor<QLineEdit>(*form, "ZUSATZ"), "gespeichert");
    form->saveButton()->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Saving reports exactly one closed-dataset call to the context.
    EXPECT_EQ(context.closedDatasetCalls, 1);
    EXPECT_EQ(data.clubValue(5, "ZUSATZ").toString(), QStringLiteral("gespeichert"));

    // Destroying the old form before opening a new one on the same club row keeps two forms from
    // editing it at once.
    form.reset();
    form = openForm();
    test::typeText(editor<QLineEdit>(*form, "ZUSATZ"), "verworfen");
    form->cancelButton()->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // Cancel leaves the table at the value saved before.
    EXPECT_EQ(data.clubValue(5, "ZUSATZ").toString(), QStringLiteral("gespeichert"));

    form.reset();
    form = openForm();
    test::typeText(editor<QLineEdit>(*form, "ZUSATZ"), "behalten");
    form->close();
    EXPECT_EQ(data.clubValue(5, "ZUSATZ").toString(), QStringLiteral("behalten"));
}

TEST_F(ClubFormTest, TheIbanIsStoredWithoutBlanks)
{
    // With the trigger inactive the spaced IBAN reaches the table as written; the trigger is
    // switched back on before the form saves.
    ExecuteIBSQL(db(), "alter trigger T_VEREINE_BIU inactive");
    ExecuteIBSQL(db(), "update T_VEREINE set IBAN = 'DE02 1203 0000 0000 2020 51' where ID_VE = 5");
    ExecuteIBSQL(db(), "alter trigger T_VEREINE_BIU active");
    club->refresh();
    auto form = openForm();
    // Opening the form alone strips the blanks from the row: "DE02 1203 0000 0000 2020 51" becomes
    // the 22 characters without spaces.
    EXPECT_EQ(club->value("IBAN").toString(), QStringLiteral("DE02120300000000202051"));
    form->saveButton()->click();
    EXPECT_EQ(data.clubValue(5, "IBAN").toString(), QStringLiteral("DE02120300000000202051"));
}

TEST_F(ClubFormTest, AnEmptyBicIsTakenFromTheBankCode)
{
    // A bank with code 99999999 and a BIC; the club gets that code but no BIC of its own.
    ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, KURZBEZ, BIC) values ('99999999', 'Testbank', 'TESTDEFFXXX')");
    ExecuteIBSQL(db(), "update T_VEREINE set BLZ = '99999999' where ID_VE = 5");
    club->refresh();
    auto form = openForm();
    // The form fills the empty BIC from the bank table by the club's bank code as soon as it
    // opens.
    EXPECT_EQ(club->value("BIC").toString(), QStringLiteral("TESTDEFFXXX"));
}

TEST_F(ClubFormTest, ThePaymentModeBelongsToDirectDebits)
{
    auto form = openForm();
    QComboBox* kind = form->cbZahlart();
    // Bank transfer disables the payment-mode box and leaves ZAHLUNGSMODUS empty.
    test::pickEntry(kind, kind->findText("Überweisung"));
    EXPECT_FALSE(form->rgZahlungsmodusBox()->isEnabled());
    EXPECT_TRUE(club->value("ZAHLUNGSMODUS").isEmpty());

    // Choosing direct debit enables the box and presets the first mode, stored as "J".
    test::pickEntry(kind, kind->findText("Lastschrift"));
    EXPECT_TRUE(form->rgZahlungsmodusBox()->isEnabled());
    EXPECT_EQ(club->value("ZAHLART").toString(), QStringLiteral("Lastschrift"));
    EXPECT_EQ(club->value("ZAHLUNGSMODUS").toString(), QStringLiteral("J")); // "jährlich"
    EXPECT_TRUE(form->rgZahlungsmodus()->buttons().first()->isChecked());

    // Picking direct debit again after choosing the last mode keeps "H" instead of resetting it to
    // "J".
    form->rgZahlungsmodus()->buttons().last()->click(); // "halbjährlich"
    test::pickEntry(kind, kind->findText("Lastschrift"));
    EXPECT_EQ(club->value("ZAHLUNGSMODUS").toString(), QStringLiteral("H"));
}

TEST_F(ClubFormTest, TheClubsSumButtonsAskAndWriteIntoTheRow)
{
    auto form = openForm();
    // Answering Yes stores the count of 1 in both the row and its spin box; the question text is
    // compared exactly, double blank included.
    prompter.expectQuestion(Answer::Yes);
    form->sumButton(ClubSum::Parzellen)->click();
    EXPECT_EQ(prompter.questions().last(), QStringLiteral("Anzahl belegter  Parzellen : 1\nÜbernehmen?"));
    EXPECT_EQ(club->value("PARZELLEN").toInt(), 1);
    EXPECT_EQ(editor<QSpinBox>(*form, "PARZELLEN")->value(), 1);

    // Answering No leaves FLAECHE_KG empty even though the question offered 500.
    prompter.expectQuestion(Answer::No);
    form->sumButton(ClubSum::FlaecheKG)->click();
    EXPECT_EQ(prompter.questions().last(), QStringLiteral("Fläche phys. Parzellen : 500\nÜbernehmen?"));
    EXPECT_TRUE(club->value("FLAECHE_KG").isEmpty());

    // No land parcels: nothing to take the public area from.
    form->sumButton(ClubSum::FlaecheOeff)->click();
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Keine Flurstücksflächen hinterlegt"));
    EXPECT_TRUE(club->value("FLAECHE_OEFF").isEmpty());

    // Saving writes the count accepted earlier into the table.
    form->saveButton()->click();
    EXPECT_EQ(data.clubValue(5, "PARZELLEN").toInt(), 1);
}

TEST_F(ClubFormTest, AllClubsButtonsBelongToTheFederationEdition)
{
    // In the club edition the all-clubs buttons and the federation panel are hidden.
    auto clubEdition = openForm();
    EXPECT_TRUE(clubEdition->allClubsSumButton(ClubSum::Parzellen)->isHidden());
    EXPECT_TRUE(clubEdition->federationPanel()->isHidden());
    EXPECT_TRUE(clubEdition->fibuCheck()->isHidden()); // VE_FIBU off
    clubEdition.reset();

    // The federation edition with the VE_FIBU flag shows all three.
    context.state().vVerband = true;
    context.setFlag("VE_FIBU", true);
    auto form = openForm();
    EXPECT_FALSE(form->allClubsSumButton(ClubSum::Parzellen)->isHidden());
    EXPECT_FALSE(form->federationPanel()->isHidden());
    EXPECT_FALSE(form->fibuCheck()->isHidden());

    // Plot 800 gives club 6 one plot of its own, so both clubs end with a count of 1 after the
    // all-clubs run.
    data.plot(800, 6, 60, {}, "100");
    prompter.expectQuestion(Answer::Yes);
    form->allClubsSumButton(ClubSum::Parzellen)->click();
    EXPECT_TRUE(prompter.questions().last().startsWith("Berechnung und Übernahme wird für alle Vereine"));
    EXPECT_EQ(data.clubValue(5, "PARZELLEN").toInt(), 1);
    EXPECT_EQ(data.clubValue(6, "PARZELLEN").toInt(), 1);
    // The last progress report recorded by the context is (0, 0).
    EXPECT_EQ(context.progress.last(), qMakePair(qint64(0), qint64(0)));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ClubFormTest, TheSepaDateGoesToTheOtherClubs)
{
    auto form = openForm();
    // The date is set only in the form's binding; nothing is saved yet.
    form->binding().setValue("SEPA_DATUM", QDate(2024, 4, 1));
    // Answering No leaves club 6 untouched; Yes copies the date to the other clubs in the table.
    prompter.expectQuestion(Answer::No);
    form->sepaButton()->click();
    EXPECT_TRUE(data.clubValue(6, "SEPA_DATUM").isEmpty());
    prompter.expectQuestion(Answer::Yes);
    form->sepaButton()->click();
    EXPECT_EQ(prompter.questions().last(), QStringLiteral("SEPA-Datum aller Vereine auf das nebenstehende Datum setzen?"));
    EXPECT_EQ(data.clubValue(6, "SEPA_DATUM").toDate(), QDate(2024, 4, 1));
    EXPECT_TRUE(data.clubValue(5, "SEPA_DATUM").isEmpty()); // its own row is saved with the form
}

// A mandate signed tomorrow would make the club's debit refused by the bank: neither the form
// nor the button for the other clubs takes the date.
TEST_F(ClubFormTest, AMandateDateInTheFutureIsRefused)
{
    // The date is taken relative to the day the test runs, and the refusal names it in dd.MM.yyyy
    // form.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const QString refusal = "Das Datum der Mandatsunterschrift darf nicht in der Zukunft liegen (SEPA-Datum "
                            + tomorrow.toString("dd.MM.yyyy") + ").";
    auto form = openForm();
    form->binding().setValue("SEPA_DATUM", tomorrow);
    // Even a Yes to the question does not let a future date through to club 6.
    prompter.expectQuestion(Answer::Yes);
    form->sepaButton()->click();
    EXPECT_TRUE(prompter.lastMessage().text.startsWith(refusal)) << prompter.lastMessage().text.toStdString();
    EXPECT_TRUE(data.clubValue(6, "SEPA_DATUM").isEmpty());
    // Clearing the prompter makes the next check see only the message raised by saving.
    prompter.clear();
    form->BitBtn1Click();
    EXPECT_TRUE(prompter.lastMessage().text.startsWith(refusal)) << prompter.lastMessage().text.toStdString();
    EXPECT_TRUE(data.clubValue(5, "SEPA_DATUM").isEmpty());
    // The refused save leaves the form open and its row unwritten.
    EXPECT_NE(form->result(), QDialog::Accepted);

    // Today's date passes: only dates after today are refused, and the same open form can then
    // save.
    form->binding().setValue("SEPA_DATUM", QDate::currentDate());
    form->BitBtn1Click();
    EXPECT_EQ(data.clubValue(5, "SEPA_DATUM").toDate(), QDate::currentDate());
}

// The club's mandate reference goes into the federation's bank file unchanged: the form refuses
// one the file could not carry, naming the character.
TEST_F(ClubFormTest, AMandateReferenceOutsideTheSepaCharactersIsRefused)
{
    auto form = openForm();
    // "Ä" is outside the characters the form allows, so saving names that character and stores
    // nothing.
    test::typeText(editor<QLineEdit>(*form, "MANDATS_REF"), "KGV-EINS-Ä1");
    form->BitBtn1Click();
    EXPECT_TRUE(prompter.lastMessage().text.contains("Die Mandatsreferenz „KGV-EINS-Ä1“ enthält das Zeichen „Ä“"))
        << prompter.lastMessage().text.toStdString();
    EXPECT_TRUE(data.clubValue(5, "MANDATS_REF").isEmpty());
    EXPECT_NE(form->result(), QDialog::Accepted);

    // Retyping in the same open form and saving again stores the corrected reference.
    test::typeText(editor<QLineEdit>(*form, "MANDATS_REF"), "KGV-EINS-AE1");
    form->BitBtn1Click();
    EXPECT_EQ(data.clubValue(5, "MANDATS_REF").toString(), QStringLiteral("KGV-EINS-AE1"));
}

TEST_F(ClubFormTest, LevyGroupsAreChosenSortedAndEndWithAComma)
{
    // Returns an unsorted list with a duplicate, so the stored value shows sorting and
    // de-duplication by the form.
    auto chooser = std::make_unique<ChoosingGroups>(QStringList{"WASSER", "GARTEN", "WASSER"});
    ChoosingGroups* seen = chooser.get();
    // The picker module takes ownership of the chooser; seen stays usable because pickers outlives
    // the form.
    TDM_QEL_SEL pickers(db(), context.state(), std::move(chooser));
    context.setPickers(&pickers);
    // The stored group list is what the form must pass to the dialog as its pre-selection.
    ExecuteIBSQL(db(), "update T_VEREINE set UGRUPPE = 'ALT,' where ID_VE = 5");
    club->refresh();
    auto form = openForm();
    ASSERT_TRUE(form->levyGroupButton()->isEnabled());
    form->levyGroupButton()->click();
    EXPECT_EQ(seen->preSelection, QStringLiteral("ALT,"));
    // The chosen groups replace the old value: "WASSER", "GARTEN", "WASSER" becomes
    // "GARTEN,WASSER," and "ALT" is not kept.
    EXPECT_EQ(club->value("UGRUPPE").toString(), QStringLiteral("GARTEN,WASSER,"));
}

TEST_F(ClubFormTest, FreeFieldsShowAndStoreTheirMeaning)
{
    // A caption stored under "lF2V" relabels free field 2, while field 1 without one shows "F1".
    context.captions.insert("lF2V", "Wegewart");
    auto form = openForm();
    EXPECT_EQ(form->freeFieldLabel(2)->text(), QStringLiteral("Wegewart"));
    EXPECT_EQ(form->freeFieldLabel(1)->text(), QStringLiteral("F1"));
    // Double-clicking a free field's label makes the form store that field's caption under its
    // key, here "lF3V".
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form->freeFieldLabel(3), &click);
    EXPECT_EQ(context.storedCaptions, QStringList{"lF3V"});
}

TEST_F(ClubFormTest, ThePlotsPageShowsTheClubsPlotsAndWritesTheirChangesWhenLeft)
{
    // Plot 702 belongs to club 6, so two rows on the page prove the club filter.
    data.plot(702, 6, Value(), QStringLiteral("P"), QStringLiteral("100"));
    auto form = openForm();
    ASSERT_NE(form->plotsPage(), nullptr);
    EXPECT_EQ(form->page(TfVereinsMask::Parzellen), form->plotsPage());
    RecordSet& plots = form->plotsPage()->frTabParz()->CD();
    // The plots grid stays closed until its page becomes current.
    EXPECT_FALSE(plots.isOpen()) << "the grid opens with its page";

    form->PC1()->setCurrentIndex(TfVereinsMask::Parzellen);
    ASSERT_TRUE(plots.isOpen());
    EXPECT_EQ(plots.rowCount(), 2) << "the plots of this club only";
    ASSERT_TRUE(plots.locate(QStringLiteral("ID_PZ"), 701));
    // The change is posted in the grid only; leaving the page writes it to T_PARZ and closes the
    // grid.
    plots.edit();
    plots.setValue(QStringLiteral("BEREICH"), QStringLiteral("Süd"));
    plots.post();

    form->PC1()->setCurrentIndex(TfVereinsMask::Allgemein);
    EXPECT_FALSE(plots.isOpen());
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("BEREICH"), QStringLiteral("select BEREICH from T_PARZ where ID_PZ=701")).toString(),
              QStringLiteral("Süd"));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ClubFormTest, TheFormForTheCurrentClub)
{
    int shown = 0;
    // Receives the form OpenCurrentClubForm builds, records its club id and returns Rejected.
    auto run = [&](TfVereinsMask& form) {
        shown = form.aIDVE();
        return int(QDialog::Rejected);
    };
    // With no current club the form is not built and a message says so.
    context.state().pID_VE = 0;
    OpenCurrentClubForm(context, run);
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Kein aktueller Verein bekannt"));
    context.state().pID_VE = 77; // deleted meanwhile
    OpenCurrentClubForm(context, run);
    // Club 77 does not exist, so a second message appears and no form is shown.
    EXPECT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(shown, 0);

    // An existing club gets its form, opened for that club's id.
    context.state().pID_VE = 6;
    OpenCurrentClubForm(context, run);
    EXPECT_EQ(shown, 6);
}

} // namespace
} // namespace qel
