// The invoice and reminder prints on a real database: what the PDF says, what the invoice
// header carries afterwards, the payment QR code read back from the rendered pages, and the
// batch rules (reprints, a definition that does not load, cancelled questions, the collected
// preview with duplex padding).

#include "BillingTestSupport.h"
#include "PdfReadBack.h"
#include "TestAppContext.h"

#include "billing/GiroCodePayload.h"
#include "billing/InvoiceLetterRules.h"
#include "billing/InvoicePrint.h"
#include "billing/InvoiceWriter.h"
#include "billing/LetterParts.h"
#include "billing/ReminderPrint.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/TQELR.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::havePdfTools;
using test::money;
using test::pdfPages;
using test::pdfText;
using test::qrCodesIn;

// The print date every test answers unless it passes another one to printer().
const QDate Printed(2024, 3, 1);
// The club's IBAN without blanks. It is stored with blanks below, and the expected payment codes
// are built from this form.
const QString ClubIban = QStringLiteral("DE02120300000000202051");
const QString ClubName = QStringLiteral("KGV Sonnenblume Süd e.V.");

// The federation as sender, a form set of its own, and two land parcels of club 7.
void federationData(db::Database& database)
{
    // The federation as sender of club-level invoices, with a bank account for its own payment
    // codes.
    ExecuteIBSQL(database, QStringLiteral("insert into T_VERBAND (ID_VB, VERBAND, STRASSE, PLZ, ORT, IBAN1, BIC1, BANK1) values "
                                          "(1, 'Stadtverband Dresden', 'Am Markt 2', '01067', 'Dresden', "
                                          "'DE89370400440532013000', 'COBADEFFXXX', 'Commerzbank')"));
    ExecuteIBSQL(database, QStringLiteral("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE, TITEL, FUSSTEXT) values "
                                          "(1, 'Verband', 'R', 30, 'Verbandsrechnung', 'Mandat [MANDANTEN_ID]')"));
    // The club number that a federation invoice prints as the mandate reference.
    ExecuteIBSQL(database, QStringLiteral("update T_VEREINE set VNR = '107' where ID_VE = 7"));
    ExecuteIBSQL(database, QStringLiteral("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE, TITEL) values "
                                          "(1, 'VMahnung', 'M2', 7, 'Zweite Mahnung')"));
    // One lessor and two parcels of club 7, 300 m² and 200 m², read by the lease merge and the
    // parcel list.
    ExecuteIBSQL(database, QStringLiteral("insert into T_VERPACHT (ID_VP, VPNR, NAME) values (1, '7', 'Stadt Dresden')"));
    ExecuteIBSQL(database, QStringLiteral("insert into T_FLURST (ID_FL, ID_VE, ID_VP, FLURSTUECK, TEILSTUECK, FLAECHE, EPACHT) "
                                          "values (1, 7, 1, '117', 'a', 300, 0.25)"));
    ExecuteIBSQL(database, QStringLiteral("insert into T_FLURST (ID_FL, ID_VE, ID_VP, FLURSTUECK, TEILSTUECK, FLAECHE, EPACHT) "
                                          "values (2, 7, 1, '118', '', 200, 0.3)"));
}


// Gives every test a club 7 with a sender address, bank, creditor id and invoice form, plus member
// 123 with a partner and a garden. Previews and prints are recorded rather than shown.
class InvoicePrint : public test::DatabaseTest {
protected:
    InvoicePrint() : m_prompterScope(context.scriptedPrompter())
    {
        context.state().paths.F_ReportPath = m_reports.path() + u'/';
        context.state().paths.InstallDir = m_install.path() + u'/';
        context.state().paths.HomeDir = m_home.path() + u'/';
        // Reports are built from the template's rows; no definition file is read from disk.
        context.state().conn.embedmode = false; // definitions from the template's rows
        module = std::make_unique<TQELR>(db(), context.tempTables(), context.settings(), context.state());
        // Both handlers only record what would be shown or printed. The print handler also keeps
        // whether a dialog would have been asked, and it always reports success.
        module->setShowHandler([this](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
        module->setPrintHandler([this](const reports::PreparedReport& pages, bool dialog) {
            printed.push_back(pages);
            dialogs.push_back(dialog);
            return true;
        });
        // Payment codes are on for every test unless one turns them off.
        context.settings().WriteItem(QStringLiteral("QEL"), QStringLiteral("GIROCODE"), true);

        data.club(7);
        // The IBAN is stored with blanks. The letter shows it as stored, and the payment code
        // carries it without blanks.
        ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VEREIN = ?, IBAN = ?, BIC = 'BYLADEM1001', BANK = 'Stadtbank', "
                                          "GLAEUBIGER_ID = 'DE98ZZZ09999999999', STRASSE = 'Gartenweg 1', PLZ = '01067', "
                                          "ORT = 'Dresden' where ID_VE = 7"),
                     {ClubName, QStringLiteral("DE02 1203 0000 0000 2020 51")});
        data.member(123, 7, 17);
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set P_MITPACHT = 'J', VERHEIRATET = 'J', P_ANREDE = 'Herr', "
                                          "P_NAME = 'Müller', P_VORNAME = 'Hans', IBAN = 'DE89370400440532013000' where ID_MG = 123"));
        // Garden '12' with ATT 'a' is what the letter and remittance show as "12 a".
        ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ATT, ID_MG) values (1, 7, '12', 'a', 123)"));
        // The footer's placeholders are filled from the club, the garden and the mandate, and the
        // payment text gets the target date.
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE, ZZTEXT, FUSSTEXT, TITEL) values "
                                          "(7, 'Standard', 'R', 14, 'Bitte zahlen Sie bis zum [DATUM].', "
                                          "'Gläubiger-ID [GLÄUBIGER_ID], Garten [GNR]; Mandat [MANDANTEN_ID]', 'Jahresrechnung')"));
    }

    // An invoice of the member: membership 45.50 and water 100 m³ at 0.1235 with four decimals.
    InvoiceResult invoice(int member = 123, const char* price = "45.50", int attachmentLines = 0)
    {
        // The writer makes a draft invoice. With the default price the total is 45.50 + 100 ×
        // 0.1235 = 45.50 + 12.35 = 57.85.
        InvoiceWriter writer(db(), test::keyNumbering());
        const InvoiceResult result = writer.invoiceCharges(
            InvoiceLevel::Member, member,
            {data.memberCharge(member, 2024, 1010, "1", price), data.memberCharge(member, 2024, 9000, "100", "0.1235")},
            QDate(2024, 2, 1));
        // Four decimals on the second position, so its unit price prints as 0,1235 rather than
        // rounded.
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set NKST = 4 where ID_RE = ? and POS = 2"), {result.idRe});
        // Attachment lines are set only on request; 160 of them make the letter run past its first
        // page.
        if (attachmentLines > 0) {
            QStringList lines;
            for (int i = 1; i <= attachmentLines; ++i)
                lines << QStringLiteral("Ablesung %1: Zählerstand notiert").arg(i);
            ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set DA = 'J', ANHANG = ? where ID_RE = ? and POS = 2"),
                         {lines.join(u'\n'), result.idRe});
        }
        return result;
    }

    // Builds a printer whose questions are answered from the fixture. A chosen form is whatever
    // formAnswer holds, and the date is the answer given here.
    InvoicePrinter printer(QDate answer = Printed)
    {
        LetterQuestions questions;
        // Records the kind of form asked for ("R" for an invoice, "M" for a reminder). Returns
        // formAnswer, where nullopt means the chooser was cancelled.
        questions.chooseForm = [this](int, const QString& kind) {
            formQuestions << kind;
            return formAnswer;
        };
        // Counts every date question. An invalid answer returns false, as a cancelled question
        // would.
        questions.askPrintDate = [this, answer](QDate& date) {
            ++dateQuestions;
            date = answer;
            return answer.isValid();
        };
        // Each call gives a fresh printer with its own notes, files and batch state.
        return InvoicePrinter(*module, db(), context.settings(), questions);
    }

    // The column name is put into the SQL text, so it has to be a plain column of T_VE_REKOPF.
    Value header(const char* column, qint64 idRe)
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_VE_REKOPF where ID_RE = ?").arg(QString::fromLatin1(column)), {idRe});
    }

    // One reminded invoice as the reminder list hands it to the print (the temporary table TEMP).
    struct Reminded {
        // The fields follow the TEMP columns in order: recipient, the invoice and target dates,
        // the open amount, both fees, the address and the two reminder dates.
        qint64 idRe = 0;
        QString renr;
        qint64 recipient = 0; // ID_MG, or ID_VE of a federation reminder
        QDate datum, target;
        Money open, fee1, fee2;
        QString name, vorname, anrede, strasse, plz, ort;
        QDate mdat1, mdat2;
    };
    // The reminder list's TEMP table with these rows (replacing the rows before).
    void remindedRows(bool federation, const std::vector<Reminded>& rows)
    {
        // Column order has to match the value order below: ID_RE, RENR, the recipient's id and
        // ABR_JAHR first, the two reminder dates last.
        FieldDefs fields;
        for (const char* name : {"ID_RE", "RENR", federation ? "ID_VE" : "ID_MG", "ABR_JAHR", "DATUM", "ZAHLZIEL", "OSUMME",
                                 "MAHN1GEB", "MAHN2GEB", "NAME", "VORNAME", "ANREDE", "STRASSE", "PLZ", "ORT", "MDAT1", "MDAT2"}) {
            FieldDef f;
            f.name = QString::fromLatin1(name);
            // Only the reminder dates are typed as dates, so an empty one can be stored as null.
            if (f.name.startsWith(QLatin1String("MDAT")))
                f.type = Value::Type::Date;
            fields.push_back(f);
        }
        // An invalid date becomes an empty Value, the way a reminder level that was not reached is
        // handed on.
        const auto date = [](const QDate& d) { return d.isValid() ? Value(d) : Value(); };
        std::vector<VarArray> values;
        for (const Reminded& r : rows)
            values.push_back({r.idRe, r.renr, r.recipient, QStringLiteral("2024"), r.datum, r.target, r.open, r.fee1, r.fee2,
                              r.name, r.vorname, r.anrede, r.strasse, r.plz, r.ort, date(r.mdat1), date(r.mdat2)});
        // The reminder print reads its rows from this temporary table, so each call sets up one
        // reminder run.
        TADBs& temp = context.tempTables();
        temp.createTable(QStringLiteral("TEMP"), fields);
        temp.insertRows(QStringLiteral("TEMP"), values);
    }

    test::BillingData data{db()};
    test::TestAppContext context{db()};
    ScopedPrompter m_prompterScope;
    // Separate temporary directories for reports, install, home and output, so a test's files
    // cannot be confused with its inputs.
    QTemporaryDir m_reports, m_install, m_home, m_out;
    // The PDF files stay where QEL_REPORT_SAMPLES says, to be looked at.
    const QString samples = qEnvironmentVariable("QEL_REPORT_SAMPLES", m_out.path());
    std::unique_ptr<TQELR> module;
    std::vector<reports::PreparedReport> shown, printed;
    std::vector<bool> dialogs;
    QStringList formQuestions;
    // Starts as nullopt, so a test that reaches the chooser without setting an answer gets a
    // cancelled choice.
    std::optional<QString> formAnswer; // std::nullopt: the chooser is cancelled
    int dateQuestions = 0;
};

} // namespace

