// The backup and restore dialog, headless, against real embedded databases; questions and
// messages answered by the scripted prompter.

#include "BackupTestSupport.h"
#include "FileModes.h"

#include "shell/backup/BackupChecks.h"
#include "shell/backup/GbakRunner.h"
#include "shell/backup/KeptTables.h"
#include "shell/ui/BackupDialog.h"

#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/util/PrivateFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

#include <grp.h>
#include <unistd.h>

using namespace qel;
using Answer = qel::Prompter::Answer;

namespace {

const QDateTime Start(QDate(2024, 7, 26), QTime(10, 15, 30));

class BackupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_main.open(why));
        ASSERT_TRUE(m_fibu.open(why));
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (1, 'Sonnenschein')")));
        m_setup.embedded = true;
        m_setup.currentClub = 123;
        m_setup.host = QStringLiteral("localhost");
        m_setup.backupFolder = m_main.folder() + QStringLiteral("DB_Backups/");
        m_setup.backupName = QString(); // empty setting: QEL
        m_setup.mainDatabase = m_main.serverPath();
        m_setup.objectsDatabase = m_main.folder() + QStringLiteral("QEL_OBJECTS.FDB");
        m_setup.bookkeepingFolder = QFileInfo(m_fibu.serverPath()).absolutePath() + QLatin1Char('/');
        m_setup.xmlDir = m_main.folder() + QStringLiteral("XML/");
        m_setup.target = m_main.target();
        m_setup.mainConnection = &db();
        m_setup.connectBookkeeping = [this] { ++m_bookkeepingConnects; return &m_fibu.db(); };
        m_setup.endProgram = [this] { ++m_programEnds; };
        // Each reading of the clock is a second later.
        m_setup.clock = [this] { return Start.addSecs(m_ticks++); };
    }

    db::Database& db() { return m_main.db(); }
    QString club() { return GetIBSQLResult(db(), QStringLiteral("VEREIN"), QStringLiteral("select VEREIN from T_VEREINE")).toString(); }

    qel::test::BackupDatabase m_main{qel::test::Access::Embedded};
    qel::test::BackupDatabase m_fibu{qel::test::Access::Embedded, qel::test::Template::Fibu};
    BackupSetup m_setup;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
    int m_ticks = 0;
    int m_bookkeepingConnects = 0;
    int m_programEnds = 0;
};

} // namespace

