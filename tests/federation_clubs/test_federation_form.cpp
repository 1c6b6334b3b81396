// The federation form headless: its row, its board and office, and the exports.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "federation_clubs/ui/FederationWindows.h"
#include "federation_clubs/ui/FormSetPage.h"
#include "federation_clubs/ui/TfVBPersonMask.h"
#include "federation_clubs/ui/TfVerband.h"
#include "foundation/FormTestSupport.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qel {
namespace {

using Answer = Prompter::Answer;

class FederationFormTest : public test::DatabaseTest {
protected:
    FederationFormTest() { context.state().vVerband = true; }

    // The ASSERT_TRUE fails the test when the statement fails, but inside this void helper it only
    // returns from the helper, so the test body goes on after a failed setup statement.
    void exec(const char* sql, const db::Params& params = {})
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql), params));
    }
    // Reads one column of the row with ID_VB = 1 straight from the database, so the checks see
    // what was stored and not what the form still holds. The column name is used both as the
    // result name and as the select list.
    Value federationValue(const char* column)
    {
        return GetIBSQLResult(db(), QString::fromLatin1(column),
                              QStringLiteral("select %1 from T_VERBAND where ID_VB = 1").arg(QString::fromLatin1(column)));
    }
    // FormActivate is the step that opens the federation record. On an empty T_VERBAND the tests
    // expect Insert state, and with row 1 present they expect Edit state.
    std::unique_ptr<TfVerband> openForm()
    {
        // The form reads context.state().vVerband while it is built or activated, so the flag has
        // to be set before this call, as the billing-page test does.
        auto form = std::make_unique<TfVerband>(context);
        form->FormActivate();
        return form;
    }

    // Declared before scoped because members are initialised in declaration order, and the
    // ScopedPrompter takes its prompter from this context.
    test::TestAppContext context{db()};
    // For the fixture's lifetime, messages and questions from the form go to the scripted
    // prompter; the tests read its record or queue its answers.
    ScopedPrompter scoped{context.scriptedPrompter()};
};

// Starts with no T_VERBAND row, so the form must create one, and save() must both write it and
// accept the dialog.
TEST_F(FederationFormTest, AnEmptyTableStartsANewRowThatSpeichernSaves)
{
    auto form = openForm();
    ASSERT_EQ(form->federation().state(), RecordSet::State::Insert);
    auto* name = qobject_cast<QLineEdit*>(form->binding().widgetFor(QStringLiteral("NAME")));
    ASSERT_NE(name, nullptr);
    test::typeText(name, QStringLiteral("Landesverband der Gartenfreunde Süd e.V."));
    test::typeText(qobject_cast<QLineEdit*>(form->binding().widgetFor(QStringLiteral("VERBAND"))),
                   QStringLiteral("LV Süd"));
    // STPFLICHT is emptied on purpose: the stored value checked below is 'N', so saving turns an
    // empty value into 'N' rather than writing nothing.
    form->binding().setValue(QStringLiteral("STPFLICHT"), Value());

    ASSERT_TRUE(form->save());

    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(federationValue("NAME").toString(), QStringLiteral("Landesverband der Gartenfreunde Süd e.V."));
    EXPECT_EQ(federationValue("VERBAND").toString(), QStringLiteral("LV Süd"));
    EXPECT_EQ(federationValue("STPFLICHT").toString(), QStringLiteral("N"));
    // No message at all means the save passed its checks without complaint.
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
}

TEST_F(FederationFormTest, AbortKeepsTheStoredRow)
{
    exec("insert into T_VERBAND (ID_VB, NAME) values (1, 'Alt')");
    auto form = openForm();
    // With a stored row the form edits it instead of inserting a new one.
    ASSERT_EQ(form->federation().state(), RecordSet::State::Edit);
    form->binding().setValue(QStringLiteral("NAME"), QStringLiteral("Neu"));
    // abort() must drop the buffered "Neu", so the database keeps "Alt".
    form->abort();
    EXPECT_EQ(federationValue("NAME").toString(), QStringLiteral("Alt"));
}

