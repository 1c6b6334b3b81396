// Maintenance operations of the main database: shutdown and online through the services API,
// the structure-adaption hooks, and copies from the template database.

#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qel;
using qel::test::Template;
using qel::test::TestDatabase;

namespace {

// Reads the shutdown mode through a connection of its own, built from the given parameters, so it
// still works while the test's connection is unusable after ShutDown; the value 0 is what the test
// expects once the database is online.
int shutdownMode(const db::ConnectParams& params)
{
    db::Database probe;
    probe.attach(params);
    return GetIBSQLResult(probe, QStringLiteral("M"), QStringLiteral("select MON$SHUTDOWN_MODE as M from MON$DATABASE")).toInt();
}

class ShutdownAndOnline : public ::testing::TestWithParam<bool> {
protected:
    // Every run starts with a target for the local file; a true first argument leaves the host
    // empty. The server variant replaces that target once a server attachment exists. An empty
    // QEL_TEST_SERVER skips the server variant instead of failing it.
    void SetUp() override
    {
        m_target = SetCommonProperties(true, {}, {});
        if (GetParam()) {
            const QString server = qEnvironmentVariable("QEL_TEST_SERVER");
            if (server.isEmpty())
                GTEST_SKIP() << "Kein Firebird-Server auf 127.0.0.1 gestartet (QEL_TEST_SERVER leer): übersprungen.";
            // The file connection is detached before the same database is opened through the
            // server, so the server run works only through m_remote.
            m_file.db().detach();
            test::attachThroughServer(m_remote, m_file.path());
            m_target = SetCommonProperties(false, server, test::serverPassword());
        }
    }
    // Every test goes through this accessor, so one test body checks the embedded file connection
    // for false and the server connection for true.
    db::Database& db() { return GetParam() ? m_remote : m_file.db(); }

    // Declared before m_remote, and members are destroyed in reverse order, so the remote
    // connection goes away before the test database does.
    TestDatabase m_file{Template::Main};
    db::Database m_remote;
    // Service target passed to ShutDown and BringOnline; in the server case SetUp fills it with
    // the server and the server password.
    db::ServiceTarget m_target;
};

TEST_P(ShutdownAndOnline, ShutdownCutsOffAndOnlineReconnects)
{
    // ShutDown must leave the connection it was given unusable, so the mode is then read through
    // the separate probe connection.
    ASSERT_TRUE(ShutDown(db(), m_target));
    EXPECT_FALSE(db().isUsable());
    EXPECT_EQ(shutdownMode(db().params()), 1); // maintenance state: the administrator only

    // BringOnline makes the same Database object usable again without the test attaching it anew,
    // and the version query proves that reads work.
    ASSERT_TRUE(BringOnline(db(), m_target));
    EXPECT_TRUE(db().isUsable());
    EXPECT_EQ(shutdownMode(db().params()), 0);
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("DBVERSION"), QStringLiteral("select DBVERSION from T_DB_VERSION")).toString(),
              MainStructureDate);
}

TEST_P(ShutdownAndOnline, ShutdownOfAnUnknownDatabaseIsFalse)
{
    // A Database that was never attached gives ShutDown nothing to reach; it reports false instead
    // of throwing.
    db::Database neverAttached;
    EXPECT_FALSE(ShutDown(neverAttached, m_target));
}