TEST_F(BackupDialogTest, OpensOnTheKindWithItsProposal)
{
    const struct {
        const char* letter;
        bool federation;
        int tab;
        const char* database; // below the folder of its kind
        const char* proposal;
    } cases[] = {
        {"", false, 0, "test.fdb", "SDB_QEL_240726.GBK"},
        {"X", false, 0, "test.fdb", "SDB_QEL_240726.GBK"},
        {"O", false, 1, "QEL_OBJECTS.FDB", "OBJ_QEL_240726.GBK"},
        {"F", false, 2, "FB000123.FDB", "FB_QEL_123_240726.GBK"},
        {"F", true, 2, "FBVB.FDB", "FB_QEL_-1_240726.GBK"},
    };
    for (const auto& c : cases) {
        m_setup.federation = c.federation;
        TfBackup dialog(m_setup, QString::fromUtf8(c.letter));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Datensicherung und -rücksicherung"));
        EXPECT_EQ(dialog.kindTabs()->currentIndex(), c.tab) << c.letter;
        EXPECT_EQ(dialog.pages()->currentIndex(), 0);
        EXPECT_TRUE(dialog.databaseEdit()->text().endsWith(QString::fromUtf8(c.database))) << c.letter;
        EXPECT_EQ(dialog.fileNameEdit()->text(), QString::fromUtf8(c.proposal)) << c.letter;
        EXPECT_EQ(dialog.folderEdit()->text(), m_setup.backupFolder);
        EXPECT_EQ(dialog.folderLabel()->text(), QStringLiteral("(auf Client):"));
        EXPECT_TRUE(dialog.hostEdit()->isHidden()); // embedded: no server
        EXPECT_FALSE(dialog.gbakButton()->isEnabled());
    }
    EXPECT_EQ(m_bookkeepingConnects, 2); // the bookkeeping tab opens its database

    // Server mode with the host "LOCALHOST ": no host, the folder is this machine's.
    m_setup.embedded = false;
    m_setup.host = QStringLiteral("LOCALHOST ");
    m_setup.gbak.clear();
    TfBackup server(m_setup, QStringLiteral("S"));
    EXPECT_FALSE(server.hostEdit()->isHidden());
    EXPECT_TRUE(server.hostEdit()->text().isEmpty());
    EXPECT_EQ(server.folderLabel()->text(), QStringLiteral("(auf Client):"));
    EXPECT_FALSE(server.pages()->isTabVisible(2)); // no gbak here
    m_setup.host = QStringLiteral("dbserver");
    m_setup.gbak = QStringLiteral("/usr/bin/gbak");
    TfBackup remote(m_setup, QStringLiteral("S"));
    EXPECT_EQ(remote.hostEdit()->text(), QStringLiteral("dbserver"));
    EXPECT_EQ(remote.folderLabel()->text(), QStringLiteral("(auf Server):"));
    EXPECT_TRUE(remote.gbakButton()->isEnabled());
    remote.pages()->setCurrentIndex(2);
    EXPECT_EQ(remote.folderLabel()->text(), QStringLiteral("(auf Client):"));

    // Changing the page completes an empty folder and a name without extension.
    remote.folderEdit()->clear();
    remote.fileNameEdit()->setText(QStringLiteral("SDB_VORHER"));
    remote.pages()->setCurrentIndex(1);
    EXPECT_EQ(remote.folderLabel()->text(), QStringLiteral("(auf Server):"));
    EXPECT_EQ(remote.folderEdit()->text(), m_setup.backupFolder);
    EXPECT_EQ(remote.fileNameEdit()->text(), QStringLiteral("SDB_VORHER.GBK"));

    // Restoring without indices is possible, but not without a warning.
    remote.deactivateIndexesBox()->setChecked(true);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Warning);
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith(QStringLiteral("Ohne Indizes wird die Datenbank")));
    EXPECT_TRUE(remote.deactivateIndexesBox()->isChecked());
}

