// A commit over two databases whose connection is dropped during the commit: once both have
// prepared, the caller rolls none back; the next attachment ends both alike. Another seat that
// starts while a commit is under way leaves it alone; one whose seat was killed (a child
// process here) is ended alike in both databases at the next start. Embedded, and through the
// test server when one runs.

#include "ChildProcess.h"
#include "ServerFiles.h"
#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/app/InterruptedCommits.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/db/TwoPhaseCommit.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace qel {
namespace {

using test::Access;
using test::Template;
using test::TestDatabase;

// Where the connection drops: after the given step of the commit (1: the first database
// prepared, 2: the second prepared, 3: the first committed), the given database's attachment
// is ended by another one.
struct DroppedConnection {
    const char* name;
    int afterStep;
    int victim;            // 0: the first database, 1: the second
    bool unfinished;       // UnfinishedCommit (else the failure itself, nothing prepared everywhere)
    bool partlyCommitted;  // as UnfinishedCommit tells
    bool completed;        // the work arrives in both databases at the end (else in neither)
};

void PrintTo(const DroppedConnection& c, std::ostream* os) { *os << c.name; }

class TwoPhaseCommitDropped : public ::testing::TestWithParam<std::tuple<Access, DroppedConnection>> {
protected:
    void SetUp() override
    {
        if (access() == Access::Server) {
            QEL_SKIP_WITHOUT_TEST_SERVER();
            for (int i = 0; i < 2; ++i) {
                m_files[i].db().detach();
                test::attachThroughServer(m_remote[i], m_files[i].path());
            }
        }
    }
    Access access() const { return std::get<0>(GetParam()); }
    const DroppedConnection& dropped() const { return std::get<1>(GetParam()); }
    db::Database& db(int i) { return access() == Access::Server ? m_remote[i] : m_files[i].db(); }

    // A new attachment to the same file as database i, as the next start of the program makes.
    std::unique_ptr<db::Database> attachAnew(int i)
    {
        auto database = std::make_unique<db::Database>();
        database->attach(db(i).params());
        return database;
    }
    int count(db::Database& database, const QString& sql)
    {
        return GetIBSQLResult(database, QStringLiteral("N"), sql).toInt();
    }

    TestDatabase m_files[2] = {TestDatabase(Template::Main), TestDatabase(Template::Main)};
    db::Database m_remote[2];
};

TEST_P(TwoPhaseCommitDropped, NoDatabaseIsRolledBackOnceBothPreparedAndTheNextAttachmentEndsBothAlike)
{
    const DroppedConnection& c = dropped();
    const qint64 victimAttachment =
        GetIBSQLResult(db(c.victim), QStringLiteral("A"), QStringLiteral("select current_connection as A from rdb$database")).toInt64();

    bool unfinished = false;
    bool partly = false;
    {
        db::Transaction first(db(0));
        db::Transaction second(db(1));
        db::Statement(first, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (7, '107', 'Erste')")).execute();
        db::Statement(second, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (7, '107', 'Zweite')")).execute();
        int steps = 0;
        const auto step = [&](const QString&) {
            if (++steps != c.afterStep)
                return;
            const std::unique_ptr<db::Database> other = attachAnew(c.victim);
            ASSERT_TRUE(ExecuteIBSQL(*other, QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"),
                                     {victimAttachment}));
        };
        try {
            db::CommitTogether({&first, &second}, QStringLiteral("Probe"), step);
            ADD_FAILURE() << "committed without a failure";
        } catch (const db::UnfinishedCommit& e) {
            unfinished = true;
            partly = e.partlyCommitted();
            EXPECT_TRUE(e.message().contains(QStringLiteral("„Probe“"))) << e.message().toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isAttachmentGone()) << e.message().toStdString();
        }
        // Leaving the block is the caller's rollback of whatever is still its own.
    }
    EXPECT_EQ(unfinished, c.unfinished);
    EXPECT_EQ(partly, c.partlyCommitted);

    // What the caller left: once both had prepared, every participant not committed is in
    // limbo, none rolled back.
    std::unique_ptr<db::Database> next[2] = {attachAnew(0), attachAnew(1)};
    const QString limbo = QStringLiteral("select count(*) as N from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1");
    if (c.unfinished) {
        EXPECT_EQ(count(*next[0], limbo), c.partlyCommitted ? 0 : 1);
        EXPECT_EQ(count(*next[1], limbo), 1);
    } else {
        EXPECT_EQ(count(*next[0], limbo), 0);
        EXPECT_EQ(count(*next[1], limbo), 0);
    }

    // The next attachment of a database it waits in ends both alike.
    const std::vector<db::InterruptedCommit> ended = db::FinishInterruptedCommits(*next[c.partlyCommitted ? 1 : 0]);
    ASSERT_EQ(ended.size(), c.unfinished ? 1u : 0u);
    if (c.unfinished) {
        EXPECT_EQ(ended.front().outcome,
                  c.completed ? db::InterruptedCommit::Outcome::Completed : db::InterruptedCommit::Outcome::Undone);
        EXPECT_TRUE(ended.front().unresolved.isEmpty()) << ended.front().unresolved.join(u'\n').toStdString();
    }
    const QString club = QStringLiteral("select count(*) as N from T_VEREINE where ID_VE = 7");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(count(*next[i], limbo), 0) << i;
        EXPECT_EQ(count(*next[i], club), c.completed ? 1 : 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TwoPhaseCommitDropped,
    ::testing::Combine(
        ::testing::Values(Access::Embedded, Access::Server),
        ::testing::Values(
            // The second never prepared: the server rolled it back, the caller the first.
            DroppedConnection{"SecondBeforeItPrepared", 1, 1, false, false, false},
            // Both prepared, the first's commit fails: whether it committed is open, so neither
            // is rolled back; the first still in limbo, the next attachment undoes both.
            DroppedConnection{"FirstAfterBothPrepared", 2, 0, true, false, false},
            // The first committed, the second's commit fails: the next attachment completes it.
            DroppedConnection{"SecondAfterTheFirstCommitted", 3, 1, true, true, true})),
    [](const ::testing::TestParamInfo<std::tuple<Access, DroppedConnection>>& info) {
        return std::string(std::get<0>(info.param) == Access::Server ? "Server" : "Embedded") + "_"
               + std::get<1>(info.param).name;
    });

// --- Two seats ------------------------------------------------------------------------------

const char* const kSeatMain = "QEL_TPC_MAIN";
const char* const kSeatFibu = "QEL_TPC_FIBU";
const char* const kSeatLogin = "QEL_TPC_LOGIN";   // set: through the test server as this login
const char* const kSeatStopAfter = "QEL_TPC_STOP_AFTER";
const char* const kSeatResumed = "QEL_TPC_RESUMED";
const char* const kSeatRepair = "QEL_TPC_REPAIR";
const char* const kSeatFolder = "QEL_TPC_FOLDER"; // embedded: the working folder the names are relative to

// What a seat commits: a club in the main database and a booking in the bookkeeping database,
// both under `key`.
void WriteClubAndBooking(db::Transaction& main, db::Transaction& fibu, int key)
{
    db::Statement(main, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, 'Gartenfreunde')"))
        .execute({key, QString::number(100 + key)});
    db::Statement(fibu, QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG, TEXT) "
                                       "values (?, '2024-02-03', 2024, '4000', '1200', 7.5, 'Pacht')"))
        .execute({key});
}

int SeatCount(db::Database& database, const QString& sql, const db::Params& params = {})
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement s(t, sql);
    db::ResultSet rows = s.open(params);
    const int n = rows.next() ? rows.value(0).toInt() : -1;
    rows.close();
    return n;
}

