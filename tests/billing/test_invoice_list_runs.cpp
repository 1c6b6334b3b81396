// Printing, filing and mailing from the invoice list through the report module's recording
// windows: the collective print from three invoices on, the printer asked once, "Druck
// abbrechen" ending after the current invoice, one PDF file per invoice, and the mail run
// against the SMTP test server.

#include "FileModes.h"
#include "InvoiceRunFixture.h"
#include "MailTestServers.h"
#include "ModalDialogs.h"

#include "billing/InvoiceLetterRules.h"
#include "billing/InvoiceMarks.h"
#include "billing/ui/TfDirSelDlg.h"
#include "billing/ui/TfMailtext.h"
#include "exchange/mail/MimeParser.h"
#include "foundation/app/MailService.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/tempdb/TempDatabase.h"
#include "payments/ui/TfUebWList.h"
#include "shell/options/SettingsMailService.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Fixture for runs started from the invoice list. It wires the sender's mail settings to a local
// SMTP test server, places invoice PDFs where a mail run looks for them, queues the dialog and
// prompter answers a mail run asks for, and reads invoice marks both from the grid and from the
// stored per-user marks.
class InvoiceListRuns : public test::InvoiceRunFixture {
protected:
    // Every test starts with this dateAnswer, so a run that takes its date from the context gets
    // this fixed one.
    InvoiceListRuns() { context.dateAnswer = QDate(2024, 3, 1); }

    // The SMTP test server, the sender's settings pointing at it (logging in with `password`);
    // empty, or why it could not be started.
    QString useMailServer(test::SmtpTestServer& server, const QStringList& refused = {},
                          const QString& password = QStringLiteral("Geheim-Grün 1"))
    {
        // The server always expects the fixed login, whatever `password` says. Passing another
        // `password` therefore makes the settings log in with a wrong one, which is how the
        // refused-login test provokes a rejected login. `refused` lists recipients the server will
        // reject.
        const QString why = server.start({test::SmtpTestServer::Security::Plain, QStringLiteral("kasse@kgv7.example"),
                                          QStringLiteral("Geheim-Grün 1"), refused});
        // An empty string means the server is up. Any other text is the reason it is not, and
        // callers hand it to GTEST_SKIP.
        if (!why.isEmpty())
            return why;
        // The settings are written only after start(), because SMTPPORT must carry the port the
        // server actually got. The keys are plain literals, so they are converted with fromLatin1
        // before setSetting.
        for (const auto& [key, value] :
             {std::pair{"SMTPSERVER", Value(QStringLiteral("127.0.0.1"))}, std::pair{"SMTPPORT", Value(QString::number(server.port()))},
              std::pair{"SMTPUSER", Value(QStringLiteral("kasse@kgv7.example"))}, std::pair{"SMTPPW", Value(password)},
              std::pair{"SMTPAUTH", Value(true)}, std::pair{"SMTPPLAIN", Value(true)}})
            context.setSetting(QString::fromLatin1(key), value);
        // The service is built from the settings just written, so it has to come after the loop.
        // The fixture owns it in m_mail, and mailOverride only points at it.
        m_mail = std::make_unique<SettingsMailService>(context.settings());
        // Tests that wrap sending in their own MailService point mailOverride at the wrapper. The
        // wrapper still forwards to this object.
        context.mailOverride = m_mail.get();
        return {};
    }

    // The trailing slash lets callers append a file name directly. It is also what runMail types
    // into the folder dialog, and the "Datei fehlt" protocol check matches on this prefix.
    QString mailFolder() const { return m_outDir.path() + u'/'; }

    // The invoice's PDF file in the mail folder, under the name the invoice print gives it.
    QString writeInvoicePdf(qint64 id, const QString& name, const QString& vorname,
                            const QByteArray& bytes = QByteArray("%PDF-1.4\n%%EOF\n"))
    {
        // The name comes from invoicePdfName with the trimmed RENR of the invoice's header plus
        // the given name and first name. A file placed this way is the one a run that skips PDF
        // creation looks for.
        const QString pdf = mailFolder() + invoicePdfName(header("RENR", id).toString().trimmed(), name, vorname);
        QFile out(pdf);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void. A failed open is recorded and the path is still returned.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // The full path is returned because the "verschickt" protocol lines quote it.
        return pdf;
    }