TEST_F(FederationFormTest, OpeningFillsTheBicAndCompactsTheIbans)
{
    exec("insert into T_BANKEN (BLZ, KURZBEZ, BIC) values ('86055592', 'Sparkasse Leipzig', 'WELADE8LXXX')");
    // BLZ1 matches the T_BANKEN row inserted above, but BIC1 is left unset; BIC2 is set with no
    // BLZ2. The IBANs are stored with spaces in groups of four.
    exec("insert into T_VERBAND (ID_VB, BLZ1, IBAN1, BIC2, IBAN2) values (1, '86055592', ?, 'XYZ', ?)",
         {QStringLiteral("DE89 3704 0044 0532 0130 00"), QStringLiteral("DE02 1203 0000 0000 2020 51")});
    auto form = openForm();
    // BIC1 is looked up from T_BANKEN by BLZ1 on opening, while the BIC2 typed in is kept as it
    // is.
    EXPECT_EQ(form->federation().value(QStringLiteral("BIC1")).toString(), QStringLiteral("WELADE8LXXX"));
    // The IBAN loses its spaces: 27 characters with spaces become the 22 characters of the compact
    // form.
    EXPECT_EQ(form->federation().value(QStringLiteral("IBAN1")).toString(), QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(form->federation().value(QStringLiteral("BIC2")).toString(), QStringLiteral("XYZ"));
    // Saving then writes both the compacted IBAN2 and the looked-up BIC1, so the changes made on
    // opening count as edits.
    ASSERT_TRUE(form->save());
    EXPECT_EQ(federationValue("IBAN2").toString(), QStringLiteral("DE02120300000000202051"));
    EXPECT_EQ(federationValue("BIC1").toString(), QStringLiteral("WELADE8LXXX"));
}

TEST_F(FederationFormTest, BoardMembersComeFromMembersOrAreTypedIn)
{
    exec("insert into T_VERBAND (ID_VB, NAME) values (1, 'Verband')");
    exec("insert into T_VEREINE (ID_VE, VEREIN) values (5, 'Eins')");
    exec("insert into T_MITGL (ID_MG, ID_VE, NAME, VORNAME, STRASSE, PLZ, ORT, TEL_D, TEL_FUNK, EMAIL) "
         "values (50, 5, 'Beet', 'Rosa', 'Weg 1', '04103', 'Leipzig', '0341 2', '0170 3', 'rosa@example.org')");
    auto form = openForm();
    ScriptedPrompter& prompter = context.scriptedPrompter();
    int round = 0;
    // Replaces the modal run of the person dialog. The form passes in its TfVBPersonMask and takes
    // the returned code as the dialog's result. The round counter tells the first newBoardMember
    // call from the second.
    form->dialogRunner = [&](QDialog& d) {
        auto& dialog = static_cast<TfVBPersonMask&>(d);
        if (round++ == 0) {
            // Neither function nor name: both asked for, the dialog stays.
            dialog.okCancel()->ok();
            EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Bitte geben Sie ein Funktion an."));
            test::pickEntry(dialog.functionBox(), dialog.functionBox()->findText(QStringLiteral("1. Vorsitzender")));
            dialog.okCancel()->ok();
            EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Bitte geben Sie einen Namen an."));
            // Member 50 fills name, first name, city, phones and e-mail from T_MITGL. These are
            // the values checked in the row below.
            dialog.chooseMember(50);
            // Position entry 0 is stored as VPOS "1".
            test::pickEntry(dialog.positionBox(), 0);
        } else {
            // A name typed by hand carries no member key; the check further down expects ID_MG to
            // stay empty for this row.
            test::typeText(dialog.nameEdit(), QStringLiteral("Schreiber"));
            test::pickEntry(dialog.functionBox(), dialog.functionBox()->findText(QStringLiteral("Schriftführer")));
        }
        // The last OK passes both checks, so the result returned is the accepted one.
        dialog.okCancel()->ok();
        return dialog.result();
    };
    // Showing the board tab is what opens the grid's CD(); the assertion after it depends on this
    // switch.
    form->PC1()->setCurrentWidget(form->boardGrid());
    ASSERT_TRUE(form->boardGrid()->CD().isOpen());
    form->newBoardMember();
    form->newBoardMember();

    // Both new board rows are stored as active ('J').
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_VB_VORSTAND where ID_VB = 1 and AKTIV = 'J'").toInt(), 2);
    VarArray row;
    // GetIBSQLResults fills row in the order of the comma-separated names, so index 0 is ID_MG and
    // index 7 is VPOS.
    ASSERT_TRUE(GetIBSQLResults(db(), "ID_MG,NAME,VORNAME,ORT,TEL,MOBIL,EMAIL,VPOS",
                                "select * from T_VB_VORSTAND where FUNKTION = '1. Vorsitzender'", row));
    EXPECT_EQ(row[0].toInt(), 50);
    EXPECT_EQ(row[1].toString(), QStringLiteral("Beet"));
    EXPECT_EQ(row[2].toString(), QStringLiteral("Rosa"));
    EXPECT_EQ(row[3].toString(), QStringLiteral("Leipzig"));
    EXPECT_EQ(row[4].toString(), QStringLiteral("0341 2"));
    EXPECT_EQ(row[5].toString(), QStringLiteral("0170 3"));
    EXPECT_EQ(row[6].toString(), QStringLiteral("rosa@example.org"));
    EXPECT_EQ(row[7].toString(), QStringLiteral("1"));
    EXPECT_TRUE(GetIBSQLResult(db(), "ID_MG", "select ID_MG from T_VB_VORSTAND where NAME = 'Schreiber'").isEmpty());
    // The grid shows both new rows without being reopened.
    EXPECT_EQ(form->boardGrid()->CD().rowCount(), 2);
}

TEST_F(FederationFormTest, ACancelledNewOfficeRowLeavesNothing)
{
    exec("insert into T_VERBAND (ID_VB, NAME) values (1, 'Verband')");
    // The stored office row has AKTIV = 'N', so the grid filtered to active rows starts out empty.
    exec("insert into T_VB_GSTELLE (ID_VB, NAME, FUNKTION, AKTIV) values (1, 'Alt', 'Sekretariat', 'N')");
    auto form = openForm();
    // The name is typed and then the dialog is cancelled, so the new row must be discarded rather
    // than saved empty or half-filled.
    form->dialogRunner = [](QDialog& d) {
        auto& dialog = static_cast<TfVBPersonMask&>(d);
        test::typeText(dialog.nameEdit(), QStringLiteral("Vergessen"));
        dialog.okCancel()->cancel();
        return dialog.result();
    };
    form->PC1()->setCurrentWidget(form->officeGrid());
    EXPECT_EQ(form->officeGrid()->CD().rowCount(), 0);  // only the active ones
    form->newOfficeMember();
    EXPECT_EQ(form->officeGrid()->CD().rowCount(), 0);
    // After UB(2) is unchecked and officeActiveClick runs, the grid also holds the inactive row,
    // which is the count of 1 checked next.
    form->officeGrid()->UB(2)->setChecked(false);
    form->officeActiveClick();
    EXPECT_EQ(form->officeGrid()->CD().rowCount(), 1);
    ASSERT_TRUE(form->save());
    // One row in T_VB_GSTELLE means the save did not write the cancelled row.
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_VB_GSTELLE").toInt(), 1);
}

// The board and office grids title their columns as the person dialogs show the fields.
TEST_F(FederationFormTest, TheBoardAndOfficeGridsShowTheirDialogsCaptions)
{
    exec("insert into T_VERBAND (ID_VB, NAME) values (1, 'Verband')");
    auto form = openForm();
    // Each case pairs a grid with field names and the header text expected for them.
    const struct {
        TfrTabG* grid;
        std::vector<std::pair<const char*, const char*>> titles;
    } cases[] = {
        {form->boardGrid(),
         {{"FUNKTION", "Funktion"}, {"VPOS", "Position"}, {"TEL", "Telefon"}, {"ZB", "zeichnungsberechtigt"}}},
        {form->officeGrid(), {{"NAME", "Name"}, {"MOBIL", "Mobil"}, {"VON", "von"}, {"BEM", "Bemerkung"}}},
    };
    for (const auto& c : cases) {
        // Each grid is shown before it is checked, because CD() is expected to be open only after
        // its tab has been selected.
        form->PC1()->setCurrentWidget(c.grid);
        ASSERT_TRUE(c.grid->CD().isOpen());
        for (const auto& [field, title] : c.titles) {
            // The header is read from the grid's model at the column found by field name;
            // streaming the field names which pair failed.
            const int column = c.grid->ColumnByName(QString::fromLatin1(field));
            EXPECT_EQ(c.grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                      QString::fromUtf8(title))
                << field;
        }
    }
}

TEST_F(FederationFormTest, TheBillingPageExistsInTheFederationEditionOnly)
{
    auto federation = openForm();
    // With vVerband set the main tab widget has five pages, the fifth being the club billing page.
    EXPECT_EQ(federation->PC1()->count(), 5);
    EXPECT_EQ(federation->PC1()->tabText(4), QStringLiteral("Vereins-Abrechnung"));
    QStringList captions;
    for (int i = 0; i < federation->billingPages()->count(); ++i)
        captions << federation->billingPages()->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Vorgaben f. Vereine", "Abrechnungs- Einstellungen", "Versicherungsbed. für Lauben",
                                     "Rechnungsform", "Abrechnungsgrundlagen der Vereine"}));
    // The first form is closed before the flag is cleared, and a second form is built; with
    // vVerband false it shows only four pages.
    federation->abort();
    context.state().vVerband = false;
    auto club = openForm();
    EXPECT_EQ(club->PC1()->count(), 4);
}

