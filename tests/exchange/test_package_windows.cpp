// The package windows used as a user would, and the package mail against local mail servers.

#include "ModalDialogs.h"
#include "PackageFixtures.h"
#include "MailTestServers.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "exchange/mail/MailAddress.h"
#include "exchange/mail/SmtpSender.h"
#include "exchange/packages/ExportClub.h"
#include "exchange/packages/PackageExport.h"
#include "exchange/packages/PackageMail.h"
#include "exchange/packages/PackagePickup.h"
#include "exchange/ui/MailboxCheck.h"
#include "exchange/ui/TfXMLExport.h"
#include "exchange/ui/TfXMLImport.h"
#include "exchange/ui/TfXMLPackageDialogs.h"
#include "exchange/ui/TfXMLPackages.h"
#include "foundation/app/MailService.h"
#include "foundation/config/AppState.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/settings/Settings.h"
#include "foundation/sql/SqlHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace qel {
namespace {

using Answer = Prompter::Answer;

class PackageWindows : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_context.state().paths.XMLDir = m_home.filePath(QStringLiteral("XML")) + u'/';
        QDir().mkpath(m_context.state().paths.XMLDir);
    }
    int count(const QString& sql) { return GetIBSQLResult(db(), QStringLiteral("N"), sql).toInt(); }

    QTemporaryDir m_home;
    test::TestAppContext m_context{db()};
};

TEST_F(PackageWindows, PositionsAreNumberedAfterTheHighestOfTheirPackage)
{
    TfXMLPackages window(m_context);
    window.setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    const int headers = window.headerGrid()->CD().rowCount();
    EXPECT_EQ(headers, 6) << "the template's standard packages";
    window.newHeader();
    ASSERT_EQ(count(QStringLiteral("select count(*) as N from T_XML_PK_KOPF")), 7);
    const int id = window.headerGrid()->CD().value(QStringLiteral("ID")).toInt();
    EXPECT_EQ(window.positionGrid()->CD().rowCount(), 0);
    window.newPosition();
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("P"), QStringLiteral("select max(POS) as P from T_XML_PK_POS where ID = ?"), {id}).toInt(), 1);
    ExecuteIBSQL(db(), QStringLiteral("insert into T_XML_PK_POS (ID, POS, TABELLE) values (?, 7, 'T_PARZ')"), {id});
    TfXMLPackages again(m_context);
    again.setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    ASSERT_TRUE(again.headerGrid()->CD().locate(QStringLiteral("ID"), id));
    EXPECT_EQ(again.positionGrid()->CD().rowCount(), 2);
    again.newPosition();
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("P"), QStringLiteral("select max(POS) as P from T_XML_PK_POS where ID = ?"), {id}).toInt(), 8);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_XML_PK_POS where ID = %1 and DEAKTIVIERT = 'N'").arg(id)), 3);
}

// The package grids name their columns and the tables in words; the definitions keep the
// tables' names.
TEST_F(PackageWindows, TheGridsNameColumnsAndTablesInWords)
{
    TfXMLPackages window(m_context);
    ASSERT_TRUE(window.headerGrid()->CD().locate(QStringLiteral("ID"), 1));
    TfrTabG& positions = *window.positionGrid();
    const auto shown = [&](int column) {
        return positions.model()->data(positions.model()->index(0, column), Qt::DisplayRole).toString();
    };
    const auto title = [](TfrTabG& grid, const char* field) {
        return grid.model()->headerData(grid.ColumnByName(QString::fromLatin1(field)), Qt::Horizontal, Qt::DisplayRole).toString();
    };
    ASSERT_GT(positions.CD().rowCount(), 0);
    EXPECT_EQ(positions.CD().value(QStringLiteral("TABELLE")).toString().trimmed(), QStringLiteral("T_VEREINE"));
    EXPECT_EQ(shown(positions.ColumnByName(QStringLiteral("TABELLE"))), QStringLiteral("Vereine (T_VEREINE)"));
    EXPECT_EQ(title(positions, "TABELLE"), QStringLiteral("Tabelle"));
    EXPECT_EQ(title(positions, "SELECT_CMD"), QStringLiteral("Select-Kommando"));
    EXPECT_EQ(title(*window.headerGrid(), "FILTER_PARAMS"), QStringLiteral("Filter"));
    EXPECT_EQ(title(*window.headerGrid(), "MAILINGLIST"), QStringLiteral("Liste Mail-Empfänger"));
}

