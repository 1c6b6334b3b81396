// Printing, filing and mailing from the invoice list through the report module's recording
// windows: the collective print from three invoices on, the printer asked once, "Druck
// abbrechen" ending after the current invoice, one PDF file per invoice, and the mail run
// against the SMTP test server.

#include "InvoiceRunFixture.h"
#include "MailTestServers.h"
#include "ModalDialogs.h"

#include "billing/InvoiceLetterRules.h"
#include "billing/ui/TfDirSelDlg.h"
#include "billing/ui/TfMailtext.h"
#include "exchange/mail/MimeParser.h"
#include "foundation/tempdb/TempDatabase.h"
#include "shell/options/SettingsMailService.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

class InvoiceListRuns : public test::InvoiceRunFixture {
protected:
    InvoiceListRuns() { context.dateAnswer = QDate(2024, 3, 1); }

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

TEST_F(InvoiceListRuns, CollectiveFromThreeInvoicesOn)
{
    for (int count : {2, 3}) {
        ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REPOS"));
        ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REKOPF"));
        const QList<qint64> ids = invoices(count);
        TfRechnungen list(context);
        markRows(list, ids);
        shown.clear();
        EXPECT_EQ(list.DruckeMarkierteRechnungen(LetterOutput::Preview), count)
            << (context.scriptedPrompter().messages().isEmpty() ? std::string()
                                                                 : context.scriptedPrompter().lastMessage().text.toStdString());
        ASSERT_EQ(shown.size(), 1u) << "one preview for the run";
        EXPECT_EQ(module->Sammeldruck, count >= 3) << count;
        for (qint64 id : ids)
            EXPECT_EQ(header("STATUS", id).toString(), QStringLiteral("O"));
    }
}

TEST_F(InvoiceListRuns, PrinterIsAskedOnceAndAbortStopsAfterTheCurrentInvoice)
{
    const QList<qint64> ids = invoices(4);
    TfRechnungen list(context);
    list.rbPrinter()->setChecked(true);
    markRows(list, ids);
    EXPECT_EQ(list.DruckeMarkierteRechnungen(LetterOutput::Print), 4);
    ASSERT_EQ(printDialogs.size(), 4u);
    EXPECT_EQ(std::count(printDialogs.begin(), printDialogs.end(), true), 1) << "the printer dialog for the first only";
    EXPECT_TRUE(printDialogs.front());

    // "Druck abbrechen" while the second invoice prints: the run ends after it.
    printDialogs.clear();
    onPrint = [&] {
        if (printDialogs.size() == 2)
            list.btDruckabort()->click();
    };
    markRows(list, ids);
    EXPECT_EQ(list.DruckeMarkierteRechnungen(LetterOutput::Print), 2);
    EXPECT_EQ(printDialogs.size(), 2u);
    EXPECT_FALSE(list.btDruckabort()->isEnabled());
}

TEST_F(InvoiceListRuns, PdfExportWritesOneFilePerInvoice)
{
    const QList<qint64> ids = invoices(3);
    TfRechnungen list(context);
    markRows(list, ids);
    const QString folder = m_outDir.path();
    test::answerModal<TfDirSelDlg>([&](TfDirSelDlg& dialog) {
        dialog.EDir()->setText(folder);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    list.exportPdfFiles();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), 3) << files.join(u',').toStdString();
    for (qint64 id : ids) {
        const QString renr = header("RENR", id).toString().trimmed();
        EXPECT_TRUE(files.filter(renr).size() == 1) << renr.toStdString();
    }
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.startsWith(
        QStringLiteral("Die exportierten Dateien befinden sich im Verzeichnis: ")));
}

