// The DTAUS export dialog on a real database: which rows it takes, the execution-date window,
// the question that marks exactly the written rows (and their invoices), transfers with their
// text key, and the entry of the transfer list that opens it.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "payments/files/DtausExport.h"
#include "payments/ui/FileNameEdit.h"
#include "payments/ui/TfDTAUsdlg.h"
#include "payments/ui/TfUebWList.h"

#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Settings.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/FormTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Passed to every dialog through setToday, so the execution-date window and the dates written into
// rows do not depend on the clock.
const QDate DialogToday(2026, 12, 14);

class DtausDialog : public test::DatabaseTest {
protected:
    // The constructor writes a club, an invoice head and six transfer rows, selects the club and
    // points both file settings into the temporary folder.
    DtausDialog()
    {
        // The club's BLZ and KTO are stored with blanks; the dialog is expected to show them
        // without.
        sql("insert into T_VEREINE (ID_VE, VEREIN, NAME, VNR, BLZ, KTO) values "
            "(7, 'KGV Sonnenschein', 'Kleingärtnerverein Sonnenschein e.V.', '0007', '100 200 30', '123 4567')");
        // Invoice 11 is linked to row 1, so marking that row is expected to mark the invoice as
        // well.
        sql("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, STATUS, ZA, ZM) values (11, 'R-11', 1, 7, 'O', 'L', 'J')");
        // id, kind, LS, exported, payee bank code, payer name, amount
        row(1, "L", "J", {}, "10020030", "Jörg Müller", "220.25", 11);
        // Of the five debit rows only 1 and 5 are expected in the file: row 2 has LS 'N', row 3
        // already has an export date and row 4 names a payee bank code other than the club's.
        row(2, "L", "N", {}, "10020030", "Nein-Sager", "10");
        row(3, "L", "J", QDate(2026, 11, 2), "10020030", "Schon Exportiert", "10");
        row(4, "L", "J", {}, "99999999", "Fremde Bank", "10");
        row(5, "L", "J", {}, "10020030", "Erika Schulze", "12.30");
        // Row 6 is the only transfer (TYP 'G'). It has no invoice and is what the transfer kind
        // writes.
        sql("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, BLZ_E, KONTO_E, ZAHLPFL, BLZ_Z, KONTO_Z, BETRAG, CURR, VZWECK, LS) "
            "values (6, 'G', 'Stadt Leipzig', '50010517', '5013', 'KGV Sonnenschein', '10020030', '1234567', 7, 'EUR', "
            "'Pacht Dezember', 'N')");
        // pID_VE selects the club whose name and bank data the dialog loads.
        context.state().pID_VE = 7;
        // Both file names point into the temporary folder, so the tests can read the result and
        // remove it between cases.
        context.settings().WriteItem(Settings::DTAUSFILE, dir.filePath("DTAUS0.TXT"));
        context.settings().WriteItem(Settings::DTAUSPROTOFILE, dir.filePath("DTAUSPROTO.TXT"));
    }