TEST_F(PackageWindows, WithoutPackagesThePositionDialogTellsWhatToDoFirst)
{
    ExecuteIBSQL(db(), QStringLiteral("delete from T_XML_PK_POS"));
    ExecuteIBSQL(db(), QStringLiteral("delete from T_XML_PK_KOPF"));
    TfXMLPackages window(m_context);
    int dialogs = 0;
    window.setDialogRunner([&](QDialog&) { ++dialogs; return int(QDialog::Accepted); });
    window.editPosition();
    window.newPosition();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(m_context.scriptedPrompter().lastMessage().text, QStringLiteral("Bitte legen Sie erst ein Paket im Kopfbereich an"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_XML_PK_POS")), 0);
}

TEST_F(PackageWindows, CopyingAPackageAsksFirst)
{
    TfXMLPackages window(m_context);
    ScriptedPrompter& prompter = m_context.scriptedPrompter();
    const int id = window.headerGrid()->CD().value(QStringLiteral("ID")).toInt();
    const int positions = count(QStringLiteral("select count(*) as N from T_XML_PK_POS where ID = %1").arg(id));
    prompter.expectQuestion(Answer::No);
    window.copyPackage();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_XML_PK_KOPF")), 6);
    EXPECT_EQ(window.headerGrid()->CD().rowCount(), 6);
    prompter.expectQuestion(Answer::Yes);
    window.copyPackage();
    EXPECT_EQ(prompter.questions(), (QStringList{QStringLiteral("Paket kopieren?"), QStringLiteral("Paket kopieren?")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_XML_PK_KOPF")), 7);
    EXPECT_EQ(window.headerGrid()->CD().rowCount(), 7);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_XML_PK_POS")), count(QStringLiteral("select count(*) as N from T_XML_PK_POS where ID <> %1").arg(id)) + positions);
}

TEST_F(PackageWindows, ChoosingATableOverwritesTheCommand)
{
    TfXMLPackages window(m_context);
    window.setDialogRunner([](QDialog& dialog) {
        auto& position = dynamic_cast<TfXMLPos&>(dialog);
        EXPECT_GT(position.tableBox()->findText(QStringLiteral("T_MITGL")), -1);
        position.tableChosen(QStringLiteral("T_MITGL "));
        return int(QDialog::Accepted);
    });
    const int id = window.headerGrid()->CD().value(QStringLiteral("ID")).toInt();
    window.positionGrid()->CD().first();
    const int pos = window.positionGrid()->CD().value(QStringLiteral("POS")).toInt();
    window.editPosition();
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("C"), QStringLiteral("select SELECT_CMD as C from T_XML_PK_POS where ID = ? and POS = ?"), {id, pos}).toString(),
              QStringLiteral("select T.* from T_MITGL T"));
}

TEST_F(PackageWindows, ADeclinedOverwriteLeavesTheOldArchive)
{
    TfXMLExport window(m_context);
    window.setDay(QDate(2025, 1, 1));
    // The package of the package definitions (no parameters).
    window.packageBox()->setCurrentIndex(3);
    const QString archive = m_context.state().paths.XMLDir + QStringLiteral("QELP4_250101.zip");
    EXPECT_EQ(window.fileEdit()->text(), archive);
    QFile old(archive);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    ScriptedPrompter& prompter = m_context.scriptedPrompter();
    prompter.expectQuestion(Answer::No);
    EXPECT_EQ(window.runExport(), QString());
    QFile kept(archive);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("alt"));
    kept.close();

    prompter.expectQuestion(Answer::Yes);
    EXPECT_EQ(window.runExport(), archive);
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Paket ") + archive + QStringLiteral(" wurde erstellt."));
    EXPECT_TRUE(window.memo()->toPlainText().endsWith(QStringLiteral("Fertig!")));

    // The import window reads it back into the same database.
    TfXMLImport import(m_context);
    import.setFileList({QStringLiteral("QELP4_250101.zip")});
    EXPECT_EQ(import.fileEdit()->text(), archive);
    prompter.expectQuestion(Answer::Yes);
    prompter.expectQuestion(Answer::Yes);
    import.runImport();
    EXPECT_TRUE(import.memo()->toPlainText().endsWith(QStringLiteral("=============================\nFertig")))
        << import.memo()->toPlainText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_XML_PK_KOPF")), 6);
}

// The club the export names is the one its parameters fill in: "ID_VE" in capitals takes the
// current club for "%" or the number given; any other spelling is a value asked for like every
// other parameter, and names no club.
TEST(ExportClubParameter, TheClubNamedIsTheOneTheParametersFillIn)
{
    const struct { const char* header; bool named; bool current; qint64 key; } cases[] = {
        {"ID_VE=%", true, true, 6}, {"ID_VE = 5", true, false, 5}, {"ID_VE=%\nJAHR=%", true, true, 6},
        {"id_ve=%", false, false, 0}, {"JAHR=%", false, false, 0}, {"", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const std::vector<PackageParameter> header = parseHeaderParameters(QString::fromLatin1(c.header));
        const ExportClub club = ExportClubOf(header, 6);
        EXPECT_EQ(club.named, c.named);
        EXPECT_EQ(club.current, c.current);
        EXPECT_EQ(club.key, c.key);
        const std::vector<PackageParameter> filled =
            resolveParameters(header, 6, [](const QString&) { return std::optional<QString>(QStringLiteral("9")); });
        const auto clubValue = std::find_if(filled.begin(), filled.end(), [](const PackageParameter& p) {
            return p.name == QLatin1String("ID_VE");
        });
        EXPECT_EQ(clubValue != filled.end(), c.named);
        if (clubValue != filled.end()) {
            EXPECT_EQ(clubValue->value, QString::number(c.key));
        }
    }
}

// A package of one club's data names that club beside the package and asks before writing:
// "Nein" writes nothing, "Ja" writes the club's package; without a current club it says so and
// writes nothing; a package of no club is named as such and asks nothing.
TEST_F(PackageWindows, TheExportNamesTheClubWhoseDataItWritesBeforeWriting)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (5, '0005', 'Süd')")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (6, '0006', 'Nordstraße')")));
    ScriptedPrompter& prompter = m_context.scriptedPrompter();
    const auto choose = [](TfXMLExport& window, const char* package) {
        const int index = window.packageBox()->findText(QString::fromUtf8(package), Qt::MatchEndsWith);
        ASSERT_GE(index, 0) << package;
        window.packageBox()->setCurrentIndex(index);
    };

    {
        m_context.state().pID_VE = 0;
        TfXMLExport window(m_context);
        window.setDay(QDate(2025, 1, 1));
        choose(window, "Alle Vereinsdaten");
        EXPECT_EQ(window.clubLabel()->text(), QStringLiteral("kein aktueller Verein gewählt"));
        EXPECT_EQ(window.runExport(), QString());
        EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Bitte vorher aktuellen Verein wählen!"));
        EXPECT_TRUE(prompter.questions().isEmpty());
    }

    m_context.state().pID_VE = 6;
    TfXMLExport window(m_context);
    window.setDay(QDate(2025, 1, 1));
    choose(window, "XML-Paketdefinitionen");
    EXPECT_EQ(window.clubLabel()->text(), QStringLiteral("keine Auswahl nach Verein (kein Parameter ID_VE)"));
    choose(window, "Alle Vereinsdaten");
    EXPECT_EQ(window.clubLabel()->text(), QStringLiteral("0006 (Nordstraße), der aktuelle Verein"));
    const QString archive = window.fileEdit()->text();
    prompter.expectQuestion(Answer::No);
    EXPECT_EQ(window.runExport(), QString());
    EXPECT_EQ(prompter.questions(),
              QStringList{QStringLiteral("Das Paket „Alle Vereinsdaten“ enthält die Daten des Vereins 0006 (Nordstraße).\n"
                                         "Paket für diesen Verein erstellen?\n(Für einen anderen Verein wählen Sie diesen "
                                         "vorher als aktuellen Verein.)")});
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_TRUE(window.memo()->toPlainText().endsWith(QStringLiteral("Kein Paket erstellt.")));

    prompter.expectQuestion(Answer::Yes);
    EXPECT_EQ(window.runExport(), archive);
    EXPECT_TRUE(QFileInfo::exists(archive));
    const QString memo = window.memo()->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Daten des Vereins: 0006 (Nordstraße), der aktuelle Verein\nParameter: ID_VE 6")))
        << memo.toStdString();
    EXPECT_TRUE(prompter.allAnswersUsed());
}

