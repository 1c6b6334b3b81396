// The SEPA export dialog on a real database: the initiator read, the control run, rows that
// differ in case, a row that stops the export, "Nein" and "Ja" to the closing question (the
// invoices of the debits), a transfer file without creditor id, a holiday refused, the protocol
// print, and the list's entries.

#include "SepaSchemaCheck.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "payments/files/SepaWriter.h"
#include "payments/ui/FileNameEdit.h"
#include "payments/ui/TfSEPA_Dlg.h"
#include "payments/ui/TfUebWList.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

#include "foundation/tempdb/TempDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Settings.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/DateEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// The fixed time every dialog in these tests reads instead of the real clock: Monday 14.12.2026 at
// 10:00, UTC+1. From it the tests expect Tuesday 15.12.2026 as the first execution date, and they
// treat 14.12 as the day a file is written.
const QDateTime DialogClock(QDate(2026, 12, 14), QTime(10, 0), Qt::OffsetFromUTC, 3600); // a Monday

// Each test gets its own database holding initiator 7, invoice 11, debit rows 1–3 and transfer row
// 4. The app state names initiator 7 as the current one, and both SEPA files and the protocol are
// placed in a temporary directory.
class SepaDialog : public test::DatabaseTest {
protected:
    SepaDialog()
    {
        // The IBAN and creditor id are stored with spaces, and the opening test expects the dialog
        // to show both without them, e.g. DE98ZZZ09999999999.
        sql("insert into T_VEREINE (ID_VE, VEREIN, NAME, VNR, IBAN, BIC, BANK, GLAEUBIGER_ID) values (7, 'KGV Sonnenschein', "
            "'Kleingärtnerverein Sonnenschein e.V.', '0007', 'DE02 1203 0000 0000 2020 51', 'BYLADEM1001', 'DKB', "
            "'DE98 ZZZ0 9999 9999 99')");
        // Debit 1 points at this invoice. The Yes test expects its LS_STATUS to become 'L' once
        // the debit is marked. ADebitOfACancelledOrResetInvoiceStopsTheFile changes its STATUS to
        // 'S' and 'Z'.
        sql("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, STATUS, ZA, ZM) values (11, 'R-11', 1, 7, 'O', 'L', 'J')");
        // Debits 1 and 3 carry the initiator's BIC exactly, and their amounts make the control
        // sum: 12.50 + 7.25 = 19.75.
        debit(1, "BYLADEM1001", "Jörg Müller", "12.50", QDate(2022, 1, 2), 11);
        // This debit's BIC differs from the initiator's only in case. Every test expects it left
        // out of the count, the file, the protocol and the marking.
        debit(2, "byladem1001", "Klein Geschrieben", "5", QDate(2022, 1, 2));
        debit(3, "BYLADEM1001", "Erika Schulze", "7.25", QDate(2022, 3, 4));
        // A transfer of the same initiator (BIC_Z matches) with an empty payee BIC. The transfer
        // test expects its BIC to be looked up from the IBAN, and the debit tests expect it never
        // to be marked.
        sql("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, IBAN_E, BIC_E, BANK_E, ZAHLPFL, IBAN_Z, BIC_Z, BETRAG, CURR, VZWECK, "
            "MANDANT_ID) values (4, 'G', 'Stadt Leipzig', 'DE89370400440532013000', '', 'Commerzbank', 'KGV Sonnenschein', "
            "'DE02120300000000202051', 'BYLADEM1001', 700, 'EUR', 'Pacht Dezember', 'VP-5')");
        // The dialog takes its initiator's name, IBAN, BIC and creditor id from this id.
        context.state().pID_VE = 7;
        // The tests expect both default file names and the protocol file to lie in this directory.
        context.settings().WriteItem(Settings::SEPADIR, dir.path());
        context.settings().WriteItem(Settings::DTAUSPROTOFILE, QStringLiteral("PROTO.TXT"));
    }