TEST_F(BackupDialogTest, BackupsWriteTimedNamesWithTheButtonsOffMeanwhile)
{
    TfBackup dialog(m_setup, QStringLiteral("S"));
    bool enabledWhileRunning = false;
    QObject::connect(dialog.memo(), &QPlainTextEdit::textChanged, [&] {
        enabledWhileRunning = enabledWhileRunning || dialog.backupButton()->isEnabled()
                              || dialog.restoreButton()->isEnabled() || dialog.closeButton()->isEnabled();
    });

    m_prompter.expectQuestion(Answer::Yes); // create the missing local folder
    dialog.backup();
    const QString first = dialog.fileNameEdit()->text();
    EXPECT_EQ(first, QStringLiteral("SDB_QEL_240726_101531.GBK"));
    EXPECT_TRUE(QFile::exists(m_setup.backupFolder + first));

    dialog.metadataOnlyBox()->setChecked(true);
    dialog.backup();
    EXPECT_EQ(dialog.fileNameEdit()->text(), QStringLiteral("SDB_QEL_240726_101531_101532_META.GBK"));
    dialog.metadataOnlyBox()->setChecked(false);
    dialog.backup();
    EXPECT_EQ(dialog.fileNameEdit()->text(), QStringLiteral("SDB_QEL_240726_101531_101532_101533.GBK"));

    const QStringList memo = dialog.memo()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(memo.first(), QStringLiteral("Beginne Datensicherung......"));
    EXPECT_EQ(memo.last(), QStringLiteral("Datensicherung beendet....."));
    EXPECT_GT(memo.size(), 2); // the server's progress lines, as German step lines
    EXPECT_FALSE(dialog.memo()->toPlainText().contains(QStringLiteral("gbak:"))) << "no raw tool line among the German ones";
    EXPECT_TRUE(dialog.memo()->toPlainText().contains(QStringLiteral("Datensätze gesichert")));
    EXPECT_TRUE(dialog.toolMemo()->toPlainText().contains(QStringLiteral("gbak:"))) << "the raw lines below";
    EXPECT_FALSE(enabledWhileRunning);
    EXPECT_TRUE(dialog.backupButton()->isEnabled());
    EXPECT_EQ(QDir(m_setup.backupFolder).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(BackupDialogTest, BackupRefusesAWrongPrefixAndTakesTheFolderOfAChosenFile)
{
    TfBackup dialog(m_setup, QStringLiteral("O"));
    dialog.fileNameEdit()->setText(QStringLiteral("SDB_QEL_240726.GBK"));
    dialog.backup();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().text, QStringLiteral("Name der Sicherungsdatei passt nicht zur Datenbank,\n"
                                                            "Dateiname muß mit  \"OBJ...\"  beginnen!\nOperation wird abgebrochen!"));
    EXPECT_FALSE(QDir(m_setup.backupFolder).exists());

    dialog.fileNameEdit()->setText(QStringLiteral("\"/srv/sicherung/OBJ_QEL_240726.GBK\""));
    dialog.fileNameChanged();
    EXPECT_EQ(dialog.folderEdit()->text(), QStringLiteral("/srv/sicherung/"));
    EXPECT_EQ(dialog.fileNameEdit()->text(), QStringLiteral("OBJ_QEL_240726.GBK"));
}

TEST_F(BackupDialogTest, ABackupFolderThatTakesNoFileIsToldApartFromAMissingOne)
{
    const struct {
        QString folder;
        bool exists;
    } cases[] = {
        {QStringLiteral("/proc/"), true}, // there, but no file can be created in it
        {m_main.folder() + QStringLiteral("fehlt/"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        TfBackup dialog(m_setup, QStringLiteral("S"));
        dialog.folderEdit()->setText(c.folder);
        m_prompter.clear();
        if (!c.exists)
            m_prompter.expectQuestion(Answer::No); // create the missing folder? no
        dialog.backup();
        EXPECT_TRUE(m_prompter.allAnswersUsed());
        if (c.exists) {
            EXPECT_TRUE(m_prompter.questions().isEmpty());
            ASSERT_EQ(m_prompter.messages().size(), 1);
            EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
            EXPECT_EQ(m_prompter.lastMessage().text, UnwritableFolderMessage(QStringLiteral("/proc")));
            // A failed backup never reports success.
            const QString memo = dialog.memo()->toPlainText();
            EXPECT_FALSE(memo.contains(QStringLiteral("Datensicherung beendet"))) << memo.toStdString();
            EXPECT_TRUE(memo.endsWith(QStringLiteral("Datensicherung fehlgeschlagen: ")
                                      + UnwritableFolderMessage(QStringLiteral("/proc"))))
                << memo.toStdString();
        } else {
            ASSERT_EQ(m_prompter.questions().size(), 1);
            EXPECT_TRUE(m_prompter.questions().front().startsWith(
                QStringLiteral("Lokales Verzeichnis für die Datensicherung nicht vorhanden!")));
            EXPECT_TRUE(m_prompter.messages().isEmpty());
            EXPECT_FALSE(QDir(c.folder).exists());
        }
    }
}

// Through a server on this machine, a backup folder made in a data folder whose group this user
// may not give (the change made to fail): named with the group, and no backup is tried there.
TEST_F(BackupDialogTest, AFolderMadeWithoutTheServersGroupIsNamedAndNothingIsBackedUp)
{
    const QString data = m_main.folder() + QStringLiteral("server/");
    ASSERT_TRUE(QDir().mkpath(data));
    if (::geteuid() != 0)
        GTEST_SKIP() << "Nur als root kann der Test dem Datenordner eine fremde Gruppe geben.";
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), uid_t(-1), gid_t(65534)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0770), 0); // no set-group-id bit
    test::GroupChangeRefused refused;
    m_setup.embedded = false;
    m_setup.foldersReachable = true;
    TfBackup dialog(m_setup, QStringLiteral("S"));
    const QString folder = data + QStringLiteral("DB_Backups/");
    dialog.folderEdit()->setText(folder);
    m_prompter.expectQuestion(Answer::Yes); // create the missing folder? yes
    dialog.backup();
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_EQ(m_prompter.lastMessage().text, ServerFolderGroupMessage(folder));
    const QString group = QString::fromLocal8Bit(::getgrgid(65534)->gr_name);
    EXPECT_TRUE(m_prompter.lastMessage().text.contains(QStringLiteral("Gruppe „%1“").arg(group))) << m_prompter.lastMessage();
    EXPECT_EQ(test::modeOf(folder), 0700);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(dialog.memo()->toPlainText().contains(QStringLiteral("Beginne Datensicherung")));
}