// A row the database refuses: one box names the table, the row with its key and the
// database's reason, and says that nothing was changed; the members are as before.
TEST_F(PackageWindows, ARowTheDatabaseRefusesIsNamedAndNothingChanges)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (5, '5', 'Süd')")));
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, NAME) values (?, 5, ?)"),
                                 {id, QStringLiteral("Mitglied %1").arg(id)}));
    RecordData members;
    {
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        members = readQuery(t, QStringLiteral("select * from T_MITGL order by ID_MG"));
    }
    // Row 4 names the first member again.
    members.rows.push_back(members.rows.front());
    const QString archive = test::HandMadePackage(
        m_context.state().paths.XMLDir,
        {{1, QString(), QStringLiteral("T_MITGL"), QStringLiteral("Mitglieder"), QStringLiteral("select * from T_MITGL where ID_VE = 5"), {}, false}},
        {{QStringLiteral("T_MITGL"), members}});
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set NAME = 'Vorher'")));

    TfXMLImport import(m_context);
    import.fileEdit()->setText(archive);
    ScriptedPrompter& prompter = m_context.scriptedPrompter();
    prompter.expectQuestion(Answer::Yes);
    prompter.expectQuestion(Answer::Yes);
    prompter.expectQuestion(Answer::Yes); // the club whose members it replaces
    import.runImport();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_MITGL where NAME = 'Vorher'")), 3);
    EXPECT_TRUE(import.memo()->toPlainText().endsWith(QStringLiteral("=============================\n"
                                                                     "Abgebrochen, es wurde nichts geändert.")))
        << import.memo()->toPlainText().toStdString();
    ASSERT_EQ(prompter.messages().size(), 1);
    const ScriptedPrompter::Message box = prompter.messages().first();
    EXPECT_EQ(box.kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Fehler beim Import von „Mitglieder“, Zeile 4 der Paketdatei (ID_MG = 1): ")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QStringLiteral("\nEs wurde nichts geändert."))) << box.text.toStdString();
    EXPECT_TRUE(import.memo()->toPlainText().contains(QStringLiteral("Fehler beim Import von „Mitglieder“, Zeile 4 der Paketdatei (ID_MG = 1): ")));
    // The protocol names the table as a user calls it.
    EXPECT_TRUE(import.memo()->toPlainText().contains(QStringLiteral("\n1\tMitglieder\n")));
    EXPECT_TRUE(import.memo()->toPlainText().contains(QStringLiteral("\n******** Mitglieder **********\n")));
}