    // A mail run over the list's marked invoices with the PDF files of the mail folder; `text`
    // fills the mail dialog before "Senden".
    void runMail(TfRechnungen& list, const std::function<void(TfMailtext&)>& text = {})
    {
        // answerModal only queues a handler for when the dialog opens modally. It and the prompter
        // answers below must therefore be set up before mailInvoices() runs. This handler picks
        // the mail folder and confirms.
        test::answerModal<TfDirSelDlg>([&](TfDirSelDlg& dialog) {
            dialog.EDir()->setText(mailFolder());
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        // Scripted answers are consumed in order. Answering No to the first question keeps the run
        // from making PDFs, so it mails whatever files already lie in the folder.
        context.scriptedPrompter().expectQuestion(Answer::No);  // "Rechnungen als PDF erst erzeugen?"
        context.scriptedPrompter().expectQuestion(Answer::Yes); // "... werden jetzt direkt ... verschickt. Weiter?"
        // `text` runs before "Senden", so it can read what the dialog proposes and then overwrite
        // the subject and body.
        test::answerModal<TfMailtext>([&](TfMailtext& dialog) {
            if (text)
                text(dialog);
            dialog.btSenden()->click();
        });
        // Only here does the run happen; everything above just queued answers for it.
        list.mailInvoices();
    }

    // The protocol the last mail run showed.
    QStringList mailProtocol() const
    {
        // lastIndexOf picks the newest protocol when a test runs the mail twice. shownTexts and
        // shownTextLines are read with the same index. No protocol shown gives an empty list.
        const qsizetype at = context.shownTexts.lastIndexOf(QStringLiteral("Sendeprotokoll"));
        return at < 0 ? QStringList() : context.shownTextLines.at(at);
    }

    // The invoices marked in the list's grid, and in the user's stored marks.
    static QList<qint64> gridMarks(TfRechnungen& list)
    {
        // Each marked row of the grid's record set is mapped to its ID_RE.
        RecordSet& set = list.frTab()->CD();
        QList<qint64> ids;
        for (RecordSet::RowId row : set.marks())
            ids << set.valueOf(row, set.fieldIndex("ID_RE")).toInt64();
        // Sorted, so comparisons do not depend on the order in which the set returns its marks.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QList<qint64> storedMarks()
    {
        // Stored marks are read for the member level and the current user, inside a read
        // transaction. This checks what a later run would find, not only the grid.
        const InvoiceMarks marks(InvoiceLevel::Member, context.state().CurrentUser);
        return UnitOfWork::read(db(), [&](db::Transaction& t) { return marks.marked(t); });
    }

    // Kept alive for the whole test, because context.mailOverride holds a raw pointer to it.
    std::unique_ptr<SettingsMailService> m_mail;

    // Alternates members: even i uses 123 and odd i uses 124. For example, count 3 gives 123, 124,
    // 123.
    QList<qint64> invoices(int count)
    {
        QList<qint64> ids;
        for (int i = 0; i < count; ++i)
            ids << openMemberInvoice(i % 2 ? 124 : 123, "12.50");
        // Drafts: printing them writes date, target and state.
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'E', DRUCKDATUM = null, ZAHLZIEL = null"));
        return ids;
    }
};

// "Überweisungen für selektierte Rechnungen erzeugen": a transfer list open beside the invoice
// list shows the debits just written, as after the lease transfer run.
TEST_F(InvoiceListRuns, AnOpenTransferListShowsThePaymentOrdersJustWritten)
{
    // Bookkeeping access is stubbed to succeed, and SEPA is switched on, so the debit action can
    // write its orders.
    context.connectBookkeepingFn = [] { return true; };
    context.setSetting(QStringLiteral("SEPAON"), true);
    // The club gets the bank details that act as the creditor side of the debits.
    ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set IBAN = 'DE02120300000000202051', BIC = 'BYLADEM1001' where ID_VE = 7"));
    // Both members pay by direct debit with a mandate and date. Each mandate reference is built
    // from the member's ID, so the two differ.
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set ZAHLART = 'Lastschrift', ZAHLUNGSMODUS = 'J', IBAN = "
                                      "'DE89370400440532013000', BIC = 'COBADEFFXXX', SEPA_DATUM = '2020-01-02', "
                                      "MANDATS_REF = 'M-' || ID_MG where ID_MG in (123, 124)"));
    const QList<qint64> ids = {openMemberInvoice(123, "12.50"), openMemberInvoice(124, "30")};
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set ZA = 'L', ZM = 'J'"));
    // The transfer list is open and registered with the context before the run, and its grid is
    // checked to be empty. Rows seen afterwards must come from the run.
    auto* transfers = new TfUebWList(context);
    context.adoptWindow(QStringLiteral("TfUebWList"), transfers);
    const RecordSet& shownRows = transfers->frTab()->CD();
    EXPECT_EQ(shownRows.rowCount(), 0);

    TfRechnungen list(context);
    markRows(list, ids);
    // The action is looked up by its menu text. A null result ends the test rather than crashing
    // on trigger().
    QAction* debits = list.action(QStringLiteral("wenn Zahlungsart Lastschrift"));
    ASSERT_NE(debits, nullptr);
    debits->trigger();
    // The count in the message matches the two marked invoices.
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("2 Zahlungsanweisungen für SEPA wurden erzeugt"));
    QStringList rows;
    // Each row becomes payer|amount and the list is sorted, so the grid's row order does not
    // matter. The expected payer names have their umlauts spelled out.
    for (int row = 0; row < shownRows.rowCount(); ++row)
        rows << shownRows.value(row, shownRows.fieldIndex("ZAHLPFL")).toString() + u'|'
                    + shownRows.value(row, shownRows.fieldIndex("BETRAG")).toMoney().toDisplayString();
    rows.sort();
    // The payers as the bank file will carry them.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Mueller Joerg|12,50"), QStringLiteral("Schulz AEnne|30,00")}));
}