TEST_F(FederationFormTest, TheFormFitsOnAScreen)
{
    // The three bank accounts stand one below the other, so the buttons stay in reach.
    auto form = openForm();
    // Both the minimum and the preferred width must fit within 1280 pixels.
    EXPECT_LE(form->minimumSizeHint().width(), 1280);
    EXPECT_LE(form->sizeHint().width(), 1280);
}

TEST_F(FederationFormTest, TheCurrentFormsAreSavedWithTheRow)
{
    exec("insert into T_VERBAND (ID_VB, NAME) values (1, 'Verband')");
    exec("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP) values (1, 'Rechnung VB', 'R')");
    exec("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP) values (1, 'Mahnung VB', 'M1')");
    auto form = openForm();
    // The form set page is made current in the inner tabs before the billing page is shown, and
    // the grid's row count is read right after that.
    form->billingPages()->setCurrentWidget(form->formSetPage());
    form->PC1()->setCurrentWidget(form->page(TfVerband::VereinsAbrechnung));
    EXPECT_EQ(form->formSetPage()->grid()->CD().rowCount(), 5) << "beside the delivered R, M1 and M2";
    // Inner page 1 holds the invoice and reminder form boxes.
    form->formSetPage()->innerPages()->setCurrentIndex(1);
    // The boxes list the names by name: "Mahnung VB" and "Rechnung VB" before "Standard".
    TNSQLComboBox* invoices = form->formSetPage()->invoiceFormBox();
    ASSERT_EQ(invoices->count(), 2);
    // choose(0) therefore picks the federation's own set in each box. The save then writes the
    // chosen names into REFORMULAR and MAHNFORMULAR.
    invoices->choose(0);
    TNSQLComboBox* reminders = form->formSetPage()->reminderFormBox();
    ASSERT_EQ(reminders->count(), 2);
    reminders->choose(0);
    ASSERT_TRUE(form->save());
    EXPECT_EQ(federationValue("REFORMULAR").toString(), QStringLiteral("Rechnung VB"));
    EXPECT_EQ(federationValue("MAHNFORMULAR").toString(), QStringLiteral("Mahnung VB"));
}