// Before it writes, the import names the clubs whose data it replaces, and a package of another
// federation beside this one's; "Nein" to either changes nothing.
TEST_F(PackageWindows, TheImportAsksAboutTheFederationAndTheClubsItReplaces)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update or insert into T_VERBAND (ID_VB, NAME) values (1, 'Stadtverband Süd') "
                                                  "matching (ID_VB)")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (5, '005', 'Süd')")));
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, NAME) values (?, 5, 'Paket')"), {id}));
    PackageDatabases databases;
    databases.main = &db();
    const QString archive = m_context.state().paths.XMLDir + QStringLiteral("QELP1_261216.zip");
    ExportPackage(databases, {1, archive, {{QStringLiteral("ID_VE"), QStringLiteral("5")}}}, [](const QString&) {});
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set NAME = 'Hier'")));

    ScriptedPrompter& prompter = m_context.scriptedPrompter();
    const auto run = [&](std::initializer_list<Answer> answers) {
        prompter.clear();
        for (const Answer answer : answers)
            prompter.expectQuestion(answer);
        TfXMLImport import(m_context);
        import.fileEdit()->setText(archive);
        import.runImport();
        EXPECT_TRUE(prompter.allAnswersUsed());
        return import.memo()->toPlainText();
    };
    const QString clubs = QStringLiteral("Der Import ersetzt die vorhandenen Daten dieser Vereine (Zeilen je Tabelle):\n"
                                         "Verein 005 (Süd): Verein: 1, Mitglieder: 3\nWeiter mit Import?");
    QString memo = run({Answer::Yes, Answer::Yes, Answer::No});
    ASSERT_EQ(prompter.questions().size(), 3);
    EXPECT_EQ(prompter.questions()[2], clubs);
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Abgebrochen, es wurde nichts geändert."))) << memo.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_MITGL where NAME = 'Hier'")), 3);

    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_VERBAND set NAME = 'Landesverband Nord'")));
    run({Answer::Yes, Answer::Yes, Answer::No});
    ASSERT_EQ(prompter.questions().size(), 3);
    EXPECT_EQ(prompter.questions()[2], QStringLiteral("Das Paket stammt vom Verband \"Stadtverband Süd\",\ndiese Datenbank "
                                                      "gehört zum Verband \"Landesverband Nord\".\nPaket trotzdem importieren?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_MITGL where NAME = 'Hier'")), 3);

    memo = run({Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes});
    EXPECT_EQ(prompter.questions().value(3), clubs);
    EXPECT_TRUE(memo.endsWith(QStringLiteral("=============================\nFertig"))) << memo.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_MITGL where NAME = 'Paket'")), 3);
}

