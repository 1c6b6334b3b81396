// Backups and restores whose process is killed in the middle (power cut, session ended, the
// user's kill): the live database stays as it was and no cut-off file carries a backup's name;
// a restore that keeps the billing tables leaves them in the database, or the next start puts
// them there. A child process (this test program, started again) runs the work and stops at a
// marker in the progress output, where the parent kills it.

#include "BackupTestSupport.h"
#include "ChildProcess.h"
#include "TestDatabase.h"

#include "shell/backup/BackupService.h"
#include "shell/backup/KeptTables.h"
#include "shell/backup/RestoreFlow.h"
#include "shell/backup/RestoreJournal.h"
#include "shell/backup/XmlKeptTables.h"
#include "shell/mainwindow/DatabaseOpenFailure.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

using namespace qel;

namespace {

const char* const kMode = "QEL_KILL_MODE";
const char* const kDatabase = "QEL_KILL_DATABASE";
const char* const kFile = "QEL_KILL_FILE";
const char* const kFolder = "QEL_KILL_FOLDER";
const char* const kMarker = "QEL_KILL_MARKER";
const char* const kXml = "QEL_KILL_XML";          // restore-kept: the folder of the kept copies
const char* const kServer = "QEL_KILL_SERVER";    // restore-kept: through the server when set

QStringList clubs(db::Database& database)
{
    QStringList names;
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement s(t, QStringLiteral("select VEREIN from T_VEREINE order by ID_VE"));
    db::ResultSet rows = s.open();
    while (rows.next())
        names << rows.value(0).toString();
    t.commit();
    return names;
}

// Runs the child with the work of `mode` and kills it once it reached the marker. False (with
// the child's output) when it never got there.
bool killAtMarker(const QString& mode, const QString& database, const QString& file, const QString& folder,
                  const QString& marker, std::string& output, const QList<QPair<QString, QString>>& more = {})
{
    QList<QPair<QString, QString>> environment = more;
    environment << qMakePair(QString::fromLatin1(kMode), mode) << qMakePair(QString::fromLatin1(kDatabase), database)
                << qMakePair(QString::fromLatin1(kFile), file) << qMakePair(QString::fromLatin1(kFolder), folder)
                << qMakePair(QString::fromLatin1(kMarker), marker);
    QProcess child;
    QByteArray seen;
    const bool reached =
        test::StartChildUntil(child, QStringLiteral("KilledChild.WorksUntilKilled"), environment, "MARKE ERREICHT", seen);
    child.kill();
    child.waitForFinished(10000);
    output = seen.toStdString();
    return reached;
}

class KilledWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(ExecuteIBSQL(m_data.db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"),
                                     {i, QString::number(100 + i), QStringLiteral("Verein %1").arg(i)}));
        // Enough rows that the server reports several steps while it writes them, and a known
        // number of them: the shipped places go first.
        ASSERT_TRUE(ExecuteIBSQL(m_data.db(), QStringLiteral("delete from T_ORTE")));
        ASSERT_TRUE(ExecuteIBSQL(m_data.db(), QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < 3000) do begin "
            "insert into T_ORTE (PLZ, ORT, LAND) values (lpad(:i, 5, '0'), 'Ort ' || :i, 'SN'); i = i + 1; end end")));
    }

    QString folder() const { return m_data.folder().path() + QLatin1Char('/'); }

    test::TestDatabase m_data;
};

TEST_F(KilledWork, ARestoreKilledHalfwayLeavesTheLiveDatabaseIntact)
{
    const QString backup = folder() + QStringLiteral("SDB_QEL_240726_101530.GBK");
    RunBackup(SetCommonProperties(true, {}, {}), m_data.path(), backup, BackupOptions{});
    ASSERT_TRUE(ExecuteIBSQL(m_data.db(), QStringLiteral("update T_VEREINE set VEREIN = 'nach der Sicherung' where ID_VE = 2")));
    const QStringList live = clubs(m_data.db());
    const db::ConnectParams params = m_data.db().params();
    m_data.db().detach();  // the child opens the file embedded, alone

    std::string output;
    ASSERT_TRUE(killAtMarker(QStringLiteral("restore"), m_data.path(), backup, folder(),
                             QStringLiteral("restoring data for table"), output))
        << output;

    // The next start finds the database as it was before the restore began.
    db::Database again;
    ASSERT_NO_THROW(again.attach(params)) << output;
    EXPECT_EQ(clubs(again), live);
    EXPECT_EQ(GetIBSQLResult(again, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_ORTE")).toInt(), 3000);
    EXPECT_TRUE(ExecuteIBSQL(again, QStringLiteral("update T_VEREINE set VNR = VNR")));
}

TEST_F(KilledWork, ABackupKilledHalfwayLeavesNoFileUnderABackupsName)
{
    const QString backup = folder() + QStringLiteral("SDB_QEL_240726_101530.GBK");
    m_data.db().detach();

    std::string output;
    ASSERT_TRUE(killAtMarker(QStringLiteral("backup"), m_data.path(), backup, folder(),
                             QStringLiteral("writing data for table"), output))
        << output;
    EXPECT_FALSE(QFile::exists(backup)) << "a cut-off backup under the backup's name";
    for (const QString& name : QDir(folder()).entryList(QDir::Files))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".GBK"), Qt::CaseInsensitive)) << name.toStdString();

    // Run to its end, the same backup is there under its name, and whole.
    RunBackup(SetCommonProperties(true, {}, {}), m_data.path(), backup, BackupOptions{});
    EXPECT_TRUE(QFile::exists(backup));
    const QStringList files = QDir(folder()).entryList({QStringLiteral("SDB_QEL_240726_101530*")}, QDir::Files);
    EXPECT_EQ(files, QStringList{QStringLiteral("SDB_QEL_240726_101530.GBK")});
}