    // Runs one statement with positional parameters; it serves both the fixture and the per-test
    // changes to the data.
    void sql(const QString& statement, const db::Params& params = {}) { ExecuteIBSQL(db(), statement, params); }
    // Inserts an open debit ('L') whose payee is the initiator and whose payer banks at a fixed
    // IBAN with an empty BIC. The mandate reference becomes "M-<id>", an invalid date becomes a
    // NULL SEPA_DATUM, and invoice 0 becomes a NULL ID_RE. For example, debit(3, …, "7.25",
    // 4.3.2022) stores BETRAG 7.25, MANDANT_ID 'M-3' and no invoice.
    void debit(int id, const char* payeeBic, const char* payer, const char* amount, const QDate& mandate, int invoice = 0)
    {
        sql("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, IBAN_E, BIC_E, ZAHLPFL, IBAN_Z, BIC_Z, BANK_Z, BETRAG, CURR, VZWECK, "
            "MANDANT_ID, SEPA_DATUM, ID_RE, EBENE, LS) values (?, 'L', 'KGV Sonnenschein', 'DE02120300000000202051', ?, ?, "
            "'DE89370400440532013000', '', 'Commerzbank', ?, 'EUR', 'Beitrag 2027', ?, ?, ?, 'M', 'J')",
            {id, QString::fromLatin1(payeeBic), QString::fromUtf8(payer), Money::parse(QString::fromLatin1(amount)).value(),
             QStringLiteral("M-%1").arg(id), mandate.isValid() ? Value(mandate) : Value(), invoice ? Value(invoice) : Value()});
    }
    // Reads the date a row was marked as exported. The tests take an invalid date to mean the row
    // is still open.
    QDate exportedOn(int id)
    {
        return GetIBSQLResult(db(), "LS_DATUM", "select LS_DATUM from T_UEBWLIST where ID_UEBW = ?", {id}).toDate();
    }
    // Reads a file from the temporary directory as UTF-8. A file that cannot be opened gives an
    // empty string, so a later contains() check fails instead of stopping the test.
    QString file(const char* name)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The dialog over every row of the list, all marked.
    std::unique_ptr<TfSEPA_Dlg> dialog(const char* typ)
    {
        // The list is built only once per fixture, so every dialog of a test works on the same
        // list and its record set. exportFile resets it when fresh rows must be loaded.
        if (!list)
            list = std::make_unique<TfUebWList>(context);
        // Every row is marked, debits and transfers of any BIC alike. What the tests check is
        // which of them the dialog then takes.
        list->frTab()->CD().markAll();
        auto d = std::make_unique<TfSEPA_Dlg>(context, QString::fromLatin1(typ), TransferRowsOf(list->frTab()->CD()));
        d->setClock([] { return DialogClock; });
        // Printing is off so that Export writes the protocol file without a report. Only
        // exportWithProtocol turns it back on.
        d->cbPrint()->setChecked(false);
        return d;
    }
    // The scripted prompter records every message and question. The tests queue answers with
    // expectQuestion and then check allAnswersUsed, lastMessage and questions.
    ScriptedPrompter& prompter() { return context.scriptedPrompter(); }
    // The export of `typ` on `date` with its protocol printed ("Drucken"), the question after it
    // answered No.
    void exportWithProtocol(const char* typ, const QDate& date)
    {
        // A fresh dialog over all marked rows; with No as the answer, no row is marked.
        // TheProtocolNames test relies on this when it runs a debit export and then a transfer
        // export on the same data.
        auto d = dialog(typ);
        d->cbPrint()->setChecked(true);
        d->eAusfDatum()->setDate(date);
        prompter().expectQuestion(Answer::No);
        d->Export();
    }

    // Built on the fixture's database before the constructor body runs, which writes the initiator
    // id and the settings into it.
    test::TestAppContext context{db()};
    QTemporaryDir dir;
    // Empty until dialog() or a test builds the list.
    std::unique_ptr<TfUebWList> list;
};

// Checks the fields a debit dialog and a transfer dialog start with. Only the debit dialog shows
// the sequence box, starting at FRST.
TEST_F(SepaDialog, OpensWithTheInitiatorAndTheSettings)
{
    auto d = dialog("L");
    EXPECT_EQ(d->windowTitle(), "Export in SEPA-Lastschriften-Datei");
    EXPECT_EQ(d->EName()->text(), "KGV Sonnenschein");
    EXPECT_EQ(d->EBIC()->text(), "BYLADEM1001");
    EXPECT_EQ(d->EIBAN()->text(), "DE02120300000000202051");
    EXPECT_EQ(d->EGLAEUBIGER_ID()->text(), "DE98ZZZ09999999999");
    EXPECT_EQ(d->ESEPAFile()->fileName(), dir.filePath("SEPA0_Lastschrift.XML"));
    EXPECT_EQ(d->eProtoFile()->fileName(), dir.filePath("PROTO.TXT"));
    EXPECT_EQ(d->SeqBox()->currentText(), "FRST = Erst-LS");
    EXPECT_TRUE(d->OKBtn()->isDefault());
    // The date starts with the first day the bank accepts: made on Monday, collected on Tuesday.
    EXPECT_EQ(d->eAusfDatum()->date(), QDate(2026, 12, 15));
    // A transfer dialog starts with the same date, one day after the Monday on the clock.
    auto g = dialog("G");
    EXPECT_EQ(g->eAusfDatum()->date(), QDate(2026, 12, 15));
    EXPECT_EQ(g->windowTitle(), "Export in SEPA-Überweisungs-Datei");
    EXPECT_TRUE(g->SeqBox()->isHidden());
    EXPECT_EQ(g->ESEPAFile()->fileName(), dir.filePath("SEPA0_Ueberweisung.XML"));
}

// Only rows 1 and 3 count: row 2's BIC differs in case and row 4 is a transfer. Their amounts
// 12.50 + 7.25 are reported as "19,75", with a decimal comma.
TEST_F(SepaDialog, TheControlRunCountsOnlyTheInitiatorsRows)
{
    auto d = dialog("L");
    EXPECT_TRUE(d->Kontrolllauf());
    EXPECT_EQ(prompter().lastMessage().text, "Es wurden 2 offene Lastschriften erkannt.\nSumme der Beträge: 19,75");
    EXPECT_EQ(d->Anzahl_Transactionen(), 2);
    EXPECT_EQ(d->Kontrollsumme(), Money::parse(u"19.75").value());
}

