// A package import over three databases whose program is killed during the final commit: the
// next start completes it in every database when one had committed, and undoes it everywhere
// otherwise. A child process (this test program, started again) runs the import and stops
// after a given step of the commit, where the parent kills it. Through the test server with two
// logins of their own (neither SYSDBA nor the owner): a second seat starting while the first
// commits leaves the import alone and says nothing; once the first is killed, the second's
// start ends it.

#include "ChildProcess.h"
#include "PackageFixtures.h"
#include "TestInstallation.h"

#include "exchange/packages/PackageImport.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/app/InterruptedCommits.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace qel {
namespace {

const char* const kImportArchive = "QEL_IMPORT_ARCHIVE";
const char* const kImportMain = "QEL_IMPORT_MAIN";
const char* const kImportFibu = "QEL_IMPORT_FIBU";
const char* const kImportObjects = "QEL_IMPORT_OBJECTS";
const char* const kImportStopAfter = "QEL_IMPORT_STOP_AFTER";
const char* const kImportLogin = "QEL_IMPORT_LOGIN"; // set: through the test server as this login

// The title by which an interrupted import of the package below is reported: the archive and
// the club it carries.
const QString kInterruptedImportTitle = QStringLiteral("Paketimport QELP30_250101.zip, Verein 104 (Gartenfreunde Süd)");

// The package's three tables, one in each database.
const std::vector<PackagePosition> kInterruptedImportPositions = {
    {1, QString(), QStringLiteral("T_VEREINE"), {}, QStringLiteral("select * from T_VEREINE"), {}, false},
    {2, QStringLiteral("F"), QStringLiteral("T_BUCHUNG"), {}, QStringLiteral("select * from T_BUCHUNG"), {}, false},
    {3, QStringLiteral("O"), QStringLiteral("T_OBJECTS"), {}, QStringLiteral("select * from T_OBJECTS"), {}, false},
};

RecordData InterruptedImportRows(db::Database& database, const QString& table)
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    return readQuery(t, QStringLiteral("select * from ") + table);
}

// The package: a club, a booking and a stored document, made in a source installation.
QString MakeThreeDatabasePackage(const QString& folder)
{
    test::Installation source;
    ExecuteIBSQL(source.main.db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (4, '104', 'Gartenfreunde Süd')"));
    ExecuteIBSQL(source.fibu.db(),
                 QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG, TEXT) "
                                "values (9, '2024-02-03', 2024, '4000', '1200', 7.5, 'Pacht')"));
    ExecuteIBSQL(source.objects.db(), QStringLiteral("insert into T_OBJECTS (ID_B, BEZUG, ID_BEZ, EXT, TITEL) "
                                                     "values (3, 'VE', 4, 'PDF', 'Satzung')"));
    return test::HandMadePackage(folder, kInterruptedImportPositions,
                                 {{QStringLiteral("T_VEREINE"), InterruptedImportRows(source.main.db(), QStringLiteral("T_VEREINE"))},
                                  {QStringLiteral("T_BUCHUNG"), InterruptedImportRows(source.fibu.db(), QStringLiteral("T_BUCHUNG"))},
                                  {QStringLiteral("T_OBJECTS"), InterruptedImportRows(source.objects.db(), QStringLiteral("T_OBJECTS"))}});
}

int InterruptedImportCount(db::Database& database, const QString& sql)
{
    return GetIBSQLResult(database, QStringLiteral("N"), sql).toInt();
}

// The steps of the commit: the three prepare, then the three commit, in this order.
struct CommitStop {
    int afterStep;
    const char* step;   // the step the child stopped after
    bool completed;     // the next start completes the import (else it undoes it)
};

void PrintTo(const CommitStop& stop, std::ostream* os) { *os << stop.step; }

class InterruptedPackageImport : public ::testing::TestWithParam<CommitStop> {};