TEST_F(BackupDialogTest, RestoreKeepsBillingRowsAndOffersTheRestart)
{
    TfBackup dialog(m_setup, QStringLiteral("S"));
    m_prompter.expectQuestion(Answer::Yes);
    dialog.backup();
    const QString file = dialog.fileNameEdit()->text();
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VEREIN = 'geändert'")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR) values (1, '2401')")));

    m_prompter.expectQuestion(Answer::Yes); // overwrite everything?
    m_prompter.expectQuestion(Answer::No);  // invoices and open items: keep them
    m_prompter.expectQuestion(Answer::Yes); // end the program now
    dialog.restore();
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    ASSERT_EQ(m_prompter.questions().size(), 4);
    EXPECT_TRUE(m_prompter.questions().at(2).startsWith(QStringLiteral("Bestandteil der Stammdaten")));
    EXPECT_EQ(club(), QStringLiteral("Sonnenschein"));
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("RENR"), QStringLiteral("select RENR from T_VE_REKOPF")).toString(),
              QStringLiteral("2401"));
    EXPECT_TRUE(QFile::exists(m_setup.xmlDir + QStringLiteral("T_VE_REKOPF_intern.xml")));
    const QString memo = dialog.memo()->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Backupfile:") + m_setup.backupFolder + file));
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Rücksicherung beendet.")));
    EXPECT_EQ(m_programEnds, 1);
}

TEST_F(BackupDialogTest, KeptInvoicesOfMembersTheBackupLacksAreListedInTheProtocol)
{
    QStringList protocol;
    m_setup.protocol = [&](const QStringList& lines) { protocol = lines; };
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, NAME) values (7, 1, 'Jäger')")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, DATUM, SUMME) "
                                                  "values (1, '2401', 7, '2024-07-01', 12.5)")));
    TfBackup dialog(m_setup, QStringLiteral("S"));
    m_prompter.expectQuestion(Answer::Yes);
    dialog.backup();
    // After the backup: a new member and two invoices, one of them to that member.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, NAME) values (8, 1, 'Möller')")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, DATUM, SUMME) "
                                                  "values (2, '2402', 8, '2024-07-20', 30)")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, DATUM, SUMME) "
                                                  "values (3, '2403', 7, '2024-07-21', 4)")));

    m_prompter.expectQuestion(Answer::Yes); // overwrite everything?
    m_prompter.expectQuestion(Answer::No);  // invoices and open items: keep them
    m_prompter.expectQuestion(Answer::No);  // end the program now
    dialog.restore();
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    EXPECT_EQ(protocol, (QStringList{QStringLiteral("Behaltene Rechnungen, deren Mitglied in der zurückgesicherten "
                                                    "Datenbank fehlt (1):"),
                                     QStringLiteral("Rechnung 2402 vom 20.07.2024 an Mitglied 8, Summe 30.00")}));
    const QString memo = dialog.memo()->toPlainText();
    EXPECT_TRUE(memo.contains(OrphanedInvoicesNote(1, false))) << memo.toStdString();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Rücksicherung beendet.")));
}