// Files one invoice as a PDF and checks its text, the header fields written and the payment code
// read back from the rendered page.
TEST_F(InvoicePrint, FiledInvoiceShowsLetterPositionsTotalAndCarriesDateTargetAndState)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed";
    // 160 attachment lines give a second page, needed for the page-number checks below.
    const InvoiceResult result = invoice(123, "45.50", 160);
    InvoicePrinter run = printer();
    // A file batch of one invoice, written into samples.
    run.startBatch(LetterOutput::File, 1, samples);
    QString form = QStringLiteral("standard");
    // The form name is given in lower case and is still found.
    ASSERT_EQ(run.Print_VE_Rechnung(result.idRe, 7, form), InvoicePrintResult::Printed) << run.notes().join(u'\n').toStdString();
    EXPECT_TRUE(run.notes().isEmpty()) << run.notes().join(u'\n').toStdString();
    EXPECT_EQ(dateQuestions, 1);

    ASSERT_EQ(run.files().size(), 1);
    const QString file = run.files().front();
    // The file is named after the invoice number and the member's name.
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("%1_Müller_Jörg.pdf").arg(result.renr));
    // The written PDF may not be read or written by group or others.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    const QString text = pdfText(file);
    // The salutation names both partners, since the member is marked as co-tenant with a partner.
    EXPECT_TRUE(text.contains(QStringLiteral("Frau und Herrn"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Jörg und Hans Müller")));
    EXPECT_TRUE(text.contains(QStringLiteral("Jahresrechnung")));
    EXPECT_TRUE(text.contains(QStringLiteral("0,1235"))) << "unit price with the position's four decimals";
    // 45.50 + 12.35.
    EXPECT_TRUE(text.contains(QStringLiteral("57,85"))) << "the total";
    EXPECT_TRUE(text.contains(QStringLiteral("Bitte zahlen Sie bis zum 15.03.2024.")));
    // Without a mandate reference of its own the debit carries the member number: so does the letter.
    EXPECT_TRUE(text.contains(QStringLiteral("Gläubiger-ID DE98ZZZ09999999999, Garten 12 a; Mandat 17")));
    // The IBAN as stored, with its blanks.
    EXPECT_TRUE(text.contains(QStringLiteral("DE02 1203 0000 0000 2020 51")));
    EXPECT_FALSE(text.contains(QStringLiteral("Reportname"))) << "a letter names no definition";
    // pdfText separates pages with form feeds.
    const QStringList pages = text.split(u'\f');
    ASSERT_GE(pages.size(), 2);
    // The first page carries no page number. Later pages repeat the invoice number and show their
    // number.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Seite 1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("RENR: ") + result.renr)) << pages[1].left(300).toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Seite 2")));

    // The asked print date is written into the header.
    EXPECT_EQ(header("DRUCKDATUM", result.idRe).toDate(), Printed);
    // Fourteen payment days after the print date.
    EXPECT_EQ(header("ZAHLZIEL", result.idRe).toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(header("STATUS", result.idRe).toString(), QStringLiteral("O"));

    // The payment code as a banking app reads it.
    const GiroCode expected = GiroCodePayload({ClubName, ClubIban, QStringLiteral("BYLADEM1001"), money("57.85"),
                                               clubInvoiceRemittance(result.renr, QStringLiteral("12 a"), QStringLiteral("APP"))});
    ASSERT_TRUE(expected.ok());
    const QList<QByteArray> codes = qrCodesIn(file, m_out.path());
    ASSERT_EQ(codes.size(), 1);
    // The decoded QR code has to equal the expected payload byte for byte.
    EXPECT_EQ(codes.front(), expected.bytes());
    // The amount line carries currency and amount with a point as separator.
    EXPECT_TRUE(codes.front().contains("\nEUR57.85\n"));
    EXPECT_TRUE(codes.front().contains(ClubName.toUtf8()));
}

// A second print of an invoice asks for no date and keeps its print date, target and status.
TEST_F(InvoicePrint, AReprintKeepsItsDateAndTargetAndAPaidInvoiceStaysPaid)
{
    const InvoiceResult result = invoice();
    {
        // The first printer is closed in its own scope before the reprint starts.
        InvoicePrinter run = printer();
        run.startBatch(LetterOutput::Preview, 1);
        QString form = QStringLiteral("Standard");
        ASSERT_EQ(run.Print_VE_Rechnung(result.idRe, 7, form), InvoicePrintResult::Printed);
    }
    // 'B' is set by hand; the reprint has to leave it as it is.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'B' where ID_RE = ?"), {result.idRe});
    // A different date is offered, so a reprint that asked would show up in the date and the
    // count.
    InvoicePrinter again = printer(QDate(2024, 6, 30));
    again.startBatch(LetterOutput::Preview, 1);
    QString form = QStringLiteral("Standard");
    ASSERT_EQ(again.Print_VE_Rechnung(result.idRe, 7, form), InvoicePrintResult::Printed);
    // The one question was asked by the first print; the reprint asks none.
    EXPECT_EQ(dateQuestions, 1) << "a printed invoice asks for no date";
    EXPECT_EQ(header("DRUCKDATUM", result.idRe).toDate(), Printed);
    EXPECT_EQ(header("ZAHLZIEL", result.idRe).toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(header("STATUS", result.idRe).toString(), QStringLiteral("B"));
    // The preview of the reprint shows the original print date.
    EXPECT_TRUE(module->frxReport().preparedPages().pageText(0).contains(QStringLiteral("01.03.2024")));
}

// A form pointing at a report definition that cannot be used yields Skipped and a note, and leaves
// both header and preview untouched.
TEST_F(InvoicePrint, ADefinitionThatDoesNotLoadPrintsNothingAndLeavesTheInvoice)
{
    const InvoiceResult result = invoice();
    // Every club form now names the report 'KAPUTT'.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REFORM set FORMFILE = 'KAPUTT'"));
    // A definition row whose content is a single header band.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_FR_REPORTS (ID_REP, LFD, REPNAME, FILENAME, DEF, AKTIV) "
                                      "values (0, 0, 'KAPUTT', 'KAPUTT', '<report><band type=\"kopf\"/></report>', 1)"));
    InvoicePrinter run = printer();
    run.startBatch(LetterOutput::Preview, 1);
    QString form = QStringLiteral("Standard");
    // Skipped, not Stop: the batch could go on with the next invoice.
    EXPECT_EQ(run.Print_VE_Rechnung(result.idRe, 7, form), InvoicePrintResult::Skipped);
    EXPECT_TRUE(run.notes().contains(QStringLiteral("Rechnung %1: Report KAPUTT unbekannt").arg(result.renr)))
        << run.notes().join(u'\n').toStdString();
    EXPECT_TRUE(header("DRUCKDATUM", result.idRe).isEmpty());
    EXPECT_EQ(header("STATUS", result.idRe).toString(), QStringLiteral("E"));
    // No pages were added to the preview.
    EXPECT_TRUE(module->frxReport().preparedPages().isEmpty());
}

// When the print date cannot be written, whatever was produced for that invoice is taken back: its
// file in a file batch, its pages in a preview.
TEST_F(InvoicePrint, AnInvoiceWhoseDateCannotBeWrittenLeavesNoFileAndNoPages)
{
    data.member(124, 7, 18);
    const InvoiceResult first = invoice();
    const InvoiceResult second = invoice(124);
    // The trigger raises the exception on any update of the second invoice's header that sets a
    // print date, so only its write-back fails.
    ExecuteIBSQL(db(), QStringLiteral("create exception E_TEST_DRUCK 'Kopf gesperrt'"));
    ExecuteIBSQL(db(), QStringLiteral("create trigger T_TEST_DRUCK for T_VE_REKOPF before update as begin "
                                      "if (new.ID_RE = %1 and new.DRUCKDATUM is not null) then exception E_TEST_DRUCK; end")
                           .arg(second.idRe));

    // Filed: the second invoice's file is removed again, the invoice stays a draft.
    InvoicePrinter filed = printer();
    // A file batch of two invoices into m_out, whose PDF count is checked below.
    filed.startBatch(LetterOutput::File, 2, m_out.path());
    QString form = QStringLiteral("Standard");
    ASSERT_EQ(filed.Print_VE_Rechnung(first.idRe, 7, form), InvoicePrintResult::Printed);
    EXPECT_EQ(filed.Print_VE_Rechnung(second.idRe, 7, form), InvoicePrintResult::Skipped);
    // Exactly one note, for the second invoice only.
    ASSERT_EQ(filed.notes().size(), 1) << filed.notes().join(u'\n').toStdString();
    EXPECT_TRUE(filed.notes().front().startsWith(QStringLiteral("Rechnung %1: Druckdatum kann nicht gesetzt werden: ").arg(second.renr)))
        << filed.notes().front().toStdString();
    EXPECT_EQ(filed.files().size(), 1);
    // The directory holds only the first invoice's PDF; the second one's was removed.
    EXPECT_EQ(QDir(m_out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
    EXPECT_TRUE(header("DRUCKDATUM", second.idRe).isEmpty());
    EXPECT_EQ(header("STATUS", second.idRe).toString(), QStringLiteral("E"));
    EXPECT_EQ(header("STATUS", first.idRe).toString(), QStringLiteral("O"));

    // Collected: the pages of the second invoice leave the preview again.
    InvoicePrinter collected = printer();
    // The same two invoices collected into one preview.
    collected.startBatch(LetterOutput::Preview, 2);
    ASSERT_EQ(collected.Print_VE_Rechnung(first.idRe, 7, form), InvoicePrintResult::Printed);
    // The page count after the first invoice, the level the preview has to return to after the
    // second fails.
    const int pagesOfFirst = module->frxReport().preparedPages().pageCount();
    EXPECT_EQ(collected.Print_VE_Rechnung(second.idRe, 7, form), InvoicePrintResult::Skipped);
    EXPECT_EQ(module->frxReport().preparedPages().pageCount(), pagesOfFirst);
}

// In a grouped write-back the print dates of a batch are committed together when the group
// ends; a commit that fails takes back the files and pages of every invoice it held.
TEST_F(InvoicePrint, AGroupedWriteBackCommitsTheBatchTogetherAndTakesBackAGroupThatFails)
{
    data.member(124, 7, 18);
    data.member(125, 7, 19);
    const QList<InvoiceResult> invoices{invoice(123), invoice(124), invoice(125)};
    // A one-hour window, so every print date of the batch waits for the end of the group.
    const std::chrono::hours wholeBatch(1);
    QString form = QStringLiteral("Standard");
    {
        InvoicePrinter run = printer();
        run.startBatch(LetterOutput::Preview, 3);
        {
            // While this object lives, print dates are held back; they are written when it goes
            // out of scope.
            InvoicePrinter::GroupedWriteBack group(run, wholeBatch);
            for (const InvoiceResult& r : invoices)
                ASSERT_EQ(run.Print_VE_Rechnung(r.idRe, 7, form), InvoicePrintResult::Printed);
            // Inside the group the first invoice's print date has not been written yet.
            EXPECT_TRUE(header("DRUCKDATUM", invoices.front().idRe).isEmpty()) << "written when the group ends";
        }
        // Counted as printed only once the group's write-back has committed.
        EXPECT_EQ(run.printedCount(), 3);
        EXPECT_TRUE(run.notes().isEmpty()) << run.notes().join(u'\n').toStdString();
        // One page per invoice in the preview.
        EXPECT_EQ(module->frxReport().preparedPages().pageCount(), 3);
        for (const InvoiceResult& r : invoices) {
            EXPECT_EQ(header("DRUCKDATUM", r.idRe).toDate(), Printed);
            EXPECT_EQ(header("STATUS", r.idRe).toString(), QStringLiteral("O"));
        }
    }

    // A commit that fails: the second invoice's update marks its transaction, the commit refuses it.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set DRUCKDATUM = null, ZAHLZIEL = null, STATUS = 'E'"));
    // The commit-time trigger below raises this exception.
    ExecuteIBSQL(db(), QStringLiteral("create exception E_TEST_COMMIT 'Commit verweigert'"));
    // Any update of the second invoice sets a flag in the transaction's context. The update itself
    // goes through.
    ExecuteIBSQL(db(), QStringLiteral("create trigger T_TEST_MARK for T_VE_REKOPF after update as begin "
                                      "if (new.ID_RE = %1) then rdb$set_context('USER_TRANSACTION', 'TEST_FAIL', '1'); end")
                           .arg(invoices[1].idRe));
    // On commit the flag raises, so the whole grouped transaction fails and all three invoices
    // with it.
    ExecuteIBSQL(db(), QStringLiteral("create trigger T_TEST_COMMIT on transaction commit as begin "
                                      "if (rdb$get_context('USER_TRANSACTION', 'TEST_FAIL') = '1') then "
                                      "exception E_TEST_COMMIT; end"));
    // The same failure once with files and once with a collected preview.
    for (const LetterOutput output : {LetterOutput::File, LetterOutput::Preview}) {
        SCOPED_TRACE(output == LetterOutput::File ? "filed" : "collected");
        InvoicePrinter run = printer();
        // Both runs write into m_out, so the empty directory below shows that every file was
        // removed.
        run.startBatch(output, 3, m_out.path());
        {
            InvoicePrinter::GroupedWriteBack group(run, wholeBatch);
            for (const InvoiceResult& r : invoices)
                ASSERT_EQ(run.Print_VE_Rechnung(r.idRe, 7, form), InvoicePrintResult::Printed);
        }
        // None of the three counts as printed after the failed commit.
        EXPECT_EQ(run.printedCount(), 0);
        EXPECT_TRUE(run.files().isEmpty());
        EXPECT_TRUE(QDir(m_out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
        if (output == LetterOutput::Preview) {
            // Only a preview has pages to take back.
            EXPECT_EQ(module->frxReport().preparedPages().pageCount(), 0);
        }
        // One note for each invoice the failed group held.
        ASSERT_EQ(run.notes().size(), 3) << run.notes().join(u'\n').toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(run.notes()[i].startsWith(
                QStringLiteral("Rechnung %1: Druckdatum kann nicht gesetzt werden: ").arg(invoices[i].renr)))
                << run.notes()[i].toStdString();
            EXPECT_TRUE(header("DRUCKDATUM", invoices[i].idRe).isEmpty());
            EXPECT_EQ(header("STATUS", invoices[i].idRe).toString(), QStringLiteral("E"));
        }
    }

    // An update refused within the group leaves out that invoice alone.
    ExecuteIBSQL(db(), QStringLiteral("drop trigger T_TEST_COMMIT"));
    // The trigger now refuses the second invoice's update at once, within the group, instead of at
    // commit.
    ExecuteIBSQL(db(), QStringLiteral("alter trigger T_TEST_MARK before update as begin "
                                      "if (new.ID_RE = %1) then exception E_TEST_COMMIT; end")
                           .arg(invoices[1].idRe));
    InvoicePrinter run = printer();
    run.startBatch(LetterOutput::Preview, 3);
    {
        InvoicePrinter::GroupedWriteBack group(run, wholeBatch);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(run.Print_VE_Rechnung(invoices[i].idRe, 7, form),
                      i == 1 ? InvoicePrintResult::Skipped : InvoicePrintResult::Printed);
    }
    EXPECT_EQ(run.printedCount(), 2);
    // The refused invoice leaves no page behind.
    EXPECT_EQ(module->frxReport().preparedPages().pageCount(), 2);
    // A single note, for the refused invoice.
    EXPECT_EQ(run.notes().size(), 1) << run.notes().join(u'\n').toStdString();
    EXPECT_EQ(header("DRUCKDATUM", invoices[0].idRe).toDate(), Printed);
    EXPECT_TRUE(header("DRUCKDATUM", invoices[1].idRe).isEmpty());
    EXPECT_EQ(header("DRUCKDATUM", invoices[2].idRe).toDate(), Printed);
}

// Nothing stays open while the user is asked in a grouped write-back: a reprint's print date is
// committed before the next invoice, given no form and no date yet, asks for both.
TEST_F(InvoicePrint, AGroupedWriteBackHoldsNoTransactionWhileTheUserIsAsked)
{
    data.member(124, 7, 18);
    // The first invoice gets a date, a target and status 'O' by hand, so it counts as a reprint
    // that needs no questions.
    const InvoiceResult reprinted = invoice(123), fresh = invoice(124);
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set DRUCKDATUM = ?, ZAHLZIEL = ?, STATUS = 'O' where ID_RE = ?"),
                 {QDate(2024, 2, 10), QDate(2024, 2, 24), reprinted.idRe});
    // Counts the transactions of this connection. The count's own transaction is one of them, so 1
    // means nothing else is open.
    const QString openTransactions = QStringLiteral(
        "select count(*) as N from MON$TRANSACTIONS where MON$ATTACHMENT_ID = current_connection");
    QList<int> openWhenAsked; // the count's own transaction included
    LetterQuestions questions;
    // Records the open-transaction count when the form is asked and answers 'Standard'.
    questions.chooseForm = [&](int, const QString&) {
        openWhenAsked << data.value(QStringLiteral("N"), openTransactions).toInt();
        return std::optional<QString>(QStringLiteral("Standard"));
    };
    // Records the count again when the date is asked, then answers with the usual print date.
    questions.askPrintDate = [&](QDate& date) {
        openWhenAsked << data.value(QStringLiteral("N"), openTransactions).toInt();
        date = Printed;
        return true;
    };
    InvoicePrinter run(*module, db(), context.settings(), questions);
    run.startBatch(LetterOutput::Preview, 2);
    {
        // Both prints run inside one group, so the reprint's write-back would still be pending
        // when the second invoice asks its questions.
        InvoicePrinter::GroupedWriteBack group(run, std::chrono::hours(1));
        QString form = QStringLiteral("Standard");
        ASSERT_EQ(run.Print_VE_Rechnung(reprinted.idRe, 7, form), InvoicePrintResult::Printed);
        // An empty form makes the second print ask the chooser.
        QString none;
        ASSERT_EQ(run.Print_VE_Rechnung(fresh.idRe, 7, none), InvoicePrintResult::Printed);
    }
    // Two questions, both asked with only the count's own transaction open.
    EXPECT_EQ(openWhenAsked, (QList<int>{1, 1}));
    EXPECT_EQ(run.printedCount(), 2);
    // The reprint keeps the print date it was given by hand.
    EXPECT_EQ(header("DRUCKDATUM", reprinted.idRe).toDate(), QDate(2024, 2, 10));
    EXPECT_EQ(header("DRUCKDATUM", fresh.idRe).toDate(), Printed);
    EXPECT_EQ(header("STATUS", fresh.idRe).toString(), QStringLiteral("O"));
}

// An invoice whose member is gone is addressed by the names its header carries: first name and
// name, blanks at either end left out.
TEST_F(InvoicePrint, AnInvoiceWhoseMemberIsGoneIsAddressedByItsOwnNames)
{
    // One invoice whose header is changed for each case.
    const InvoiceResult result = invoice();
    // The header's first name and name, and the address line the preview has to contain.
    const struct {
        Value vorname, name;
        const char* line;
    } cases[] = {
        {QStringLiteral("Jörg"), QStringLiteral("Müller"), "Jörg Müller"},
        {QString(), QStringLiteral("Müller  "), "Müller"},
        {Value(), QStringLiteral("Gartenfreunde Süd"), "Gartenfreunde Süd"},
    };
    // Each case sets the names again and prints the invoice on its own printer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // ID_MG 999 points at no member of the test data, so the address has to come from the
        // header's own names.
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set ID_MG = 999, VORNAME = ?, NAME = ? where ID_RE = ?"),
                     {c.vorname, c.name, result.idRe});
        InvoicePrinter run = printer();
        run.startBatch(LetterOutput::Preview, 1);
        QString form = QStringLiteral("Standard");
        ASSERT_EQ(run.Print_VE_Rechnung(result.idRe, 7, form), InvoicePrintResult::Printed);
        // Matches whole lines, so a line with a trailing blank or a leading empty first name would
        // not match.
        const QStringList lines = module->frxReport().preparedPages().pageText(0).split(u'\n');
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << lines.join(u'|').toStdString();
    }
}

// A cancelled date question or form chooser returns Stop and changes nothing. A form chosen once
// is kept for the rest of the batch.
TEST_F(InvoicePrint, CancelledQuestionsEndTheBatchAndLeaveTheInvoices)
{
    const InvoiceResult first = invoice();
    // An invalid date makes the date question answer false.
    InvoicePrinter run = printer(QDate());
    run.startBatch(LetterOutput::Preview, 2);
    QString form = QStringLiteral("Standard");
    // Stop ends the batch before anything is written.
    EXPECT_EQ(run.Print_VE_Rechnung(first.idRe, 7, form), InvoicePrintResult::Stop);
    EXPECT_TRUE(header("DRUCKDATUM", first.idRe).isEmpty());
    EXPECT_EQ(header("STATUS", first.idRe).toString(), QStringLiteral("E"));

    // The chooser is cancelled from here on.
    formAnswer = std::nullopt;
    QString none;
    InvoicePrinter chooser = printer();
    chooser.startBatch(LetterOutput::Preview, 1);
    // An empty form asks the chooser for an invoice form, kind "R", and its cancel stops the run.
    EXPECT_EQ(chooser.Print_VE_Rechnung(first.idRe, 7, none), InvoicePrintResult::Stop);
    EXPECT_EQ(formQuestions, QStringList{QStringLiteral("R")});
    EXPECT_EQ(header("STATUS", first.idRe).toString(), QStringLiteral("E"));

    // A chosen form is kept for the rest of the batch.
    formAnswer = QStringLiteral("standard");
    // The same printer, now with an answer: the invoice prints.
    EXPECT_EQ(chooser.Print_VE_Rechnung(first.idRe, 7, none), InvoicePrintResult::Printed);
    // The chosen name is written back into the caller's form string, upper-cased, for the
    // following invoices.
    EXPECT_EQ(none, QStringLiteral("STANDARD"));
}

// With duplex on, a collected batch pads the invoices with blank pages so that each starts on a
// front side and the total page count is even.
TEST_F(InvoicePrint, ThreeInvoicesCollectIntoOnePreviewPaddedForDuplex)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils are needed";
    data.member(124, 7, 18);
    data.member(125, 7, 19);
    // The first invoice has two or more pages because of its attachment; the other two have one
    // each.
    const QList<InvoiceResult> invoices{invoice(123, "45.50", 160), invoice(124), invoice(125)};
    InvoicePrinter run = printer();
    // Duplex has to be set before startBatch.
    run.duplex = true;
    run.startBatch(LetterOutput::Preview, 3);
    QString form = QStringLiteral("Standard");
    for (const InvoiceResult& r : invoices)
        ASSERT_EQ(run.Print_VE_Rechnung(r.idRe, 7, form), InvoicePrintResult::Printed);
    // Three invoices, one date question.
    EXPECT_EQ(dateQuestions, 1) << "the date asked once holds for the batch";
    const reports::PreparedReport& pages = module->frxReport().preparedPages();
    // A collected batch is named as a collective report.
    EXPECT_EQ(module->PDF_Name, QStringLiteral("Sammelreport"));
    ASSERT_EQ(pages.pageCount() % 2, 0);
    // Each invoice begins on a front side: the one of several pages, then one page plus a blank each.
    int starts = 0;
    // An invoice starts on the page carrying its title; pages are counted from 0, so front sides
    // have even indexes.
    for (int p = 0; p < pages.pageCount(); ++p)
        if (pages.pageText(p).contains(QStringLiteral("Jahresrechnung"))) {
            EXPECT_EQ(p % 2, 0) << "page " << p + 1;
            ++starts;
        }
    EXPECT_EQ(starts, 3);
    const QString file = QDir(m_out.path()).filePath(QStringLiteral("sammel.pdf"));
    // Exports the collected preview, so its page count can be compared with the one read from the
    // file.
    module->ExportPDF(file);
    EXPECT_EQ(pdfPages(file), pages.pageCount());
    for (const InvoiceResult& r : invoices)
        EXPECT_EQ(header("STATUS", r.idRe).toString(), QStringLiteral("O"));
}

// No payment code is printed when the total is zero or less, or when the sender has no IBAN. The
// invoice is still printed and a note says why.
TEST_F(InvoicePrint, NoCodeForATotalOfZeroOrASenderWithoutIban)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed";
    InvoiceWriter writer(db(), test::keyNumbering());
    // A first position of -12.35 against the second one's 12.35 makes the total exactly 0.
    const InvoiceResult zero = invoice(123, "-12.35");
    ASSERT_TRUE(header("SUMME", zero.idRe).toMoney().isZero());
    InvoicePrinter run = printer();
    run.startBatch(LetterOutput::File, 1, m_out.path());
    QString form = QStringLiteral("Standard");
    ASSERT_EQ(run.Print_VE_Rechnung(zero.idRe, 7, form), InvoicePrintResult::Printed);
    // The only note names the zero amount.
    EXPECT_EQ(run.notes(), QStringList{QStringLiteral("Rechnung %1: Kein Girocode: Betrag 0 oder kleiner").arg(zero.renr)});
    EXPECT_TRUE(qrCodesIn(run.files().front(), m_out.path()).isEmpty());
    // Without a code the letter also leaves out the code's caption.
    EXPECT_FALSE(pdfText(run.files().front()).contains(QStringLiteral("GiroCode")));

    // The club loses its IBAN, so the next invoice has no account to pay into.
    ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set IBAN = null where ID_VE = 7"));
    const InvoiceResult other = invoice();
    // Same printer and batch as the zero invoice, so its note is the last one added.
    ASSERT_EQ(run.Print_VE_Rechnung(other.idRe, 7, form), InvoicePrintResult::Printed);
    EXPECT_EQ(run.notes().last(), QStringLiteral("Rechnung %1: Kein Girocode: IBAN des Absenders fehlt").arg(other.renr));
    // The missing code does not keep the invoice from counting as printed.
    EXPECT_EQ(header("STATUS", other.idRe).toString(), QStringLiteral("O"));
}

