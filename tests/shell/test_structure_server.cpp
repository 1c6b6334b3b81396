// Upgrading a server installation: a database of the structure before this program's is
// adapted through the server as the seat's own login while another seat is attached, the seat
// goes on as it was, a login whose role held every right before books as before, and a login
// that may not adapt is told and changes nothing.

#include "CallerRights.h"
#include "ServerFiles.h"
#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/sql/SqlHelpers.h"
#include "shell/structure/StructureCheck.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <ibase.h>

#include <gtest/gtest.h>

namespace qel::structure {
namespace {

using test::Template;
using test::TestDatabase;

// The books before the year lock's release procedure: its trigger and the procedure reading it
// did not exist or did without it.
const QStringList OlderBooksStatements = {
    QStringLiteral("drop trigger TR_JAHRABSCHLUSS_GESPERRT"),
    QStringLiteral("alter procedure P_F_JAHR_GESPERRT (JAHR INTEGER) returns (GESPERRT CHAR(1)) as\n"
                   "declare variable LETZTES integer;\nbegin\n  GESPERRT = 'N';\n"
                   "  select max(A.JAHR) from T_JAHRABSCHLUSS A into :LETZTES;\n"
                   "  if (JAHR <= LETZTES) then GESPERRT = 'J';\n  suspend;\nend"),
    QStringLiteral("drop procedure P_F_SPERRE_FREI"),
};

const QString OlderMainDate = QStringLiteral("17.12.2026");
const QString OlderBooksDate = QStringLiteral("18.12.2026");

QString storedDateOf(db::Database& database)
{
    return GetIBSQLResult(database, QStringLiteral("D"), QStringLiteral("select DBVERSION as D from T_DB_VERSION")).toString();
}

int callerRightsOf(db::Database& database)
{
    return GetIBSQLResult(database, QStringLiteral("N"),
                          QStringLiteral("select count(*) as N from RDB$USER_PRIVILEGES where RDB$PRIVILEGE = 'X' "
                                         "and RDB$USER_TYPE in (2, 5)"))
        .toInt();
}

bool procedureExists(db::Database& database, const QString& name)
{
    return GetIBSQLResult(database, QStringLiteral("N"),
                          QStringLiteral("select count(*) as N from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?"), {name})
               .toInt()
           == 1;
}

// The protocol of the connection's own attachment: empty for one the embedded engine opened.
QString protocolOf(db::Database& database)
{
    return GetIBSQLResult(database, QStringLiteral("P"),
                          QStringLiteral("select MON$REMOTE_PROTOCOL as P from MON$ATTACHMENTS "
                                         "where MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
        .toString()
        .trimmed();
}

QString failureOf(const std::function<void()>& work, DbError* caught = nullptr)
{
    try {
        work();
    } catch (const DbError& e) {
        if (caught)
            *caught = e;
        return e.message();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// A login of the test server that the database makes an administrator by the role RDB$ADMIN
// (neither SYSDBA nor the owner), attached to `path` through the server in that role.
void attachAsAdministratorByRole(db::Database& seat, const QString& path, const QString& login)
{
    {
        db::Database administrator;
        test::attachThroughServer(administrator, path);
        for (const QString& sql : {QStringLiteral("create or alter user %1 password '%2' using plugin Srp")
                                       .arg(login, test::serverLoginPassword(login)),
                                   QStringLiteral("grant RDB$ADMIN to user %1").arg(login)})
            ASSERT_TRUE(ExecuteIBSQL(administrator, sql)) << sql.toStdString();
    }
    db::ConnectParams params;
    params.database = test::serverAddress() + QLatin1Char(':') + path;
    params.user = login;
    params.password = test::serverLoginPassword(login);
    params.role = QStringLiteral("RDB$ADMIN");
    seat.attach(params);
}

// A database of the kind copied from the build's template and brought back to the structure
// before this program's, its template beside it, both reached through the test server.
class ServerUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::serverAddress().isEmpty())
            GTEST_SKIP() << "QEL_TEST_SERVER nicht gesetzt: kein Firebird-Server für den Server-Test.";
    }

    void makeOlder(Template kind)
    {
        m_kind = kind;
        m_database = std::make_unique<TestDatabase>(kind);
        db::Database& old = m_database->db();
        ASSERT_GT(callerRightsOf(old), 0) << "the template grants the called procedures to their callers";
        test::revokeCallerRights(old);
        if (kind == Template::Fibu) {
            for (const QString& sql : OlderBooksStatements)
                ASSERT_TRUE(ExecuteIBSQL(old, sql)) << sql.toStdString();
        }
        ASSERT_TRUE(ExecuteIBSQL(old, QStringLiteral("update T_DB_VERSION set DBVERSION = ?"), {olderDate()}));
        ASSERT_EQ(callerRightsOf(old), 0);
        m_templatePath = m_templateDir.filePath(kind == Template::Fibu ? QStringLiteral("FBTEMPLATE.FDB") : QStringLiteral("TEMPLATE.FDB"));
        ASSERT_TRUE(QFile::copy(test::templatePath(kind), m_templatePath));
        QFile::setPermissions(m_templatePath, QFile::ReadOwner | QFile::WriteOwner);
        test::shareWithServer(m_templatePath);
        // From now on the file is the server's alone, as in an installation.
        old.detach();
    }

    QString olderDate() const { return m_kind == Template::Fibu ? OlderBooksDate : OlderMainDate; }
    QString expectedDate() const { return m_kind == Template::Fibu ? BookkeepingStructureDate : MainStructureDate; }
    QString kindLetter() const { return m_kind == Template::Fibu ? QStringLiteral("F") : QStringLiteral("S"); }
    QString serverName(const QString& path) const { return test::serverAddress() + QLatin1Char(':') + path; }

    // The structure check with the real adaption, as the main window runs it: the settings'
    // own login is a wrong one, so that only the live connection's login can open anything.
    QString checkAndAdapt(db::Database& live, QStringList* log, const std::function<void(const QString&)>& onLine = {})
    {
        CheckedDatabase checked{kindLetter(), &live, serverName(m_templatePath), expectedDate(), {}, {}};
        const auto compare = [&](const QString& master, const QString& target, const QString&, const QString&,
                                 const QString& mode) {
            StructureAdaption::Settings settings;
            settings.kind = mode;
            settings.embedded = false;
            settings.service = SetCommonProperties(false, test::serverAddress(), QStringLiteral("falsch"));
            settings.password = QStringLiteral("falsch");
            StructureCallbacks callbacks;
            callbacks.log = [&](const QString& line) {
                *log << line;
                if (onLine)
                    onLine(line);
            };
            return StructureAdaption(settings, callbacks).run(master, target, &live);
        };
        return CheckDBVersion(checked, live.params().database, compare);
    }

    // The check of `live` that must refuse: nothing of an adaption runs, and the seat is told
    // once. The message, or empty after a failure.
    QString refusedCheck(db::Database& live, const QString& templatePath)
    {
        QStringList steps;
        CheckedDatabase checked{kindLetter(), &live, serverName(templatePath), expectedDate(),
                                [&](const QString&) { steps << QStringLiteral("pre"); },
                                [&](const QString&) { steps << QStringLiteral("post"); }};
        const auto compare = [&](const QString&, const QString&, const QString&, const QString&, const QString&) {
            steps << QStringLiteral("compare");
            return true;
        };
        m_prompter.clear();
        EXPECT_EQ(CheckDBVersion(checked, live.params().database, compare), StructureAdaptionRefused);
        EXPECT_TRUE(steps.isEmpty()) << steps.join(u',').toStdString();
        EXPECT_EQ(m_prompter.messages().size(), 1);
        return m_prompter.messages().size() == 1 ? m_prompter.lastMessage().text : QString();
    }

    Template m_kind = Template::Main;
    std::unique_ptr<TestDatabase> m_database;
    QTemporaryDir m_templateDir;
    QString m_templatePath;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(ServerUpgrade, AdaptedThroughTheServerWhileASecondSeatIsAttachedAndTheSeatGoesOnAsItWas)
{
    makeOlder(Template::Main);
    const QString path = m_database->path();
    db::Database live;
    test::attachThroughServer(live, path);
    const db::ConnectParams before = live.params();
    db::Database second;
    const QString login = test::serverLogin(QStringLiteral("zweiter_platz"));
    test::attachThroughServerAs(second, path, login);
    ASSERT_EQ(storedDateOf(second), OlderMainDate);

    // While the adaption works on the database, a third seat comes through the server: it is
    // told the database is shut down, not that another engine holds the file.
    QString whileAdapting;
    DbError thirdSeat(QString{});
    const QString log = [&] {
        QStringList lines;
        EXPECT_EQ(checkAndAdapt(live, &lines,
                                [&](const QString& line) {
                                    if (line != QLatin1String("< Vergleich beendet. >"))
                                        return;
                                    db::Database third;
                                    whileAdapting = failureOf([&] { test::attachThroughServerAs(third, path, login); }, &thirdSeat);
                                }),
                  QStringLiteral("ok"));
        return lines.join(QLatin1Char('\n'));
    }();
    EXPECT_TRUE(log.contains(QStringLiteral("< Anpassung erfolgreich >"))) << log.toStdString();
    EXPECT_TRUE(thirdSeat.hasCode(isc_shutdown)) << whileAdapting.toStdString();
    EXPECT_FALSE(thirdSeat.hasCode(isc_already_opened) || thirdSeat.hasCode(isc_io_error)) << whileAdapting.toStdString();

    // The seat's connection is the one it had: through the server, its user, role and name.
    ASSERT_TRUE(live.isUsable());
    EXPECT_TRUE(live.isRemote());
    EXPECT_EQ(live.params().database, before.database);
    EXPECT_EQ(live.params().user, before.user);
    EXPECT_EQ(live.params().role, before.role);
    EXPECT_FALSE(protocolOf(live).isEmpty()) << "attached through the server";
    EXPECT_EQ(storedDateOf(live), MainStructureDate);
    EXPECT_GT(callerRightsOf(live), 0) << "the adaption grants the called procedures to their callers";
    EXPECT_EQ(GetIBSQLResult(live, QStringLiteral("M"), QStringLiteral("select MON$SHUTDOWN_MODE as M from MON$DATABASE")).toInt(), 0);

    // The second seat was sent away by the shutdown and told so; it comes back through the
    // server under its own login.
    const QString told = failureOf([&] { storedDateOf(second); });
    EXPECT_FALSE(told.isEmpty());
    second.reattach();
    EXPECT_EQ(storedDateOf(second), MainStructureDate);
    EXPECT_EQ(GetIBSQLResult(second, QStringLiteral("U"), QStringLiteral("select CURRENT_USER as U from RDB$DATABASE")).toString().trimmed(),
              login);
}

// An administrator by the role RDB$ADMIN adapts as the owner would: the database is shut down
// for the adaption (another seat is refused meanwhile) and online again afterwards.
TEST_F(ServerUpgrade, AnAdministratorByRoleShutsTheDatabaseDownForTheAdaptionAndBringsItOnline)
{
    makeOlder(Template::Main);
    const QString path = m_database->path();
    const QString administrator = test::serverLogin(QStringLiteral("verwalterin"));
    db::Database live;
    attachAsAdministratorByRole(live, path, administrator);
    ASSERT_TRUE(LoginMayAdapt(live));
    const QString login = test::serverLogin(QStringLiteral("nachbar"));
    {
        db::Database seat; // the seat's login and role exist before the shutdown
        test::attachThroughServerAs(seat, path, login);
    }

    int shutdownDuringAdaption = -1;
    DbError thirdSeat(QString{});
    QString whileAdapting;
    QStringList log;
    EXPECT_EQ(checkAndAdapt(live, &log,
                            [&](const QString& line) {
                                if (line != QLatin1String("< Vergleich beendet. >"))
                                    return;
                                db::Database probe;
                                attachAsAdministratorByRole(probe, path, administrator);
                                shutdownDuringAdaption = GetIBSQLResult(probe, QStringLiteral("M"),
                                                                        QStringLiteral("select MON$SHUTDOWN_MODE as M from MON$DATABASE"))
                                                             .toInt();
                                db::Database third;
                                whileAdapting = failureOf([&] { test::attachThroughServerAs(third, path, login); }, &thirdSeat);
                            }),
              QStringLiteral("ok"))
        << log.join(u'\n').toStdString();
    const QString written = log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("< Anpassung erfolgreich >"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("konnte nicht heruntergefahren werden"))) << written.toStdString();
    EXPECT_EQ(shutdownDuringAdaption, 1) << "multi-user maintenance while the structure changed";
    EXPECT_TRUE(thirdSeat.hasCode(isc_shutdown)) << whileAdapting.toStdString();

    ASSERT_TRUE(live.isUsable());
    EXPECT_EQ(live.params().user, administrator);
    EXPECT_EQ(live.params().role, QStringLiteral("RDB$ADMIN"));
    EXPECT_EQ(GetIBSQLResult(live, QStringLiteral("M"), QStringLiteral("select MON$SHUTDOWN_MODE as M from MON$DATABASE")).toInt(), 0);
    EXPECT_EQ(storedDateOf(live), MainStructureDate);
    EXPECT_GT(callerRightsOf(live), 0);
    db::Database seat;
    ASSERT_NO_THROW(test::attachThroughServerAs(seat, path, login)) << "online for every seat again";
    EXPECT_EQ(storedDateOf(seat), MainStructureDate);
}

// A login that may not read T_DB_VERSION (a right taken, a connection lost): the engine's reason
// is named, nothing is adapted, whether the structure is current or older.
TEST_F(ServerUpgrade, AStructureDateTheLoginCannotReadIsNamedAndNothingIsAdapted)
{
    const struct {
        const char* what;
        bool older;
    } cases[] = {{"current", false}, {"older", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.older) {
            makeOlder(Template::Main);
        } else {
            m_kind = Template::Main;
            m_database = std::make_unique<TestDatabase>(Template::Main);
            m_database->db().detach();
        }
        const QString path = m_database->path();
        const QString login = test::serverLogin(QStringLiteral("leser"));
        {
            db::Database seat; // the role first, then its right on the table taken
            test::attachThroughServerAs(seat, path, login);
            db::Database administrator;
            test::attachThroughServer(administrator, path);
            ASSERT_TRUE(ExecuteIBSQL(administrator, QStringLiteral("revoke all on T_DB_VERSION from role %1").arg(test::serverLoginRole())));
        }
        db::Database live;
        test::attachThroughServerAs(live, path, login);

        const QString told = refusedCheck(live, path);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(told.startsWith(QStringLiteral("Das Strukturdatum der Datenbank %1 (T_DB_VERSION) kann nicht gelesen werden:\n")
                                        .arg(live.params().database)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("T_DB_VERSION"), Qt::CaseSensitive)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("no permission for SELECT access"))) << "the engine's reason: " << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("(unbekannt)"))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("Das Programm wird beendet."))) << told.toStdString();
        live.detach();
        db::Database administrator;
        test::attachThroughServer(administrator, path);
        EXPECT_EQ(storedDateOf(administrator), c.older ? OlderMainDate : MainStructureDate);
        administrator.detach();
        m_database.reset();
    }
}