TEST_F(BackupDialogTest, AFailedRestoreSaysWhyInGermanAndDoesNotOfferTheRestart)
{
    TfBackup dialog(m_setup, QStringLiteral("S"));
    m_prompter.expectQuestion(Answer::Yes);
    dialog.backup();
    QFile good(m_setup.backupFolder + dialog.fileNameEdit()->text());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray backup = good.readAll();
    ASSERT_GT(backup.size(), 1000);

    enum class Lies { File, Nothing, Folder };
    struct Case {
        const char* file;
        Lies lies;
        QByteArray content;
        bool started;  // the file passed the checks before the questions
        std::function<QString(const QString&)> reason;  // the German reason for the file's path
    };
    const auto startsWith = [](const char* text) {
        return [text](const QString& path) { return QStringLiteral("Die Sicherungsdatei %1 %2").arg(path, QString::fromUtf8(text)); };
    };
    const Case cases[] = {
        {"SDB_QEL_240726_110001.GBK", Lies::File, backup.left(backup.size() / 2), true,
         [](const QString& path) { return QStringLiteral("die Sicherungsdatei %1 ist unvollständig oder beschädigt").arg(path); }},
        {"SDB_QEL_240726_110002.GBK", Lies::File, QByteArrayLiteral("keine Sicherung\n"), true, NotABackupMessage},
        {"SDB_QEL_240726_110003.GBK", Lies::Nothing, {}, false, startsWith("gibt es nicht.\n")},
        {"SDB_QEL_240726_110004.GBK", Lies::File, {}, false, startsWith("ist leer")},
        {"SDB_QEL_240726_110005.GBK", Lies::Folder, {}, false, NotABackupMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = m_setup.backupFolder + QLatin1String(c.file);
        if (c.lies == Lies::File) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        } else if (c.lies == Lies::Folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        dialog.fileNameEdit()->setText(QLatin1String(c.file));
        m_prompter.clear();
        m_prompter.setDecliningUnplanned(true);
        if (c.started) {
            m_prompter.expectQuestion(Answer::Yes); // overwrite everything?
            m_prompter.expectQuestion(Answer::No);  // invoices and open items: keep them
        }
        dialog.restore();
        EXPECT_TRUE(m_prompter.allAnswersUsed());
        EXPECT_EQ(m_prompter.questions().size(), c.started ? 2 : 0);
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
        const QString text = m_prompter.lastMessage().text;
        const QString reason = c.reason(path);
        EXPECT_TRUE(text.contains(reason)) << m_prompter.lastMessage();
        // The server's own words only as the detail line below the German reason.
        EXPECT_FALSE(text.contains(QStringLiteral("Die Datenbank hat die Anweisung abgelehnt"))) << m_prompter.lastMessage();
        EXPECT_TRUE(!text.contains(QStringLiteral("Firebird:"))
                    || text.indexOf(QStringLiteral("Firebird:")) > text.indexOf(reason)) << m_prompter.lastMessage();
        if (c.started) {
            EXPECT_TRUE(text.contains(QStringLiteral("Die Datenbank ist unverändert."))) << m_prompter.lastMessage();
        }
        EXPECT_EQ(club(), QStringLiteral("Sonnenschein"));
        // The database is as it was: a safety copy of it would only fill the folder.
        EXPECT_EQ(QDir(m_setup.backupFolder).entryList({QStringLiteral("*_VOR_RUECKSICHERUNG.GBK")}, QDir::Files),
                  QStringList());
        EXPECT_FALSE(dialog.memo()->toPlainText().contains(QStringLiteral("Rücksicherung beendet.")));
        EXPECT_EQ(m_programEnds, 0);
    }
}

TEST_F(BackupDialogTest, TheRestorePageWorksWhenTheDatabaseCouldNotBeOpened)
{
    TfBackup first(m_setup, QStringLiteral("S"));
    m_prompter.expectQuestion(Answer::Yes);
    first.backup();
    const QString file = first.fileNameEdit()->text();
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VEREIN = 'geändert'")));
    db().detach();
    db::Database never;  // the start could not open the database
    m_setup.mainConnection = &never;
    m_setup.dbUser = QStringLiteral("SYSDBA");

    TfBackup dialog(m_setup, QStringLiteral("S"));
    dialog.fileNameEdit()->setText(file);
    m_prompter.clear();
    m_prompter.expectQuestion(Answer::Yes); // overwrite everything?
    m_prompter.expectQuestion(Answer::No);  // end the program now? not yet
    dialog.restore();
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    // Nothing to keep from a database that is not open: the billing question is not asked.
    ASSERT_EQ(m_prompter.questions().size(), 2);
    ASSERT_TRUE(never.isConnected());
    EXPECT_EQ(GetIBSQLResult(never, QStringLiteral("VEREIN"), QStringLiteral("select VEREIN from T_VEREINE")).toString(),
              QStringLiteral("Sonnenschein"));
    EXPECT_TRUE(dialog.memo()->toPlainText().endsWith(QStringLiteral("Rücksicherung beendet.")));
}

TEST_F(BackupDialogTest, RestoreChecksKindAndClientBeforeAnythingIsReplaced)
{
    m_fibu.db().detach(); // the restore must not run: the bookkeeping database stays as it is
    TfBackup dialog(m_setup, QStringLiteral("F"));
    dialog.fileNameEdit()->setText(QStringLiteral("SDB_QEL_240726_101530.GBK"));
    dialog.restore();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().text.contains(QStringLiteral("\"FB_...\"")));
    EXPECT_TRUE(m_prompter.questions().isEmpty());

    m_prompter.clear();
    ASSERT_TRUE(QDir().mkpath(m_setup.backupFolder));
    QFile other(m_setup.backupFolder + QStringLiteral("FB_QELi_124_240726_101530.GBK"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("eine andere Buchhaltung");
    other.close();
    dialog.fileNameEdit()->setText(QStringLiteral("FB_QELi_124_240726_101530.GBK"));
    m_prompter.expectQuestion(Answer::Yes); // overwrite?
    m_prompter.expectQuestion(Answer::No);  // another club's bookkeeping: no
    dialog.restore();
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    ASSERT_EQ(m_prompter.questions().size(), 2);
    EXPECT_TRUE(m_prompter.questions().at(1).contains(QStringLiteral("(Aktuelle FIBU-Datenbank ist FB000123.FDB.)")));
    EXPECT_FALSE(dialog.memo()->toPlainText().contains(QStringLiteral("Rücksicherung beendet.")));
    EXPECT_EQ(m_programEnds, 0);
}

TEST(BackupDialogServer, GbakBackupThroughTheServer)
{
    qel::test::BackupDatabase data(qel::test::Access::Server);
    std::string why;
    if (!data.open(why))
        GTEST_SKIP() << why;
    if (FindGbak().isEmpty())
        GTEST_SKIP() << "gbak ist nicht installiert.";
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    BackupSetup setup;
    setup.embedded = false;
    setup.host = qEnvironmentVariable("QEL_TEST_SERVER");
    setup.backupFolder = data.folder();
    setup.mainDatabase = data.serverPath();
    setup.gbak = FindGbak();
    setup.dbPassword = qEnvironmentVariable("QEL_TEST_SERVER_PASSWORD");
    setup.target = data.target();
    setup.mainConnection = &data.db();
    setup.clock = [] { return Start; };

    TfBackup dialog(setup, QStringLiteral("S"));
    ASSERT_TRUE(dialog.gbakButton()->isEnabled());
    dialog.pages()->setCurrentIndex(2);
    dialog.backupWithGbak();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastMessage();
    EXPECT_TRUE(QFile::exists(data.folder() + QStringLiteral("SDB_QEL_240726.GBK"))); // gbak's files carry no time
    EXPECT_FALSE(dialog.memo()->toPlainText().isEmpty());
    EXPECT_FALSE(dialog.memo()->toPlainText().contains(setup.dbPassword));
}