    void sql(const QString& statement, const db::Params& params = {}) { ExecuteIBSQL(db(), statement, params); }
    // Parameters bind in the insert's column order. An invalid export date and an invoice of 0
    // bind NULL; the payer's bank code and account are fixed for every row.
    void row(int id, const char* typ, const char* ls, const QDate& exported, const char* payeeBank, const char* payer,
             const char* amount, int invoice = 0)
    {
        sql("insert into T_UEBWLIST (ID_UEBW, TYP, LS, LS_DATUM, EMPF, BLZ_E, KONTO_E, ZAHLPFL, BLZ_Z, KONTO_Z, BETRAG, "
            "CURR, VZWECK, ID_RE, EBENE) values (?, ?, ?, ?, 'KGV Sonnenschein', ?, '1234567', ?, '37040044', '2787777', "
            "?, 'EUR', 'Beitrag 2027', ?, 'M')",
            {id, QString::fromLatin1(typ), QString::fromLatin1(ls), exported.isValid() ? Value(exported) : Value(),
             QString::fromLatin1(payeeBank), QString::fromUtf8(payer), Money::parse(QString::fromLatin1(amount)).value(),
             invoice ? Value(invoice) : Value()});
    }
    // The tests read a NULL LS_DATUM here as an invalid date, which marks a row as still open.
    QDate exportedOn(int id)
    {
        return GetIBSQLResult(db(), "LS_DATUM", "select LS_DATUM from T_UEBWLIST where ID_UEBW = ?", {id}).toDate();
    }
    // An empty array when no file was written, so size checks fail instead of throwing.
    QByteArray file()
    {
        QFile f(dir.filePath("DTAUS0.TXT"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The dialog over the list as the window shows it.
    std::unique_ptr<TfDTAUsdlg> dialog()
    {
        // The list is built once and kept, so a later Refresh on it sees what a run wrote.
        if (!list)
            list = std::make_unique<TfUebWList>(context);
        // The dialog gets the rows the list's record set holds, converted by TransferRowsOf, and
        // the kind "L".
        auto d = std::make_unique<TfDTAUsdlg>(context, TransferRowsOf(list->frTab()->CD()), QStringLiteral("L"));
        d->setToday(DialogToday);
        // Records the note's file name instead of printing and reports success.
        d->setNotePrinter([this](const QString& name) {
            printed << name;
            return true;
        });
        return d;
    }
    ScriptedPrompter& prompter() { return context.scriptedPrompter(); }

    // list is declared after context and is built from it, so it is destroyed first.
    test::TestAppContext context{db()};
    QTemporaryDir dir;
    std::unique_ptr<TfUebWList> list;
    QStringList printed;
};

// Checks the starting state: the club's data without blanks, file names from the settings, an
// empty execution date, printing on, the debit procedure group enabled and create as the default
// button.
TEST_F(DtausDialog, OpensWithTheClubsBankDataAndTheSettings)
{
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), "Export in DTAUS-Datei");
    EXPECT_EQ(d->EName()->text(), "KGV Sonnenschein");
    EXPECT_EQ(d->EBLZ()->text(), "10020030");
    EXPECT_EQ(d->EKonto()->text(), "1234567");
    EXPECT_EQ(d->EDTAUSFile()->fileName(), dir.filePath("DTAUS0.TXT"));
    EXPECT_EQ(d->eProtoFile()->fileName(), dir.filePath("DTAUSPROTO.TXT"));
    EXPECT_TRUE(d->eAusfDatum()->isEmpty());
    EXPECT_TRUE(d->cbPrint()->isChecked());
    EXPECT_TRUE(d->rgTrans2()->isEnabled());
    EXPECT_TRUE(d->createButton()->isDefault());
}

TEST_F(DtausDialog, WritesTheOpenDebitsAndYesMarksExactlyThem)
{
    auto d = dialog();
    // Three days on lies inside the accepted window.
    d->eAusfDatum()->setDate(DialogToday.addDays(3));
    // Exactly one question is expected; answering Yes marks the written rows.
    prompter().expectQuestion(Answer::Yes);
    d->CreateFile();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(prompter().allAnswersUsed());
    EXPECT_EQ(prompter().questions(), QStringList{QStringLiteral("Bei verarbeiteten Überweisungssätzen das "
                                                                 "Ausführungsdatum eintragen?\n(verhindert nochmalige Verarbeitung)")});
    const QByteArray bytes = file();
    // One 128-byte A record, two 256-byte C records (rows 1 and 5) and one 128-byte E record.
    ASSERT_EQ(bytes.size(), 128 + 2 * 256 + 128);
    // Offset 93 is the 1-based position 94 of a C record, the 27-character name field, upper-cased
    // with umlauts spelled out.
    EXPECT_EQ(bytes.mid(128 + 93, 27).trimmed(), "JOERG MUELLER");
    EXPECT_EQ(bytes.mid(128 + 256 + 93, 27).trimmed(), "ERIKA SCHULZE");
    // Position 45 of a C record holds the text key; debits are expected to write 05000.
    EXPECT_EQ(bytes.mid(128 + 44, 5), "05000");
    // The note is printed once because cbPrint is checked.
    EXPECT_EQ(printed, QStringList{dir.filePath("DTAUSPROTO.TXT")});
    // Written rows carry the execution date; the rest stay as they were.
    EXPECT_EQ(exportedOn(1), DialogToday.addDays(3));
    EXPECT_EQ(exportedOn(5), DialogToday.addDays(3));
    // Rows that were not written keep a NULL date, and row 3 keeps its earlier one.
    for (int id : {2, 4, 6})
        EXPECT_FALSE(exportedOn(id).isValid()) << id;
    EXPECT_EQ(exportedOn(3), QDate(2026, 11, 2));
    // The invoice linked to row 1 gets status L and the same execution date.
    EXPECT_EQ(GetIBSQLResult(db(), "S", "select LS_STATUS as S from T_VE_REKOPF where ID_RE = 11").toString(), "L");
    EXPECT_EQ(GetIBSQLResult(db(), "D", "select LS_DATUM as D from T_VE_REKOPF where ID_RE = 11").toDate(), DialogToday.addDays(3));
    EXPECT_EQ(d->markedRows().size(), 2u);

    // A second file finds nothing open of the same rows any more.
    list->frTab()->Refresh();
    // After Refresh rows 1 and 5 carry dates, so a new dialog finds no open debit. The file then
    // holds only A and E: 128 + 128 = 256 bytes.
    auto again = std::make_unique<TfDTAUsdlg>(context, TransferRowsOf(list->frTab()->CD()), QStringLiteral("L"));
    again->setToday(DialogToday);
    again->cbPrint()->setChecked(false);
    again->CreateFile();
    EXPECT_EQ(file().size(), 256);
}

// Answering No leaves every row open. Without a date, positions 96 to 103 of the A record stay
// blank.
TEST_F(DtausDialog, NoLeavesEveryRowOpenAndWithoutDateTheyWouldBeMarkedToday)
{
    auto d = dialog();
    d->cbPrint()->setChecked(false);
    prompter().expectQuestion(Answer::No);
    d->CreateFile();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(file().mid(95, 8), "        ");
    for (int id : {1, 2, 4, 5, 6})
        EXPECT_FALSE(exportedOn(id).isValid()) << id;
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(d->markedRows().empty());
}

TEST_F(DtausDialog, TheExecutionDateRunsFromTodayToFifteenDaysOn)
{
    struct Case {
        int days;
        bool accepted;
    };
    // -1 and 16 lie outside the window; 0 and 15 are its inclusive bounds.
    for (const Case c : {Case{-1, false}, Case{0, true}, Case{15, true}, Case{16, false}}) {
        SCOPED_TRACE(c.days);
        // Clearing drops the previous case's answers and messages, and removing the file lets a
        // refused case check that nothing was written.
        prompter().clear();
        QFile::remove(dir.filePath("DTAUS0.TXT"));
        auto d = dialog();
        // A typed name shows that a refusal keeps the other input.
        d->EName()->setText(QStringLiteral("KGV Sonnenschein (getippt)"));
        d->eAusfDatum()->setDate(DialogToday.addDays(c.days));
        if (c.accepted)
            prompter().expectQuestion(Answer::No);
        d->CreateFile();
        if (c.accepted) {
            EXPECT_EQ(d->result(), QDialog::Accepted);
            // An accepted date appears as ddMMyyyy at A positions 96 to 103.
            EXPECT_EQ(file().mid(95, 8), DialogToday.addDays(c.days).toString("ddMMyyyy").toLatin1());
        } else {
            EXPECT_NE(d->result(), QDialog::Accepted);
            EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Das optionale Ausführungsdatum darf nicht vor dem "
                                                                    "Erstellungsdatum liegen und höchstens 15 Kalendertage danach."));
            // A refused date is cleared while the typed name stays and no file is created.
            EXPECT_TRUE(d->eAusfDatum()->isEmpty());
            EXPECT_EQ(d->EName()->text(), "KGV Sonnenschein (getippt)");
            EXPECT_FALSE(QFile::exists(dir.filePath("DTAUS0.TXT")));
        }
    }
}