// --- A restore that keeps the billing tables, killed ------------------------------------------

struct KillPoint {
    test::Access access;
    const char* marker;
    bool leftShutDown;   // the database is found shut down
    bool asked;          // the start offers to write the kept rows back
    bool restored;       // afterwards the rest of the database is the backup's
};

void PrintTo(const KillPoint& p, std::ostream* os) { *os << p.marker; }

class KilledKeptRestore : public ::testing::TestWithParam<KillPoint> {
protected:
    void SetUp() override
    {
        std::string why;
        if (!m_data.open(why))
            GTEST_SKIP() << why;
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"),
                                     {i, QString::number(100 + i), QStringLiteral("Verein %1").arg(i)}));
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < 3000) do begin "
            "insert into T_ORTE (PLZ, ORT, LAND) values (lpad(:i, 5, '0'), 'Testort ' || :i, 'SN'); i = i + 1; end end")));
        for (int i = 1; i <= 2; ++i)
            billingRows(i);
    }

    test::Access access() const { return GetParam().access; }
    db::Database& db() { return m_data.db(); }

    // An invoice with two positions and a water reading: rows of three kept tables.
    void billingRows(int n)
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, STATUS, SUMME, OSUMME) "
                                                      "values (?, ?, 7, 'O', 12.5, 12.5)"),
                                 {n, QStringLiteral("24%1").arg(n, 2, 10, QLatin1Char('0'))}));
        for (int pos = 1; pos <= 2; ++pos)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REPOS (ID_RE, POS, TEXT) values (?, ?, ?)"),
                                     {n, pos, QStringLiteral("Position %1/%2").arg(n).arg(pos)}));
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, ENDSTAND) "
                                                      "values (?, 1, 'W1', ?)"),
                                 {1000 + n, 10 * n}));
    }

    QStringList billing(db::Database& database)
    {
        QStringList rows;
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        for (const char* sql : {"select RENR from T_VE_REKOPF order by ID_RE",
                                "select ID_RE || '/' || POS || ' ' || TEXT from T_VE_REPOS order by ID_RE, POS",
                                "select ID_ABL || ' ' || ENDSTAND from T_PARZ_WZ_ABL order by ID_ABL"}) {
            db::Statement s(t, QString::fromLatin1(sql));
            db::ResultSet r = s.open();
            while (r.next())
                rows << r.value(0).toString();
        }
        t.commit();
        return rows;
    }

    // User attachments to the database besides this one.
    static int otherAttachments(db::Database& database)
    {
        return GetIBSQLResult(database, QStringLiteral("N"),
                              QStringLiteral("select count(*) as N from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                                             "and MON$ATTACHMENT_ID <> current_connection"))
            .toInt();
    }

    test::BackupDatabase m_data{access()};
};

TEST_P(KilledKeptRestore, TheKeptRowsAreInTheDatabaseAfterTheNextStart)
{
    const KillPoint& point = GetParam();
    const QString backup = m_data.folder() + QStringLiteral("SDB_QEL_240726_101530.GBK");
    RunBackup(m_data.target(), m_data.serverPath(), backup, BackupOptions{});
    // After the backup: a third invoice, and a club renamed (the backup's name comes back).
    billingRows(3);
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VEREIN = 'nach der Sicherung' where ID_VE = 2")));
    const QStringList kept = billing(db());
    ASSERT_EQ(kept.size(), 12);
    const db::ConnectParams params = db().params();
    db().detach();

    const QString xml = m_data.folder() + QStringLiteral("XML");
    QDir().mkpath(xml);
    QList<QPair<QString, QString>> more{{QString::fromLatin1(kXml), xml}};
    if (access() == test::Access::Server)
        more.append({QString::fromLatin1(kServer), QStringLiteral("1")});
    std::string output;
    ASSERT_TRUE(killAtMarker(QStringLiteral("restore-kept"), m_data.serverPath(), backup, m_data.folder(),
                             QString::fromUtf8(point.marker), output, more))
        << output;

    // The next start: the database is opened (brought online when found shut down, as the start
    // offers), then what the restore left is finished. It comes after the server has let go of
    // the killed program's attachment (and rolled back its transaction).
    db::Database again;
    ASSERT_NO_THROW(again.attach(params)) << output;
    for (int i = 0; i < 300 && otherAttachments(again) > 0; ++i)
        QThread::msleep(100);
    const int mode = DatabaseShutdownMode(again);
    EXPECT_EQ(mode > 0, point.leftShutDown) << "shutdown mode " << mode;
    if (mode > 0) {
        ASSERT_TRUE(BringOnline(again, m_data.target()));
    }
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    if (point.asked)
        prompter.expectQuestion(Prompter::Answer::Yes);
    const QString journal = RestoreJournalFile(xml);
    FinishUnfinishedRestore(again, journal, xml);
    EXPECT_TRUE(prompter.allAnswersUsed());
    for (const ScriptedPrompter::Message& m : prompter.messages())
        EXPECT_NE(m.kind, ScriptedPrompter::MessageKind::Error) << m.text.toStdString();
    EXPECT_EQ(billing(again), kept) << "the kept billing rows";
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_FALSE(QFile::exists(RestoredFileFor(m_data.serverPath())));
    const QString club = GetIBSQLResult(again, QStringLiteral("V"), QStringLiteral("select VEREIN as V from T_VEREINE where ID_VE = 2"))
                             .toString();
    EXPECT_EQ(club, point.restored ? QStringLiteral("Verein 2") : QStringLiteral("nach der Sicherung"));
    EXPECT_EQ(GetIBSQLResult(again, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_ORTE where ORT starting 'Testort'"))
                  .toInt(),
              3000);
    EXPECT_TRUE(ExecuteIBSQL(again, QStringLiteral("update T_VEREINE set VNR = VNR")));
    if (!point.asked && !prompter.messages().isEmpty()) {
        EXPECT_TRUE(prompter.lastMessage().text.contains(point.restored ? "vollständig" : "unverändert"))
            << prompter.lastMessage().text.toStdString();
    }
}

constexpr test::Access E = test::Access::Embedded;
constexpr test::Access S = test::Access::Server;

// Embedded the restored file takes the kept rows before it replaces the database; through a
// server they are written after the server replaced it, and the next start finishes that.
INSTANTIATE_TEST_SUITE_P(
    Points, KilledKeptRestore,
    ::testing::Values(
        //       marker                              shut   asked  restored
        KillPoint{E, "Zwischenspeicherung T_VE_REPOS", false, false, false},
        KillPoint{E, "restoring data for table", false, false, false},
        KillPoint{E, "Wiederherstellung T_VE_REPOS", false, false, false},
        KillPoint{E, "Wiederherstellung T_VB_ZAHLEING", false, false, false},
        KillPoint{E, "Datenbank heruntergefahren", true, false, false},
        KillPoint{E, "an ihre Stelle getreten", false, false, true},
        KillPoint{S, "Zwischenspeicherung T_VE_REPOS", false, false, false},
        KillPoint{S, "Beginne Rücksicherung", true, true, false},
        KillPoint{S, "Wiederherstellung T_VE_REPOS", false, true, true},
        KillPoint{S, "Wiederherstellung T_VB_ZAHLEING", false, true, true}),
    [](const ::testing::TestParamInfo<KillPoint>& info) {
        QString name = QString::fromUtf8(info.param.marker);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
        return (info.param.access == S ? std::string("Server_") : std::string("Embedded_")) + name.toStdString();
    });

// The child process of the tests above: does the work and, at the marker, tells the parent and
// waits to be killed.
TEST(KilledChild, WorksUntilKilled)
{
    const QString mode = qEnvironmentVariable(kMode);
    if (mode.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess der Abbruchtests sinnvoll.";
    const QString marker = qEnvironmentVariable(kMarker);
    const ServiceLineHandler stopAtMarker = [&](const QString& line) {
        if (line.contains(marker))
            test::TellParentAndWait("MARKE ERREICHT");
    };
    const db::ServiceTarget target = SetCommonProperties(true, {}, {});
    if (mode == QLatin1String("backup")) {
        RunBackup(target, qEnvironmentVariable(kDatabase), qEnvironmentVariable(kFile), BackupOptions{}, stopAtMarker);
        return;
    }
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    db::Database connection;
    db::ConnectParams params;
    params.database = qEnvironmentVariable(kDatabase);
    RestoreRequest request;
    request.target = target;
    request.database = params.database;
    if (!qEnvironmentVariableIsEmpty(kServer)) {
        params.database = qEnvironmentVariable("QEL_TEST_SERVER") + QLatin1Char(':') + request.database;
        params.password = qEnvironmentVariable("QEL_TEST_SERVER_PASSWORD");
        request.target = SetCommonProperties(false, qEnvironmentVariable("QEL_TEST_SERVER"), params.password);
    }
    connection.attach(params);
    request.connectParams = params;
    request.backupFile = qEnvironmentVariable(kFile);
    request.safetyFolder = qEnvironmentVariable(kFolder);
    std::unique_ptr<XmlKeptTableStore> store;
    if (mode == QLatin1String("restore-kept")) {
        const QString xml = qEnvironmentVariable(kXml);
        store = std::make_unique<XmlKeptTableStore>(connection, xml);
        request.keptTables = BillingTables(false);
        request.store = store.get();
        request.journalFile = RestoreJournalFile(xml);
    }
    RestoreDatabase(connection, request, stopAtMarker);
    std::puts("OHNE MARKE FERTIG");
    std::fflush(stdout);
}

} // namespace