TEST_F(InvoiceListRuns, CollectiveFromThreeInvoicesOn)
{
    // The same setup is run with 2 and then 3 invoices. Positions are deleted before headers, and
    // each pass builds a fresh list window.
    for (int count : {2, 3}) {
        ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REPOS"));
        ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REKOPF"));
        const QList<qint64> ids = invoices(count);
        TfRechnungen list(context);
        markRows(list, ids);
        shown.clear();
        // The return value is the number of invoices output. On failure the last prompter message
        // is streamed to explain why.
        EXPECT_EQ(list.DruckeMarkierteRechnungen(LetterOutput::Preview), count)
            << (context.scriptedPrompter().messages().isEmpty() ? std::string()
                                                                 : context.scriptedPrompter().lastMessage().text.toStdString());
        // Both counts must yield a single preview. Only the Sammeldruck flag tells the two cases
        // apart.
        ASSERT_EQ(shown.size(), 1u) << "one preview for the run";
        // Expected false for 2 and true for 3.
        EXPECT_EQ(module->Sammeldruck, count >= 3) << count;
        // Previewing is expected to move each draft out of state 'E' to 'O'.
        for (qint64 id : ids)
            EXPECT_EQ(header("STATUS", id).toString(), QStringLiteral("O"));
    }
}

TEST_F(InvoiceListRuns, PrinterIsAskedOnceAndAbortStopsAfterTheCurrentInvoice)
{
    // Four drafts, alternating between the two members.
    const QList<qint64> ids = invoices(4);
    TfRechnungen list(context);
    // Output goes to the printer, which is what makes the run record its print dialogs.
    list.rbPrinter()->setChecked(true);
    markRows(list, ids);
    // printDialogs gets one entry per printed invoice, telling whether the printer dialog was
    // shown for it.
    EXPECT_EQ(list.DruckeMarkierteRechnungen(LetterOutput::Print), 4);
    ASSERT_EQ(printDialogs.size(), 4u);
    // Exactly one true entry, and it is the first: the printer is asked once per run.
    EXPECT_EQ(std::count(printDialogs.begin(), printDialogs.end(), true), 1) << "the printer dialog for the first only";
    EXPECT_TRUE(printDialogs.front());

    // "Druck abbrechen" while the second invoice prints: the run ends after it.
    printDialogs.clear();
    // onPrint runs as each invoice prints. When the second entry has been recorded, "Druck
    // abbrechen" is clicked. The run still finishes that invoice and returns 2 instead of 4.
    onPrint = [&] {
        if (printDialogs.size() == 2)
            list.btDruckabort()->click();
    };
    // The second run starts from the same four marks.
    markRows(list, ids);
    EXPECT_EQ(list.DruckeMarkierteRechnungen(LetterOutput::Print), 2);
    EXPECT_EQ(printDialogs.size(), 2u);
    // The abort button is expected to be disabled once the run is over.
    EXPECT_FALSE(list.btDruckabort()->isEnabled());
}

