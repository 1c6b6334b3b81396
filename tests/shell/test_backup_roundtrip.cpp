// Round trips on real databases, embedded and through the server: back up, change rows,
// restore, and find exactly what was backed up; with the billing tables kept across the
// restore; and a damaged backup file that must not cost the database.

#include "BackupTestSupport.h"

#include "shell/backup/BackupChecks.h"
#include "shell/backup/BackupNames.h"
#include "shell/backup/BackupService.h"
#include "shell/backup/KeptTables.h"
#include "shell/backup/RestoreFlow.h"
#include "shell/backup/RestoreJournal.h"
#include "shell/backup/XmlKeptTables.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace qel;
using qel::test::Access;
using qel::test::BackupDatabase;

namespace {

// Runs the query in a read-only transaction and returns the first column of every row as text, in
// the order the query yields them; a query with no rows gives an empty list.
QStringList column(db::Database& database, const QString& sql)
{
    QStringList values;
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement s(t, sql);
    db::ResultSet rows = s.open();
    while (rows.next())
        values << rows.value(0).toString();
    return values;
}

// Reads the ID column of `select ID from <procedure>`; the tests use it to take the next key for a
// table from the procedure named for it.
qint64 nextKey(db::Database& database, const QString& procedure)
{
    return GetIBSQLResult(database, QStringLiteral("ID"), QStringLiteral("select ID from %1").arg(procedure)).toInt64();
}

// Inserts one open invoice ('O') for member 7 with the given key and number, both sums 12.50; a
// failed insert ends only this helper, the calling test goes on and fails on its own checks.
void addInvoice(db::Database& database, qint64 key, const QString& number)
{
    ASSERT_TRUE(ExecuteIBSQL(database, QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, STATUS, SUMME, OSUMME) "
                                                      "values (?, ?, 7, 'O', ?, ?)"),
                             {key, number, *Money::parse(QStringLiteral("12.50")), *Money::parse(QStringLiteral("12.50"))}));
}