// The program's mail sender, on the test server's settings.
class TestMailService : public MailService {
public:
    explicit TestMailService(MailServerSettings smtp) : m_smtp(std::move(smtp)) {}
    bool CheckSMTPDaten() override { return true; }
    void send(const MailRequest& request) override
    {
        OutgoingMail mail;
        mail.from.address = m_smtp.user;
        mail.to = parseAddressText(request.to);
        mail.subject = request.subject;
        mail.body = request.body;
        mail.attachments = request.attachments;
        sendMail(m_smtp, mail);
    }

private:
    MailServerSettings m_smtp;
};

TEST_F(PackageWindows, DirectMailDeliversTheArchiveWithTheMarker)
{
    test::SmtpTestServer server;
    const QString why = server.start({test::SmtpTestServer::Security::Plain, {}, {}});
    if (!why.isEmpty())
        GTEST_SKIP() << "SMTP-Testserver nicht verfügbar: " << why.toStdString();
    MailServerSettings smtp;
    smtp.host = QStringLiteral("127.0.0.1");
    smtp.port = server.port();
    smtp.user = QStringLiteral("kasse@sued.example");
    smtp.authenticate = false;
    smtp.timeoutSeconds = 10;
    TestMailService mail(smtp);
    m_context.mailOverride = &mail;
    m_context.setSetting(QStringLiteral("MY_EMAIL"), QStringLiteral("kasse@sued.example"));
    ExecuteIBSQL(db(), QStringLiteral("update T_XML_PK_KOPF set MAILINGLIST = ? where ID = 4"),
                 {Value(QStringLiteral("Verband;verband@example.org\nNur ein Name\nzweite@example.org"))});

    TfXMLExport window(m_context);
    window.setDay(QDate(2025, 1, 1));
    window.packageBox()->setCurrentIndex(3);
    window.mailBySmtp();
    EXPECT_EQ(m_context.scriptedPrompter().lastMessage().text, QStringLiteral("Datenpaket wurde versendet!"));
    ASSERT_EQ(server.mailCount(), 1);
    const QJsonObject received = server.mail(1);
    EXPECT_EQ(received.value(QStringLiteral("subject")).toString(), QStringLiteral("QEL_XML_DP"));
    EXPECT_EQ(received.value(QStringLiteral("body")).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
              PackageSmtpMailBody(QStringLiteral("kasse@sued.example")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    EXPECT_EQ(received.value(QStringLiteral("rcpt_tos")).toArray().size(), 2);
    const QJsonArray attachments = received.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0][QStringLiteral("filename")].toString(), QStringLiteral("QELP4_250101.zip"));
    const QByteArray sent = server.attachmentBytes(1, attachments[0][QStringLiteral("file")].toString());
    QFile archive(m_context.state().paths.XMLDir + QStringLiteral("QELP4_250101.zip"));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent, archive.readAll());
}