TEST_F(SepaDialog, ASecondDebitWithoutMandateDateStopsEverything)
{
    // Row 1 keeps its mandate date, yet the test expects no file and no marked row at all. One bad
    // row stops the whole export.
    sql("update T_UEBWLIST set SEPA_DATUM = null where ID_UEBW = 3");
    auto d = dialog("L");
    d->eAusfDatum()->setDate(QDate(2026, 12, 16));
    d->Export();
    EXPECT_TRUE(prompter().lastMessage().text.contains("SEPA-Datum")) << prompter().lastMessage().text;
    EXPECT_TRUE(prompter().lastMessage().text.contains("Erika Schulze"));
    EXPECT_FALSE(QFile::exists(dir.filePath("SEPA0_Lastschrift.XML")));
    EXPECT_FALSE(exportedOn(1).isValid());
    // The execution date stays filled in, so the user can correct the row and export again.
    EXPECT_TRUE(d->eAusfDatum()->date().isValid()) << "the input stays";
}

// A mandate signed after the file's day would make the bank refuse the file: the export names
// the row and its mandate and writes nothing.
TEST_F(SepaDialog, AMandateSignedAfterTheFilesDayStopsEverything)
{
    // The clock puts the file's day at 14.12.2026. A mandate dated 15.12 therefore lies after it,
    // even though it precedes the collection date of 16.12.
    sql("update T_UEBWLIST set SEPA_DATUM = '2026-12-15' where ID_UEBW = 3");
    auto d = dialog("L");
    d->eAusfDatum()->setDate(QDate(2026, 12, 16));
    d->Export();
    const QString message = prompter().lastMessage().text;
    EXPECT_TRUE(message.contains("Erika Schulze")) << message;
    EXPECT_TRUE(message.contains("Das Datum der Mandatsunterschrift (SEPA-Datum 15.12.2026) des Mandats „M-3“")) << message;
    EXPECT_FALSE(QFile::exists(dir.filePath("SEPA0_Lastschrift.XML")));
    EXPECT_FALSE(exportedOn(1).isValid());
}

// A mandate reference the file could only carry changed is no longer the signed mandate: the
// export names the row and the reference and writes nothing.
TEST_F(SepaDialog, AMandateReferenceWithAnUmlautStopsEverything)
{
    // The reference contains "Ü". The message names the row by payer and amount, then the
    // reference and the character.
    sql("update T_UEBWLIST set MANDANT_ID = 'MÜLLER-2024-0000000000000000000001' where ID_UEBW = 1");
    auto d = dialog("L");
    d->eAusfDatum()->setDate(QDate(2026, 12, 16));
    d->Export();
    const QString message = prompter().lastMessage().text;
    EXPECT_TRUE(message.contains("Zeile: Jörg Müller, 12,50")) << message;
    EXPECT_TRUE(message.contains("Die Mandatsreferenz „MÜLLER-2024-0000000000000000000001“ enthält das Zeichen „Ü“")) << message;
    EXPECT_FALSE(QFile::exists(dir.filePath("SEPA0_Lastschrift.XML")));
    EXPECT_FALSE(exportedOn(1).isValid());
}

TEST_F(SepaDialog, NoLeavesEverythingOpenAndYesMarksTheDebitsAndTheirInvoices)
{
    // First pass: the closing question is answered No.
    auto d = dialog("L");
    d->eAusfDatum()->setDate(QDate(2026, 12, 16));
    prompter().expectQuestion(Answer::No);
    d->Export();
    // Checks that the one queued answer was taken by the closing question.
    EXPECT_TRUE(prompter().allAnswersUsed()) << prompter().lastMessage().text;
    const QString xml = file("SEPA0_Lastschrift.XML");
    // The file holds exactly rows 1 and 3, with the control sum written with a decimal point.
    EXPECT_TRUE(xml.contains("<NbOfTxs>2</NbOfTxs>")) << xml;
    EXPECT_TRUE(xml.contains("<CtrlSum>19.75</CtrlSum>"));
    EXPECT_TRUE(xml.contains("<BICFI>COBADEFFXXX</BICFI>")) << "the payer's BIC from the bank table";
    EXPECT_FALSE(xml.contains("Klein Geschrieben"));
    // The protocol file is written even with printing off.
    EXPECT_TRUE(file("PROTO.TXT").startsWith("    Begleitzettel"));
    // After No, no row has a date, the transfer included.
    for (int id : {1, 2, 3, 4})
        EXPECT_FALSE(exportedOn(id).isValid());

    // The same open dialog exports again. Yes marks rows 1 and 3 with the execution date 16.12,
    // not with the clock's day.
    prompter().expectQuestion(Answer::Yes);
    d->Export();
    EXPECT_EQ(exportedOn(1), QDate(2026, 12, 16));
    EXPECT_EQ(exportedOn(3), QDate(2026, 12, 16));
    EXPECT_FALSE(exportedOn(2).isValid());
    EXPECT_FALSE(exportedOn(4).isValid()) << "a marked transfer of the same initiator";
    // Marking debit 1 also gives its invoice 11 the status 'L'.
    EXPECT_EQ(GetIBSQLResult(db(), "S", "select LS_STATUS as S from T_VE_REKOPF where ID_RE = 11").toString(), "L");
    // The dialog keeps the two rows it marked; the list reads them when the dialog closes (see
    // TheListShowsTheExportedRowsAfterTheDialog).
    EXPECT_EQ(d->markedRows().size(), 2u);
    EXPECT_TRUE(d->result() != QDialog::Accepted) << "the dialog stays open";
    // A second export of the open dialog finds nothing open any more.
    d->Export();
    // Rows 1 and 3 now carry LS_DATUM, and rows 2 and 4 were never counted. This third Export
    // therefore reports that nothing is open and asks no question.
    EXPECT_EQ(prompter().lastMessage().text, "Es wurden keine offenen Lastschriften erkannt.");
}