// Each test runs twice, once on an embedded database and once through the server (see the
// instantiation below), so every expectation must hold for both kinds of access unless a branch on
// GetParam() says otherwise.
class BackupRoundTrip : public ::testing::TestWithParam<Access> {
protected:
    // Opens a fresh test database and skips the test, with the reason, when that is impossible;
    // then adds three clubs as the baseline the restore tests compare against.
    void SetUp() override
    {
        std::string why;
        if (!m_data.open(why))
            GTEST_SKIP() << why;
        // For i = 2 this inserts ID_VE 2, VNR "102" and the name "Verein Nr. 2 – Gartenfreunde".
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"),
                                     {i, QString::number(100 + i), QStringLiteral("Verein Nr. %1 – Gartenfreunde").arg(i)}));
    }

    db::Database& db() { return m_data.db(); }
    // Plain concatenation: the folder must already end with a separator, as the "fehlt/" folder
    // below does.
    QString backupFile(const QString& name) const { return m_data.folder() + name; }
    // Uses EXPECT rather than ASSERT, so a file that cannot be opened still yields its path and
    // the restore then fails on it; the data is flushed when `out` closes at the end of scope.
    QString writeFile(const QString& name, const QByteArray& content) const
    {
        QFile out(backupFile(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return out.fileName();
    }

    // The request every test starts from; the fixed `now` of 10:20:00 is what names the safety
    // copy "..._102000_VOR_RUECKSICHERUNG.GBK", so tests that restore more than once shift it by
    // seconds to keep the runs apart.
    RestoreRequest request(const QString& file)
    {
        RestoreRequest r;
        r.kind = BackupKind::Main;
        r.target = m_data.target();
        r.database = m_data.serverPath();
        r.backupFile = file;
        r.safetyFolder = m_data.folder();
        r.now = QDateTime(QDate(2024, 7, 26), QTime(10, 20, 0));
        return r;
    }

    // The club names in key order, used as a fingerprint of the database before and after a
    // restore.
    QStringList clubs() { return column(db(), QStringLiteral("select VEREIN from T_VEREINE order by ID_VE")); }

    // Members are built in declaration order: m_prompter exists before m_scope takes it, and
    // m_scope is destroyed first.
    BackupDatabase m_data{GetParam()};
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_P(BackupRoundTrip, RestoreBringsBackExactlyTheRowsBackedUp)
{
    const QStringList before = clubs();
    const QString file = backupFile(QStringLiteral("SDB_QEL_240726_101530.GBK"));
    QStringList progress;
    // The progress callback collects each line the backup reports.
    RunBackup(m_data.target(), m_data.serverPath(), file, BackupOptions{}, [&](const QString& l) { progress << l; });
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(progress.isEmpty()); // verbose: the server reports its steps

    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VEREIN = 'geändert' where ID_VE = 1")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_VEREINE where ID_VE = 2")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (9, 'neu')")));
    // Proves the three changes took effect, so the equality after the restore can only come from
    // the restore itself.
    ASSERT_NE(clubs(), before);

    QStringList log;
    const RestoreResult result = RestoreDatabase(db(), request(file), [&](const QString& l) { log << l; });
    EXPECT_TRUE(result.restored);
    EXPECT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
    EXPECT_TRUE(db().isUsable());
    EXPECT_EQ(clubs(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("Beginne Rücksicherung.....")));
    // The safety copy holds the state the restore replaced.
    EXPECT_TRUE(QFile::exists(result.safetyFile));
    // 2024-07-26 10:20:00 from request() gives the date and time part "240726_102000" of this
    // name.
    EXPECT_TRUE(result.safetyFile.endsWith(QStringLiteral("SDB_QEL_240726_102000_VOR_RUECKSICHERUNG.GBK")));
    // A successful restore asks the user nothing.
    EXPECT_TRUE(m_prompter.questions().isEmpty());
}

TEST_P(BackupRoundTrip, MetadataOnlyBackupRestoresTheStructureWithoutRows)
{
    const QString file = backupFile(BackupRunName(QStringLiteral("SDB_QEL_240726.GBK"), QTime(10, 15, 30), true));
    BackupOptions options;
    options.metadataOnly = true;
    RunBackup(m_data.target(), m_data.serverPath(), file, options);

    const RestoreResult result = RestoreDatabase(db(), request(file), {});
    ASSERT_TRUE(result.restored) << result.failure.toStdString();
    // The three clubs from SetUp were in the database at backup time, yet none come back.
    EXPECT_TRUE(clubs().isEmpty());
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("DBVERSION"), QStringLiteral("select DBVERSION from T_DB_VERSION")).toString(),
              QString()); // the structure alone: not even the version row
}