int InLimbo(db::Database& database)
{
    return SeatCount(database, QStringLiteral("select count(*) from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1"));
}

// A killed seat's commit as the repair left it: reported as ended ("Probe", completed or undone),
// its rows in both databases or in neither, nothing left in limbo, and nothing for a later start.
void ExpectReportedAndEndedAlike(const db::InterruptedCommit& commit, db::Database (&next)[2], bool completed)
{
    const QString report = db::interruptedCommitReport(commit);
    EXPECT_TRUE(report.contains(QStringLiteral("„Probe“"))) << report.toStdString();
    EXPECT_TRUE(report.contains(completed ? QStringLiteral("vollständig ausgeführt") : QStringLiteral("es wurde nichts geändert")))
        << report.toStdString();
    const int expected = completed ? 1 : 0;
    EXPECT_EQ(SeatCount(next[0], QStringLiteral("select count(*) from T_VEREINE where ID_VE = 7")), expected);
    EXPECT_EQ(SeatCount(next[1], QStringLiteral("select count(*) from T_BUCHUNG where ID_BUCH = 7")), expected);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(InLimbo(next[i]), 0) << i;
        EXPECT_TRUE(db::FinishInterruptedCommits(next[i]).empty()) << i;
    }
}

// A main and a bookkeeping database; each seat attaches them on its own: through the test server
// with a login of its own that is neither SYSDBA nor the owner, embedded as attachments of this
// process.
class SeatFiles {
public:
    explicit SeatFiles(bool server) : m_server(server)
    {
        for (TestDatabase& file : m_files)
            file.db().detach();
    }
    bool server() const { return m_server; }
    QString path(int i) const { return m_files[i].path(); }
    void attachSeat(db::Database (&seat)[2], const QString& login)
    {
        for (int i = 0; i < 2; ++i) {
            if (m_server) {
                test::attachThroughServerAs(seat[i], path(i), test::serverLogin(login));
            } else {
                db::ConnectParams params;
                params.database = path(i);
                seat[i].attach(params);
            }
        }
    }

private:
    bool m_server;
    TestDatabase m_files[2] = {TestDatabase(Template::Main), TestDatabase(Template::Fibu)};
};

class TwoPhaseCommitSeats : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        if (server())
            QEL_SKIP_WITHOUT_TEST_SERVER();
    }
    bool server() const { return GetParam() == Access::Server; }
    void attachSeat(db::Database (&seat)[2], const QString& login) { m_files.attachSeat(seat, login); }

    SeatFiles m_files{server()};
};

TEST_P(TwoPhaseCommitSeats, TheSecondSeatsRepairDuringTheCommitLeavesItAloneAndSaysNothing)
{
    db::Database first[2];
    db::Database second[2];
    attachSeat(first, QStringLiteral("erster"));
    attachSeat(second, QStringLiteral("zweiter"));
    QStringList steps;
    {
        db::Transaction main(first[0]);
        db::Transaction fibu(first[1]);
        WriteClubAndBooking(main, fibu, 7);
        // After each "vorbereitet" and the first "festgeschrieben" the second seat starts: its
        // repair finds the transactions in limbo and must not touch them.
        const int limboAfter[3][2] = {{1, 0}, {1, 1}, {0, 1}};
        db::CommitTogether({&main, &fibu}, QStringLiteral("Probe"), [&](const QString& step) {
            steps << step.section(u' ', 0, 0);
            const qsizetype at = steps.size() - 1;
            if (at >= 3)
                return;
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(InLimbo(second[i]), limboAfter[at][i]) << step.toStdString();
                const std::vector<db::InterruptedCommit> ended = db::FinishInterruptedCommits(second[i]);
                EXPECT_TRUE(ended.empty()) << step.toStdString() << ": " << db::interruptedCommitReport(ended.front()).toStdString();
                EXPECT_EQ(InLimbo(second[i]), limboAfter[at][i]) << step.toStdString();
            }
        });
    }
    EXPECT_EQ(steps, QStringList({QStringLiteral("vorbereitet"), QStringLiteral("vorbereitet"),
                                  QStringLiteral("festgeschrieben"), QStringLiteral("festgeschrieben")}));
    // The first seat's work is whole in both databases, nothing waits, and its lock row is gone.
    EXPECT_EQ(SeatCount(second[0], QStringLiteral("select count(*) from T_VEREINE where ID_VE = 7")), 1);
    EXPECT_EQ(SeatCount(second[1], QStringLiteral("select count(*) from T_BUCHUNG where ID_BUCH = 7")), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(InLimbo(second[i]), 0) << i;
        EXPECT_EQ(SeatCount(second[i], QStringLiteral("select count(*) from T_FESTSCHREIB_SPERREN")), 0) << i;
    }
}