QByteArray PackageMailText(const QByteArray& subject, const QByteArray& sender, const QByteArray& file)
{
    return "From: " + sender + "\r\nTo: kassierer@gartenverein.example\r\nSubject: " + subject
           + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"g\"\r\n\r\n"
             "--g\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPaket anbei.\r\n"
             "--g\r\nContent-Type: application/zip\r\nContent-Disposition: attachment; filename=\"" + file
           + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + QByteArray("PK-Inhalt " + sender).toBase64()
           + "\r\n--g--\r\n";
}

TEST_F(PackageWindows, TheMailboxGivesOnlyMarkedMailsAndKeepsBothFilesOfOneName)
{
    test::Pop3TestServer server;
    server.deliver(PackageMailText("QEL_XML_DP", "verband@example.org", "QELP12_250101.zip"));
    server.deliver(PackageMailText("QEL_XML_DP ", "blank@example.org", "QELP13_250101.zip"));
    server.deliver(PackageMailText("qel_xml_dp", "klein@example.org", "QELP14_250101.zip"));
    server.deliver(PackageMailText("QEL_XML_DP", "nachbar@example.org", "QELP12_250101.zip"));
    // Not saved, so the mail stays in the mailbox; a name in lower case is a package as well.
    server.deliver(PackageMailText("QEL_XML_DP", "fremd@example.org", "notiz.txt"));
    server.deliver(PackageMailText("QEL_XML_DP", "kreis@example.org", "qelp15_250101.zip"));
    const QString why = server.start();
    if (!why.isEmpty())
        GTEST_SKIP() << "POP3-Testserver nicht verfügbar: " << why.toStdString();
    MailServerSettings pop3;
    pop3.host = QStringLiteral("127.0.0.1");
    pop3.port = server.port();
    pop3.user = test::Pop3TestServer::user();
    pop3.password = test::Pop3TestServer::password();
    pop3.tls = TlsMode::Implicit;
    pop3.caFile = server.caFile();
    pop3.timeoutSeconds = 10;

    QStringList opened;
    test::answerModal<TfXMLImport>([&](TfXMLImport& window) {
        opened = window.FileList();
        opened << window.fileEdit()->text();
        window.reject();
    });
    ScriptedPrompter& prompter = m_context.scriptedPrompter();
    prompter.expectQuestion(Answer::Yes);
    CheckForXMLDP(m_context, pop3);
    ASSERT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(prompter.questions().first(),
              QStringLiteral("Folgende Pakete wurden empfangen:\nQELP12_250101.zip von verband@example.org\n"
                             "QELP12_250101 (2).zip von nachbar@example.org\nqelp15_250101.zip von kreis@example.org\n"
                             "Pakete jetzt importieren?"));
    const QString folder = m_context.state().paths.XMLDir;
    EXPECT_EQ(opened, (QStringList{QStringLiteral("QELP12_250101.zip"), QStringLiteral("QELP12_250101 (2).zip"),
                                   QStringLiteral("qelp15_250101.zip"), folder + QStringLiteral("QELP12_250101.zip")}));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("notiz.txt")));
    QFile second(folder + QStringLiteral("QELP12_250101 (2).zip"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), QByteArray("PK-Inhalt nachbar@example.org"));
    EXPECT_EQ(server.storedMailCount(), 3) << "the two mails with another subject and the one with a note stay";
}

} // namespace
} // namespace qel