// The payment code of a reprint asks for what is still open of the invoice's positions, never
// for more than their total; the unpaid reminder fees are the reminder's to ask for. An invoice
// paid on its positions gets none. The letter still shows the invoice total. Both levels.
TEST_F(InvoicePrint, TheCodeOfAReprintAsksForWhatIsStillOpen)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed";
    federationData(db());
    // Each case prints once, then sets paid amounts and unpaid fees and reprints to a file. The
    // code's amount is the positions' total minus what they paid, floored at nothing, and never
    // counts the fees.
    const struct {
        const char* what;
        InvoiceLevel level;
        const char* price;         // of the first position: with 12.35 for the second 57.85, or 100.00
        const char *paid1, *paid2; // paid on the two positions
        const char *fee1, *fee2;   // the reminders' fees, unpaid
        const char* code;          // the code's amount; empty: no code
    } cases[] = {
        {"new", InvoiceLevel::Member, "45.50", "0", "0", "0", "0", "57.85"},
        {"partly paid", InvoiceLevel::Member, "45.50", "37.85", "0", "0", "0", "20"},
        {"a reminder fee open besides", InvoiceLevel::Member, "45.50", "0", "0", "2.50", "0", "57.85"},
        {"paid", InvoiceLevel::Member, "45.50", "45.50", "12.35", "0", "0", ""},
        {"a cent open besides the fee", InvoiceLevel::Member, "87.65", "87.64", "12.35", "5.00", "0", "0.01"},
        {"the positions paid, the fee open", InvoiceLevel::Member, "87.65", "87.65", "12.35", "5.00", "0", ""},
        {"partly paid, the fee open", InvoiceLevel::Member, "45.50", "37.85", "0", "2.50", "0", "20"},
        {"partly paid, both fees open", InvoiceLevel::Member, "45.50", "37.85", "0", "2.50", "5.00", "20"},
        {"federation: a cent open besides the fee", InvoiceLevel::Club, "87.65", "87.64", "12.35", "5.00", "0", "0.01"},
        {"federation: the positions paid, the fee open", InvoiceLevel::Club, "87.65", "87.65", "12.35", "5.00", "0", ""},
        {"federation: partly paid, both fees open", InvoiceLevel::Club, "45.50", "37.85", "0", "2.50", "5.00", "20"},
    };
    // Each case writes a fresh invoice, so earlier cases do not affect it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool federation = c.level == InvoiceLevel::Club;
        InvoiceResult result;
        if (federation) {
            InvoiceWriter writer(db(), test::keyNumbering());
            // The club's invoice holds the same two amounts as the member's: the given price and
            // 100 × 0.1235.
            result = writer.invoiceCharges(InvoiceLevel::Club, 7,
                                           {data.clubCharge(7, 2024, 1000, "1", c.price),
                                            data.clubCharge(7, 2024, 1010, "100", "0.1235")},
                                           QDate(2024, 2, 1));
            // Set to transfer. A club invoice is otherwise a direct debit, which carries no code
            // at all.
            ExecuteIBSQL(db(), QStringLiteral("update T_VB_REKOPF set ZA = 'Ü' where ID_RE = ?"), {result.idRe});
        } else {
            result = invoice(123, c.price);
        }
        const QString headers = federation ? QStringLiteral("T_VB_REKOPF") : QStringLiteral("T_VE_REKOPF");
        const QString positions = federation ? QStringLiteral("T_VB_REPOS") : QStringLiteral("T_VE_REPOS");
        // The total as the letter shows it, with two decimals, read before any payment is booked.
        const QString total = data.value(QStringLiteral("SUMME"), QStringLiteral("select SUMME from %1 where ID_RE = ?").arg(headers),
                                         {result.idRe})
                                  .toMoney()
                                  .toDisplayString(2);
        // Prints with the level's form: the federation's 'Verband' or the club's 'Standard'.
        const auto print = [&](InvoicePrinter& run) {
            QString form = federation ? QStringLiteral("Verband") : QStringLiteral("Standard");
            return federation ? run.Print_VB_Rechnung(result.idRe, form) : run.Print_VE_Rechnung(result.idRe, 7, form);
        };
        {
            InvoicePrinter first = printer();
            first.startBatch(LetterOutput::Preview, 1);
            // The first print gives the invoice its date and status, so the second one is a
            // reprint.
            ASSERT_EQ(print(first), InvoicePrintResult::Printed) << first.notes().join(u'\n').toStdString();
        }
        // Position 1 gets paid1 and every other position paid2.
        ExecuteIBSQL(db(), QStringLiteral("update %1 set BEZAHLT = case POS when 1 then ? else ? end where ID_RE = ?").arg(positions),
                     {money(c.paid1), money(c.paid2), result.idRe});
        // The fees go into the header's two reminder-fee columns.
        ExecuteIBSQL(db(), QStringLiteral("update %1 set MAHN1GEB = ?, MAHN2GEB = ? where ID_RE = ?").arg(headers),
                     {money(c.fee1), money(c.fee2), result.idRe});
        // Run after the paid amounts and fees have changed and before the reprint, which reads the
        // header.
        ExecuteIBSQL(db(), QStringLiteral("execute procedure %1(?)")
                               .arg(federation ? QStringLiteral("P_CALC_RESUMME_VB") : QStringLiteral("P_CALC_RESUMME_VE")),
                     {result.idRe});

        InvoicePrinter reprint = printer();
        reprint.startBatch(LetterOutput::File, 1, samples);
        ASSERT_EQ(print(reprint), InvoicePrintResult::Printed);
        ASSERT_EQ(reprint.files().size(), 1);
        // The letter's total stays the one read before the payments.
        EXPECT_TRUE(pdfText(reprint.files().front()).contains(total)) << "the letter's total stays: " << total.toStdString();
        const QList<QByteArray> codes = qrCodesIn(reprint.files().front(), m_out.path());
        // An empty expected amount means no code is expected.
        if (*c.code) {
            ASSERT_EQ(codes.size(), 1);
            EXPECT_EQ(test::codeAmount(codes.front()), QString::fromLatin1(c.code));
            const QString remittance = federation ? federationInvoiceRemittance(result.renr, QStringLiteral("APP"))
                                                  : clubInvoiceRemittance(result.renr, QStringLiteral("12 a"), QStringLiteral("APP"));
            // The remittance ends the code: the federation's names the invoice number, the club's
            // adds the garden.
            EXPECT_TRUE(codes.front().endsWith(remittance.toUtf8())) << codes.front().toStdString();
            EXPECT_TRUE(reprint.notes().isEmpty()) << reprint.notes().join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(codes.isEmpty());
            // The only note is the one for an amount of zero or less.
            EXPECT_EQ(reprint.notes(),
                      QStringList{QStringLiteral("Rechnung %1: Kein Girocode: Betrag 0 oder kleiner").arg(result.renr)});
        }
    }
}