// Runs every test of the suite twice, with false named Embedded and true named Server in the test
// names.
INSTANTIATE_TEST_SUITE_P(Access, ShutdownAndOnline, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

TEST(ServiceTarget, HostIsCutBeforeItsColonAndPathsLoseTheirServerPrefix)
{
    // The port after the colon is dropped from the host; with true as the first argument the
    // server name is ignored and the host stays empty.
    EXPECT_EQ(SetCommonProperties(false, QStringLiteral("server:3050"), QStringLiteral("pw")).host, QStringLiteral("server"));
    EXPECT_TRUE(SetCommonProperties(true, QStringLiteral("server"), QString()).host.isEmpty());
    // Each case pairs a connection string with the path the server sees. A server prefix up to its
    // colon is removed, also when a port follows it after a slash. The colon of a drive letter is
    // kept, both after a server prefix and alone.
    const struct { const char* connection; const char* path; } cases[] = {
        {"/var/db/QEL.FDB", "/var/db/QEL.FDB"},
        {"server:/var/db/QEL.FDB", "/var/db/QEL.FDB"},
        {"127.0.0.1/3051:/tmp/x.fdb", "/tmp/x.fdb"},
        {"server:C:\\QEL\\DB\\QEL.FDB", "C:\\QEL\\DB\\QEL.FDB"},
        {"C:\\QEL\\DB\\QEL.FDB", "C:\\QEL\\DB\\QEL.FDB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerSidePath(QString::fromUtf8(c.connection)), QString::fromUtf8(c.path)) << c.connection;
}

class StructureHooks : public qel::test::DatabaseTest {
protected:
    void SetUp() override
    {
        // Records each statement the database runs, so ran() can tell which adaption steps
        // executed without inspecting their results.
        db().setTraceHook([this](const db::TraceEvent& e) { m_statements << e.sql; });
    }
    // Clears the hook so the lambda that captures this fixture is not called after the fixture is
    // gone.
    void TearDown() override { db().setTraceHook({}); }

    // Builds the hook context from the test database and three callbacks: one counts SEPA
    // switch-ons, one counts report copies, and one records each table copy as "table/matching
    // columns".
    MainStructureHookContext context()
    {
        return {db(), [this] { ++m_sepaSwitchedOn; }, [this] { ++m_reportCopies; },
                [this](const QString& table, const QString& matching) { m_tableCopies << table + QLatin1Char('/') + matching; }};
    }
    // True when any recorded statement starts with the given text, ignoring case; a prefix is
    // enough because the full statements are never compared.
    bool ran(const QString& start) const
    {
        return std::any_of(m_statements.begin(), m_statements.end(),
                           [&](const QString& s) { return s.startsWith(start, Qt::CaseInsensitive); });
    }

    QStringList m_statements;
    QStringList m_tableCopies;
    int m_sepaSwitchedOn = 0;
    int m_reportCopies = 0;
};

TEST_F(StructureHooks, PreHookRunsTheStepsDatedAfterTheOldStructure)
{
    // Lists, per old structure date, which of three steps the pre hook must run. An empty date
    // runs none. Later dates leave out more steps, so the latest date runs none and an
    // intermediate one runs only the SEPA step. The logo step runs for none of these dates.
    const struct {
        const char* oldDate;
        bool sepa, workHours, logos;
    } cases[] = {
        {"", false, false, false},
        {"01.01.2012", true, true, false},
        {"20.03.2014", false, false, false},
        {"11.03.2014", true, false, false},
        {"09.12.2013", true, true, false},
    };
    for (const auto& c : cases) {
        // Statements and the SEPA counter accumulate across calls, so they are reset for each
        // case; the SEPA step must call its callback exactly once.
        m_statements.clear();
        m_sepaSwitchedOn = 0;
        auto ctx = context();
        S_DB_Pre_Strukturanpassung(ctx, QString::fromUtf8(c.oldDate));
        EXPECT_EQ(m_sepaSwitchedOn == 1, c.sepa) << c.oldDate;
        EXPECT_EQ(ran(QStringLiteral("alter table T_MITGL_ARBL")), c.workHours) << c.oldDate;
        EXPECT_EQ(ran(QStringLiteral("CREATE DOMAIN D_BLOB_0")), c.logos) << c.oldDate;
    }
}

TEST_F(StructureHooks, LogoChangeKeepsThePictures)
{
    // A database from before 16.11.2010 kept logos in plain blob columns. The club procedure
    // that writes T_VEREINE.LOGO stands in the way of the old column; the step drops it too.
    ExecuteIBSQL(db(), QStringLiteral("drop procedure P_WRITE_VEREIN"));
    // For each of the three tables the loop builds the old layout. It creates the table when the
    // catalog lacks it, drops any existing LOGO column, and adds LOGO back as a plain blob of
    // sub_type 0.
    for (const char* name : {"T_VB_REFORM", "T_VE_REFORM", "T_VEREINE"}) {
        const QString table = QLatin1String(name);
        // Binds the table name as the single query parameter, so the catalog lookups splice no
        // text.
        const auto count = [&](const QString& sql) { return GetIBSQLResult(db(), QStringLiteral("N"), sql, {table}).toInt(); };
        if (count(QStringLiteral("select count(*) as N from RDB$RELATIONS where RDB$RELATION_NAME = ?")) == 0) {
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table %1 (ID_VE integer)").arg(table)));
        }
        if (count(QStringLiteral("select count(*) as N from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = 'LOGO'")) == 1) {
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("alter table %1 drop LOGO").arg(table)));
        }
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("alter table %1 add LOGO blob sub_type 0").arg(table)));
    }
    // Picture data of 1008 bytes: an eight-byte header given in hex, followed by 1000 bytes of
    // 0x7f.
    const QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(1000, '\x7f');
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, LOGO) values (1, 'Briefkopf', 'R', ?)"),
                             {Value::bytes(picture)}));

    auto ctx = context();
    // An old structure date makes the pre hook run the logo step on the tables prepared above.
    S_DB_Pre_Strukturanpassung(ctx, QStringLiteral("01.01.2009"));

    // The stored bytes must come back unchanged after the column was converted.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("LOGO"), QStringLiteral("select LOGO from T_VB_REFORM where FORMULAR = 'Briefkopf'")).toBytes(),
              picture);
    // After the step the LOGO column takes its type from the domain D_BLOB_0.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("S"), QStringLiteral(
        "select trim(RDB$FIELD_SOURCE) as S from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_VB_REFORM' and RDB$FIELD_NAME = 'LOGO'")).toString(),
        QStringLiteral("D_BLOB_0"));
    // No column named LOGO_A is left in any table once the step has finished.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral(
        "select count(*) as N from RDB$RELATION_FIELDS where RDB$FIELD_NAME = 'LOGO_A'")).toInt(), 0);
}