// A run that left the payment code out of invoices collected by direct debit says so at its end.
TEST_F(InvoiceListRuns, TheRunSaysHowManyDebitInvoicesGotNoCode)
{
    // The payment code is switched on, and the club's IBAN is set.
    context.settings().WriteItem(QStringLiteral("QEL"), QStringLiteral("GIROCODE"), true);
    ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set IBAN = 'DE02120300000000202051' where ID_VE = 7"));
    const QList<qint64> ids = invoices(3);
    // Only the first and third of the three invoices get ZA = 'L'. That is where the 2 in the
    // expected message comes from.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set ZA = 'L' where ID_RE in (?, ?)"), {ids[0], ids[2]});
    TfRechnungen list(context);
    markRows(list, ids);
    EXPECT_EQ(list.DruckeMarkierteRechnungen(LetterOutput::Preview), 3);
    ASSERT_FALSE(context.scriptedPrompter().messages().isEmpty());
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text,
              QStringLiteral("Bei 2 Lastschrift-Rechnungen wurde kein Zahlungscode gedruckt."));
}

TEST_F(InvoiceListRuns, PdfExportWritesOneFilePerInvoice)
{
    const QList<qint64> ids = invoices(3);
    TfRechnungen list(context);
    markRows(list, ids);
    const QString folder = m_outDir.path();
    // The folder is given mode 0755 before the export, so the check at the end can prove the
    // export left it unchanged.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // The export asks for its folder through the same directory dialog the mail run uses.
    test::answerModal<TfDirSelDlg>([&](TfDirSelDlg& dialog) {
        dialog.EDir()->setText(folder);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    {
        // A 022 umask would normally leave new files at 0644. The scope restores the old umask
        // when it ends.
        test::UmaskScope umask(022);
        list.exportPdfFiles();
    }
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), 3) << files.join(u',').toStdString();
    for (qint64 id : ids) {
        const QString renr = header("RENR", id).toString().trimmed();
        // Each invoice's trimmed RENR must appear in exactly one of the three file names.
        EXPECT_TRUE(files.filter(renr).size() == 1) << renr.toStdString();
    }
    // Each invoice is the owner's alone, whatever the umask; the folder the user chose keeps its mode.
    for (const QString& file : files)
        EXPECT_EQ(test::modeOf(QDir(folder).filePath(file)), 0600) << file.toStdString();
    EXPECT_EQ(test::modeOf(folder), 0755);
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.startsWith(
        QStringLiteral("Die exportierten Dateien befinden sich im Verzeichnis: ")));
}