TEST_P(InterruptedPackageImport, TheNextStartCompletesOrUndoesItInEveryDatabase)
{
    const CommitStop& stop = GetParam();
    QTemporaryDir folder;
    const QString archive = MakeThreeDatabasePackage(folder.path());
    test::Installation target;
    const db::ConnectParams mainParams = target.main.db().params();
    const db::ConnectParams fibuParams = target.fibu.db().params();
    const db::ConnectParams objectsParams = target.objects.db().params();
    // The child opens the files embedded, alone.
    target.main.db().detach();
    target.fibu.db().detach();
    target.objects.db().detach();

    QProcess child;
    QByteArray seen;
    const bool reached = test::StartChildUntil(child, QStringLiteral("InterruptedImportChild.ImportsUntilKilled"),
                                               {{QString::fromLatin1(kImportArchive), archive},
                                                {QString::fromLatin1(kImportMain), mainParams.database},
                                                {QString::fromLatin1(kImportFibu), fibuParams.database},
                                                {QString::fromLatin1(kImportObjects), objectsParams.database},
                                                {QString::fromLatin1(kImportStopAfter), QString::number(stop.afterStep)}},
                                               "SCHRITT ERREICHT", seen);
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(reached) << seen.toStdString();
    ASSERT_TRUE(seen.contains(QByteArray(stop.step))) << seen.toStdString();

    // The next start: main, then objects, then the bookkeeping database when it is connected.
    target.main.db().attach(mainParams);
    target.objects.db().attach(objectsParams);
    {
        // The transactions left waiting name the package and every database.
        db::Database& limboHolder = stop.afterStep >= 4 ? target.objects.db() : target.main.db();
        db::Transaction t(limboHolder, db::Transaction::Mode::ReadOnly);
        db::Statement s(t, QStringLiteral("select RDB$TRANSACTION_DESCRIPTION from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1"));
        db::ResultSet rows = s.open();
        ASSERT_TRUE(rows.next());
        const QString description = QString::fromUtf8(rows.value(0).toBytes());
        EXPECT_TRUE(description.startsWith(QStringLiteral("QEL: ") + kInterruptedImportTitle + u'\n')) << description.toStdString();
        for (const db::ConnectParams* p : {&mainParams, &fibuParams, &objectsParams})
            EXPECT_TRUE(description.contains(p->database)) << description.toStdString();
    }
    // The program attaches its main database through the data module, which reads the club
    // list at once: the commit is ended before that, so the list holds what the import left.
    ScriptedPrompter prompter;
    ScopedPrompter told{prompter};
    test::TestInstallation program;
    program.state.conn.DBDataDir = QFileInfo(mainParams.database).absolutePath() + QLatin1Char('/');
    program.state.conn.DBFileName = QFileInfo(mainParams.database).fileName();
    TVEREIN clubs(program.state);
    TDM dataModule(program.state, &clubs);
    ASSERT_TRUE(dataModule.ConnectIB());
    EXPECT_EQ(std::count_if(clubs.clubs().begin(), clubs.clubs().end(), [](const TVEKombi& c) { return c.ID == 4; }),
              stop.completed ? 1 : 0);
    FinishInterruptedCommitsTold(target.objects.db(), prompter);
    target.fibu.db().attach(fibuParams);
    FinishInterruptedCommitsTold(target.fibu.db(), prompter);

    ASSERT_EQ(prompter.messages().size(), 1u);
    const ScriptedPrompter::Message& message = prompter.messages().front();
    EXPECT_EQ(message.kind, ScriptedPrompter::MessageKind::Information) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(stop.completed ? QStringLiteral("vollständig ausgeführt") : QStringLiteral("nichts geändert")))
        << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(u'„' + kInterruptedImportTitle + u'“')) << message.text.toStdString();

    // Every table readable again, and the package in all three databases or in none.
    const int expected = stop.completed ? 1 : 0;
    EXPECT_EQ(InterruptedImportCount(target.main.db(), QStringLiteral("select count(*) as N from T_VEREINE where ID_VE = 4")), expected);
    EXPECT_EQ(InterruptedImportCount(target.fibu.db(), QStringLiteral("select count(*) as N from T_BUCHUNG where ID_BUCH = 9")), expected);
    EXPECT_EQ(InterruptedImportCount(target.objects.db(), QStringLiteral("select count(*) as N from T_OBJECTS where ID_B = 3")), expected);
    for (db::Database* database : {&target.main.db(), &target.fibu.db(), &target.objects.db()})
        EXPECT_EQ(InterruptedImportCount(*database, QStringLiteral("select count(*) as N from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1")), 0);
    EXPECT_TRUE(ExecuteIBSQL(target.main.db(), QStringLiteral("update T_VEREINE set VNR = VNR")));

    // A later start finds nothing left to do.
    ScriptedPrompter later;
    FinishInterruptedCommitsTold(target.main.db(), later);
    FinishInterruptedCommitsTold(target.objects.db(), later);
    FinishInterruptedCommitsTold(target.fibu.db(), later);
    EXPECT_TRUE(later.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InterruptedPackageImport,
    ::testing::Values(
        // A participant that had not prepared when the program died was rolled back by the
        // server; those prepared wait in limbo.
        CommitStop{1, "vorbereitet", false},
        CommitStop{3, "vorbereitet", false},
        CommitStop{4, "festgeschrieben", true},
        CommitStop{5, "festgeschrieben", true}),
    [](const ::testing::TestParamInfo<CommitStop>& info) { return "AfterStep" + std::to_string(info.param.afterStep); });


// --- Two seats on the test server, each with a login of its own --------------------------------