// chooseKind(1) picks transfers and disables the debit procedure group; chooseKind(0) enables it
// again.
TEST_F(DtausDialog, TransfersDisableTheDebitProcedureAndWriteTextKey51000)
{
    auto d = dialog();
    d->chooseKind(1);
    EXPECT_FALSE(d->rgTrans2()->isEnabled());
    d->chooseKind(0);
    EXPECT_TRUE(d->rgTrans2()->isEnabled());
    d->chooseKind(1);
    prompter().expectQuestion(Answer::Yes);
    d->CreateFile();
    const QByteArray bytes = file();
    ASSERT_EQ(bytes.size(), 128 + 256 + 128);
    // A positions 6 and 7 hold the kind; transfers are expected to write GK.
    EXPECT_EQ(bytes.mid(5, 2), "GK");
    EXPECT_EQ(bytes.mid(128 + 44, 5), "51000");
    // For the transfer the bank code field holds the payee's bank code from row 6, and the name
    // field holds the payee.
    EXPECT_EQ(bytes.mid(128 + 13, 8), "50010517");
    EXPECT_EQ(bytes.mid(128 + 93, 27).trimmed(), "STADT LEIPZIG");
    // With no date entered, row 6 is marked with DialogToday and the debit row stays open.
    EXPECT_EQ(exportedOn(6), DialogToday);
    EXPECT_FALSE(exportedOn(1).isValid());
}