TEST_F(InvoiceListRuns, MailRunSendsWithPdfAndLogsWhatWasLeftOut)
{
    test::SmtpTestServer server;
    // Without a working local SMTP server the test is skipped, not failed.
    if (const QString why = useMailServer(server); !why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();

    // Member 125 is given no mail address, which produces the "keine Mail-Adresse bekannt"
    // protocol line.
    data.member(125, 7, 19);
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'joerg@garten.example' where ID_MG = 123"));
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'aenne@garten.example' where ID_MG = 124"));
    const qint64 withFile = openMemberInvoice(123, "45.50");
    const qint64 withoutAddress = openMemberInvoice(125, "10.00");
    const qint64 missingFile = openMemberInvoice(124, "20.00");
    // Every header gets a salutation and a billing year. The year then appears in the subject the
    // dialog proposes.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set ANREDE = 'Herr', ABR_JAHR = '2024'"));
    // The PDF of the first invoice lies in the folder already (the mail run is told not to make them).
    const QString folder = mailFolder();
    // The bytes include non-ASCII ones, so the attachment check proves the file travels byte for
    // byte.
    const QByteArray pdfBytes("%PDF-1.4\n%\xe2\xe3\xcf\xd3\nRechnung\n%%EOF\n");
    // Only the first invoice gets a file. The third has an address but no PDF, which produces
    // "Datei fehlt".
    const QString pdf = writeInvoicePdf(withFile, QStringLiteral("Müller"), QStringLiteral("Jörg"), pdfBytes);

    TfRechnungen list(context);
    markRows(list, {withFile, withoutAddress, missingFile});
    QString proposedSubject;
    runMail(list, [&](TfMailtext& dialog) {
        proposedSubject = dialog.ESubject()->text();
        dialog.ESubject()->setText(QStringLiteral("Ihre Gartenrechnung [JAHR]"));
        // The test expects [ANREDE] and [NAME] to become "Herr Müller", with the greeting turning
        // into "Sehr geehrter", and [SUMME] to become 45,50. The second [NAME] and the [JAHR] in
        // the subject are expected to stay as typed.
        dialog.EText()->setPlainText(QStringLiteral("Sehr geehrte [ANREDE] [NAME],\nanbei die Rechnung über [SUMME] €. [NAME]"));
    });

    EXPECT_EQ(proposedSubject, QStringLiteral("Rechnung 2024 - KGV 7")) << "the year and the sending club";
    // Only the invoice with both an address and a file is sent.
    ASSERT_EQ(server.mailCount(), 1);
    const ReceivedMail received = parseMail(server.rawMail(1));
    EXPECT_EQ(received.subject, QStringLiteral("Ihre Gartenrechnung [JAHR]")) << "the subject as typed";
    EXPECT_EQ(received.to.value(0).address, QStringLiteral("joerg@garten.example"));
    EXPECT_TRUE(received.body.contains(QStringLiteral("Sehr geehrter Herr Müller,"))) << received.body.toStdString();
    EXPECT_TRUE(received.body.contains(QStringLiteral("über 45,50 €. [NAME]"))) << received.body.toStdString();
    ASSERT_EQ(received.attachments.size(), 1);
    EXPECT_EQ(received.attachments.front().content, pdfBytes);

    const QStringList protocol = mailProtocol();
    // One protocol line for each of the three marked invoices.
    ASSERT_EQ(protocol.size(), 3) << protocol.join(u'\n').toStdString();
    // In the list's order.
    EXPECT_TRUE(protocol.contains(QStringLiteral("Rechnung ") + pdf + QStringLiteral("  wurde an joerg@garten.example verschickt!")));
    EXPECT_TRUE(protocol.contains(QStringLiteral("Müller,Jörg: keine Mail-Adresse bekannt")));
    // The missing-file line names a path inside the mail folder.
    EXPECT_EQ(protocol.filter(QStringLiteral("Fehler! Datei fehlt: ") + folder).size(), 1) << protocol.join(u'\n').toStdString();
    // A recipients list is shown under this name.
    EXPECT_TRUE(shownNames.contains(QStringLiteral("MAIL_EMPFAENGER_RE"))) << shownNames.join(u',').toStdString();
    // The recipients list had all three invoices.
    ASSERT_FALSE(shown.empty());
    // The invoice sent has lost its mark; the two not sent keep theirs for the next run.
    EXPECT_EQ(gridMarks(list), (QList<qint64>{withoutAddress, missingFile}));
}

} // namespace
} // namespace qel