// The steps after an adaption left pending (a run cut off after the date was written) need the
// same rights as the adaption: a login that may not adapt is told and nothing runs.
TEST_F(ServerUpgrade, ALoginFindingTheStepsAfterAnAdaptionPendingIsToldAndNothingRuns)
{
    m_kind = Template::Main;
    m_database = std::make_unique<TestDatabase>(Template::Main);
    ASSERT_TRUE(ExecuteIBSQL(m_database->db(), QStringLiteral("update T_DB_VERSION set NACHARBEIT = ?"), {OlderMainDate}));
    m_database->db().detach();
    const QString path = m_database->path();
    const QString login = test::serverLogin(QStringLiteral("platz"));
    db::Database live;
    test::attachThroughServerAs(live, path, login);

    QStringList steps;
    CheckedDatabase checked{kindLetter(), &live, serverName(path), expectedDate(), {},
                            [&](const QString& old) { steps << QStringLiteral("post ") + old; }};
    EXPECT_EQ(CheckDBVersion(checked, live.params().database, {}), StructureAdaptionRefused);
    EXPECT_TRUE(steps.isEmpty()) << steps.join(u',').toStdString();
    const QString told = m_prompter.lastMessage().text;
    EXPECT_TRUE(told.contains(QStringLiteral("wurde nicht abgeschlossen"))) << told.toStdString();
    EXPECT_TRUE(told.contains(login)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("Das Programm wird beendet."))) << told.toStdString();
    EXPECT_EQ(GetIBSQLResult(live, QStringLiteral("N"), QStringLiteral("select NACHARBEIT as N from T_DB_VERSION")).toString(),
              OlderMainDate);

    // The administrator's start runs them with the old date and clears the mark.
    db::Database administrator;
    test::attachThroughServer(administrator, path);
    checked.connection = &administrator;
    EXPECT_EQ(CheckDBVersion(checked, administrator.params().database, {}), QStringLiteral("A"));
    EXPECT_EQ(steps, QStringList{QStringLiteral("post ") + OlderMainDate});
    EXPECT_TRUE(GetIBSQLResult(administrator, QStringLiteral("N"), QStringLiteral("select NACHARBEIT as N from T_DB_VERSION")).isEmpty());
}