TEST_F(FederationFormTest, TheClubExportWritesTheFileTheImportReads)
{
    exec("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (5, '0815', 'Gartenfreunde Süd')");
    auto form = openForm();
    ScriptedPrompter& prompter = context.scriptedPrompter();
    // The export asks one question first, answered Yes here, and only then writes the file.
    prompter.expectQuestion(Answer::Yes);
    form->exportClubsAction()->trigger();

    // The written file is handed to the context's shownDocuments; exactly one path is expected
    // there.
    ASSERT_EQ(context.shownDocuments.size(), 1);
    QFile file(context.shownDocuments.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // On failure the first 200 characters of the file are printed.
    EXPECT_TRUE(text.contains(QStringLiteral("VNR;ID_VE;VEREIN;NAME"))) << qPrintable(text.left(200));
    // The club number in single quotes keeps its leading zero in a spreadsheet; the import drops the quotes.
    EXPECT_TRUE(text.contains(QStringLiteral("'0815';5;Gartenfreunde Süd")));
    EXPECT_TRUE(context.shownDocuments.first().endsWith(QStringLiteral("VEREINE.CSV")));
    // The clubs' bank data: readable by the owner only.
    EXPECT_EQ(QFileInfo(context.shownDocuments.first()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFileDevice::Permissions());
    // The first message recorded during the export starts with "ACHTUNG!".
    EXPECT_TRUE(prompter.messages().first().text.startsWith(QStringLiteral("ACHTUNG!")));
}

TEST_F(FederationFormTest, TheMainMenuEntryOpensTheForm)
{
    WindowRegistry registry;
    // Registration must add a command under the form's class name.
    registerFederationWindows(registry, context);
    ASSERT_TRUE(registry.hasCommand(QStringLiteral("TfVerband")));
    bool shown = false;
    // The runner receives the dialog instead of running it modally. It records whether the title
    // is "Verband" and returns 0.
    OpenFederationForm(context, 0, [&](QDialog& d) {
        shown = d.windowTitle() == QStringLiteral("Verband");
        return 0;
    });
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace qel