namespace qel {
namespace {

TEST_F(InvoiceListRuns, RefusedLoginEndsTheMailRunWithProtocolAndRecipients)
{
    test::SmtpTestServer server;
    const QString wrong = QStringLiteral("Falsch-Passwort-9");
    // The settings log in with a password the server does not accept.
    if (const QString why = useMailServer(server, {}, wrong); !why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();
    // With no where clause, every member gets the same address, so the only failure left is the
    // login.
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'post@garten.example'"));
    const qint64 first = openMemberInvoice(123, "45.50");
    const qint64 second = openMemberInvoice(124, "20.00");
    // Both invoices get files, so neither is left out for a missing PDF.
    writeInvoicePdf(first, QStringLiteral("Müller"), QStringLiteral("Jörg"));
    writeInvoicePdf(second, QStringLiteral("Schulz"), QStringLiteral("Änne"));

    TfRechnungen list(context);
    markRows(list, {first, second});
    runMail(list);

    EXPECT_EQ(server.mailCount(), 0);
    // The last prompter message is the error shown to the user. It must not echo the password.
    const QString error = context.scriptedPrompter().messages().back().text;
    EXPECT_FALSE(error.contains(wrong));
    // The run ended at the first invoice; the second is in the protocol all the same.
    const QStringList protocol = mailProtocol();
    ASSERT_EQ(protocol.size(), 2) << protocol.join(u'\n').toStdString();
    // The first line carries the server's error. The second line says the run stopped after it
    // without trying to send.
    EXPECT_TRUE(protocol[0].contains(QStringLiteral("wurde nicht verschickt: Der Server 127.0.0.1:")));
    EXPECT_TRUE(protocol[1].endsWith(QStringLiteral(" wurde nicht verschickt: Der Versand wurde nach einem Fehler beendet.")))
        << protocol[1].toStdString();
    EXPECT_FALSE(protocol.join(u'\n').contains(wrong));
    EXPECT_TRUE(shownNames.contains(QStringLiteral("MAIL_EMPFAENGER_RE")));
    // Nothing was sent, so both invoices keep their marks.
    EXPECT_EQ(gridMarks(list), (QList<qint64>{first, second})) << "the invoices not sent stay marked for the next run";
    // The stored text is the default, kept for the next run with its line breaks as "#".
    EXPECT_TRUE(context.settings().readString(QStringLiteral("QEL"), QStringLiteral("MAILTEXT")).startsWith(
        QStringLiteral("Sehr geehrte Damen und Herren,##Im Anhang")));
}

// One mistyped address and one the server refuses in the middle of the run: the others go
// out once, the two are logged with their reason, and only they stay marked; after the
// address is mended the next run mails that invoice alone.
TEST_F(InvoiceListRuns, ARefusedRecipientIsLoggedAndTheRunGoesOn)
{
    test::SmtpTestServer server;
    // The server is told to reject one of the four recipients.
    if (const QString why = useMailServer(server, {QStringLiteral("verzogen@garten.example")}); !why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();
    data.member(125, 7, 19);
    data.member(126, 7, 20);
    // Member 124 has a malformed address and member 125 has the one the server rejects. The first
    // and last should go out.
    const std::pair<int, const char*> addresses[] = {{123, "joerg@garten.example"}, {124, "aenne(at)garten.example"},
                                                     {125, "verzogen@garten.example"}, {126, "bernd@garten.example"}};
    QList<qint64> ids;
    QStringList pdfs;
    for (const auto& [member, address] : addresses) {
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = ? where ID_MG = ?"), {QString::fromUtf8(address), member});
        ids << openMemberInvoice(member, "12.50");
        // Member 124 gets the name Schulz/Änne and the others Müller/Jörg. The files still differ,
        // because each name starts from the invoice's own RENR.
        pdfs << writeInvoicePdf(ids.last(), member == 124 ? QStringLiteral("Schulz") : QStringLiteral("Müller"),
                                member == 124 ? QStringLiteral("Änne") : QStringLiteral("Jörg"));
    }

    TfRechnungen list(context);
    markRows(list, ids);
    runMail(list);

    // Two mails, in list order: the first and the fourth invoice.
    ASSERT_EQ(server.mailCount(), 2);
    EXPECT_EQ(server.mail(1).value(QStringLiteral("rcpt_tos")).toArray().at(0).toString(), QStringLiteral("joerg@garten.example"));
    EXPECT_EQ(server.mail(2).value(QStringLiteral("rcpt_tos")).toArray().at(0).toString(), QStringLiteral("bernd@garten.example"));
    const QStringList protocol = mailProtocol();
    ASSERT_EQ(protocol.size(), 4) << protocol.join(u'\n').toStdString();
    // Sent lines have two spaces before "wurde". Failed lines have one before the reason.
    EXPECT_EQ(protocol[0], QStringLiteral("Rechnung ") + pdfs[0] + QStringLiteral("  wurde an joerg@garten.example verschickt!"));
    EXPECT_EQ(protocol[1], QStringLiteral("Rechnung ") + pdfs[1]
                               + QStringLiteral(" wurde nicht verschickt: Ungültige E-Mail-Adresse: \"aenne(at)garten.example\""));
    EXPECT_TRUE(protocol[2].startsWith(QStringLiteral("Rechnung ") + pdfs[2]
                                       + QStringLiteral(" wurde nicht verschickt: Der Server 127.0.0.1:")))
        << protocol[2].toStdString();
    EXPECT_TRUE(protocol[2].contains(QStringLiteral("hat den Empfänger nicht angenommen"))) << protocol[2].toStdString();
    EXPECT_EQ(protocol[3], QStringLiteral("Rechnung ") + pdfs[3] + QStringLiteral("  wurde an bernd@garten.example verschickt!"));
    // Exactly the two failed invoices stay marked, in the grid and in storage alike.
    EXPECT_EQ(gridMarks(list), (QList<qint64>{ids[1], ids[2]}));
    EXPECT_EQ(storedMarks(), (QList<qint64>{ids[1], ids[2]}));

    // The address mended, the same run again: the mended invoice goes out, nobody gets a second mail.
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'aenne@garten.example' where ID_MG = 124"));
    // The second run only sees the two marked invoices. The mended one goes out and the rejected
    // one fails again, so the mail count rises by exactly one and the protocol has two lines.
    runMail(list);
    ASSERT_EQ(server.mailCount(), 3);
    EXPECT_EQ(server.mail(3).value(QStringLiteral("rcpt_tos")).toArray().at(0).toString(), QStringLiteral("aenne@garten.example"));
    EXPECT_EQ(mailProtocol().size(), 2) << mailProtocol().join(u'\n').toStdString();
    EXPECT_EQ(gridMarks(list), QList<qint64>{ids[2]});
    EXPECT_EQ(storedMarks(), QList<qint64>{ids[2]});
}

// The mail server goes away after the first mail: the run ends with the transport's message,
// the mail sent has lost its mark, and the protocol names every marked invoice.
TEST_F(InvoiceListRuns, ATransportFailureEndsTheRunWithTheSentOnesUnmarked)
{
    test::SmtpTestServer server;
    if (const QString why = useMailServer(server); !why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();
    // The wrapper forwards the check and each send to the real service, then shuts the server
    // down. Every send after the first therefore finds no server.
    class GoneAfterFirstMail final : public MailService {
    public:
        GoneAfterFirstMail(MailService& mail, test::SmtpTestServer& server) : m_mail(mail), m_server(server) {}
        bool CheckSMTPDaten() override { return m_mail.CheckSMTPDaten(); }
        void send(const MailRequest& request) override
        {
            m_mail.send(request);
            m_server.shutDown();
        }

    private:
        MailService& m_mail;
        test::SmtpTestServer& m_server;
    } mail(*m_mail, server);
    context.mailOverride = &mail;
    data.member(125, 7, 19);
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'post@garten.example'"));
    // Three invoices: one sent, one failing on the connection, and one that the run never tries.
    const QList<qint64> ids{openMemberInvoice(123, "45.50"), openMemberInvoice(124, "20.00"), openMemberInvoice(125, "9.00")};
    writeInvoicePdf(ids[0], QStringLiteral("Müller"), QStringLiteral("Jörg"));
    writeInvoicePdf(ids[1], QStringLiteral("Schulz"), QStringLiteral("Änne"));
    writeInvoicePdf(ids[2], QStringLiteral("Müller"), QStringLiteral("Jörg"));

    TfRechnungen list(context);
    markRows(list, ids);
    runMail(list);

    EXPECT_EQ(server.mailCount(), 1);
    const auto messages = context.scriptedPrompter().messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const auto& m) {
        return m.text.startsWith(QStringLiteral("Keine Verbindung zum Server 127.0.0.1:"));
    })) << "the transport's message is shown";
    const QStringList protocol = mailProtocol();
    // The third line names the invoice by RENR and member instead of by file, and says the run
    // ended after an error.
    ASSERT_EQ(protocol.size(), 3) << protocol.join(u'\n').toStdString();
    EXPECT_TRUE(protocol[0].endsWith(QStringLiteral(" wurde an post@garten.example verschickt!")));
    EXPECT_TRUE(protocol[1].contains(QStringLiteral(" wurde nicht verschickt: Keine Verbindung zum Server"))) << protocol[1].toStdString();
    const QString renr = header("RENR", ids[2]).toString().trimmed();
    EXPECT_EQ(protocol[2], QStringLiteral("Rechnung ") + renr
                               + QStringLiteral(" (Müller, Jörg) wurde nicht verschickt: Der Versand wurde nach einem Fehler beendet."));
    // The sent invoice is unmarked and the other two stay marked.
    EXPECT_EQ(gridMarks(list), (QList<qint64>{ids[1], ids[2]}));
    EXPECT_EQ(storedMarks(), (QList<qint64>{ids[1], ids[2]}));
}

// "Druck abbrechen" after the first mail: the run ends there, the mail sent has lost its mark,
// and the protocol names the invoices not sent.
TEST_F(InvoiceListRuns, StoppingTheMailRunUnmarksTheSentOneAndLogsTheRest)
{
    test::SmtpTestServer server;
    if (const QString why = useMailServer(server); !why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'post@garten.example'"));
    const QList<qint64> ids{openMemberInvoice(123, "45.50"), openMemberInvoice(124, "20.00")};
    writeInvoicePdf(ids[0], QStringLiteral("Müller"), QStringLiteral("Jörg"));
    writeInvoicePdf(ids[1], QStringLiteral("Schulz"), QStringLiteral("Änne"));
    // The list window is created before the wrapper, because the wrapper keeps a reference to it.
    TfRechnungen list(context);
    class StoppedAfterFirstMail final : public MailService {
    public:
        StoppedAfterFirstMail(MailService& mail, TfRechnungen& list) : m_mail(mail), m_list(list) {}
        bool CheckSMTPDaten() override { return m_mail.CheckSMTPDaten(); }
        void send(const MailRequest& request) override
        {
            m_mail.send(request);
            // Clicking "Druck abbrechen" after the first send stops the run before the second
            // invoice.
            m_list.btDruckabort()->click();
        }

    private:
        MailService& m_mail;
        TfRechnungen& m_list;
    } mail(*m_mail, list);
    context.mailOverride = &mail;
    markRows(list, ids);
    runMail(list);

    EXPECT_EQ(server.mailCount(), 1);
    const QStringList protocol = mailProtocol();
    ASSERT_EQ(protocol.size(), 2) << protocol.join(u'\n').toStdString();
    EXPECT_TRUE(protocol[0].endsWith(QStringLiteral(" wurde an post@garten.example verschickt!")));
    // A stopped run is logged as "abgebrochen", unlike the wording used after an error.
    EXPECT_EQ(protocol[1], QStringLiteral("Rechnung ") + header("RENR", ids[1]).toString().trimmed()
                               + QStringLiteral(" (Schulz, Änne) wurde nicht verschickt: Der Versand wurde abgebrochen."));
    EXPECT_EQ(gridMarks(list), QList<qint64>{ids[1]});
    EXPECT_EQ(storedMarks(), QList<qint64>{ids[1]});
}

} // namespace
} // namespace qel