TEST_F(SepaDialog, AHolidayIsRefusedWithTheNextDay)
{
    auto d = dialog("L");
    // 25.12.2026 is a Friday holiday, followed by a Saturday holiday and a Sunday. The message
    // names Monday, 28.12.2026 as the next accepted day.
    d->eAusfDatum()->setDate(QDate(2026, 12, 25));
    d->Export();
    EXPECT_TRUE(prompter().lastMessage().text.contains("Montag, 28.12.2026")) << prompter().lastMessage().text;
    // The refused date is cleared, so an Export without a new date cannot reuse it.
    EXPECT_TRUE(d->eAusfDatum()->isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("SEPA0_Lastschrift.XML")));
}

TEST_F(SepaDialog, ATransferFileNeedsNoCreditorId)
{
    // A missing creditor id leaves the field empty, yet the transfer file is still written and row
    // 4 marked.
    sql("update T_VEREINE set GLAEUBIGER_ID = null where ID_VE = 7");
    auto d = dialog("G");
    EXPECT_TRUE(d->EGLAEUBIGER_ID()->text().isEmpty());
    // The transfer is accepted for Saturday 19.12.2026: the test expects row 4 marked with that
    // date.
    d->eAusfDatum()->setDate(QDate(2026, 12, 19));
    prompter().expectQuestion(Answer::Yes);
    d->Export();
    const QString xml = file("SEPA0_Ueberweisung.XML");
    EXPECT_TRUE(xml.contains("<BICFI>COBADEFFXXX</BICFI>")) << xml; // looked up from the payee's IBAN
    EXPECT_TRUE(xml.contains("<Nm>Stadt Leipzig</Nm>"));
    EXPECT_EQ(exportedOn(4), QDate(2026, 12, 19));
    EXPECT_FALSE(exportedOn(1).isValid());    // One row is named in the singular.
    // The count message is not the last message, so all messages are joined before searching.
    QStringList texts;
    for (const auto& m : prompter().messages())
        texts << m.text;
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("Es wurde 1 offene Gutschrift erkannt.\nSumme der Beträge: ")))
        << texts.join(u'|').toStdString();
}