TEST_P(BackupRoundTrip, KeptBillingTablesSurviveAndNewKeysDoNotCollide)
{
    // Two invoices before the backup, a third one after it.
    addInvoice(db(), nextKey(db(), QStringLiteral("P_GETNEXT_ID_RE_VE")), QStringLiteral("2401"));
    addInvoice(db(), nextKey(db(), QStringLiteral("P_GETNEXT_ID_RE_VE")), QStringLiteral("2402"));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REPOS (ID_RE, POS, TEXT) values (1, 1, 'Pacht')")));
    const QString file = backupFile(QStringLiteral("SDB_QEL_240726_101530.GBK"));
    RunBackup(m_data.target(), m_data.serverPath(), file, BackupOptions{});
    // T_VE_REPOS is one of the kept tables, so its emptied state after the backup, not the
    // backed-up row, must survive the restore.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REPOS"))); // kept empty

    const qint64 third = nextKey(db(), QStringLiteral("P_GETNEXT_ID_RE_VE"));
    addInvoice(db(), third, QStringLiteral("2403"));
    // A name pasted from a word processor, with its line break (a vertical tab XML cannot carry).
    const QString pasted = QStringLiteral("Gartenfreunde\vAbt. Süd");
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set NAME = ? where ID_RE = ?"), {pasted, third}));
    // The reading's key is taken 40 past the sequence, so it lies beyond anything the sequence
    // will hand out after being reset to its backup state; the check at the end proves the
    // sequence was moved past it.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, ENDSTAND) values (?, 1, 'W1', 17.5)"),
                             {nextKey(db(), QStringLiteral("P_GETNEXT_ID_WZAB")) + 40}));
    // T_VEREINE is not kept, so this change must be undone by the restore.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VEREIN = 'nach der Sicherung' where ID_VE = 3")));
    const QStringList invoices = column(db(), QStringLiteral("select RENR from T_VE_REKOPF order by ID_RE"));
    ASSERT_EQ(invoices.size(), 3);

    const QString xmlDir = m_data.folder() + QStringLiteral("XML");
    QDir().mkpath(xmlDir);
    XmlKeptTableStore store(db(), xmlDir);
    RestoreRequest r = request(file);
    // The billing tables without the federation's own (false is the federation flag, as in the
    // last test).
    r.keptTables = BillingTables(false);
    r.store = &store;
    QStringList log;
    const RestoreResult result = RestoreDatabase(db(), r, [&](const QString& l) { log << l; });
    ASSERT_TRUE(result.restored) << result.failure.toStdString();
    EXPECT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();

    // The rest of the database is as backed up, the billing tables as they were.
    EXPECT_EQ(clubs().at(2), QStringLiteral("Verein Nr. 3 – Gartenfreunde"));
    EXPECT_EQ(column(db(), QStringLiteral("select RENR from T_VE_REKOPF order by ID_RE")), invoices);
    EXPECT_EQ(column(db(), QStringLiteral("select NAME from T_VE_REKOPF where NAME is not null")), QStringList{pasted});
    // The value is compared as text, with a decimal comma.
    EXPECT_EQ(column(db(), QStringLiteral("select ENDSTAND from T_PARZ_WZ_ABL")), QStringList{QStringLiteral("17,5")});
    EXPECT_TRUE(column(db(), QStringLiteral("select TEXT from T_VE_REPOS")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Zwischenspeicherung T_VE_REKOPF ....")));
    EXPECT_TRUE(log.contains(QStringLiteral("Wiederherstellung T_VE_REKOPF ....")));
    EXPECT_TRUE(QFile::exists(xmlDir + QStringLiteral("/T_VE_REKOPF_intern.xml"))); // the copies stay

    // The sequences were restored to their state at the backup; they now lie past the kept keys.
    const qint64 next = nextKey(db(), QStringLiteral("P_GETNEXT_ID_RE_VE"));
    EXPECT_GT(next, third);
    EXPECT_NO_THROW(addInvoice(db(), next, QStringLiteral("2404")));
    const qint64 maxReading = GetIBSQLResult(db(), QStringLiteral("M"), QStringLiteral("select max(ID_ABL) as M from T_PARZ_WZ_ABL")).toInt64();
    EXPECT_GT(nextKey(db(), QStringLiteral("P_GETNEXT_ID_WZAB")), maxReading);
}

TEST_P(BackupRoundTrip, CopiesAnInterruptedRestoreNeverWroteBackAreKeptOnlyWhenTheUserSaysSo)
{
    addInvoice(db(), 1, QStringLiteral("2401"));
    const QString file = backupFile(QStringLiteral("SDB_QEL_240726_101530.GBK"));
    RunBackup(m_data.target(), m_data.serverPath(), file, BackupOptions{});
    const QString xmlDir = m_data.folder() + QStringLiteral("XML");
    QDir().mkpath(xmlDir);
    XmlKeptTableStore store(db(), xmlDir);

    // Runs the same scene twice, answering Yes and then No to the one question about the copies
    // left by an interrupted restore.
    for (const bool keepPending : {true, false}) {
        SCOPED_TRACE(keepPending);
        // An earlier restore saved the invoices 2401 and 2402 and was killed after the server
        // replaced the database; meanwhile the user typed invoice 2403 into the backup's state.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REKOPF")));
        addInvoice(db(), 1, QStringLiteral("2401"));
        addInvoice(db(), 2, QStringLiteral("2402"));
        for (const KeptTable& t : BillingTables(false))
            store.save(t.table);
        RestoreJournal pending;
        pending.database = m_data.serverPath();
        pending.embedded = false;
        pending.phase = RestoreJournal::Phase::Replaced;
        pending.started = QDateTime(QDate(2024, 7, 25), QTime(9, 0));
        // A journal in phase Replaced says the earlier restore had already replaced the database
        // before it stopped, so its copies were never written back.
        WriteRestoreJournal(RestoreJournalFile(xmlDir), pending);
        // After the copies were saved the live data moves on: 2402 goes and 2403 comes, so the two
        // answers lead to different results.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REKOPF where ID_RE = 2")));
        addInvoice(db(), 3, QStringLiteral("2403"));

        m_prompter.clear();
        m_prompter.expectQuestion(keepPending ? Prompter::Answer::Yes : Prompter::Answer::No);
        RestoreRequest r = request(file);
        // One or two seconds apart, so the two runs do not share the same time stamp.
        r.now = r.now.addSecs(keepPending ? 1 : 2);
        r.keptTables = BillingTables(false);
        r.store = &store;
        r.journalFile = RestoreJournalFile(xmlDir);
        const RestoreResult result = RestoreDatabase(db(), r, {});
        ASSERT_TRUE(result.restored) << result.failure.toStdString();
        ASSERT_EQ(m_prompter.questions().size(), 1);
        // The question names when the interrupted restore started, from the journal's `started`.
        EXPECT_TRUE(m_prompter.questions().front().contains(QStringLiteral("25.07.2024 09:00")));
        EXPECT_TRUE(m_prompter.allAnswersUsed());
        // Yes writes back the old copies (2401, 2402); No saves the current billing tables afresh,
        // so 2403 survives instead of 2402.
        EXPECT_EQ(column(db(), QStringLiteral("select RENR from T_VE_REKOPF order by ID_RE")),
                  keepPending ? QStringList({QStringLiteral("2401"), QStringLiteral("2402")})
                              : QStringList({QStringLiteral("2401"), QStringLiteral("2403")}));
        // Either answer settles the journal, and its file is gone.
        EXPECT_FALSE(QFile::exists(RestoreJournalFile(xmlDir)));
    }
}

TEST_P(BackupRoundTrip, DamagedBackupLeavesTheDatabaseUsable)
{
    const QStringList before = clubs();
    const QString good = backupFile(QStringLiteral("SDB_QEL_240726_101530.GBK"));
    RunBackup(m_data.target(), m_data.serverPath(), good, BackupOptions{});
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    // An empty content means the file is never written, so the restore is pointed at a path that
    // does not exist.
    const struct {
        const char* what;
        QByteArray content;  // empty: there is no such file
        std::function<QString(const QString&)> reason;
    } cases[] = {
        {"not a backup at all", QByteArray(4096, 'x'), NotABackupMessage},
        {"cut off halfway", bytes.left(bytes.size() / 2),
         [](const QString& file) { return QStringLiteral("die Sicherungsdatei %1 ist unvollständig oder beschädigt").arg(file); }},
        {"no such file", {}, UnopenableBackupMessage},
    };
    const bool embedded = GetParam() == Access::Embedded;
    int run = 0;
    for (const auto& c : cases) {
        // run goes 0, 1, 2 here, giving names ending in 110000, 110001 and 110002; it is already
        // incremented when `now` is shifted below, so the offsets are 1, 2 and 3 seconds.
        const QString name = QStringLiteral("SDB_QEL_240726_1100%1.GBK").arg(run++);
        const QString damaged = c.content.isEmpty() ? backupFile(name) : writeFile(name, c.content);
        m_prompter.clear();
        // Through the server one question comes: whether to put the safety copy back, answered
        // Yes.
        if (!embedded)
            m_prompter.expectQuestion(Prompter::Answer::Yes); // put the safety copy back
        RestoreRequest r = request(damaged);
        r.now = r.now.addSecs(run);
        const RestoreResult result = RestoreDatabase(db(), r, {});
        EXPECT_FALSE(result.restored) << c.what;
        EXPECT_TRUE(m_prompter.allAnswersUsed()) << c.what;
        EXPECT_TRUE(result.failure.contains(c.reason(damaged))) << c.what << ": " << result.failure.toStdString();
        if (embedded) {
            // Restored beside the live file, which was never touched: nothing to put back.
            EXPECT_FALSE(result.safetyRestored) << c.what;
            EXPECT_TRUE(m_prompter.questions().isEmpty()) << c.what;
            EXPECT_TRUE(result.failure.contains(QStringLiteral("unverändert"))) << c.what << ": " << result.failure.toStdString();
            // The embedded restore writes beside the live file; a failed one must leave no such
            // side file behind.
            EXPECT_EQ(QDir(m_data.folder()).entryList({QStringLiteral("*.FDB.*")}, QDir::Files), QStringList()) << c.what;
            // Nor is its safety copy of any use: it goes.
            EXPECT_TRUE(result.safetyFile.isEmpty()) << c.what;
            EXPECT_EQ(QDir(m_data.folder()).entryList({QStringLiteral("*_VOR_RUECKSICHERUNG.GBK")}, QDir::Files),
                      QStringList()) << c.what;
        } else {
            // The server may have dropped the database before it found the file useless.
            EXPECT_TRUE(QFile::exists(result.safetyFile)) << c.what;
            EXPECT_TRUE(result.safetyRestored) << c.what << ": " << result.failure.toStdString();
            ASSERT_EQ(m_prompter.questions().size(), 1) << c.what;
            EXPECT_TRUE(m_prompter.questions().front().startsWith(QStringLiteral("Die Rücksicherung ist fehlgeschlagen:"))) << c.what;
            EXPECT_TRUE(m_prompter.questions().front().contains(result.safetyFile)) << c.what;
        }
        ASSERT_TRUE(db().isUsable()) << c.what << ": " << result.failure.toStdString();
        EXPECT_EQ(clubs(), before) << c.what;
        // A harmless write shows the database accepts changes again, not only reads.
        EXPECT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VNR = VNR")));
    }
}

TEST_P(BackupRoundTrip, DeclinedSafetyCopyLeavesTheIncompleteDatabaseAloneUnlessConfirmed)
{
    // Embedded access never reaches the second question, so this case has nothing to test there.
    if (GetParam() == Access::Embedded)
        GTEST_SKIP() << "Embedded wird neben der Datenbank rückgesichert; eine fehlgeschlagene Rücksicherung "
                        "lässt sie unberührt (DamagedBackupLeavesTheDatabaseUsable).";
    const QStringList before = clubs();
    const QString good = backupFile(QStringLiteral("SDB_QEL_240726_101530.GBK"));
    RunBackup(m_data.target(), m_data.serverPath(), good, BackupOptions{});
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Half of the good backup's bytes: a file that starts like a backup but breaks off.
    const QString damaged = writeFile(QStringLiteral("SDB_QEL_240726_110000.GBK"), in.readAll().left(in.size() / 2));

    // Two refusals: first of putting the safety copy back, then of going on with the incomplete
    // database.
    m_prompter.expectQuestion(Prompter::Answer::No);  // no safety copy back
    m_prompter.expectQuestion(Prompter::Answer::No);  // and not on with the incomplete database
    const RestoreResult failed = RestoreDatabase(db(), request(damaged), {});
    EXPECT_FALSE(failed.restored);
    EXPECT_FALSE(failed.safetyRestored);
    ASSERT_EQ(m_prompter.questions().size(), 2);
    EXPECT_TRUE(m_prompter.questions().at(1).contains(QStringLiteral("unvollständig"))) << m_prompter.questions().at(1).toStdString();
    EXPECT_TRUE(failed.failure.contains(QStringLiteral("unvollständig"))) << failed.failure.toStdString();
    EXPECT_TRUE(failed.failure.contains(failed.safetyFile)); // the user is told where the copy lies
    // After both refusals the program stays detached from the incomplete database.
    EXPECT_FALSE(db().isConnected());                         // the program does not work on it

    // Later the user restores the safety copy (over the incomplete database, which is copied
    // first as far as it can be read).
    m_prompter.clear();
    // This answer may go unused: the check below allows zero or one question.
    m_prompter.expectQuestion(Prompter::Answer::Yes);  // in case not even that copy can be made
    RestoreRequest later = request(failed.safetyFile);
    later.now = later.now.addSecs(60);
    // The database is no longer connected, so the restore gets the connection settings from the
    // request.
    later.connectParams = db().params();
    const RestoreResult result = RestoreDatabase(db(), later, {});
    EXPECT_TRUE(result.restored) << result.failure.toStdString();
    EXPECT_LE(m_prompter.questions().size(), 1);
    EXPECT_EQ(clubs(), before);
}

// A restore the server refuses says why in the server's own words, not only that it refused.
TEST_P(BackupRoundTrip, ARestoreOverADatabaseInUseSaysSoInTheServersWords)
{
    const QStringList before = clubs();
    const QString file = backupFile(QStringLiteral("SDB_QEL_240726_101530.GBK"));
    RunBackup(m_data.target(), m_data.serverPath(), file, BackupOptions{});

    // The test's own connection is still attached.
    try {
        // Calls the server restore directly, without the flow around it, while this test's
        // connection is still attached; the call is expected to throw DbError.
        RunRestore(m_data.target(), file, m_data.serverPath(), RestoreOptions{});
        ADD_FAILURE() << "restored over a database in use";
    } catch (const DbError& e) {
        const QString text = e.message();
        // The message carries the server's own text after a line "Firebird: ".
        EXPECT_TRUE(text.contains(QStringLiteral("\nFirebird: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("in use"))) << text.toStdString();
    }
    ASSERT_TRUE(db().isUsable());
    EXPECT_EQ(clubs(), before);
}

TEST_P(BackupRoundTrip, TheRestorePageWorksWithoutAConnection)
{
    const QStringList before = clubs();
    const QString file = backupFile(QStringLiteral("SDB_QEL_240726_101530.GBK"));
    RunBackup(m_data.target(), m_data.serverPath(), file, BackupOptions{});
    const db::ConnectParams params = db().params();
    // With the connection detached and `never` never attached, the only way the restore can reach
    // the database is through r.connectParams.
    db().detach();
    db::Database never;  // as after a start whose connect failed: never attached

    RestoreRequest r = request(file);
    r.connectParams = params;
    const RestoreResult result = RestoreDatabase(never, r, {});
    EXPECT_TRUE(result.restored) << result.failure.toStdString();
    // The restore leaves the passed database object attached to the restored database.
    ASSERT_TRUE(never.isConnected());
    EXPECT_EQ(column(never, QStringLiteral("select VEREIN from T_VEREINE order by ID_VE")), before);
}

TEST_P(BackupRoundTrip, NoSafetyCopyNoRestore)
{
    const QString file = backupFile(QStringLiteral("SDB_QEL_240726_101530.GBK"));
    RunBackup(m_data.target(), m_data.serverPath(), file, BackupOptions{});
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_VEREINE")));

    RestoreRequest r = request(file);
    // A folder that does not exist, so no safety copy can be written.
    r.safetyFolder = m_data.folder() + QStringLiteral("fehlt/"); // the server cannot write there
    // The one question is answered No, and the restore gives up by throwing Abort.
    m_prompter.expectQuestion(Prompter::Answer::No);
    EXPECT_THROW(RestoreDatabase(db(), r, {}), Abort);
    EXPECT_TRUE(db().isUsable());
    // The clubs were deleted before the attempt; an empty table proves the backup was never
    // restored.
    EXPECT_TRUE(clubs().isEmpty()); // untouched: the state before the attempt
}

// accessName names each run by its kind of access.
INSTANTIATE_TEST_SUITE_P(Access, BackupRoundTrip, ::testing::Values(Access::Embedded, Access::Server),
                         qel::test::accessName);

TEST(KeptTables, EveryKeptTableAndSequenceExists)
{
    qel::test::TestDatabase data;
    // Both sets of billing tables, with and without the federation's.
    for (bool federation : {true, false}) {
        QStringList names;
        for (const KeptTable& t : BillingTables(federation))
            names << t.table;
        // A table named twice would be written back twice; payments go with their booking lines.
        EXPECT_EQ(names.removeDuplicates(), 0) << "federation " << federation;
        // Either both payment tables are in a set or neither is.
        EXPECT_EQ(names.contains(QStringLiteral("T_VB_ZAHLEING")), names.contains(QStringLiteral("T_VB_ZAHLEING_BU")))
            << "federation " << federation;
        for (const KeptTable& t : BillingTables(federation)) {
            // The count fails if the table does not exist, which is what EXPECT_NO_THROW catches.
            EXPECT_NO_THROW(GetIBSQLResult(data.db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from %1").arg(t.table)))
                << t.table.toStdString();
            if (!t.sequence.isEmpty()) {
                // gen_id(sequence, 0) reads the sequence without advancing it, and max() checks
                // that the key column exists, so this proves key column and sequence at once.
                EXPECT_NO_THROW(GetIBSQLResult(data.db(), QStringLiteral("V"),
                                               QStringLiteral("select max(%1) + gen_id(%2, 0) as V from %3")
                                                   .arg(t.keyColumn, t.sequence, t.table)))
                    << t.table.toStdString();
            }
        }
    }
}

} // namespace