TEST_P(TwoPhaseCommitSeats, RepairsRunOverAndOverBesideCommitsLeaveEveryCommitWhole)
{
    constexpr int Commits = 12;
    db::Database first[2];
    db::Database second[2];
    attachSeat(first, QStringLiteral("erster"));
    attachSeat(second, QStringLiteral("zweiter"));

    std::atomic<bool> committing{true};
    std::atomic<int> rounds{0};
    QStringList reported;
    QString failure;
    std::thread repairing([&] {
        try {
            while (committing) {
                for (db::Database& database : second) {
                    for (const db::InterruptedCommit& ended : db::FinishInterruptedCommits(database))
                        reported << db::interruptedCommitReport(ended);
                }
                ++rounds;
            }
        } catch (const Error& e) {
            failure = e.message();
        }
    });
    while (rounds == 0 && failure.isEmpty())
        QThread::msleep(1);
    try {
        for (int key = 1; key <= Commits; ++key) {
            db::Transaction main(first[0]);
            db::Transaction fibu(first[1]);
            WriteClubAndBooking(main, fibu, key);
            const int before = rounds;
            db::CommitTogether({&main, &fibu}, QStringLiteral("Probe %1").arg(key), [&](const QString&) {
                // Each step waits for one repair round of the other seat to pass it.
                for (int spin = 0; spin < 2000 && rounds < before + 1 && failure.isEmpty(); ++spin)
                    QThread::msleep(1);
            });
        }
    } catch (const Error& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    committing = false;
    repairing.join();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(reported.isEmpty()) << reported.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_GT(rounds, Commits);
    EXPECT_EQ(SeatCount(second[0], QStringLiteral("select count(*) from T_VEREINE where ID_VE between 1 and ?"), {Commits}),
              Commits);
    EXPECT_EQ(SeatCount(second[1], QStringLiteral("select count(*) from T_BUCHUNG where ID_BUCH between 1 and ?"), {Commits}),
              Commits);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(InLimbo(second[i]), 0) << i;
}

// Where the first seat is killed: after the main database prepared (1), after both prepared (2),
// after the main database committed (3).
struct KilledAt {
    int afterStep;
    bool completed; // the next start completes the work (else it undoes it)
};

void PrintTo(const KilledAt& k, std::ostream* os) { *os << "AfterStep" << k.afterStep; }

// Embedded the child opens the files alone.
class TwoPhaseCommitKilled : public ::testing::TestWithParam<std::tuple<Access, KilledAt>> {
protected:
    void SetUp() override
    {
        if (server())
            QEL_SKIP_WITHOUT_TEST_SERVER();
    }
    bool server() const { return std::get<0>(GetParam()) == Access::Server; }
    QString path(int i) const { return m_files.path(i); }
    void attachSeat(db::Database (&seat)[2], const QString& login) { m_files.attachSeat(seat, login); }

    SeatFiles m_files{server()};
};

// The first seat in a child process: it commits the club and the booking (through the test
// server as `erster`, embedded by paths relative to a working folder of its own) and is killed
// after the given step of the commit. Through the server this waits until the server has let go
// of the killed seat's attachments. Empty when the child reached the step, else its output.
std::string KillCommittingSeat(const SeatFiles& files, int afterStep)
{
    // Embedded the child attaches by paths relative to a working folder of its own; the next
    // start here, in another working folder, must find both all the same.
    const QString childFolder = QFileInfo(files.path(0)).absolutePath();
    const QString mainName = files.server() ? files.path(0) : QFileInfo(files.path(0)).fileName();
    const QString fibuName = files.server() ? files.path(1) : QDir(childFolder).relativeFilePath(files.path(1));
    if (QDir::currentPath() == childFolder)
        return "the child's working folder is this one's";
    QProcess child;
    QByteArray seen;
    const bool reached = test::StartChildUntil(
        child, QStringLiteral("TwoPhaseCommitChild.CommitsUntilKilled"),
        {{QString::fromLatin1(kSeatMain), mainName},
         {QString::fromLatin1(kSeatFibu), fibuName},
         {QString::fromLatin1(kSeatFolder), childFolder},
         {QString::fromLatin1(kSeatLogin), files.server() ? test::serverLogin(QStringLiteral("erster")) : QString()},
         {QString::fromLatin1(kSeatStopAfter), QString::number(afterStep)}},
        "SCHRITT ERREICHT", seen);
    child.kill();
    child.waitForFinished(10000);
    if (!reached)
        return seen.isEmpty() ? std::string("the child did not reach the step") : seen.toStdString();
    if (files.server()) {
        // The server lets go of the killed seat's attachments once it notices the connection gone.
        db::Database administrator;
        test::attachThroughServer(administrator, files.path(0));
        QElapsedTimer clock;
        clock.start();
        while (SeatCount(administrator, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$USER = ?"),
                         {test::serverLogin(QStringLiteral("erster"))})
                   > 0
               && clock.elapsed() < 20000)
            QThread::msleep(50);
    }
    return {};
}

TEST_P(TwoPhaseCommitKilled, TheNextStartEndsTheKilledSeatsCommitAlikeInBothDatabasesAndSaysSo)
{
    const KilledAt killed = std::get<1>(GetParam());
    const std::string failure = KillCommittingSeat(m_files, killed.afterStep);
    ASSERT_TRUE(failure.empty()) << failure;

    db::Database next[2];
    attachSeat(next, QStringLiteral("zweiter"));
    // The start attaches the bookkeeping database before the main one here: what waits there
    // names the main database, found by its absolute path.
    std::vector<db::InterruptedCommit> ended;
    for (int i : {1, 0})
        for (db::InterruptedCommit& commit : db::FinishInterruptedCommits(next[i]))
            ended.push_back(std::move(commit));
    ASSERT_EQ(ended.size(), 1u);
    const db::InterruptedCommit& commit = ended.front();
    EXPECT_EQ(commit.outcome, killed.completed ? db::InterruptedCommit::Outcome::Completed : db::InterruptedCommit::Outcome::Undone);
    EXPECT_TRUE(commit.unresolved.isEmpty()) << commit.unresolved.join(u'\n').toStdString();
    ASSERT_EQ(commit.databases.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(commit.databases[i].endsWith(QFileInfo(path(i)).absoluteFilePath())) << commit.databases[i].toStdString();
    ExpectReportedAndEndedAlike(commit, next, killed.completed);
    EXPECT_EQ(SeatCount(next[0], QStringLiteral("select count(*) from T_FESTSCHREIB_SPERREN")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TwoPhaseCommitKilled,
    ::testing::Combine(::testing::Values(Access::Embedded, Access::Server),
                       ::testing::Values(KilledAt{1, false}, KilledAt{2, false}, KilledAt{3, true})),
    [](const ::testing::TestParamInfo<std::tuple<Access, KilledAt>>& info) {
        return std::string(std::get<0>(info.param) == Access::Server ? "Server" : "Embedded") + "_AfterStep"
               + std::to_string(std::get<1>(info.param).afterStep);
    });

// --- A lock row gone, other names for the databases, a participant failing ---------------------

// What became of the killed seat's lock row before the next start: deleted, or given another
// number (every login may change that table).
struct LockRowChange {
    const char* name;
    const char* sql; // on the row's number
    int rowsLeft;    // rows of the table after the repair
};

void PrintTo(const LockRowChange& c, std::ostream* os) { *os << c.name; }

class TwoPhaseCommitLockRowGone : public ::testing::TestWithParam<std::tuple<LockRowChange, KilledAt>> {
protected:
    void SetUp() override { QEL_SKIP_WITHOUT_TEST_SERVER(); }
    SeatFiles m_files{true};
};

TEST_P(TwoPhaseCommitLockRowGone, TheNextStartPutsTheRowBackAndEndsTheCommitAlikeAndSaysSo)
{
    const auto& [change, killed] = GetParam();
    const std::string failure = KillCommittingSeat(m_files, killed.afterStep);
    ASSERT_TRUE(failure.empty()) << failure;

    db::Database next[2];
    m_files.attachSeat(next, QStringLiteral("zweiter"));
    const qint64 lock = GetIBSQLResult(next[0], QStringLiteral("ID"), QStringLiteral("select ID_SPERRE as ID from T_FESTSCHREIB_SPERREN")).toInt64();
    ASSERT_GT(lock, 0);
    ASSERT_TRUE(ExecuteIBSQL(next[0], QString::fromLatin1(change.sql), {lock}));
    const int waiting[2] = {InLimbo(next[0]), InLimbo(next[1])};
    ASSERT_EQ(waiting[1], 1);

    {
        // Another seat that has put the row back (its insert not yet committed) is ending the
        // commit: this one leaves it alone and says nothing.
        db::Database other;
        test::attachThroughServerAs(other, m_files.path(0), test::serverLogin(QStringLiteral("zweiter")));
        db::Transaction ending(other);
        db::Statement(ending, QStringLiteral("insert into T_FESTSCHREIB_SPERREN (ID_SPERRE) values (?)")).execute({lock});
        for (int i : {1, 0}) {
            const std::vector<db::InterruptedCommit> ended = db::FinishInterruptedCommits(next[i]);
            EXPECT_TRUE(ended.empty()) << i << ": " << db::interruptedCommitReport(ended.front()).toStdString();
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(InLimbo(next[i]), waiting[i]) << i;
        ending.rollback();
    }

    // The next start puts the row back, ends the commit in both databases and reports it.
    std::vector<db::InterruptedCommit> ended;
    for (int i : {1, 0})
        for (db::InterruptedCommit& commit : db::FinishInterruptedCommits(next[i]))
            ended.push_back(std::move(commit));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended.front().outcome, killed.completed ? db::InterruptedCommit::Outcome::Completed : db::InterruptedCommit::Outcome::Undone);
    EXPECT_TRUE(ended.front().unresolved.isEmpty()) << ended.front().unresolved.join(u'\n').toStdString();
    ExpectReportedAndEndedAlike(ended.front(), next, killed.completed);
    EXPECT_EQ(SeatCount(next[0], QStringLiteral("select count(*) from T_FESTSCHREIB_SPERREN where ID_SPERRE = ?"), {lock}), 0);
    EXPECT_EQ(SeatCount(next[0], QStringLiteral("select count(*) from T_FESTSCHREIB_SPERREN")), change.rowsLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TwoPhaseCommitLockRowGone,
    ::testing::Combine(::testing::Values(LockRowChange{"Deleted", "delete from T_FESTSCHREIB_SPERREN where ID_SPERRE = ?", 0},
                                         LockRowChange{"Renumbered", "update T_FESTSCHREIB_SPERREN set ID_SPERRE = ID_SPERRE + 1000 "
                                                                     "where ID_SPERRE = ?", 1}),
                       ::testing::Values(KilledAt{2, false}, KilledAt{3, true})),
    [](const ::testing::TestParamInfo<std::tuple<LockRowChange, KilledAt>>& info) {
        return std::string(std::get<0>(info.param).name) + "_AfterStep" + std::to_string(std::get<1>(info.param).afterStep);
    });

// Commits the work `write` puts into each of `seat`'s transactions as one and cuts the connection
// of `seat[cut]` after `afterStep` steps of the commit: the commit is left in limbo as a killed
// seat leaves it, its lock let go of. After two prepared steps the first's commit fails (undone at
// the next start); after the first commit the second's (completed at the next start).
void InterruptCommit(const std::vector<db::Database*>& seat, const QString& title, int afterStep, size_t cut,
                     const std::function<void(size_t i, db::Transaction&)>& write)
{
    std::vector<std::unique_ptr<db::Transaction>> owned;
    std::vector<db::Transaction*> transactions;
    for (size_t i = 0; i < seat.size(); ++i) {
        owned.push_back(std::make_unique<db::Transaction>(*seat[i]));
        write(i, *owned.back());
        transactions.push_back(owned.back().get());
    }
    int steps = 0;
    EXPECT_THROW(db::CommitTogether(transactions, title,
                                    [&](const QString&) {
                                        if (++steps == afterStep)
                                            seat[cut]->cutConnection();
                                    }),
                 db::UnfinishedCommit);
}

// The test server's address under the other name of the same machine: "localhost" for
// "127.0.0.1" (empty when the server is not addressed so).
QString LocalhostAddress()
{
    const QString address = test::serverAddress();
    const QString loopback = QStringLiteral("127.0.0.1");
    return address.startsWith(loopback) ? QStringLiteral("localhost") + address.mid(loopback.size()) : QString();
}

// Where the committing seat is cut (see InterruptCommit) and whether the main database is named
// through a linked folder, which the server names by the folder the link leads to.
struct OtherName {
    const char* name;
    int afterStep;
    bool completed;
    bool linkedFolder;
    bool ended; // the seat that reaches the files under another name ends the commit
};

void PrintTo(const OtherName& c, std::ostream* os) { *os << c.name; }

class TwoPhaseCommitOtherNames : public ::testing::TestWithParam<OtherName> {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        if (LocalhostAddress().isEmpty())
            GTEST_SKIP() << "Der Test-Server ist nicht unter 127.0.0.1 erreichbar.";
    }
    SeatFiles m_files{true};
};

TEST_P(TwoPhaseCommitOtherNames, ASeatReachingTheDatabasesUnderAnotherNameEndsTheCommitThatNamedThemAsLocalhost)
{
    const OtherName& c = GetParam();
    // The committing seat names its databases "localhost/<port>:<file>", the main one through a
    // linked folder where the case says so.
    QTemporaryDir links;
    const QString linked = links.filePath(QStringLiteral("verknuepft"));
    const QString mainFile = c.linkedFolder ? linked + u'/' + QFileInfo(m_files.path(0)).fileName() : m_files.path(0);
    if (c.linkedFolder) {
        ASSERT_TRUE(QFile::link(QFileInfo(m_files.path(0)).absolutePath(), linked));
        test::shareWithServer(links.path());
    }
    const QString login = test::serverLogin(QStringLiteral("erster"));
    db::Database committing[2];
    {
        db::Database made[2];
        m_files.attachSeat(made, QStringLiteral("erster"));
        for (int i = 0; i < 2; ++i) {
            db::ConnectParams params = made[i].params();
            params.database = LocalhostAddress() + u':' + (i == 0 ? mainFile : m_files.path(1));
            committing[i].attach(params);
        }
    }
    InterruptCommit({&committing[0], &committing[1]}, QStringLiteral("Probe"), c.afterStep, c.completed ? 1 : 0,
                    [](size_t i, db::Transaction& t) {
                        if (i == 0)
                            db::Statement(t, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (7, '107', 'Probe')")).execute();
                        else
                            db::Statement(t, QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG, TEXT) "
                                                            "values (7, '2024-02-03', 2024, '4000', '1200', 7.5, 'Pacht')"))
                                .execute();
                    });

    // The other seat reaches the server as "127.0.0.1", and "localhost" is not this server there.
    db::Database next[2];
    m_files.attachSeat(next, QStringLiteral("zweiter"));
    ASSERT_TRUE(next[0].params().database.startsWith(QStringLiteral("127.0.0.1")));
    QStringList attached;
    db::RepairHooks hooks;
    hooks.attachName = [](const QString& name) {
        return name.startsWith(QStringLiteral("localhost/")) ? QStringLiteral("localhost/1:") + name.section(u':', 1) : name;
    };
    hooks.attached = [&attached](db::Database& database) { attached << database.params().database; };

    // Where neither name reaches the main database, the report names it and nothing is ended.
    db::RepairHooks nowhere;
    nowhere.attachName = [](const QString& name) { return QStringLiteral("localhost/1:") + name.section(u':', 1); };
    {
        const std::vector<db::InterruptedCommit> told = db::FinishInterruptedCommits(next[1], nowhere);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front().outcome, db::InterruptedCommit::Outcome::Unexamined);
        ASSERT_EQ(told.front().unresolved.size(), 1);
        EXPECT_TRUE(told.front().unresolved.front().startsWith(LocalhostAddress() + u':' + mainFile))
            << told.front().unresolved.front().toStdString();
        const QString report = db::interruptedCommitReport(told.front());
        EXPECT_TRUE(report.contains(QStringLiteral("„Probe“")) && report.contains(QStringLiteral("nicht erreichbar")))
            << report.toStdString();
        EXPECT_EQ(InLimbo(next[1]), 1);
    }

    // The bookkeeping database's seat: the main database is reached through its own server, the
    // bookkeeping database is the one at hand.
    std::vector<db::InterruptedCommit> ended;
    for (int i : {1, 0})
        for (db::InterruptedCommit& commit : db::FinishInterruptedCommits(next[i], hooks))
            ended.push_back(std::move(commit));
    ASSERT_EQ(ended.size(), 1u);
    const db::InterruptedCommit& commit = ended.front();
    const QStringList described = {LocalhostAddress() + u':' + mainFile, LocalhostAddress() + u':' + m_files.path(1)};
    EXPECT_EQ(commit.databases, described);
    // The main database was attached through this seat's server by the file the name holds.
    EXPECT_TRUE(attached.contains(test::serverAddress() + u':' + mainFile)) << attached.join(u' ').toStdString();
    const QString report = db::interruptedCommitReport(commit);
    EXPECT_TRUE(report.contains(QStringLiteral("„Probe“"))) << report.toStdString();
    if (c.ended) {
        EXPECT_EQ(commit.outcome, c.completed ? db::InterruptedCommit::Outcome::Completed : db::InterruptedCommit::Outcome::Undone);
        EXPECT_TRUE(commit.unresolved.isEmpty()) << commit.unresolved.join(u'\n').toStdString();
        const int expected = c.completed ? 1 : 0;
        EXPECT_EQ(SeatCount(next[0], QStringLiteral("select count(*) from T_VEREINE where ID_VE = 7")), expected);
        EXPECT_EQ(SeatCount(next[1], QStringLiteral("select count(*) from T_BUCHUNG where ID_BUCH = 7")), expected);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(InLimbo(next[i]), 0) << i;
        EXPECT_EQ(SeatCount(next[0], QStringLiteral("select count(*) from T_FESTSCHREIB_SPERREN")), 0);
    } else {
        // The server names the main database by the folder the link leads to, and its part of the
        // commit has committed: nothing there shows it is the described one, and taking it for
        // the participant would take it for committed on no evidence. The report names it.
        EXPECT_EQ(commit.outcome, db::InterruptedCommit::Outcome::Unexamined);
        ASSERT_EQ(commit.unresolved.size(), 1);
        EXPECT_TRUE(commit.unresolved.front().startsWith(described.front())) << commit.unresolved.front().toStdString();
        EXPECT_TRUE(commit.unresolved.front().contains(m_files.path(0))) << commit.unresolved.front().toStdString();
        EXPECT_EQ(InLimbo(next[1]), 1);
    }
    // Reached by the names it wrote, the commit is ended by any seat.
    std::vector<db::InterruptedCommit> later;
    for (int i : {1, 0})
        for (db::InterruptedCommit& commit : db::FinishInterruptedCommits(next[i]))
            later.push_back(std::move(commit));
    EXPECT_EQ(later.size(), c.ended ? 0u : 1u);
    EXPECT_EQ(SeatCount(next[1], QStringLiteral("select count(*) from T_BUCHUNG where ID_BUCH = 7")), c.completed ? 1 : 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(InLimbo(next[i]), 0) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoPhaseCommitOtherNames,
    ::testing::Values(OtherName{"Undone", 2, false, false, true}, OtherName{"Completed", 3, true, false, true},
                      // In limbo, the main database's part shows it by its description.
                      OtherName{"LinkedFolderUndone", 2, false, true, true},
                      OtherName{"LinkedFolderCompleted", 3, true, true, false}),
    [](const ::testing::TestParamInfo<OtherName>& info) { return std::string(info.param.name); });

// Which participant of the first of two interrupted commits breaks off right after the repair
// attached it: the one holding the commit's lock, or the other one.
struct BrokenParticipant {
    const char* name;
    bool holdsLock;
};

void PrintTo(const BrokenParticipant& c, std::ostream* os) { *os << c.name; }

class TwoPhaseCommitRepairFailure : public ::testing::TestWithParam<BrokenParticipant> {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        for (TestDatabase& file : m_files)
            file.db().detach();
    }
    QString path(int i) const { return m_files[i].path(); }
    // Two interrupted commits (both undone at the next start), each over the seat's database
    // and one other: the first over `x` (the lock in x or in the seat's database), the second
    // over `y`, each writing club `key`.
    void interrupt(int x, bool xFirst, int key)
    {
        db::Database seat;
        db::Database other;
        test::attachThroughServerAs(seat, path(Home), test::serverLogin(QStringLiteral("erster")));
        test::attachThroughServerAs(other, path(x), test::serverLogin(QStringLiteral("erster")));
        const std::vector<db::Database*> order = xFirst ? std::vector<db::Database*>{&other, &seat}
                                                        : std::vector<db::Database*>{&seat, &other};
        InterruptCommit(order, QStringLiteral("Probe %1").arg(key), 2, 0, [key](size_t, db::Transaction& t) {
            db::Statement(t, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, 'Probe')"))
                .execute({key, QString::number(100 + key)});
        });
    }
    static constexpr int Home = 0;
    static constexpr int X = 1;
    static constexpr int Y = 2;
    TestDatabase m_files[3] = {TestDatabase(Template::Main), TestDatabase(Template::Main), TestDatabase(Template::Main)};
};

TEST_P(TwoPhaseCommitRepairFailure, AParticipantLostDuringTheRepairLeavesTheOtherCommitEndedAndBothReported)
{
    const BrokenParticipant& c = GetParam();
    interrupt(X, c.holdsLock, 7);
    interrupt(Y, true, 8);
    db::Database next[3];
    for (int i = 0; i < 3; ++i)
        test::attachThroughServerAs(next[i], path(i), test::serverLogin(QStringLiteral("zweiter")));
    ASSERT_EQ(InLimbo(next[Home]), 2);

    // The first commit's other database breaks off after the repair attached it, before its
    // transactions are read.
    int cuts = 0;
    db::RepairHooks hooks;
    hooks.attached = [&](db::Database& database) {
        if (database.params().database.endsWith(path(X)) && cuts++ == 0)
            database.cutConnection();
    };
    ScriptedPrompter prompter;
    FinishInterruptedCommitsTold(next[Home], prompter, hooks);
    EXPECT_EQ(cuts, 1);
    ASSERT_EQ(prompter.messages().size(), 2u);
    for (const ScriptedPrompter::Message& message : prompter.messages())
        EXPECT_EQ(message.kind, ScriptedPrompter::MessageKind::Information) << message.text.toStdString();
    const QString& first = prompter.messages()[0].text;
    const QString& second = prompter.messages()[1].text;
    EXPECT_TRUE(first.contains(QStringLiteral("„Probe 7“"))) << first.toStdString();
    EXPECT_TRUE(first.contains(path(X))) << first.toStdString();
    EXPECT_TRUE(first.contains(c.holdsLock ? QStringLiteral("Nicht zu prüfen") : QStringLiteral("Noch nicht beendet")))
        << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("„Probe 8“"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("es wurde nichts geändert"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("Noch nicht beendet"))) << second.toStdString();

    // The second commit is undone in both its databases; the first waits where the break left it.
    EXPECT_EQ(InLimbo(next[Y]), 0);
    EXPECT_EQ(InLimbo(next[X]), 1);
    EXPECT_EQ(InLimbo(next[Home]), c.holdsLock ? 1 : 0);
    EXPECT_EQ(SeatCount(next[Y], QStringLiteral("select count(*) from T_VEREINE where ID_VE = 8")), 0);

    // The next start ends the first one too.
    ScriptedPrompter later;
    FinishInterruptedCommitsTold(next[Home], later);
    FinishInterruptedCommitsTold(next[X], later);
    ASSERT_EQ(later.messages().size(), 1u);
    EXPECT_TRUE(later.messages().front().text.contains(QStringLiteral("„Probe 7“"))) << later.messages().front().text.toStdString();
    EXPECT_TRUE(later.messages().front().text.contains(QStringLiteral("es wurde nichts geändert")))
        << later.messages().front().text.toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(InLimbo(next[i]), 0) << i;
        EXPECT_EQ(SeatCount(next[i], QStringLiteral("select count(*) from T_VEREINE where ID_VE in (7, 8)")), 0) << i;
        EXPECT_EQ(SeatCount(next[i], QStringLiteral("select count(*) from T_FESTSCHREIB_SPERREN")), 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Participants, TwoPhaseCommitRepairFailure,
                         ::testing::Values(BrokenParticipant{"HoldingTheLock", true}, BrokenParticipant{"NotHoldingTheLock", false}),
                         [](const ::testing::TestParamInfo<BrokenParticipant>& info) { return std::string(info.param.name); });

// A title with line breaks and tabs: the description keeps it on its first line, and the commit
// is still found and reported, the title's breaks made blanks.
TEST(TwoPhaseCommitTitle, ATitleWithLineBreaksAndTabsIsReportedOnOneLine)
{
    TestDatabase files[2] = {TestDatabase(Template::Main), TestDatabase(Template::Main)};
    const qint64 attachment =
        GetIBSQLResult(files[0].db(), QStringLiteral("A"), QStringLiteral("select current_connection as A from rdb$database")).toInt64();
    {
        db::Transaction first(files[0].db());
        db::Transaction second(files[1].db());
        for (db::Transaction* t : {&first, &second})
            db::Statement(*t, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (7, '107', 'Probe')")).execute();
        int steps = 0;
        EXPECT_THROW(db::CommitTogether({&first, &second}, QStringLiteral("Paketimport QELP3\n0.zip,\tVerein\r\n104\u2028Süd"),
                                        [&](const QString&) {
                                            if (++steps != 2)
                                                return;
                                            db::Database other;
                                            other.attach(files[0].db().params());
                                            ExecuteIBSQL(other, QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"),
                                                         {attachment});
                                        }),
                     db::UnfinishedCommit);
    }
    db::Database next;
    next.attach(files[1].db().params());
    const std::vector<db::InterruptedCommit> ended = db::FinishInterruptedCommits(next);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended.front().title, QStringLiteral("Paketimport QELP3 0.zip, Verein  104 Süd"));
    EXPECT_EQ(ended.front().outcome, db::InterruptedCommit::Outcome::Undone);
    EXPECT_EQ(InLimbo(next), 0);
}

INSTANTIATE_TEST_SUITE_P(Access, TwoPhaseCommitSeats, ::testing::Values(Access::Embedded, Access::Server),
                         [](const ::testing::TestParamInfo<Access>& info) {
                             return std::string(info.param == Access::Server ? "Server" : "Embedded");
                         });


// --- Two processes on the files, embedded -------------------------------------------------------

// A root folder for the children's embedded engine in which several processes share a database
// file (SuperClassic), made from the installed engine as the test server's root is. This test
// program's own engine opens a file alone, so it looks only once the children are gone.
class SharedEngineRoot {
public:
    SharedEngineRoot()
    {
        const QDir install(QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"));
        QFile conf(install.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::ReadOnly))
            return;
        for (const QFileInfo& entry : install.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.fileName() != QLatin1String("firebird.conf") && entry.fileName() != QLatin1String("databases.conf"))
                QFile::link(entry.canonicalFilePath(), m_root.filePath(entry.fileName()));
        }
        QFile shared(m_root.filePath(QStringLiteral("firebird.conf")));
        if (!shared.open(QIODevice::WriteOnly))
            return;
        shared.write(conf.readAll() + "\nServerMode = SuperClassic\n");
        m_usable = QDir(m_root.path()).mkdir(QStringLiteral("lock"));
    }
    bool usable() const { return m_usable; }
    QList<QPair<QString, QString>> environment() const
    {
        return {{QStringLiteral("FIREBIRD"), m_root.path()}, {QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock"))}};
    }

private:
    QTemporaryDir m_root;
    bool m_usable = false;
};

class TwoPhaseCommitTwoProcesses : public ::testing::Test {
public:
protected:
    void SetUp() override
    {
        if (!m_root.usable())
            GTEST_SKIP() << "Kein installierter Firebird-Server unter /usr/lib/x86_64-linux-gnu/firebird/3.0: "
                            "die Tests mit zwei Prozessen auf einer Datei werden übersprungen.";
    }
    // The first seat, attached by paths relative to a working folder of its own.
    bool startCommitting(QProcess& child, QByteArray& seen, int stopAfter, bool resumed)
    {
        const QString folder = QFileInfo(m_files.path(0)).absolutePath();
        QList<QPair<QString, QString>> environment = m_root.environment();
        environment << qMakePair(QString::fromLatin1(kSeatMain), QFileInfo(m_files.path(0)).fileName())
                    << qMakePair(QString::fromLatin1(kSeatFibu), QDir(folder).relativeFilePath(m_files.path(1)))
                    << qMakePair(QString::fromLatin1(kSeatFolder), folder)
                    << qMakePair(QString::fromLatin1(kSeatStopAfter), QString::number(stopAfter));
        if (resumed)
            environment << qMakePair(QString::fromLatin1(kSeatResumed), QStringLiteral("1"));
        return test::StartChildUntil(child, QStringLiteral("TwoPhaseCommitChild.CommitsUntilKilled"), environment,
                                     "SCHRITT ERREICHT", seen);
    }
    // The second seat's start, in this test program's working folder; its output.
    QByteArray repair()
    {
        QList<QPair<QString, QString>> environment = m_root.environment();
        environment << qMakePair(QString::fromLatin1(kSeatMain), m_files.path(0))
                    << qMakePair(QString::fromLatin1(kSeatFibu), m_files.path(1))
                    << qMakePair(QString::fromLatin1(kSeatRepair), QStringLiteral("1"));
        QProcess child;
        QByteArray seen;
        EXPECT_TRUE(test::StartChildUntil(child, QStringLiteral("TwoPhaseCommitChild.RepairsAtStart"), environment,
                                          "REPARATUR FERTIG", seen))
            << seen.toStdString();
        child.waitForFinished(10000);
        return seen + child.readAll();
    }
    // Once the children are gone: the club and the booking in both databases or in neither,
    // nothing waiting, no lock row left.
    void expectWholeOrNothing(bool arrived)
    {
        db::Database files[2];
        for (int i = 0; i < 2; ++i) {
            db::ConnectParams params;
            params.database = m_files.path(i);
            files[i].attach(params);
            EXPECT_EQ(InLimbo(files[i]), 0) << i;
        }
        EXPECT_EQ(SeatCount(files[0], QStringLiteral("select count(*) from T_VEREINE where ID_VE = 7")), arrived ? 1 : 0);
        EXPECT_EQ(SeatCount(files[1], QStringLiteral("select count(*) from T_BUCHUNG where ID_BUCH = 7")), arrived ? 1 : 0);
        EXPECT_EQ(SeatCount(files[0], QStringLiteral("select count(*) from T_FESTSCHREIB_SPERREN")), 0);
    }

    SharedEngineRoot m_root;
    SeatFiles m_files{false};
};

class TwoPhaseCommitTwoProcessesKilled : public TwoPhaseCommitTwoProcesses, public ::testing::WithParamInterface<KilledAt> {};

TEST_F(TwoPhaseCommitTwoProcesses, ASecondProcessStartingDuringTheCommitLeavesItAlone)
{
    QProcess committing;
    QByteArray seen;
    ASSERT_TRUE(startCommitting(committing, seen, 3, true)) << seen.toStdString();
    // After each "vorbereitet" and the first "festgeschrieben" the second process starts.
    for (int step = 1; step <= 3; ++step) {
        const QByteArray told = repair();
        EXPECT_TRUE(told.contains("BEENDET 0")) << step << ": " << told.toStdString();
        const qsizetype stops = seen.count("SCHRITT ERREICHT");
        committing.write("weiter\n");
        if (step < 3) {
            while (seen.count("SCHRITT ERREICHT") == stops && committing.waitForReadyRead(30000))
                seen += committing.readAll();
        }
    }
    committing.closeWriteChannel();
    EXPECT_TRUE(committing.waitForFinished(30000));
    seen += committing.readAll();
    EXPECT_TRUE(seen.contains("OHNE HALT FERTIG")) << seen.toStdString();
    EXPECT_TRUE(repair().contains("BEENDET 0"));
    expectWholeOrNothing(true);
}

TEST_P(TwoPhaseCommitTwoProcessesKilled, IsEndedByTheNextStartAlikeInBothDatabases)
{
    const KilledAt killed = GetParam();
    QProcess committing;
    QByteArray seen;
    ASSERT_TRUE(startCommitting(committing, seen, killed.afterStep, false)) << seen.toStdString();
    EXPECT_TRUE(repair().contains("BEENDET 0"));
    committing.kill();
    committing.waitForFinished(10000);
    const QByteArray told = repair();
    EXPECT_TRUE(told.contains("BEENDET 1")) << told.toStdString();
    const int outcome = int(killed.completed ? db::InterruptedCommit::Outcome::Completed : db::InterruptedCommit::Outcome::Undone);
    EXPECT_TRUE(told.contains("AUSGANG " + QByteArray::number(outcome))) << told.toStdString();
    EXPECT_TRUE(told.contains(killed.completed ? QByteArray("vollständig ausgeführt") : QByteArray("es wurde nichts geändert")))
        << told.toStdString();
    EXPECT_TRUE(repair().contains("BEENDET 0"));
    expectWholeOrNothing(killed.completed);
}

INSTANTIATE_TEST_SUITE_P(FirstKilled, TwoPhaseCommitTwoProcessesKilled,
                         ::testing::Values(KilledAt{1, false}, KilledAt{2, false}, KilledAt{3, true}),
                         [](const ::testing::TestParamInfo<KilledAt>& info) {
                             return "AfterStep" + std::to_string(info.param.afterStep);
                         });

// The child process of the tests above: commits over both databases and, after the given step,
// tells the parent and waits to be killed.
TEST(TwoPhaseCommitChild, CommitsUntilKilled)
{
    const QString mainName = qEnvironmentVariable(kSeatMain);
    if (mainName.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess der Abbruchtests sinnvoll.";
    const QString login = qEnvironmentVariable(kSeatLogin);
    const int stopAfter = qEnvironmentVariable(kSeatStopAfter).toInt();
    db::Database seat[2];
    const QString names[2] = {mainName, qEnvironmentVariable(kSeatFibu)};
    if (login.isEmpty()) {
        ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable(kSeatFolder)));
    }
    for (int i = 0; i < 2; ++i) {
        if (!login.isEmpty()) {
            test::attachThroughServerAs(seat[i], names[i], login);
        } else {
            db::ConnectParams params;
            params.database = names[i];
            seat[i].attach(params);
        }
    }
    db::Transaction main(seat[0]);
    db::Transaction fibu(seat[1]);
    WriteClubAndBooking(main, fibu, 7);
    // Resumed: it stops after each step up to the given one until the parent writes a line.
    const bool resumed = qEnvironmentVariableIsSet(kSeatResumed);
    int steps = 0;
    db::CommitTogether({&main, &fibu}, QStringLiteral("Probe"), [&](const QString& step) {
        std::printf("%s\n", step.toUtf8().constData());
        ++steps;
        if (!resumed && steps >= stopAfter)
            test::TellParentAndWait("SCHRITT ERREICHT");
        if (resumed && steps <= stopAfter) {
            std::puts("SCHRITT ERREICHT");
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                std::_Exit(3);
        }
    });
    std::puts("OHNE HALT FERTIG");
    std::fflush(stdout);
}

// The child that starts beside (or after) the one above: the repair of a seat's start, over the
// bookkeeping database first, then the main one; prints what it ended.
TEST(TwoPhaseCommitChild, RepairsAtStart)
{
    if (!qEnvironmentVariableIsSet(kSeatRepair))
        GTEST_SKIP() << "Nur als Kindprozess der Abbruchtests sinnvoll.";
    db::Database seat[2];
    const QString names[2] = {qEnvironmentVariable(kSeatMain), qEnvironmentVariable(kSeatFibu)};
    std::vector<db::InterruptedCommit> ended;
    for (int i : {1, 0}) {
        db::ConnectParams params;
        params.database = names[i];
        seat[i].attach(params);
        for (db::InterruptedCommit& commit : db::FinishInterruptedCommits(seat[i]))
            ended.push_back(std::move(commit));
    }
    std::printf("BEENDET %d\n", int(ended.size()));
    for (const db::InterruptedCommit& commit : ended)
        std::printf("AUSGANG %d\n%s\n", int(commit.outcome), db::interruptedCommitReport(commit).toUtf8().constData());
    std::puts("REPARATUR FERTIG");
    std::fflush(stdout);
}

} // namespace
} // namespace qel