TEST_F(StructureHooks, PostHookUpdatesDataAndRefillsEmptyCatalogs)
{
    // An empty counter-class table is what makes the post hook refill it, as the single expected
    // table copy shows.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_ZAEHLER_KLASSE")));
    // Recreates the single older position column, with one row holding 3 and one holding 0, so the
    // move into POS_ZABL_W and POS_ZABL_E can be checked for both.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("alter table T_PARZ add POS_ZABLESUNG integer")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, POS_ZABLESUNG) values (1, 1, 3)")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, POS_ZABLESUNG) values (2, 1, 0)")));

    auto ctx = context();
    S_DB_Post_Strukturanpassung(ctx, QStringLiteral("01.01.2012"));

    // The post hook must run P_UPDATE_DB and ask for the reports to be copied exactly once.
    EXPECT_TRUE(ran(QStringLiteral("execute procedure P_UPDATE_DB")));
    EXPECT_EQ(m_reportCopies, 1);
    EXPECT_EQ(m_tableCopies, QStringList{QStringLiteral("T_ZAEHLER_KLASSE/ID,EICHFRIST,TYP,KLASSE")}); // T_STATUS has rows
    VarArray plot;
    // Row 1 had 3 in the old column, and both new columns now hold 3; row 2 had 0, and its
    // POS_ZABL_W holds 0.
    ASSERT_TRUE(GetIBSQLResults(db(), QStringLiteral("W,E"), QStringLiteral("select POS_ZABL_W as W, POS_ZABL_E as E from T_PARZ where ID_PZ = 1"), plot));
    EXPECT_EQ(plot, (VarArray{3, 3}));
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("W"), QStringLiteral("select POS_ZABL_W as W from T_PARZ where ID_PZ = 2")).toInt(), 0);
    // The old column is dropped after its values have moved.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral(
        "select count(*) as N from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_PARZ' and RDB$FIELD_NAME = 'POS_ZABLESUNG'")).toInt(), 0);
}