TEST_F(SepaDialog, TheProtocolPrintShowsTheExportedRows)
{
    // The PDF is turned into text with the pdftotext tool; without it the test is skipped rather
    // than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    context.state().conn.embedmode = true;
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    std::vector<reports::PreparedReport> shown;
    // The module hands each prepared report to this handler instead of showing it. reportsOverride
    // makes the dialog print through this module.
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    context.reportsOverride = &module;
    exportWithProtocol("L", QDate(2026, 12, 16));
    ASSERT_EQ(shown.size(), 1u) << prompter().lastMessage().text;
    // The captured pages are put back into the report so that ExportPDF writes them.
    module.frxReport().preparedPages() = shown.back();
    const QString pdf = dir.filePath("protokoll.pdf");
    module.ExportPDF(pdf);
    QProcess tool;
    // With -layout and "-" as the output, pdftotext writes the page text to standard output, which
    // is read after the process finishes.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    // Names, amounts with decimal commas, the execution date, the initiator's bank and the sum
    // 19,75 must all appear; row 2 must not.
    for (const char* part : {"Protokoll SEPA-Lastschriften", "16.12.2026", "DKB", "Jörg Müller", "Erika Schulze", "12,50", "7,25", "19,75"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text;
    EXPECT_FALSE(text.contains("Klein Geschrieben"));
}

// A mail run prints its recipients from a table of its own; the protocol printed after it still
// finds the exported rows (it stopped with "Die Datenquelle frxTab ... ist unbekannt").
TEST_F(SepaDialog, TheProtocolPrintAfterTheMailRecipientsListShowsTheExportedRows)
{
    context.state().conn.embedmode = true;
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    std::vector<reports::PreparedReport> shown;
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    context.reportsOverride = &module;
    TADBs& temp = context.tempTables();
    // A recipients table of the mail run's own; the protocol printed later must not depend on it.
    temp.createTable(QStringLiteral("TEMPRE"), {ListField(QStringLiteral("RENR"), Value::Type::Text, 60),
                                                ListField(QStringLiteral("Name"), Value::Type::Text, 60),
                                                ListField(QStringLiteral("EMail"), Value::Type::Text, 60)});
    temp.insertRows(QStringLiteral("TEMPRE"), {{QStringLiteral("R-11"), QStringLiteral("Müller, Jörg"), QStringLiteral("j@example.org")}});
    module.Print_Mailempfaenger_RE();
    ASSERT_EQ(shown.size(), 1u) << prompter().lastMessage().text;
    // The table is dropped and the captured report cleared, so the next assertion sees only the
    // protocol.
    temp.dropTable(QStringLiteral("TEMPRE"));
    shown.clear();

    exportWithProtocol("L", QDate(2026, 12, 16));
    ASSERT_EQ(shown.size(), 1u) << prompter().lastMessage().text;
    const QString page = shown.back().pageText(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Jörg Müller"))) << page;
    EXPECT_TRUE(page.contains(QStringLiteral("Erika Schulze"))) << page;
}

// Debit rows made from invoices keep no bank name of the payer: the protocol names the bank of
// the IBAN's bank code; a name the row keeps stays. The same for the payee of a transfer.
TEST_F(SepaDialog, TheProtocolNamesTheBankOfTheIbanWhenTheRowKeepsNone)
{
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    std::vector<reports::PreparedReport> shown;
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    context.reportsOverride = &module;
    // Row 1 loses its payer bank name, so the protocol must find the bank from the IBAN. Row 3
    // keeps a name of its own, and row 4 loses the payee bank name.
    sql("update T_UEBWLIST set BANK_Z = null where ID_UEBW = 1");
    sql("update T_UEBWLIST set BANK_Z = 'Sparkasse Eigenname' where ID_UEBW = 3");
    sql("update T_UEBWLIST set BANK_E = null where ID_UEBW = 4");
    struct Case {
        const char* typ;
        QDate date;
        // The cells of a page joined by line breaks, as pageText returns them.
        std::vector<const char*> rows; // the cells of a row, left to right
    };
    const std::vector<Case> cases = {
        {"L", QDate(2026, 12, 16),
         {"Jörg Müller\nCommerzbank\nDE89370400440532013000\nCOBADEFFXXX\n12,50",
          "Erika Schulze\nSparkasse Eigenname\nDE89370400440532013000\nCOBADEFFXXX\n7,25"}},
        {"G", QDate(2026, 12, 19), {"Stadt Leipzig\nCommerzbank\nDE89370400440532013000\nCOBADEFFXXX\nPacht Dezember\n700,00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typ);
        // Each export is answered No, so the transfer case still finds row 4 open after the debit
        // case.
        exportWithProtocol(c.typ, c.date);
        ASSERT_FALSE(shown.empty()) << prompter().lastMessage().text;
        const QString page = shown.back().pageText(0);
        for (const char* row : c.rows)
            EXPECT_TRUE(page.contains(QString::fromUtf8(row))) << row << "\n" << page;
        // Cleared so the next case reads its own page.
        shown.clear();
    }
}

TEST_F(SepaDialog, TheListsEntriesRefuseWithoutMarksAndOpenTheDialog)
{
    list = std::make_unique<TfUebWList>(context);
    // The entry is enabled before anything is marked: the check for marks happens only when it is
    // triggered.
    QAction* entry = list->action("aus markierten Zeilen SEPA-Lastschrift-Datei erzeugen");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    QStringList shown;
    // The runner replaces showing the dialog. It records the title and closes the dialog as
    // Rejected without exporting.
    list->setExportRunner([&](QDialog& dialog) {
        shown << dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    entry->trigger();
    // Nothing is marked yet, so the entry refuses with a message and opens no dialog.
    EXPECT_EQ(prompter().lastMessage().text, "Nichts markiert!");
    EXPECT_TRUE(shown.isEmpty());
    // Marks the open transfers; the transfer entry then opens a dialog with the transfer title.
    list->MarkOpen(QStringLiteral("G"));
    list->action("aus markierten Zeilen SEPA-Gutschrift-Datei erzeugen")->trigger();
    EXPECT_EQ(shown, QStringList{"Export in SEPA-Überweisungs-Datei"});
}

// A debit whose invoice was cancelled or reset since stops the file, naming the row and the
// invoice: the reset invoice's charges are billed again, so its payer would be debited twice.
TEST_F(SepaDialog, ADebitOfACancelledOrResetInvoiceStopsTheFile)
{
    struct Case {
        const char* status;
        // Status 'O' must write the file; each other status must name the payer, the amount, the
        // invoice number and the status word.
        const char* named; // empty: the file is written
    };
    const std::vector<Case> cases = {
        {"O", ""},
        {"S", "Jörg Müller (12,50): Rechnung R-11 storniert"},
        {"Z", "Jörg Müller (12,50): Rechnung R-11 zurückgesetzt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Removed so the existence check reflects only this case.
        QFile::remove(dir.filePath("SEPA0_Lastschrift.XML"));
        sql("update T_VE_REKOPF set STATUS = ? where ID_RE = 11", {QString::fromLatin1(c.status)});
        auto d = dialog("L");
        d->eAusfDatum()->setDate(QDate(2026, 12, 16));
        // A question is queued only when the file is to be written. A refused export asks nothing,
        // and a queued answer would make allAnswersUsed fail.
        if (!*c.named)
            prompter().expectQuestion(Answer::No);
        d->Export();
        EXPECT_TRUE(prompter().allAnswersUsed()) << prompter().lastMessage().text;
        EXPECT_EQ(QFile::exists(dir.filePath("SEPA0_Lastschrift.XML")), !*c.named);
        if (*c.named) {
            EXPECT_TRUE(prompter().lastMessage().text.contains(QString::fromUtf8(c.named))) << prompter().lastMessage().text;
        }
        // Row 1 stays open in every case: either No was answered or the export was refused.
        EXPECT_FALSE(exportedOn(1).isValid());
    }
}

// Whether the user tries the export once more in the open dialog or not, the list shows the rows
// it marked as exported when the dialog closes, so a new dialog of the list does not write the
// same debits into another file.
TEST_F(SepaDialog, TheListShowsTheExportedRowsAfterTheDialog)
{
    // One pass exports once, the other twice; both must leave the list showing the same rows as
    // exported.
    for (const int tries : {1, 2}) {
        SCOPED_TRACE(tries);
        // The first pass marks rows 1 and 3, so this reset puts every row back to open before each
        // pass.
        sql("update T_UEBWLIST set LS_DATUM = null");
        list = std::make_unique<TfUebWList>(context);
        list->MarkOpen(QStringLiteral("L"));
        list->setExportRunner([&](QDialog& dialog) {
            auto& d = static_cast<TfSEPA_Dlg&>(dialog);
            d.setClock([] { return DialogClock; });
            d.cbPrint()->setChecked(false);
            d.eAusfDatum()->setDate(QDate(2026, 12, 16));
            // Only one Yes is queued: a second Export finds nothing open and asks no question.
            prompter().expectQuestion(Answer::Yes);
            for (int i = 0; i < tries; ++i)
                d.Export();
            return int(QDialog::Rejected);
        });
        list->action("aus markierten Zeilen SEPA-Lastschrift-Datei erzeugen")->trigger();
        EXPECT_EQ(exportedOn(1), QDate(2026, 12, 16));
        // The list's own record set after the dialog closed, not the database. This shows whether
        // the list took over the dialog's marked rows.
        const RecordSet& rows = list->frTab()->CD();
        QStringList shown;
        for (int row = 0; row < rows.rowCount(); ++row)
            shown << QStringLiteral("%1:%2").arg(rows.value(row, rows.fieldIndex(QStringLiteral("ID_UEBW"))).toInt64())
                         .arg(rows.value(row, rows.fieldIndex(QStringLiteral("LS_DATUM"))).toDate().toString(Qt::ISODate));
        shown.sort();
        // Debits 1 and 3 show 16.12. Row 2 (BIC case) and row 4 (transfer) stay empty.
        EXPECT_EQ(shown, (QStringList{"1:2026-12-16", "2:", "3:2026-12-16", "4:"}));
        // The second dialog runs only the control run over whatever the list still marks as open.
        list->setExportRunner([&](QDialog& dialog) {
            static_cast<TfSEPA_Dlg&>(dialog).Kontrolllauf();
            return int(QDialog::Rejected);
        });
        list->MarkOpen(QStringLiteral("L"));
        list->action("aus markierten Zeilen SEPA-Lastschrift-Datei erzeugen")->trigger();
        // Proves the list no longer offers rows 1 and 3 as open, so they cannot go into a second
        // file.
        EXPECT_EQ(prompter().lastMessage().text, "Es wurden keine offenen Lastschriften erkannt.");
    }
}

// --- A payer or payee banking outside the EEA -----------------------------------------------------

// Beside the fixture's rows a Swiss payer's debit (5) and a British payee's transfer (6), each
// with its address and without a BIC.
class SepaOutsideEeaDialog : public SepaDialog {
protected:
    // Adds debit 5 from a CH IBAN and transfer 6 to a GB IBAN, both with empty BICs and with
    // addresses, and gives the club a street, postcode and town.
    SepaOutsideEeaDialog()
    {
        sql("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, IBAN_E, BIC_E, ZAHLPFL, IBAN_Z, BIC_Z, BETRAG, CURR, VZWECK, MANDANT_ID, "
            "SEPA_DATUM, EBENE, LS, STRASSE, PLZ, ORT, LAND) values (5, 'L', 'KGV Sonnenschein', 'DE02120300000000202051', "
            "'BYLADEM1001', 'Jörg Zürcher', 'CH9300762011623852957', '', 25, 'EUR', 'Beitrag 2027', 'M-5', '2022-01-02', 'M', "
            "'J', 'Bahnhofstraße 1', '8001', 'Zürich', 'CH')");
        sql("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, IBAN_E, BIC_E, ZAHLPFL, IBAN_Z, BIC_Z, BETRAG, CURR, VZWECK, MANDANT_ID, "
            "STRASSE, PLZ, ORT, LAND) values (6, 'G', 'Garden Supplies Ltd', 'GB29NWBK60161331926819', '', 'KGV Sonnenschein', "
            "'DE02120300000000202051', 'BYLADEM1001', 99, 'EUR', 'Saatgut', 'GS-6', '1 High Street', 'SW1A 1AA', 'London', 'GB')");
        sql("update T_VEREINE set STRASSE = 'Gartenweg 1', PLZ = '04109', ORT = 'Leipzig' where ID_VE = 7");
    }

    // Gives rows 5 and 6 the BICs their banks outside the EEA need.
    void giveBics()
    {
        sql("update T_UEBWLIST set BIC_Z = 'UBSWCHZH80A' where ID_UEBW = 5");
        sql("update T_UEBWLIST set BIC_E = 'NWBKGB2L' where ID_UEBW = 6");
    }
    // Debits are dated Wednesday 16.12, transfers Saturday 19.12, the dates the base tests use.
    static QDate dateOf(const char* typ) { return *typ == 'L' ? QDate(2026, 12, 16) : QDate(2026, 12, 19); }
    static const char* fileOf(const char* typ) { return *typ == 'L' ? "SEPA0_Lastschrift.XML" : "SEPA0_Ueberweisung.XML"; }
    // The export of `typ`, "Ja" to marking the written rows when `marking`.
    std::unique_ptr<TfSEPA_Dlg> exportFile(const char* typ, bool marking)
    {
        // Dropping the list makes dialog() build a new one, which loads the rows as the test has
        // just changed them.
        list.reset();
        auto d = dialog(typ);
        d->eAusfDatum()->setDate(dateOf(typ));
        // Yes is queued only when a file is expected; a refused export asks no question.
        if (marking)
            prompter().expectQuestion(Answer::Yes);
        d->Export();
        EXPECT_TRUE(prompter().allAnswersUsed()) << prompter().lastMessage().text;
        return d;
    }
    // A refused export leaves no file, no dated row among all six, no rows kept by the dialog and
    // no question asked.
    void expectNothingExported(const TfSEPA_Dlg& d, const char* typ)
    {
        EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(fileOf(typ)))));
        for (int id : {1, 2, 3, 4, 5, 6})
            EXPECT_FALSE(exportedOn(id).isValid()) << id;
        EXPECT_TRUE(d.markedRows().empty());
        EXPECT_TRUE(prompter().questions().isEmpty()) << prompter().questions().join(u'|');
    }
};

// Without the BIC of a bank outside the EEA neither format writes the file: the row is named
// and nothing is marked.
TEST_F(SepaOutsideEeaDialog, ARowWithoutTheBicOfABankOutsideTheEeaStopsTheFileAndMarksNothing)
{
    struct Case {
        const char* typ;
        const char* named;
    };
    const Case cases[] = {
        {"L", "Zeile: Jörg Zürcher, 25,00\nDie BIC des Zahlungspflichtigen fehlt: Seine Bank liegt außerhalb des EWR (IBAN CH…)"},
        {"G", "Zeile: Garden Supplies Ltd, 99,00\nDie BIC des Empfängers fehlt: Seine Bank liegt außerhalb des EWR (IBAN GB…)"},
    };
    // The same refusal is expected under both file formats the setting allows.
    for (const QString& format : {SepaFormatCurrent, SepaFormat2009}) {
        context.settings().WriteItem(Settings::SEPAFORMAT, format);
        for (const Case& c : cases) {
            SCOPED_TRACE(format.toStdString() + " " + c.typ);
            // Cleared so that lastMessage and questions belong to this run only.
            prompter().clear();
            const auto d = exportFile(c.typ, false);
            const QString message = prompter().lastMessage().text;
            // The refusal is shown as an error, and the text starts with the fixed sentence
            // followed by the row and the reason.
            EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Error);
            EXPECT_TRUE(message.startsWith(QStringLiteral("Die SEPA-Datei wurde nicht geschrieben. ") + QString::fromUtf8(c.named)))
                << message;
            expectNothingExported(*d, c.typ);
        }
    }
}

// With the BICs both files are written and marked; the transfer file carries the club's own
// address as the debtor's, and both pass the banks' schemas.
TEST_F(SepaOutsideEeaDialog, WithTheBicsTheFilesCarryTheAddressesAndPassTheSchemas)
{
    giveBics();
    for (const char* typ : {"L", "G"}) {
        SCOPED_TRACE(typ);
        exportFile(typ, true);
        const QString path = dir.filePath(QString::fromLatin1(fileOf(typ)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << prompter().lastMessage().text;
        const QByteArray xml = f.readAll();
        const SepaKind kind = *typ == 'L' ? SepaKind::Debit : SepaKind::Transfer;
        // Each file is checked against the schema and by the lint for its kind.
        test::expectValid(xml, kind, SepaFormat::Current);
        test::expectLintPassesFile(path, kind, SepaFormat::Current);
        // Spaces and line breaks are removed before matching. Umlauts and ß appear transliterated,
        // e.g. "Jörg Zürcher" as "JoergZuercher" and "Bahnhofstraße" as "Bahnhofstrasse".
        const QString text = QString::fromUtf8(xml).remove(u' ').remove(u'\n');
        if (kind == SepaKind::Debit) {
            EXPECT_TRUE(text.contains("<Dbtr><Nm>JoergZuercher</Nm><PstlAdr><StrtNm>Bahnhofstrasse1</StrtNm><PstCd>8001</PstCd>"
                                      "<TwnNm>Zuerich</TwnNm><Ctry>CH</Ctry></PstlAdr></Dbtr>"))
                << text;
            EXPECT_TRUE(text.contains("<BICFI>UBSWCHZH80A</BICFI>"));
            // The debit file carries no address of the club.
            EXPECT_FALSE(text.contains("Leipzig")) << "a debit file is written as before";
        } else {
            EXPECT_TRUE(text.contains("<Dbtr><Nm>KGVSonnenschein</Nm><PstlAdr><StrtNm>Gartenweg1</StrtNm><PstCd>04109</PstCd>"
                                      "<TwnNm>Leipzig</TwnNm><Ctry>DE</Ctry></PstlAdr></Dbtr>"))
                << text;
            EXPECT_TRUE(text.contains("<CdtrAgt><FinInstnId><BICFI>NWBKGB2L</BICFI></FinInstnId></CdtrAgt><Cdtr><Nm>GardenSuppliesLtd"
                                      "</Nm><PstlAdr><StrtNm>1HighStreet</StrtNm><PstCd>SW1A1AA</PstCd><TwnNm>London</TwnNm>"
                                      "<Ctry>GB</Ctry></PstlAdr></Cdtr>"))
                << text;
            // Row 4's payee is in the EEA, so it is written with only its name.
            EXPECT_TRUE(text.contains("<Cdtr><Nm>StadtLeipzig</Nm></Cdtr>")) << "the payee in the EEA as before";
        }
    }
    // Debits 1, 3 and 5 take the debit date and transfers 4 and 6 the transfer date, each from its
    // own export.
    for (int id : {1, 3, 5})
        EXPECT_EQ(exportedOn(id), QDate(2026, 12, 16)) << id;
    for (int id : {4, 6})
        EXPECT_EQ(exportedOn(id), QDate(2026, 12, 19)) << id;
}

// A transfer file with a payee outside the EEA needs the town of the club or federation it is
// written for: without it the file is refused by name and nothing is marked; with it the file
// carries that address.
TEST_F(SepaOutsideEeaDialog, WithoutTheOwnTownTheTransferFileIsRefusedByName)
{
    giveBics();
    // Both the club and the federation lack a town; each case fills in only its own.
    sql("update T_VEREINE set ORT = null where ID_VE = 7");
    sql("insert into T_VERBAND (ID_VB, NAME, IBAN1, BIC1, STRASSE, PLZ) values (1, 'Stadtverband Leipzig', "
        "'DE02120300000000202051', 'BYLADEM1001', 'Am Markt 2', '04109')");
    struct Case {
        bool federation;
        const char* named;
        const char* update;
        const char* address;
    };
    const Case cases[] = {
        {false, "Auftraggebers „KGV Sonnenschein“ mit Ort enthalten.\nDer Ort des Vereins fehlt. Tragen Sie ihn in der "
                "Vereinsmaske ein.",
         "update T_VEREINE set ORT = 'Leipzig-Möckern' where ID_VE = 7",
         "<Dbtr><Nm>KGVSonnenschein</Nm><PstlAdr><StrtNm>Gartenweg1</StrtNm><PstCd>04109</PstCd><TwnNm>Leipzig-Moeckern</TwnNm>"},
        {true, "Auftraggebers „Stadtverband Leipzig“ mit Ort enthalten.\nDer Ort des Verbands fehlt. Tragen Sie ihn unter "
               "„Dateien › Verband“ ein.",
         "update T_VERBAND set ORT = 'Leipzig' where ID_VB = 1",
         "<Dbtr><Nm>StadtverbandLeipzig</Nm><PstlAdr><StrtNm>AmMarkt2</StrtNm><PstCd>04109</PstCd><TwnNm>Leipzig</TwnNm>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.federation ? "Verband" : "Verein");
        // Unmarks the rows the previous case wrote, so row 6 is open again.
        sql("update T_UEBWLIST set LS_DATUM = null");
        // Chooses whether the file is written for the club or for the federation.
        context.state().vVerband = c.federation;
        prompter().clear();
        const auto refused = exportFile("G", false);
        const QString message = prompter().lastMessage().text;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Die SEPA-Datei wurde nicht geschrieben. Die Überweisung an Garden "
                                                      "Supplies Ltd (99,00) geht an eine Bank außerhalb des EWR (IBAN GB…)")))
            << message;
        EXPECT_TRUE(message.endsWith(QString::fromUtf8(c.named))) << message;
        expectNothingExported(*refused, "G");

        // Supplies the missing town; the second export must then write the file with that address
        // and mark row 6.
        sql(QString::fromUtf8(c.update));
        exportFile("G", true);
        EXPECT_TRUE(file("SEPA0_Ueberweisung.XML").remove(u' ').remove(u'\n').contains(QString::fromUtf8(c.address)))
            << file("SEPA0_Ueberweisung.XML");
        EXPECT_EQ(exportedOn(6), QDate(2026, 12, 19));
        // Removed so the next case reads only its own file.
        QFile::remove(dir.filePath("SEPA0_Ueberweisung.XML"));
    }
    // Restores the club as the initiator for the rest of the fixture's life.
    context.state().vVerband = false;
}

} // namespace
} // namespace qel