TEST_F(DtausDialog, ACurrentRowOfATransferChoosesTransfers)
{
    // With no rows and kind "G" the dialog starts on transfers.
    auto d = std::make_unique<TfDTAUsdlg>(context, std::vector<TransferRow>{}, QStringLiteral("G"));
    EXPECT_FALSE(d->rgTrans2()->isEnabled());
}

TEST_F(DtausDialog, RefusalsKeepTheDialogOpenWithTheInput)
{
    // An eleven-digit account cannot fit the ten-digit field. The refusal names the payer and the
    // amount, nothing is written and the dialog stays open.
    sql("update T_UEBWLIST set KONTO_Z = '12345678901' where ID_UEBW = 5");
    auto d = dialog();
    d->CreateFile();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(prompter().lastMessage().text.contains("Erika Schulze, 12,30: die Kontonummer")) << prompter().lastMessage().text;
    EXPECT_FALSE(QFile::exists(dir.filePath("DTAUS0.TXT")));

    // On the same open dialog a currency setting other than EUR is refused next.
    context.settings().WriteItem(Settings::KCURR, QStringLiteral("DEM"));
    d->CreateFile();
    EXPECT_TRUE(prompter().lastMessage().text.startsWith("Die eingestellte Währung (KCURR) ist „DEM“."));
    EXPECT_NE(d->result(), QDialog::Accepted);
}

// setExportRunner replaces showing the dialog, so the test drives the dialog itself; the runner's
// return value is taken as the dialog's result.
TEST_F(DtausDialog, TheListsEntryOpensTheDialogAndShowsTheMarkedRows)
{
    list = std::make_unique<TfUebWList>(context);
    QAction* entry = list->action("aus markierten Zeilen DTAUS-Datei erzeugen");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    QStringList shown;
    list->setExportRunner([&](QDialog& dialog) {
        shown << dialog.windowTitle();
        auto* d = dynamic_cast<TfDTAUsdlg*>(&dialog);
        EXPECT_NE(d, nullptr);
        if (!d)
            return int(QDialog::Rejected);
        // Stubbed so the checked print box prints nothing.
        d->setNotePrinter([](const QString&) { return true; });
        d->CreateFile();
        return d->result();
    });
    prompter().expectQuestion(Answer::Yes);
    entry->trigger();
    EXPECT_EQ(shown, QStringList{"Export in DTAUS-Datei"});
    // This dialog gets no setToday, so the row is marked with the real current date.
    EXPECT_EQ(exportedOn(1), QDate::currentDate());
    // The list shows the date at once.
    RecordSet& rows = list->frTab()->CD();
    ASSERT_TRUE(rows.locate("ID_UEBW", Value(1)));
    EXPECT_EQ(rows.value("LS_DATUM").toDate(), QDate::currentDate());
}

// Escape asks before it drops what was typed, as on the other forms.
TEST_F(DtausDialog, EscapeAsksBeforeDroppingInput)
{
    auto d = dialog();
    bool keptOpen = false, closed = false;
    // The helper returns false when the platform offers no active window. The callback queues Yes
    // or No for each question it will trigger.
    if (!test::escapeAsksBeforeDroppingInput(
            *d, [&](bool yes) { prompter().expectQuestion(yes ? Answer::Yes : Answer::No); }, keptOpen, closed))
        GTEST_SKIP() << "no active window on this platform";
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(closed);
    // The last two questions asked must both be the discard question.
    EXPECT_EQ(prompter().questions().mid(prompter().questions().size() - 2), QStringList(2, QStringLiteral("Änderungen verwerfen?")));
    EXPECT_TRUE(prompter().allAnswersUsed());
}

} // namespace
} // namespace qel