TEST_F(StructureHooks, DataUpdatesInsertCostType2400OnceAndFillFormFiles)
{
    // Adds a reminder form and blanks every FORMFILE, so the data updates have a form file to
    // fill.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (5, 'Mahnung 1', 'M1')")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_VE_REFORM set FORMFILE = ''")));
    // A database from before the cost type 2400 was shipped.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_KOST_ART where ID_KA = 2400")));
    // The scripted prompter collects any message the updates show while scope lives; an empty list
    // at the end means no error was reported.
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    auto ctx = context();

    // Running the updates twice shows they can be repeated: the second run must not add a second
    // cost type 2400.
    S_DB_Updates(ctx, MainStructureDate);
    S_DB_Updates(ctx, MainStructureDate);

    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_KOST_ART where ID_KA = 2400")).toInt(), 1);
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("TEXT"), QStringLiteral("select TEXT from T_KOST_ART where ID_KA = 2400 and BEZUG = 'V'")).toString(),
              QStringLiteral("Rechtsschutzversicherung der Mitglieder"));
    // The blank form file has been filled with the name expected for the reminder form.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("FORMFILE"), QStringLiteral("select FORMFILE from T_VE_REFORM")).toString(),
              QStringLiteral("VE_Mahnung"));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(StructureHooks, DataUpdatesWaitForTheExpectedStructureAndReportErrors)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_KOST_ART")));
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    auto ctx = context();
    // With an expected structure date later than the database's own, the updates do nothing, so
    // the emptied cost-type table stays empty.
    S_DB_Updates(ctx, QStringLiteral("01.01.2030"));
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_KOST_ART")).toInt(), 0);

    // The update cannot write its cost type.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("alter table T_KOST_ART add constraint CHK_NO_2400 check (ID_KA <> 2400)")));
    // The structure now matches, but the check constraint makes the insert of 2400 fail. The
    // failure does not escape as an exception; it is reported as exactly one message with this
    // text.
    S_DB_Updates(ctx, MainStructureDate);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Fehler bei Daten-Update"));
}

// Two independent copies of the main template. One is the source, which the copy functions reach
// only through its connection parameters; the other is the target they write to.
class TemplateCopy : public ::testing::Test {
protected:
    db::ConnectParams templateParams() { return m_template.db().params(); }
    db::Database& target() { return m_target.db(); }

    TestDatabase m_template{Template::Main};
    TestDatabase m_target{Template::Main};
};

TEST_F(TemplateCopy, UpsertsRowsByMatchingColumnsInOneTransaction)
{
    ASSERT_TRUE(ExecuteIBSQL(m_template.db(), QStringLiteral("update T_STATUS set BESCHREIBUNG = 'Aktives Mitglied' where STATUS = 'A'")));
    ASSERT_TRUE(ExecuteIBSQL(m_template.db(), QStringLiteral("insert into T_STATUS values ('X', 'Neu')")));
    // The template is edited first and then detached; the copy receives only templateParams.
    m_template.db().detach();
    ASSERT_TRUE(ExecuteIBSQL(target(), QStringLiteral("insert into T_STATUS values ('Z', 'eigener Status')")));

    std::vector<int> progress;
    // Copies by the matching column STATUS. The result 5 counts the template rows: A, E, P, V and
    // the new X.
    EXPECT_EQ(Copy_Template_Table(target(), templateParams(), QStringLiteral("T_STATUS"), {}, QStringLiteral("STATUS"), {},
                                  [&](int p) { progress.push_back(p); }), 5);

    QList<ListEntry> rows;
    FillListFromSQL(target(), QStringLiteral("select STATUS || '=' || BESCHREIBUNG as S from T_STATUS order by STATUS"), QStringLiteral("S"), rows);
    QStringList texts;
    for (const auto& r : rows)
        texts << r.text;
    // Template rows update matching target rows (A gets the new text) or are inserted (X), while
    // the target's own row Z is kept.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("A=Aktives Mitglied"), QStringLiteral("E=Ehrenmitglied"), QStringLiteral("P=passiv"),
                                  QStringLiteral("V=Vorsitzender"), QStringLiteral("X=Neu"), QStringLiteral("Z=eigener Status")}));
    // Progress reports 100 as its second-to-last value and 0 as its last.
    EXPECT_EQ(progress.back(), 0);
    EXPECT_EQ(progress[progress.size() - 2], 100);
}