class PackageImportTwoLogins : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        m_archive = MakeThreeDatabasePackage(m_folder.path());
        for (test::TestDatabase* file : files())
            file->db().detach();
    }
    std::vector<test::TestDatabase*> files() { return {&m_target.main, &m_target.fibu, &m_target.objects}; }
    // main, bookkeeping, objects
    void attachSeat(db::Database (&seat)[3], const QString& login)
    {
        const std::vector<test::TestDatabase*> all = files();
        for (int i = 0; i < 3; ++i)
            test::attachThroughServerAs(seat[i], all[size_t(i)]->path(), test::serverLogin(login));
    }
    // The import in all three databases or in none, nothing waiting.
    void expectWholeOrNothing(db::Database (&seat)[3], bool arrived)
    {
        const int expected = arrived ? 1 : 0;
        EXPECT_EQ(InterruptedImportCount(seat[0], QStringLiteral("select count(*) as N from T_VEREINE where ID_VE = 4")), expected);
        EXPECT_EQ(InterruptedImportCount(seat[1], QStringLiteral("select count(*) as N from T_BUCHUNG where ID_BUCH = 9")), expected);
        EXPECT_EQ(InterruptedImportCount(seat[2], QStringLiteral("select count(*) as N from T_OBJECTS where ID_B = 3")), expected);
        for (db::Database& database : seat)
            EXPECT_EQ(InterruptedImportCount(database, QStringLiteral("select count(*) as N from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1")), 0);
    }

    QTemporaryDir m_folder;
    QString m_archive;
    test::Installation m_target;
};

TEST_F(PackageImportTwoLogins, ASecondSeatStartingDuringTheCommitLeavesTheImportWholeAndSaysNothing)
{
    db::Database first[3];
    db::Database second[3];
    attachSeat(first, QStringLiteral("erster"));
    attachSeat(second, QStringLiteral("zweiter"));
    PackageDatabases databases;
    databases.main = &first[0];
    databases.bookkeeping = [&first] { return &first[1]; };
    databases.objects = &first[2];
    ScriptedPrompter prompter;
    QStringList steps;
    PackageImportCallbacks callbacks;
    callbacks.commitStep = [&](const QString& step) {
        steps << step.section(u' ', 0, 0);
        // After each "vorbereitet" and the first "festgeschrieben" the second seat starts (and
        // connects again): main, objects, then the bookkeeping database.
        if (steps.size() > 4)
            return;
        for (int i : {0, 2, 1})
            FinishInterruptedCommitsTold(second[i], prompter);
    };
    ImportPackage(databases, OpenPackage(m_archive), callbacks);
    EXPECT_EQ(steps.count(QStringLiteral("vorbereitet")), 3);
    EXPECT_EQ(steps.count(QStringLiteral("festgeschrieben")), 3);
    EXPECT_TRUE(prompter.messages().empty()) << prompter.messages().front().text.toStdString();
    expectWholeOrNothing(second, true);
}

class PackageImportTwoLoginsKilled : public PackageImportTwoLogins, public ::testing::WithParamInterface<CommitStop> {};

TEST_P(PackageImportTwoLoginsKilled, TheSecondSeatsNextStartEndsItInEveryDatabaseAndSaysSo)
{
    const CommitStop& stop = GetParam();
    const QString login = test::serverLogin(QStringLiteral("erster"));
    {
        // The login is made before the child attaches as it.
        db::Database made;
        test::attachThroughServerAs(made, m_target.main.path(), login);
    }
    QProcess child;
    QByteArray seen;
    const bool reached = test::StartChildUntil(child, QStringLiteral("InterruptedImportChild.ImportsUntilKilled"),
                                               {{QString::fromLatin1(kImportArchive), m_archive},
                                                {QString::fromLatin1(kImportMain), m_target.main.path()},
                                                {QString::fromLatin1(kImportFibu), m_target.fibu.path()},
                                                {QString::fromLatin1(kImportObjects), m_target.objects.path()},
                                                {QString::fromLatin1(kImportLogin), login},
                                                {QString::fromLatin1(kImportStopAfter), QString::number(stop.afterStep)}},
                                               "SCHRITT ERREICHT", seen);
    db::Database second[3];
    attachSeat(second, QStringLiteral("zweiter"));
    // While the first seat stands at the step, the second's start says nothing.
    ScriptedPrompter meanwhile;
    for (int i : {0, 2, 1})
        FinishInterruptedCommitsTold(second[i], meanwhile);
    EXPECT_TRUE(meanwhile.messages().empty()) << meanwhile.messages().front().text.toStdString();
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(reached) << seen.toStdString();
    {
        // The server lets go of the killed seat's attachments once it notices the connection gone.
        db::Database administrator;
        test::attachThroughServer(administrator, m_target.main.path());
        QElapsedTimer clock;
        clock.start();
        while (GetIBSQLResult(administrator, QStringLiteral("N"),
                              QStringLiteral("select count(*) as N from MON$ATTACHMENTS where MON$USER = ?"), {login})
                       .toInt()
                   > 0
               && clock.elapsed() < 20000)
            QThread::msleep(50);
    }
    // The second seat's next start (or reconnect) ends it and says what it did.
    ScriptedPrompter prompter;
    for (int i : {0, 2, 1})
        FinishInterruptedCommitsTold(second[i], prompter);
    ASSERT_EQ(prompter.messages().size(), 1u);
    const ScriptedPrompter::Message& message = prompter.messages().front();
    EXPECT_EQ(message.kind, ScriptedPrompter::MessageKind::Information) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(stop.completed ? QStringLiteral("vollständig ausgeführt") : QStringLiteral("nichts geändert")))
        << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(u'„' + kInterruptedImportTitle + u'“')) << message.text.toStdString();
    expectWholeOrNothing(second, stop.completed);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PackageImportTwoLoginsKilled,
    ::testing::Values(CommitStop{1, "vorbereitet", false}, CommitStop{3, "vorbereitet", false},
                      CommitStop{4, "festgeschrieben", true}),
    [](const ::testing::TestParamInfo<CommitStop>& info) { return "AfterStep" + std::to_string(info.param.afterStep); });