// A reminder adds up the open amounts and fees of the reminded invoices, and its code asks for
// that total.
TEST_F(InvoicePrint, ReminderSumsTheInvoicesAndItsCodeReadsTheTotal)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed";
    // The club's reminder form for level 1, with ten payment days.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE) values (7, 'Mahnung', 'M1', 10)"));
    // Two reminded invoices of member 123, each with a fee of its own. The later invoice comes
    // first in the table.
    const auto fill = [&](const char* open1, const char* open2, const char* fee) {
        remindedRows(false, {{2, QStringLiteral("2400012302"), 123, QDate(2024, 2, 1), QDate(2024, 2, 15), money(open2),
                              money(fee), Money(), QStringLiteral("Müller"), QStringLiteral("Jörg"), QStringLiteral("Frau"),
                              {}, {}, {}, QDate(2024, 4, 1), {}},
                             {1, QStringLiteral("2400012301"), 123, QDate(2024, 1, 5), QDate(2024, 1, 19), money(open1),
                              money(fee), Money(), QStringLiteral("Müller"), QStringLiteral("Jörg"), QStringLiteral("Frau"),
                              {}, {}, {}, QDate(2024, 4, 1), {}}});
    };
    // Open 20.00 + 15.50 = 35.50, fees 2 × 2.50 = 5.00, total 40.50.
    fill("20.00", "15.50", "2.50");
    // No answers are set, since these reminders name their form and ask nothing.
    LetterQuestions none;
    ReminderPrinter reminders(*module, db(), context.settings(), none);
    // A file run into samples. Later calls add their files to the same run.
    reminders.startRun(LetterOutput::File, samples);
    ASSERT_TRUE(reminders.Print_VE_MahnListe(1, QDate(2024, 4, 1), QStringLiteral("Mahnung"), 7))
        << reminders.notes().join(u'\n').toStdString();
    ASSERT_EQ(reminders.files().size(), 1);
    const QString file = reminders.files().front();
    // Named after the form's type and the recipient.
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("Mahnung_M1_Müller_Jörg.pdf"));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Frau und Herrn"))) << text.toStdString();
    // No street is given in TEMP, so the address comes from the member's own data.
    EXPECT_TRUE(text.contains(QStringLiteral("Gartenstraße 5"))) << "the member's address";
    EXPECT_TRUE(text.contains(QStringLiteral("40,50")));
    EXPECT_TRUE(text.contains(QStringLiteral("5,00")));
    // Ten days after the reminder date.
    EXPECT_TRUE(text.contains(QStringLiteral("11.04.2024"))) << "target: ten days after the reminder";
    // The remittance names the older invoice's number, not the one in the table's first row.
    const GiroCode expected = GiroCodePayload({ClubName, ClubIban, QStringLiteral("BYLADEM1001"), money("40.50"),
                                               clubReminderRemittance(QStringLiteral("M1"), QStringLiteral("2400012301"),
                                                                      QStringLiteral("Müller"), QStringLiteral("Jörg"),
                                                                      QStringLiteral("APP"))});
    const QList<QByteArray> codes = qrCodesIn(file, m_out.path());
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes.front(), expected.bytes());
    // The code writes the amount with its trailing zero dropped.
    EXPECT_TRUE(codes.front().contains("\nEUR40.5\n"));
    EXPECT_TRUE(codes.front().endsWith("Mahn. M1 Re. 2400012301, M\xc3\xbcller J\xc3\xb6rg, APP"));

    // Nothing to pay: no code.
    fill("0", "0", "0");
    ASSERT_TRUE(reminders.Print_VE_MahnListe(1, QDate(2024, 4, 1), QStringLiteral("Mahnung"), 7));
    EXPECT_TRUE(qrCodesIn(reminders.files().last(), m_out.path()).isEmpty());
    // The last note ends with the reason for the missing code.
    EXPECT_TRUE(reminders.notes().last().endsWith(QStringLiteral("Kein Girocode: Betrag 0 oder kleiner")));
}