TEST_F(TemplateCopy, ExceptFieldsStayAndAFailureLeavesTheTargetAsItWas)
{
    ASSERT_TRUE(ExecuteIBSQL(target(), QStringLiteral("update T_STATUS set BESCHREIBUNG = 'mein Text' where STATUS = 'A'")));
    // Gives no matching columns and writes the excepted field in lower case with a trailing space.
    // The name still matches BESCHREIBUNG, so the target's own text for A is kept.
    Copy_Template_Table(target(), templateParams(), QStringLiteral("T_STATUS"), {}, {}, QStringLiteral("beschreibung "));
    EXPECT_EQ(GetIBSQLResult(target(), QStringLiteral("B"), QStringLiteral("select BESCHREIBUNG as B from T_STATUS where STATUS = 'A'")).toString(),
              QStringLiteral("mein Text"));

    // The second template row cannot be written: nothing of the copy stays.
    ASSERT_TRUE(ExecuteIBSQL(m_template.db(), QStringLiteral("delete from T_KOST_ART")));
    ASSERT_TRUE(ExecuteIBSQL(m_template.db(), QStringLiteral("insert into T_KOST_ART (ID_KA, BEZUG, TEXT) values (1, 'M', 'Pacht')")));
    ASSERT_TRUE(ExecuteIBSQL(m_template.db(), QStringLiteral("insert into T_KOST_ART (ID_KA, BEZUG, TEXT) values (2, 'M', 'Wasser')")));
    m_template.db().detach();
    // Emptied so that the count afterwards shows whether the first template row, which passes the
    // check, survived the failure.
    ASSERT_TRUE(ExecuteIBSQL(target(), QStringLiteral("delete from T_KOST_ART")));
    ASSERT_TRUE(ExecuteIBSQL(target(), QStringLiteral("alter table T_KOST_ART add constraint CHK_TEXT check (TEXT <> 'Wasser')")));
    // The second template row violates CHK_TEXT and the DbError reaches the caller; a count of 0
    // shows the first row was rolled back with it.
    EXPECT_THROW(Copy_Template_Table(target(), templateParams(), QStringLiteral("T_KOST_ART")), DbError);
    EXPECT_EQ(GetIBSQLResult(target(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_KOST_ART")).toInt(), 0);
}

TEST_F(TemplateCopy, EmptyTemplateTableWritesNothingAndNamesAreChecked)
{
    ASSERT_TRUE(ExecuteIBSQL(m_template.db(), QStringLiteral("delete from T_KOST_ART")));
    ASSERT_TRUE(ExecuteIBSQL(target(), QStringLiteral("delete from T_KOST_ART")));
    ASSERT_TRUE(ExecuteIBSQL(target(), QStringLiteral("insert into T_KOST_ART (ID_KA, BEZUG, TEXT) values (7, 'M', 'eigene Kostenart')")));
    m_template.db().detach();
    // An empty template table returns 0 and deletes nothing, so the target's own row remains.
    EXPECT_EQ(Copy_Template_Table(target(), templateParams(), QStringLiteral("T_KOST_ART")), 0);
    EXPECT_EQ(GetIBSQLResult(target(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_KOST_ART")).toInt(), 1);
    // A table name carrying a second statement is refused with an Error.
    EXPECT_THROW(Copy_Template_Table(target(), templateParams(), QStringLiteral("T_STATUS; drop table T_STATUS")), Error);
    db::Database closed;
    // A target that was never attached also throws instead of returning a count.
    EXPECT_THROW(Copy_Template_Table(closed, templateParams(), QStringLiteral("T_STATUS")), Error);
}

TEST_F(TemplateCopy, ReportDefinitionsReachTheDatabaseAndTheReportFolder)
{
    // Both start without the definitions the program ships, so only the rows below count.
    ASSERT_TRUE(ExecuteIBSQL(m_template.db(), QStringLiteral("delete from T_FR_REPORTS")));
    ASSERT_TRUE(ExecuteIBSQL(target(), QStringLiteral("delete from T_FR_REPORTS")));
    ASSERT_TRUE(ExecuteIBSQL(m_template.db(), QStringLiteral(
        "insert into T_FR_REPORTS (ID_REP, LFD, REPNAME, FILENAME, PROGMODUL, INFO, STAND, DEF) values (1, 0, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("VE_Rechnung"), QStringLiteral("VE_Rechnung"), QStringLiteral("Rechnungen"), QStringLiteral("Rechnung für Mitglieder"),
         QDateTime(QDate(2024, 7, 26), QTime(12, 0)), QStringLiteral("<Report>Größe</Report>")}));
    // A second template row; the target is expected to end with a single row.
    ASSERT_TRUE(ExecuteIBSQL(m_template.db(), QStringLiteral(
        "insert into T_FR_REPORTS (ID_REP, LFD, REPNAME, FILENAME, DEF) values (2, 1, 'Eigen', 'Eigen.fr3', 'x')")));
    m_template.db().detach();
    QTemporaryDir reports;

    // Both runs report one copied definition, and the second run does not add a row, as the count
    // over all rows shows.
    EXPECT_EQ(Copy_Template_FReports(target(), templateParams(), reports.path()), 1);
    EXPECT_EQ(Copy_Template_FReports(target(), templateParams(), reports.path()), 1);

    VarArray row;
    // count(*) over () puts the total row count on the selected row, so one query checks both the
    // count and the copied fields.
    ASSERT_TRUE(GetIBSQLResults(target(), QStringLiteral("N,DEF,STAND"),
                                QStringLiteral("select count(*) over () as N, DEF, STAND from T_FR_REPORTS"), row));
    EXPECT_EQ(row[0].toInt(), 1);
    // Non-ASCII characters in DEF and the STAND timestamp survive the copy unchanged.
    EXPECT_EQ(row[1].toString(), QStringLiteral("<Report>Größe</Report>"));
    EXPECT_EQ(row[2].toDateTime(), QDateTime(QDate(2024, 7, 26), QTime(12, 0)));
    // The definition is also written into the given folder under FILENAME plus .fr3, and it reads
    // back as UTF-8.
    QFile file(reports.filePath(QStringLiteral("VE_Rechnung.fr3")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("<Report>Größe</Report>"));
}

TEST(TemplateAcceptance, AsksBeforeOverwriting)
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    // Answers are queued in order: the first question gets No and the second Yes, so the two calls
    // return false and then true.
    prompter.expectQuestion(Prompter::Answer::No);
    prompter.expectQuestion(Prompter::Answer::Yes);
    EXPECT_FALSE(SetTemplate_Accepted());
    EXPECT_TRUE(SetTemplate_Accepted());
    // Only the end of the first question's text is checked.
    EXPECT_TRUE(prompter.questions().first().endsWith(QStringLiteral("Weiter mit der Übernahme?")));
}

} // namespace