// The steps after an adaption run at one seat: a seat that starts while another runs them finds
// them under way and goes on without running them again, be its login one that may adapt or
// not; once they have run, the mark is gone and no seat runs them any more.
TEST_F(ServerUpgrade, AStartWhileAnotherSeatRunsTheStepsAfterAnAdaptionLeavesThemToIt)
{
    m_kind = Template::Main;
    m_database = std::make_unique<TestDatabase>(Template::Main);
    ASSERT_TRUE(ExecuteIBSQL(m_database->db(), QStringLiteral("update T_DB_VERSION set NACHARBEIT = ?"), {OlderMainDate}));
    m_database->db().detach();
    const QString path = m_database->path();
    db::Database first;
    ASSERT_NO_FATAL_FAILURE(attachAsAdministratorByRole(first, path, test::serverLogin(QStringLiteral("erster_admin"))));
    db::Database second;
    ASSERT_NO_FATAL_FAILURE(attachAsAdministratorByRole(second, path, test::serverLogin(QStringLiteral("zweiter_admin"))));
    db::Database plain;
    test::attachThroughServerAs(plain, path, test::serverLogin(QStringLiteral("platz")));

    QStringList steps;
    const auto checkOf = [&](db::Database& seat, const QString& who, const std::function<void()>& during) {
        CheckedDatabase checked{kindLetter(), &seat, serverName(path), expectedDate(), {}, [&, who](const QString& old) {
                                    steps << who + QStringLiteral(" ") + old;
                                    if (during)
                                        during();
                                }};
        return CheckDBVersion(checked, seat.params().database, {});
    };
    QString secondAnswer;
    QString plainAnswer;
    EXPECT_EQ(checkOf(first, QStringLiteral("erster"),
                      [&] {
                          secondAnswer = checkOf(second, QStringLiteral("zweiter"), {});
                          plainAnswer = checkOf(plain, QStringLiteral("platz"), {});
                      }),
              QStringLiteral("A"));
    EXPECT_EQ(steps, QStringList{QStringLiteral("erster ") + OlderMainDate});
    EXPECT_EQ(secondAnswer, QStringLiteral("A"));
    EXPECT_EQ(plainAnswer, QStringLiteral("A"));
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().text.toStdString();
    EXPECT_TRUE(GetIBSQLResult(second, QStringLiteral("N"), QStringLiteral("select NACHARBEIT as N from T_DB_VERSION")).isEmpty());

    steps.clear();
    EXPECT_EQ(checkOf(second, QStringLiteral("zweiter"), {}), QStringLiteral("A"));
    EXPECT_TRUE(steps.isEmpty()) << steps.join(u',').toStdString();
}