// Two members of the same name reminded in one run of "Mahnungen als PDF": each gets a file of
// its own (before, the second replaced the first); the first keeps the plain name, and a new run
// starts with it again.
TEST_F(InvoicePrint, RemindersOfTwoRecipientsOfTheSameNameGoToTwoFiles)
{
    data.member(124, 7, 18); // "Müller, Jörg" as well
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE) values (7, 'Mahnung', 'M1', 10)"));
    // Each call replaces TEMP with one reminded invoice of the given member and prints level 1 of
    // 'Mahnung' for club 7.
    const auto remind = [&](ReminderPrinter& reminders, int idMg, const char* open) {
        remindedRows(false, {{idMg, QStringLiteral("24000%1").arg(idMg), idMg, QDate(2024, 1, 5), QDate(2024, 1, 19),
                              money(open), money("2.50"), Money(), QStringLiteral("Müller"), QStringLiteral("Jörg"),
                              {}, {}, {}, {}, QDate(2024, 4, 1), {}}});
        return reminders.Print_VE_MahnListe(1, QDate(2024, 4, 1), QStringLiteral("Mahnung"), 7);
    };
    LetterQuestions none;
    ReminderPrinter reminders(*module, db(), context.settings(), none);
    // One run for both reminders, so the second file is named within the same run.
    reminders.startRun(LetterOutput::File, samples);
    // 11.00 + 2.50 = 13.50 in the first letter.
    ASSERT_TRUE(remind(reminders, 123, "11.00")) << reminders.notes().join(u'\n').toStdString();
    // 22.00 + 2.50 = 24.50 in the second letter.
    ASSERT_TRUE(remind(reminders, 124, "22.00")) << reminders.notes().join(u'\n').toStdString();
    ASSERT_EQ(reminders.files().size(), 2);
    EXPECT_EQ(QFileInfo(reminders.files()[0]).fileName(), QStringLiteral("Mahnung_M1_Müller_Jörg.pdf"));
    // The second letter of the same name gets the member number 18 appended.
    EXPECT_EQ(QFileInfo(reminders.files()[1]).fileName(), QStringLiteral("Mahnung_M1_Müller_Jörg_18.pdf"));
    for (const QString& file : reminders.files())
        EXPECT_TRUE(QFileInfo(file).isFile() && QFileInfo(file).size() > 0) << file.toStdString();
    // The files exist either way; their text can only be read with the PDF tools.
    if (havePdfTools()) {
        EXPECT_TRUE(pdfText(reminders.files()[0]).contains(QStringLiteral("13,50")));
        EXPECT_TRUE(pdfText(reminders.files()[1]).contains(QStringLiteral("24,50")));
    }

    // A new run forgets the names used before, so the plain name is free again.
    reminders.startRun(LetterOutput::File, samples);
    ASSERT_TRUE(remind(reminders, 124, "22.00"));
    EXPECT_EQ(QFileInfo(reminders.files().last()).fileName(), QStringLiteral("Mahnung_M1_Müller_Jörg.pdf"));
}