// The title of an import's commit: the archive's file name, and the clubs the package carries
// where it names them, each once, more than three counted.
TEST(PackageCommitTitle, NamesTheArchiveAndTheClubsItCarries)
{
    const PackageClub south{4, QStringLiteral("104"), QStringLiteral("Gartenfreunde Süd")};
    const PackageClub north{5, QStringLiteral("105"), QStringLiteral("Gartenfreunde Nord")};
    const PackageClub east{6, QStringLiteral("106"), QString()};
    const PackageClub west{7, QString(), QStringLiteral("Gartenfreunde West")};
    const PackageClub lake{8, QStringLiteral("108"), QStringLiteral("Am See")};
    struct Case {
        std::vector<PackageClub> clubs;
        QString title;
    };
    const Case cases[] = {
        {{}, QStringLiteral("Paketimport QELP30_250101.zip")},
        {{south}, QStringLiteral("Paketimport QELP30_250101.zip, Verein 104 (Gartenfreunde Süd)")},
        {{south, north, south}, QStringLiteral("Paketimport QELP30_250101.zip, Vereine 104 (Gartenfreunde Süd), 105 (Gartenfreunde Nord)")},
        {{south, north, east, west, lake},
         QStringLiteral("Paketimport QELP30_250101.zip, Vereine 104 (Gartenfreunde Süd), 105 (Gartenfreunde Nord), 106 und 2 weitere")},
        {{west}, QStringLiteral("Paketimport QELP30_250101.zip, Verein Gartenfreunde West (Schlüssel 7)")},
    };
    OpenedPackage package;
    package.archiveName = QStringLiteral("QELP30_250101.zip");
    package.files.key = QStringLiteral("30");
    for (const Case& c : cases)
        EXPECT_EQ(packageCommitTitle(package, c.clubs), c.title);
}

// The child process of the tests above: imports the package and, after the given step of the
// commit, tells the parent and waits to be killed.
TEST(InterruptedImportChild, ImportsUntilKilled)
{
    const QString archive = qEnvironmentVariable(kImportArchive);
    if (archive.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess der Abbruchtests sinnvoll.";
    const int stopAfter = qEnvironmentVariable(kImportStopAfter).toInt();
    db::Database main;
    db::Database fibu;
    db::Database objects;
    const std::vector<std::pair<db::Database*, const char*>> files = {
        {&main, kImportMain}, {&fibu, kImportFibu}, {&objects, kImportObjects}};
    const QString login = qEnvironmentVariable(kImportLogin);
    for (const auto& [database, variable] : files) {
        if (!login.isEmpty()) {
            test::attachThroughServerAs(*database, qEnvironmentVariable(variable), login);
        } else {
            db::ConnectParams params;
            params.database = qEnvironmentVariable(variable);
            database->attach(params);
        }
    }
    PackageDatabases databases;
    databases.main = &main;
    databases.objects = &objects;
    databases.bookkeeping = [&fibu] { return &fibu; };
    const OpenedPackage package = OpenPackage(archive);
    int steps = 0;
    PackageImportCallbacks callbacks;
    callbacks.commitStep = [&](const QString& step) {
        std::printf("%s\n", step.toUtf8().constData());
        if (++steps >= stopAfter)
            test::TellParentAndWait("SCHRITT ERREICHT");
    };
    ImportPackage(databases, package, callbacks);
    std::puts("OHNE HALT FERTIG");
    std::fflush(stdout);
}

} // namespace
} // namespace qel