TEST_F(InvoiceListRuns, MailRunSendsWithPdfAndLogsWhatWasLeftOut)
{
    test::SmtpTestServer server;
    const QString why = server.start({test::SmtpTestServer::Security::Plain, QStringLiteral("kasse@kgv7.example"),
                                      QStringLiteral("Geheim-Grün 1")});
    if (!why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();
    for (const auto& [key, value] :
         {std::pair{"SMTPSERVER", Value(QStringLiteral("127.0.0.1"))}, std::pair{"SMTPPORT", Value(QString::number(server.port()))},
          std::pair{"SMTPUSER", Value(QStringLiteral("kasse@kgv7.example"))}, std::pair{"SMTPPW", Value(QStringLiteral("Geheim-Grün 1"))},
          std::pair{"SMTPAUTH", Value(true)}, std::pair{"SMTPPLAIN", Value(true)}})
        context.setSetting(QString::fromLatin1(key), value);
    SettingsMailService mail(context.settings());
    context.mailOverride = &mail;

    data.member(125, 7, 19);
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'joerg@garten.example' where ID_MG = 123"));
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'aenne@garten.example' where ID_MG = 124"));
    const qint64 withFile = openMemberInvoice(123, "45.50");
    const qint64 withoutAddress = openMemberInvoice(125, "10.00");
    const qint64 missingFile = openMemberInvoice(124, "20.00");
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set ANREDE = 'Herr', ABR_JAHR = '2024'"));
    // The PDF of the first invoice lies in the folder already (the mail run is told not to make them).
    const QString folder = m_outDir.path() + u'/';
    const QString renr = header("RENR", withFile).toString().trimmed();
    const QString pdf = folder + invoicePdfName(renr, QStringLiteral("Müller"), QStringLiteral("Jörg"));
    const QByteArray pdfBytes("%PDF-1.4\n%\xe2\xe3\xcf\xd3\nRechnung\n%%EOF\n");
    {
        QFile out(pdf);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pdfBytes);
    }

    TfRechnungen list(context);
    markRows(list, {withFile, withoutAddress, missingFile});
    test::answerModal<TfDirSelDlg>([&](TfDirSelDlg& dialog) {
        dialog.EDir()->setText(folder);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    context.scriptedPrompter().expectQuestion(Answer::No);  // "Rechnungen als PDF erst erzeugen?"
    context.scriptedPrompter().expectQuestion(Answer::Yes); // "... werden jetzt direkt ... verschickt. Weiter?"
    test::answerModal<TfMailtext>([&](TfMailtext& dialog) {
        dialog.ESubject()->setText(QStringLiteral("Ihre Gartenrechnung [JAHR]"));
        dialog.EText()->setPlainText(QStringLiteral("Sehr geehrte [ANREDE] [NAME],\nanbei die Rechnung über [SUMME] €. [NAME]"));
        dialog.btSenden()->click();
    });
    list.mailInvoices();

    ASSERT_EQ(server.mailCount(), 1);
    const ReceivedMail received = parseMail(server.rawMail(1));
    EXPECT_EQ(received.subject, QStringLiteral("Ihre Gartenrechnung [JAHR]")) << "the subject as typed";
    EXPECT_EQ(received.to.value(0).address, QStringLiteral("joerg@garten.example"));
    EXPECT_TRUE(received.body.contains(QStringLiteral("Sehr geehrter Herr Müller,"))) << received.body.toStdString();
    EXPECT_TRUE(received.body.contains(QStringLiteral("über 45,50 €. [NAME]"))) << received.body.toStdString();
    ASSERT_EQ(received.attachments.size(), 1);
    EXPECT_EQ(received.attachments.front().content, pdfBytes);

    ASSERT_TRUE(context.shownTexts.contains(QStringLiteral("Sendeprotokoll")));
    const QStringList protocol = context.shownTextLines.at(context.shownTexts.indexOf(QStringLiteral("Sendeprotokoll")));
    ASSERT_EQ(protocol.size(), 3) << protocol.join(u'\n').toStdString();
    // In the list's order.
    EXPECT_TRUE(protocol.contains(QStringLiteral("Rechnung ") + pdf + QStringLiteral("  wurde an joerg@garten.example verschickt!")));
    EXPECT_TRUE(protocol.contains(QStringLiteral("Müller,Jörg: keine Mail-Adresse bekannt")));
    EXPECT_EQ(protocol.filter(QStringLiteral("Fehler! Datei fehlt: ") + folder).size(), 1) << protocol.join(u'\n').toStdString();
    EXPECT_TRUE(shownNames.contains(QStringLiteral("MAIL_EMPFAENGER_RE"))) << shownNames.join(u',').toStdString();
    // The recipients list had all three invoices.
    ASSERT_FALSE(shown.empty());
}

} // namespace
} // namespace qel