TEST_F(InvoicePrint, FederationInvoiceMergesItsLeaseRowsAndListsTheParcels)
{
    federationData(db());
    // Adds a lease charge of club 7 with the given quantity and price, and puts the parcel in its
    // text.
    const auto leaseCharge = [&](const char* quantity, const char* price, const char* parcel) {
        const qint64 id = data.clubCharge(7, 2024, 5000, quantity, price);
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_SOLL set TEXT = ? where ID_SOLL = ?"),
                     {QStringLiteral("Pachtzins für Flurstück %1").arg(QString::fromLatin1(parcel)), id});
        return id;
    };
    InvoiceWriter writer(db(), test::keyNumbering());
    // The lease rows make 300 × 0.25 = 75 and 200 × 0.3 = 60, 135 together on 500 m². Between them
    // lies a charge of 10 × 5 = 50.
    const QList<qint64> charges{leaseCharge("300", "0.25", "117 a"), data.clubCharge(7, 2024, 1000, "10", "5"),
                                leaseCharge("200", "0.3", "118")};
    // All three charges go into one club invoice.
    const InvoiceResult merged = writer.invoiceCharges(InvoiceLevel::Club, 7, charges, QDate(2024, 2, 1));
    // Asks for the merged lease row and the parcel list on federation invoices.
    context.settings().WriteItem(QStringLiteral("QEL"), QStringLiteral("VBRE_FLLIST"), true);

    InvoicePrinter run = printer();
    run.startBatch(LetterOutput::Preview, 1);
    QString form = QStringLiteral("Verband");
    ASSERT_EQ(run.Print_VB_Rechnung(merged.idRe, form), InvoicePrintResult::Printed) << run.notes().join(u'\n').toStdString();
    EXPECT_TRUE(run.notes().isEmpty()) << run.notes().join(u'\n').toStdString();
    const reports::PreparedReport& pages = module->frxReport().preparedPages();
    QString text;
    for (int p = 0; p < pages.pageCount(); ++p)
        text += pages.pageText(p) + u'\n';
    EXPECT_TRUE(text.contains(QStringLiteral("Verbandsrechnung"))) << text.toStdString();
    // The two lease rows become one over the whole area of 500.
    EXPECT_TRUE(text.contains(QStringLiteral("Pachtzins für Flurstücke gesamt\n500,00")));
    EXPECT_FALSE(text.contains(QStringLiteral("Pachtzins für Flurstück 118")));
    // 135.00 / 500 = 0.27 as the merged unit price.
    EXPECT_TRUE(text.contains(QStringLiteral("0,27\n135,00"))) << "135.00 / 500 at the position's decimals";
    // 135 + 50 = 185; merging changes no amount.
    EXPECT_TRUE(text.contains(QStringLiteral("185,00"))) << "the total stays";
    EXPECT_TRUE(text.contains(QStringLiteral("Aufstellung der Flurstücke")));
    EXPECT_TRUE(text.contains(QStringLiteral("Verpächter 7 Stadt Dresden")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pachtfläche gesamt m²:\n500,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Stadtverband Dresden, Am Markt 2, 01067 Dresden")));
    // The club number from VNR serves as the mandate reference.
    EXPECT_TRUE(text.contains(QStringLiteral("Mandat 107"))) << "the club number, as the club's debit carries it";
    EXPECT_EQ(data.value(QStringLiteral("STATUS"), QStringLiteral("select STATUS from T_VB_REKOPF where ID_RE = ?"), {merged.idRe})
                  .toString(),
              QStringLiteral("O"));
    // Thirty days after the print date, from the federation's form.
    EXPECT_EQ(data.value(QStringLiteral("ZAHLZIEL"), QStringLiteral("select ZAHLZIEL from T_VB_REKOPF where ID_RE = ?"),
                         {merged.idRe})
                  .toDate(),
              QDate(2024, 3, 31));

    // Without the setting the rows stay apart and the parcel list is hidden.
    context.settings().WriteItem(QStringLiteral("QEL"), QStringLiteral("VBRE_FLLIST"), false);
    InvoicePrinter plain = printer();
    plain.startBatch(LetterOutput::Preview, 1);
    ASSERT_EQ(plain.Print_VB_Rechnung(merged.idRe, form), InvoicePrintResult::Printed);
    // The rows print as written, so the second parcel's own row shows.
    const QString apart = module->frxReport().preparedPages().pageText(0);
    EXPECT_TRUE(apart.contains(QStringLiteral("Pachtzins für Flurstück 118")));
    EXPECT_FALSE(apart.contains(QStringLiteral("Aufstellung der Flurstücke")));
}

// The form chooser left with OK and no name: the invoice is printed with the standard invoice,
// which is kept for the rest of the batch; the missing form data are noted.
TEST_F(InvoicePrint, AFormChoiceWithoutANamePrintsTheStandardInvoice)
{
    // Sets up the federation and its forms for the club-level case.
    federationData(db());
    const InvoiceResult member = invoice();
    InvoiceWriter writer(db(), test::keyNumbering());
    const InvoiceResult club =
        writer.invoiceCharges(InvoiceLevel::Club, 7, {data.clubCharge(7, 2024, 1000, "37", "12.35")}, QDate(2024, 2, 1));
    // For each level: the header table, the standard form's name, the expected note and the total
    // shown.
    const struct {
        InvoiceLevel level;
        InvoiceResult invoice;
        const char *table, *standard, *missing, *total;
    } cases[] = {{InvoiceLevel::Member, member, "T_VE_REKOPF", "VE_RECHNUNG", "Formulardaten VE_RECHNUNG fehlen im akt. Verein",
                  "57,85"},
                 {InvoiceLevel::Club, club, "T_VB_REKOPF", "VB_RECHNUNG", "Formulardaten fehlen", "456,95"}};
    // An empty answer stands for the chooser closed with OK and no name.
    formAnswer = QString();
    for (const auto& c : cases) {
        InvoicePrinter run = printer();
        run.startBatch(LetterOutput::Preview, 1);
        // An empty form makes each print ask the chooser.
        QString form;
        const InvoicePrintResult result = c.level == InvoiceLevel::Member ? run.Print_VE_Rechnung(c.invoice.idRe, 7, form)
                                                                          : run.Print_VB_Rechnung(c.invoice.idRe, form);
        ASSERT_EQ(result, InvoicePrintResult::Printed) << c.standard << run.notes().join(u'\n').toStdString();
        // The standard form's name is written back into the caller's form string.
        EXPECT_EQ(form, QString::fromLatin1(c.standard));
        EXPECT_TRUE(run.notes().contains(QStringLiteral("Rechnung %1: %2").arg(c.invoice.renr, QString::fromUtf8(c.missing))))
            << run.notes().join(u'\n').toStdString();
        const reports::PreparedReport& pages = module->frxReport().preparedPages();
        ASSERT_GT(pages.pageCount(), 0);
        // The standard invoice still shows the right total.
        EXPECT_TRUE(pages.pageText(0).contains(QString::fromLatin1(c.total))) << pages.pageText(0).toStdString();
        EXPECT_EQ(data.value(QStringLiteral("STATUS"),
                             QStringLiteral("select STATUS from %1 where ID_RE = ?").arg(QString::fromLatin1(c.table)),
                             {c.invoice.idRe})
                      .toString(),
                  QStringLiteral("O"));
    }
    // One invoice question for each of the two prints.
    EXPECT_EQ(formQuestions, (QStringList{QStringLiteral("R"), QStringLiteral("R")}));
}

// The reminder form chooser left with OK and no name: the letter is made with the standard
// reminder and the missing form data are noted, as for an invoice; a cancelled chooser makes none.
TEST_F(InvoicePrint, AReminderFormChoiceWithoutANameRemindsWithTheStandardReminder)
{
    federationData(db());
    LetterQuestions questions;
    // Records the kind of each form question and returns formAnswer.
    questions.chooseForm = [this](int, const QString& kind) {
        formQuestions << kind;
        return formAnswer;
    };
    ReminderPrinter reminders(*module, db(), context.settings(), questions);
    const QDate reminded(2024, 5, 2);
    // Once with the club's reminder tables and once with the federation's.
    for (const bool federation : {false, true}) {
        SCOPED_TRACE(federation ? "federation" : "club");
        // Replaces TEMP with one reminded invoice, starts a preview run and prints level 1 with an
        // empty form name, which asks the chooser.
        const auto remind = [&] {
            remindedRows(federation, {{9, QStringLiteral("2400007"), federation ? 7 : 123, QDate(2024, 2, 1),
                                       QDate(2024, 3, 2), money("45.50"), money("5.00"), Money(), QStringLiteral("Öztürk"),
                                       QStringLiteral("Änne"), {}, QStringLiteral("Gartenstraße 2"), QStringLiteral("01067"),
                                       QStringLiteral("Dresden"), reminded, {}}});
            // The preview run is started again before each print.
            reminders.startRun(LetterOutput::Preview, QString());
            return federation ? reminders.Print_VB_MahnListe(1, reminded, QString())
                              : reminders.Print_VE_MahnListe(1, reminded, QString(), 7);
        };
        formAnswer = std::nullopt;
        size_t before = shown.size();
        // A cancelled chooser returns false and adds no preview.
        EXPECT_FALSE(remind()) << "a cancelled choice makes no letter";
        EXPECT_EQ(shown.size(), before);

        formAnswer = QString();
        before = shown.size();
        // An empty name makes the letter from the standard reminder.
        ASSERT_TRUE(remind()) << reminders.notes().join(u'\n').toStdString();
        ASSERT_EQ(shown.size(), before + 1);
        const QString page = shown.back().pageText(0);
        // 45.50 open plus the 5.00 fee.
        EXPECT_TRUE(page.contains(QStringLiteral("50,50"))) << "open amount and fee: " << page.toStdString();
        EXPECT_TRUE(reminders.notes().contains(QStringLiteral("Mahnung 2400007: Formulardaten fehlen")))
            << reminders.notes().join(u'\n').toStdString();
    }
    // Two reminder questions on each of the two passes.
    EXPECT_EQ(formQuestions, QStringList(4, QStringLiteral("M")));

    // The standard letter as a file: its text and payment code as they leave the program.
    if (!havePdfTools())
        return;
    formAnswer = QString();
    // Same reminded invoice as before, now written to a file.
    remindedRows(false, {{9, QStringLiteral("2400007"), 123, QDate(2024, 2, 1), QDate(2024, 3, 2), money("45.50"),
                          money("5.00"), Money(), QStringLiteral("Öztürk"), QStringLiteral("Änne"), {},
                          QStringLiteral("Gartenstraße 2"), QStringLiteral("01067"), QStringLiteral("Dresden"), reminded, {}}});
    reminders.startRun(LetterOutput::File, samples);
    ASSERT_TRUE(reminders.Print_VE_MahnListe(1, reminded, QString(), 7)) << reminders.notes().join(u'\n').toStdString();
    ASSERT_EQ(reminders.files().size(), 1);
    const QString text = pdfText(reminders.files().front());
    EXPECT_FALSE(text.contains(QStringLiteral("Reportname"))) << "a letter names no definition: " << text.toStdString();
    // The standard reminder names its level.
    EXPECT_TRUE(text.contains(QStringLiteral("1. Mahnung")));
    EXPECT_TRUE(text.contains(QStringLiteral("50,50")));
    const QList<QByteArray> codes = qrCodesIn(reminders.files().front(), m_out.path());
    ASSERT_EQ(codes.size(), 1);
    // 50.50 with its trailing zero dropped.
    EXPECT_TRUE(codes.front().contains("\nEUR50.5\n")) << codes.front().toStdString();
    EXPECT_TRUE(codes.front().contains("Mahn. M1 Re. 2400007")) << codes.front().toStdString();
}

// A federation reminder in a file run writes one PDF, named from the club as recipient, with the
// summed amount and the federation's code.
TEST_F(InvoicePrint, FederationReminderInModeFileWritesItsFile)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed";
    federationData(db());
    // Two reminded invoices; the code names the first one, which carries the fees.
    remindedRows(true, {{11, QStringLiteral("2400009 01"), 7, QDate(2024, 3, 1), QDate(2024, 4, 1), money("10.00"), Money(),
                         Money(), QStringLiteral("KGV 7"), {}, {}, QStringLiteral("Am Anger 1"), QStringLiteral("04103"),
                         QStringLiteral("Leipzig"), QDate(2024, 4, 15), QDate(2024, 5, 2)},
                        {9, QStringLiteral("2400007 01"), 7, QDate(2024, 2, 1), QDate(2024, 3, 2), money("120.00"),
                         money("2.50"), money("5.00"), QStringLiteral("KGV 7"), {}, {}, QStringLiteral("Am Anger 1"),
                         QStringLiteral("04103"), QStringLiteral("Leipzig"), QDate(2024, 4, 15), QDate(2024, 5, 2)}});
    LetterQuestions none;
    ReminderPrinter reminders(*module, db(), context.settings(), none);
    reminders.startRun(LetterOutput::File, samples);
    // Level 2 with the federation's 'VMahnung' form.
    ASSERT_TRUE(reminders.Print_VB_MahnListe(2, QDate(2024, 5, 2), QStringLiteral("VMahnung")))
        << reminders.notes().join(u'\n').toStdString();
    ASSERT_EQ(reminders.files().size(), 1);
    // The club has no first name, so the name ends with an underscore.
    EXPECT_EQ(QFileInfo(reminders.files().front()).fileName(), QStringLiteral("Mahnung_M2_KGV_7_.pdf"));
    const QString text = pdfText(reminders.files().front());
    EXPECT_TRUE(text.contains(QStringLiteral("Zweite Mahnung"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Reportname"))) << "a letter names no definition";
    // 10.00 + 120.00 + 2.50 + 5.00 = 137.50.
    EXPECT_TRUE(text.contains(QStringLiteral("137,50")));
    // Seven days after the reminder, from the form's ZZTAGE.
    EXPECT_TRUE(text.contains(QStringLiteral("09.05.2024")));
    const QList<QByteArray> codes = qrCodesIn(reminders.files().front(), m_out.path());
    ASSERT_EQ(codes.size(), 1);
    // The whole payload is compared byte for byte, ending with the federation's reminder
    // remittance.
    EXPECT_EQ(codes.front(), QByteArray("BCD\n002\n1\nSCT\nCOBADEFFXXX\nStadtverband Dresden\nDE89370400440532013000\nEUR137.5"
                                        "\n\n\nMahnung M2 Re. 2400007 01 KGV 7 APP"));
}

// A reminder letter names its level, read from the reminder dates the run wrote into the
// invoices, and the new payment date, also when the form's payment text does not name it.
TEST_F(InvoicePrint, ReminderLettersNameTheirLevelAndTheNewPaymentDate)
{
    // Sets up the federation as sender, whose 'VMahnung' set is of type M2.
    federationData(db());
    // One form per level, the federation's second is "VMahnung"; no payment text names the date.
    for (const char* sql : {"insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE, ZZTEXT) values "
                            "(1, 'VMahnung1', 'M1', 7, 'Bitte überweisen Sie den Betrag umgehend.')",
                            "update T_VB_REFORM set ZZTEXT = 'Bitte überweisen Sie den Betrag umgehend.' "
                            "where FORMULAR = 'VMahnung'",
                            "insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE, ZZTEXT) values "
                            "(7, 'Mahnung1', 'M1', 10, 'Bitte überweisen Sie den Betrag umgehend.')",
                            "insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE, ZZTEXT) values "
                            "(7, 'Mahnung2', 'M2', 10, 'Bitte überweisen Sie den Betrag umgehend.')"})
        ExecuteIBSQL(db(), QString::fromUtf8(sql));
    const QDate reminded(2024, 5, 2);
    // In each case the run's reminder date sits in the reminder-date column of the expected level,
    // even where the other column holds a date as well.
    struct Case {
        bool federation;
        int level;
        QDate mdat1, mdat2;
        const char* shown;
        const char* target;
    };
    // Seven days after the reminder for the federation, ten for the club.
    const std::vector<Case> cases = {
        {true, 1, reminded, QDate(), "1. Mahnung", "09.05.2024"},
        {true, 2, QDate(2024, 4, 15), reminded, "2. Mahnung", "09.05.2024"},
        {false, 2, QDate(), reminded, "2. Mahnung", "12.05.2024"},
        // A first reminder sent again after a second one.
        {false, 1, reminded, QDate(2024, 4, 20), "1. Mahnung", "12.05.2024"},
    };
    LetterQuestions none;
    ReminderPrinter reminders(*module, db(), context.settings(), none);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.federation ? "federation " : "club ") << c.level);
        remindedRows(c.federation, {{9, QStringLiteral("2400007"), c.federation ? 7 : 123, QDate(2024, 2, 1), QDate(2024, 3, 2),
                                     money("120.00"), money("2.50"), Money(), QStringLiteral("Müller"), QStringLiteral("Jörg"),
                                     {}, QStringLiteral("Am Anger 1"), QStringLiteral("04103"), QStringLiteral("Leipzig"),
                                     c.mdat1, c.mdat2}});
        reminders.startRun(LetterOutput::Preview, QString());
        const size_t before = shown.size();
        // The federation's second level keeps the plain name 'VMahnung'; every other form gets the
        // level number appended.
        const QString form = (c.federation ? QStringLiteral("VMahnung") : QStringLiteral("Mahnung"))
                           + (c.federation && c.level == 2 ? QString() : QString::number(c.level));
        ASSERT_TRUE(c.federation ? reminders.Print_VB_MahnListe(c.level, reminded, form)
                                 : reminders.Print_VE_MahnListe(c.level, reminded, form, 7))
            << reminders.notes().join(u'\n').toStdString();
        ASSERT_EQ(shown.size(), before + 1);
        const QString page = shown.back().pageText(0);
        // The level and the target are printed as label lines followed by their value.
        EXPECT_TRUE(page.contains(QStringLiteral("Mahnstufe:\n") + QString::fromLatin1(c.shown))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Zahlungsziel:\n") + QString::fromLatin1(c.target))) << page.toStdString();
    }
}

// The sender's one reminder form name holds a set per level: the first and the second
// reminder each print with the title, payment text and payment date of their own set.
TEST_F(InvoicePrint, EachReminderLevelPrintsTheSetOfItsTypeUnderTheOneFormName)
{
    // Adds first-level sets and second-level texts, so both levels live under one form name per
    // sender.
    federationData(db()); // "VMahnung" M2: "Zweite Mahnung", 7 days
    for (const char* sql : {"insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE, TITEL, ZZTEXT) values "
                            "(1, 'VMahnung', 'M1', 14, 'Erste Mahnung', 'Zahlen Sie bitte bald.')",
                            "update T_VB_REFORM set ZZTEXT = 'Zahlen Sie bitte sofort.' where FORMULAR = 'VMahnung' "
                            "and TYP = 'M2'",
                            "insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE, TITEL, ZZTEXT) values "
                            "(7, 'Mahnung', 'M1', 10, 'Zahlungserinnerung', 'Bitte denken Sie an die Zahlung.')",
                            "insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE, TITEL, ZZTEXT) values "
                            "(7, 'Mahnung', 'M2', 5, 'Letzte Mahnung', 'Danach geben wir die Sache ab.')"})
        ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql))) << sql;
    // The club's 'Mahnung' name now holds exactly two sets, one per level.
    EXPECT_EQ(data.value(QStringLiteral("N"), QStringLiteral("select count(*) as N from T_VE_REFORM where FORMULAR = 'Mahnung'"))
                  .toInt(),
              2);
    const QDate reminded(2024, 5, 2);
    struct Case {
        bool federation;
        int level;
        const char* title;
        const char* text;
        const char* target;
    };
    // Each target is the reminder date plus the level's own ZZTAGE: 14 and 7 for the federation,
    // 10 and 5 for the club.
    const Case cases[] = {
        {true, 1, "Erste Mahnung", "Zahlen Sie bitte bald.", "16.05.2024"},
        {true, 2, "Zweite Mahnung", "Zahlen Sie bitte sofort.", "09.05.2024"},
        {false, 1, "Zahlungserinnerung", "Bitte denken Sie an die Zahlung.", "12.05.2024"},
        {false, 2, "Letzte Mahnung", "Danach geben wir die Sache ab.", "07.05.2024"},
    };
    LetterQuestions none;
    ReminderPrinter reminders(*module, db(), context.settings(), none);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.federation ? "federation M" : "club M") << c.level);
        remindedRows(c.federation, {{9, QStringLiteral("2400007"), c.federation ? 7 : 123, QDate(2024, 2, 1), QDate(2024, 3, 2),
                                     money("120.00"), money("2.50"), Money(), QStringLiteral("Müller"), QStringLiteral("Jörg"),
                                     {}, QStringLiteral("Am Anger 1"), QStringLiteral("04103"), QStringLiteral("Leipzig"),
                                     c.level == 1 ? reminded : QDate(2024, 4, 15), c.level == 2 ? reminded : QDate()}});
        reminders.startRun(LetterOutput::Preview, QString());
        const size_t before = shown.size();
        ASSERT_TRUE(c.federation ? reminders.Print_VB_MahnListe(c.level, reminded, QStringLiteral("VMahnung"))
                                 : reminders.Print_VE_MahnListe(c.level, reminded, QStringLiteral("Mahnung"), 7))
            << reminders.notes().join(u'\n').toStdString();
        // Each level finds its own set, so no missing-form note is written.
        EXPECT_FALSE(reminders.notes().join(u'\n').contains(QStringLiteral("Formulardaten fehlen")))
            << reminders.notes().join(u'\n').toStdString();
        ASSERT_EQ(shown.size(), before + 1);
        const QString page = shown.back().pageText(0);
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.title))) << page.toStdString();
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.text))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Zahlungsziel:\n") + QString::fromLatin1(c.target))) << page.toStdString();
    }
}