// The year lock's release procedure comes with the adaption; a login whose role held every right
// on the books before reaches it through the triggers and procedures that call it.
TEST_F(ServerUpgrade, ALoginWhoseRoleHeldEveryRightBooksInTheOpenYearAndIsRefusedInTheClosedOne)
{
    makeOlder(Template::Fibu);
    const QString path = m_database->path();
    db::Database live;
    test::attachThroughServer(live, path);
    for (int year : {2024, 2025}) {
        ASSERT_TRUE(ExecuteIBSQL(live, QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT, ART) values ('2000', ?, 'Porto', 'A')"), {year}));
        ASSERT_TRUE(ExecuteIBSQL(live, QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT, ART) values ('1200', ?, 'Bank', 'G')"), {year}));
    }
    ASSERT_TRUE(ExecuteIBSQL(live, QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (7, 2024)")));
    // The role is made on the older books: it holds every right they had.
    const QString login = test::serverLogin(QStringLiteral("buchhalterin"));
    {
        db::Database seat;
        test::attachThroughServerAs(seat, path, login);
    }
    ASSERT_FALSE(procedureExists(live, QStringLiteral("P_F_SPERRE_FREI")));

    QStringList log;
    ASSERT_EQ(checkAndAdapt(live, &log), QStringLiteral("ok")) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(storedDateOf(live), BookkeepingStructureDate);
    ASSERT_TRUE(procedureExists(live, QStringLiteral("P_F_SPERRE_FREI")));

    db::Database seat;
    test::attachThroughServerAs(seat, path, login);
    const struct {
        int id;
        const char* date;
        int year;
        bool refused;
    } bookings[] = {{1, "2025-03-01", 2025, false}, {2, "2024-12-30", 2024, true}, {3, "2024-12-30", 2025, true}};
    for (const auto& b : bookings) {
        const QString failure = failureOf([&] {
            ExecuteIBSQL(seat, QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) "
                                              "values (?, ?, ?, '2000', '1200', 5)"),
                         {b.id, QDate::fromString(QLatin1String(b.date), Qt::ISODate), b.year});
        });
        if (b.refused)
            EXPECT_TRUE(failure.startsWith(QStringLiteral("Geschäftsjahr abgeschlossen"))) << b.id << ": " << failure.toStdString();
        else
            EXPECT_EQ(failure, QString()) << b.id;
    }
    // The booking went the whole way: the balance trigger moved the account.
    EXPECT_EQ(GetIBSQLResult(seat, QStringLiteral("S"), QStringLiteral("select SALDO as S from T_KONTEN where KONTO = '2000' and JAHR = 2025"))
                  .toDouble(),
              5.0);
    // The closed year's lock row stays, also for this login.
    EXPECT_TRUE(failureOf([&] { ExecuteIBSQL(seat, QStringLiteral("delete from T_JAHRABSCHLUSS")); })
                    .startsWith(QStringLiteral("Geschäftsjahr abgeschlossen")));
}

// A seat whose login is neither SYSDBA nor the owner is told that the administrator must adapt
// the database first; nothing runs, nothing changes, and its connection stays its own.
TEST_F(ServerUpgrade, ALoginThatMayNotAdaptIsToldAndNothingChanges)
{
    const struct {
        Template kind;
        const char* consequence;
    } cases[] = {{Template::Main, "Das Programm wird beendet."}, {Template::Fibu, "Die Buchhaltung wird bis dahin nicht geöffnet."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.consequence);
        makeOlder(c.kind);
        const QString path = m_database->path();
        const QString login = test::serverLogin(QStringLiteral("platz"));
        db::Database live;
        test::attachThroughServerAs(live, path, login);
        EXPECT_FALSE(LoginMayAdapt(live));
        const db::ConnectParams before = live.params();

        const QString told = refusedCheck(live, m_templatePath);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(told.contains(QStringLiteral("muss zuerst vom Administrator (SYSDBA) angepasst werden"))) << told.toStdString();
        EXPECT_TRUE(told.contains(login)) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QString::fromUtf8(c.consequence))) << told.toStdString();

        // Pressing "Anpassen" in the dialog anyway changes nothing either.
        m_prompter.clear();
        QStringList log;
        StructureAdaption::Settings settings;
        settings.kind = kindLetter();
        settings.embedded = false;
        settings.service = SetCommonProperties(false, test::serverAddress(), test::serverPassword());
        settings.password = test::serverPassword();
        StructureCallbacks callbacks;
        callbacks.log = [&](const QString& line) { log << line; };
        EXPECT_FALSE(StructureAdaption(settings, callbacks).run(serverName(m_templatePath), live.params().database, &live));
        EXPECT_TRUE(log.contains(QStringLiteral("< Anpassung nicht erfolgreich! >")));
        EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("geöffnet"))) << "nothing was opened";

        ASSERT_TRUE(live.isUsable());
        EXPECT_EQ(live.params().user, before.user);
        EXPECT_EQ(live.params().role, before.role);
        EXPECT_EQ(storedDateOf(live), olderDate());
        EXPECT_EQ(callerRightsOf(live), 0);
        live.detach();
        m_database.reset();
    }
}

} // namespace
} // namespace qel::structure