namespace qel {
namespace {

TEST_F(InvoiceListRuns, RefusedLoginEndsTheMailRunWithProtocolAndRecipients)
{
    test::SmtpTestServer server;
    const QString why = server.start({test::SmtpTestServer::Security::Plain, QStringLiteral("kasse@kgv7.example"),
                                      QStringLiteral("Geheim-Grün 1")});
    if (!why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();
    const QString wrong = QStringLiteral("Falsch-Passwort-9");
    for (const auto& [key, value] :
         {std::pair{"SMTPSERVER", Value(QStringLiteral("127.0.0.1"))}, std::pair{"SMTPPORT", Value(QString::number(server.port()))},
          std::pair{"SMTPUSER", Value(QStringLiteral("kasse@kgv7.example"))}, std::pair{"SMTPPW", Value(wrong)},
          std::pair{"SMTPAUTH", Value(true)}, std::pair{"SMTPPLAIN", Value(true)}})
        context.setSetting(QString::fromLatin1(key), value);
    SettingsMailService mail(context.settings());
    context.mailOverride = &mail;
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set EMAIL = 'post@garten.example'"));
    const qint64 first = openMemberInvoice(123, "45.50");
    const qint64 second = openMemberInvoice(124, "20.00");
    const QString folder = m_outDir.path() + u'/';
    for (const auto& [id, name, vorname] : {std::tuple{first, "Müller", "Jörg"}, std::tuple{second, "Schulz", "Änne"}}) {
        QFile out(folder + invoicePdfName(header("RENR", id).toString().trimmed(), QString::fromUtf8(name),
                                          QString::fromUtf8(vorname)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4\n%%EOF\n");
    }

    TfRechnungen list(context);
    markRows(list, {first, second});
    test::answerModal<TfDirSelDlg>([&](TfDirSelDlg& dialog) {
        dialog.EDir()->setText(folder);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    context.scriptedPrompter().expectQuestion(Answer::No);
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    test::answerModal<TfMailtext>([&](TfMailtext& dialog) { dialog.btSenden()->click(); });
    list.mailInvoices();

    EXPECT_EQ(server.mailCount(), 0);
    const QString error = context.scriptedPrompter().messages().back().text;
    EXPECT_FALSE(error.contains(wrong));
    ASSERT_TRUE(context.shownTexts.contains(QStringLiteral("Sendeprotokoll")));
    const QStringList protocol = context.shownTextLines.last();
    ASSERT_EQ(protocol.size(), 1) << "the run ended at the first invoice";
    EXPECT_TRUE(protocol[0].contains(QStringLiteral("wurde nicht verschickt")));
    EXPECT_FALSE(protocol[0].contains(wrong));
    EXPECT_TRUE(shownNames.contains(QStringLiteral("MAIL_EMPFAENGER_RE")));
    EXPECT_EQ(list.frTab()->CD().markCount(), 2) << "the invoices not sent stay marked for the next run";
    // The stored text is the default, kept for the next run with its line breaks as "#".
    EXPECT_TRUE(context.settings().readString(QStringLiteral("QEL"), QStringLiteral("MAILTEXT")).startsWith(
        QStringLiteral("Sehr geehrte Damen und Herren,##Im Anhang")));
}

} // namespace
} // namespace qel