// An invoice printed with a name that also holds a reminder set takes the invoice set.
TEST_F(InvoicePrint, AnInvoiceTakesTheInvoiceSetOfItsFormName)
{
    federationData(db()); // "Verband" R: "Verbandsrechnung", 30 days
    // The reminder sets are written first, so that a look-up by the name alone meets them first.
    const char* const statements[] = {
        "delete from T_VE_REFORM",
        "insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE, TITEL) values (7, 'Standard', 'M1', 3, 'Mahnung zum Standard')",
        "insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE, TITEL) values (7, 'Standard', 'R', 14, 'Jahresrechnung')",
        "delete from T_VB_REFORM where FORMULAR = 'Verband'",
        "insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE, TITEL) values (1, 'Verband', 'M2', 3, 'Mahnung vom Verband')",
        "insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE, TITEL) values (1, 'Verband', 'R', 30, 'Verbandsrechnung')",
    };
    for (const char* sql : statements)
        ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql))) << sql;
    InvoiceWriter writer(db(), test::keyNumbering());
    // The member invoice is written after the forms were replaced.
    const InvoiceResult member = invoice();
    const InvoiceResult club =
        writer.invoiceCharges(InvoiceLevel::Club, 7, {data.clubCharge(7, 2024, 1000, "10", "5")}, QDate(2024, 2, 1));
    // For each level: the form name, the invoice title, the reminder title that must not show, and
    // the target.
    const struct {
        bool federation;
        qint64 idRe;
        const char* form;
        const char* title;
        const char* reminderTitle;
        QDate target;
    } cases[] = {
        {false, member.idRe, "Standard", "Jahresrechnung", "Mahnung zum Standard", QDate(2024, 3, 15)},
        {true, club.idRe, "Verband", "Verbandsrechnung", "Mahnung vom Verband", QDate(2024, 3, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        InvoicePrinter run = printer();
        run.startBatch(LetterOutput::Preview, 1);
        QString form = QString::fromLatin1(c.form);
        ASSERT_EQ(c.federation ? run.Print_VB_Rechnung(c.idRe, form) : run.Print_VE_Rechnung(c.idRe, 7, form),
                  InvoicePrintResult::Printed)
            << run.notes().join(u'\n').toStdString();
        // The invoice set is found, so no note is written.
        EXPECT_TRUE(run.notes().isEmpty()) << run.notes().join(u'\n').toStdString();
        const QString page = module->frxReport().preparedPages().pageText(0);
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.title))) << page.toStdString();
        EXPECT_FALSE(page.contains(QString::fromUtf8(c.reminderTitle))) << page.toStdString();
        const QString table = c.federation ? QStringLiteral("T_VB_REKOPF") : QStringLiteral("T_VE_REKOPF");
        // The invoice set's days decide the target: 14 for the club, 30 for the federation, not
        // the reminder sets' 3.
        EXPECT_EQ(data.value(QStringLiteral("ZAHLZIEL"), QStringLiteral("select ZAHLZIEL from %1 where ID_RE = ?").arg(table),
                             {c.idRe})
                      .toDate(),
                  c.target);
    }
}

TEST_F(InvoicePrint, TheLogoComesFromTheFormAndLetterheadPaperLeavesOutSenderLogoAndFooter)
{
    // A 40 × 20 image, so the logo on the page can be told apart by its width.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // Stored as PNG bytes in every club form.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REFORM set LOGO = ?"), {Value::bytes(png)});
    const InvoiceResult result = invoice();
    // Prints the invoice on a fresh printer with or without letterhead paper and returns a copy of
    // the preview.
    const auto printedWith = [&](bool letterhead) {
        InvoicePrinter run = printer();
        // Letterhead has to be set before startBatch.
        run.letterhead = letterhead;
        run.startBatch(LetterOutput::Preview, 1);
        QString form = QStringLiteral("Standard");
        EXPECT_EQ(run.Print_VE_Rechnung(result.idRe, 7, form), InvoicePrintResult::Printed);
        return module->frxReport().preparedPages();
    };
    // Looks for an item named 'sLogo' with an image on the first page and checks its width.
    const auto logoOn = [](const reports::PreparedReport& pages) {
        for (const reports::PreparedItem& item : pages.pages.front().items)
            if (item.objectName == QLatin1String("sLogo") && !item.image.isNull())
                return item.image.width() == 40;
        return false;
    };
    // Plain paper: logo, sender line and bank line all show.
    const reports::PreparedReport full = printedWith(false);
    EXPECT_TRUE(logoOn(full));
    EXPECT_TRUE(full.pageText(0).contains(QStringLiteral("KGV Sonnenblume Süd e.V., Gartenweg 1, 01067 Dresden")));
    EXPECT_TRUE(full.pageText(0).contains(QStringLiteral("Stadtbank")));
    // On letterhead paper, logo, sender address and bank footer are left out; the recipient's
    // address stays.
    const reports::PreparedReport plain = printedWith(true);
    EXPECT_FALSE(logoOn(plain));
    EXPECT_FALSE(plain.pageText(0).contains(QStringLiteral("Gartenweg 1"))) << plain.pageText(0).toStdString();
    EXPECT_FALSE(plain.pageText(0).contains(QStringLiteral("Stadtbank")));
    EXPECT_TRUE(plain.pageText(0).contains(QStringLiteral("Jörg und Hans Müller")));
}

TEST_F(InvoicePrint, BoardLinesNameTheFirstTwoActiveBoardMembersOfTheSender)
{
    data.member(124, 7, 18);
    // Inserts a board entry. A club entry also gets ID_VE 7, since the ID_VE column and its value
    // are put into the SQL only for T_VE_VORSTAND.
    const auto board = [&](const char* table, int idMg, const char* function, const char* position, const char* zb,
                           const char* active, const char* info) {
        ExecuteIBSQL(db(), QStringLiteral("insert into %1 (%2ID_MG, FUNKTION, VPOS, ZB, AKTIV, R_INFO) values (%3?, ?, ?, ?, ?, ?)")
                               .arg(QString::fromLatin1(table),
                                    QString::fromLatin1(std::string_view(table) == "T_VE_VORSTAND" ? "ID_VE, " : ""),
                                    QString::fromLatin1(std::string_view(table) == "T_VE_VORSTAND" ? "7, " : "")),
                     {idMg, QString::fromUtf8(function), QString::fromLatin1(position), QString::fromLatin1(zb),
                      QString::fromLatin1(active), QString::fromUtf8(info)});
    };
    // A club with no board entries gets an empty first line.
    EXPECT_EQ(Get_VorstandZeilen(db(), InvoiceLevel::Member, 7).first, QString());
    // VPOS orders the entries; the second entry has position 2 and adds its R_INFO after a comma.
    board("T_VE_VORSTAND", 124, "Kassierer", "2", "J", "J", "Tel. 0351 123");
    board("T_VE_VORSTAND", 123, "Vorsitzende", "1", "J", "J", "");
    // Position 0 with AKTIV 'N': it has to stay out of the lines.
    board("T_VE_VORSTAND", 124, "Schriftführer", "0", "J", "N", "");
    // Position 0 with ZB 'N': it has to stay out as well.
    board("T_VE_VORSTAND", 123, "Gartenfachberaterin", "0", "N", "J", "");
    const BoardLines club = Get_VorstandZeilen(db(), InvoiceLevel::Member, 7);
    // Position 1 comes first, even though it was inserted after position 2.
    EXPECT_EQ(club.first, QStringLiteral("Vorsitzende: Jörg Müller"));
    EXPECT_EQ(club.second, QStringLiteral("Kassierer: Jörg Müller, Tel. 0351 123"));

    // The federation's board keeps its own names; one entry leaves the second line empty.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VB_VORSTAND (ID_VB, NAME, VORNAME, FUNKTION, VPOS, ZB, AKTIV) "
                                      "values (1, 'Schulze', 'Petra', 'Präsidentin', '1', 'J', 'J')"));
    const BoardLines federation = Get_VorstandZeilen(db(), InvoiceLevel::Club, 7);
    EXPECT_EQ(federation.first, QStringLiteral("Präsidentin: Petra Schulze"));
    // A single entry fills only the first line.
    EXPECT_EQ(federation.second, QString());
}

// An invoice collected by direct debit prints its debit text and no payment code, which would
// invite a transfer of what the debit collects; the batch counts it for its closing line.
TEST_F(InvoicePrint, ADebitInvoiceCarriesNoPaymentCode)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed";
    federationData(db());
    const InvoiceResult member = invoice();
    // 'L' marks the member invoice as a direct debit.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set ZA = 'L' where ID_RE = ?"), {member.idRe});
    InvoiceWriter writer(db(), test::keyNumbering());
    // The club pays by direct debit: its invoice is one.
    const InvoiceResult club =
        writer.invoiceCharges(InvoiceLevel::Club, 7, {data.clubCharge(7, 2024, 1000, "37", "12.35")}, QDate(2024, 2, 1));
    // The club invoice is a direct debit without being marked, since the club pays that way.
    ASSERT_EQ(data.value(QStringLiteral("ZA"), QStringLiteral("select ZA from T_VB_REKOPF where ID_RE = ?"), {club.idRe})
                  .toString(),
              QStringLiteral("L"));

    InvoicePrinter run = printer();
    run.startBatch(LetterOutput::File, 2, samples);
    QString memberForm = QStringLiteral("Standard"), clubForm = QStringLiteral("Verband");
    ASSERT_EQ(run.Print_VE_Rechnung(member.idRe, 7, memberForm), InvoicePrintResult::Printed);
    ASSERT_EQ(run.Print_VB_Rechnung(club.idRe, clubForm), InvoicePrintResult::Printed) << run.notes().join(u'\n').toStdString();
    EXPECT_TRUE(run.notes().isEmpty()) << run.notes().join(u'\n').toStdString();
    // Both debit invoices were printed without a code and are counted.
    EXPECT_EQ(run.debitWithoutCodeCount(), 2);
    // The closing line uses the plural for a count of 2.
    EXPECT_EQ(DebitWithoutCodeText(run.debitWithoutCodeCount()),
              QStringLiteral("Bei 2 Lastschrift-Rechnungen wurde kein Zahlungscode gedruckt."));
    ASSERT_EQ(run.files().size(), 2);
    for (const QString& file : run.files()) {
        SCOPED_TRACE(file.toStdString());
        const QString text = pdfText(file);
        // Each debit letter says the amount will be collected, and shows no code or code caption.
        EXPECT_TRUE(text.contains(QStringLiteral("Die Rechnung wird per Lastschrift eingezogen."))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("GiroCode")));
        EXPECT_FALSE(text.contains(QStringLiteral("Reportname"))) << "a letter names no definition";
        EXPECT_TRUE(qrCodesIn(file, m_out.path()).isEmpty());
    }

    // Paid by transfer, the same club invoice carries its code again.
    ExecuteIBSQL(db(), QStringLiteral("update T_VB_REKOPF set ZA = 'Ü' where ID_RE = ?"), {club.idRe});
    InvoicePrinter transfer = printer();
    transfer.startBatch(LetterOutput::File, 1, samples);
    ASSERT_EQ(transfer.Print_VB_Rechnung(club.idRe, clubForm), InvoicePrintResult::Printed);
    EXPECT_EQ(transfer.debitWithoutCodeCount(), 0);
    const QList<QByteArray> codes = qrCodesIn(transfer.files().front(), m_out.path());
    ASSERT_EQ(codes.size(), 1);
    // 37 × 12.35 = 456.95.
    EXPECT_EQ(test::codeAmount(codes.front()), QStringLiteral("456.95"));

    // Without the code setting nothing is left out, so nothing is counted.
    context.settings().WriteItem(QStringLiteral("QEL"), QStringLiteral("GIROCODE"), false);
    InvoicePrinter off = printer();
    off.startBatch(LetterOutput::Preview, 1);
    ASSERT_EQ(off.Print_VE_Rechnung(member.idRe, 7, memberForm), InvoicePrintResult::Printed);
    EXPECT_EQ(off.debitWithoutCodeCount(), 0);
    // No closing line for a count of 0.
    EXPECT_EQ(DebitWithoutCodeText(0), QString());
    // The singular for a count of 1.
    EXPECT_EQ(DebitWithoutCodeText(1), QStringLiteral("Bei 1 Lastschrift-Rechnung wurde kein Zahlungscode gedruckt."));
}

} // namespace qel
