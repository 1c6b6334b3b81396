// The maintenance commands of the main menu on a whole test installation: shutdown and
// online (embedded and through the server), versions, the database status, the adaption on
// demand, personal settings, template data and the structure descriptions.

#include "TestDatabase.h"
#include "TestInstallation.h"

#include "shell/tools/DatabaseStatus.h"
#include "shell/tools/MaintenanceCommands.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/GridLayout.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qel;
using test::Access;
using Answer = Prompter::Answer;

namespace {

// Runs the main-menu maintenance commands against a complete test installation with the main data
// module connected and the temporary database checked. The parameterized fixture Maintenance
// builds a TestInstallation for embedded or server access and connects TDM. It wires the state,
// the data module and the temp database into a ToolsEnvironment, and records every
// mainConnectionChanged signal in lamp so on/off transitions can be asserted. MaintenanceEmbedded
// reuses that setup for embedded-only tests: structure adaption through injected callbacks,
// deleting grid layouts and personal settings, refilling catalogs from a template copy, and
// listing inactive indices. Tests without a fixture cover cleanup of the status output, a missing
// or unstartable fbstat, and opening structure descriptions.
class Maintenance : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        // The server variant needs a configured server address; without one it is skipped rather
        // than failed.
        if (GetParam() == Access::Server && test::serverAddress().isEmpty())
            GTEST_SKIP() << "QEL_TEST_SERVER nicht gesetzt: kein Firebird-Server für den Server-Test.";
        m_install = std::make_unique<test::TestInstallation>(GetParam());
        // The data module is built from the installation's state, so m_install must exist first.
        m_dm = std::make_unique<TDM>(m_install->state);
        ASSERT_TRUE(m_dm->ConnectIB());
        ASSERT_TRUE(m_temp.CheckDatabase());
        // env holds raw pointers into the fixture's own members, which stay valid for the whole
        // test.
        env.state = &m_install->state;
        env.dm = m_dm.get();
        env.temp = &m_temp;
        // Each emitted state is appended, so lamp holds the sequence of off and on changes in the
        // order they happened.
        QObject::connect(m_dm.get(), &TDM::mainConnectionChanged, [this](bool on) { lamp << on; });
    }

    db::Database& main() { return m_dm->IB(); }
    // The shutdown state as the server reports it (0 online, 1 multi-user maintenance).
    int shutdownMode()
    {
        // A separate attachment with the main connection's parameters reads the mode as the server
        // reports it, independent of the main connection's state.
        db::Database probe;
        probe.attach(main().params());
        return GetIBSQLResult(probe, QStringLiteral("M"), QStringLiteral("select MON$SHUTDOWN_MODE as M from MON$DATABASE")).toInt();
    }

    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
    std::unique_ptr<test::TestInstallation> m_install;
    std::unique_ptr<TDM> m_dm;
    TADBs m_temp;
    ToolsEnvironment env;
    QList<bool> lamp;
};

TEST_P(Maintenance, ShutdownAndOnlineOfTheMainDatabase)
{
    ShutDownMainDatabase(env);
    EXPECT_EQ(shutdownMode(), 1);
    EXPECT_TRUE(BringMainDatabaseOnline(env));
    EXPECT_EQ(shutdownMode(), 0);
    EXPECT_TRUE(main().isUsable());
    // Out once the database is down (through a server its connection is found lost too), on again.
    ASSERT_GE(lamp.size(), 2);
    EXPECT_FALSE(lamp.first());
    EXPECT_FALSE(lamp.at(lamp.size() - 2));
    EXPECT_TRUE(lamp.last());
    // A write after coming back online proves the main connection works again.
    EXPECT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (1, 'Wieder da')")));
}

// A window opened while the database is shut down tells the user so and how to bring it back,
// instead of an engine's "invalid database handle".
TEST_P(Maintenance, WorkOnAShutDownDatabaseSaysHowToBringItBack)
{
    ShutDownMainDatabase(env);
    try {
        UnitOfWork::read(main(), [](db::Transaction& t) {
            return db::Statement(t, QStringLiteral("select count(*) from T_VEREINE")).execute().size();
        });
        // A read that succeeds fails the test, because the point is the message of the exception
        // it should throw.
        ADD_FAILURE() << "the read went through";
    } catch (const std::exception& e) {
        // Embedded the connection is gone; through a server the try to connect again finds the
        // database down. Either way the user reads why and how to bring it back.
        const QString text = userMessage(e);
        // userMessage turns the exception into the text the user sees; it must name the shut-down
        // state and the menu path that brings the database back.
        EXPECT_TRUE(text.contains(QStringLiteral("heruntergefahren"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Extras – SQL-Datenbank... – „Datenbank hochfahren“"))) << text.toStdString();
    }
    // The database is brought back online after the check.
    EXPECT_TRUE(BringMainDatabaseOnline(env));
}

TEST_P(Maintenance, DatabaseStatusShowsTheHeaderWithoutEmptyLines)
{
    const ConnectionSettings& c = env.state->conn;
    DatabaseStatusRequest request;
    request.target = SetCommonProperties(c.embedmode, c.SQLHost, c.DBPassword);
    request.database = ServerSidePath(env.state->names.SDB_DATABASE_NAME);
    request.fbstat = FindFbstat();
    // Through a server fbstat is required and its absence skips the test; embedded, the test goes
    // on even without it.
    if (!c.embedmode && request.fbstat.isEmpty())
        GTEST_SKIP() << "fbstat ist nicht installiert.";
    const QString text = ReadDatabaseStatus(request);
    EXPECT_TRUE(text.contains(QStringLiteral("ODS version"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("T_VEREINE")));
    // There must be no blank lines and no line ending in a space or tab, the same rules
    // CleanStatusOutput is tested for below.
    EXPECT_FALSE(text.contains(QStringLiteral("\n\n")));
    for (const QString& line : text.split(QLatin1Char('\n')))
        EXPECT_FALSE(line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('\t')));
}

TEST_P(Maintenance, VersionOfTheMainDatabase)
{
    const QString text = DatabaseVersionText(main());
    // Only the major server version 3. is fixed; the rest of the text after it is not compared.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Dateiname: %1\nDatenbank-Version: %2\nSQL-Server-Version: 3.")
                                    .arg(main().params().database, MainStructureDate)))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, Maintenance, ::testing::Values(Access::Embedded, Access::Server),
                         [](const auto& info) { return info.param == Access::Server ? "Server" : "Embedded"; });

// Same fixture and setup, but instantiated below only with Access::Embedded.
class MaintenanceEmbedded : public Maintenance {};

TEST_P(MaintenanceEmbedded, AdaptionOnDemandCallsTheCompareDialogAndReportsAFailure)
{
    QStringList calls;
    // The stub records each call's arguments joined by | and returns false, which must make the
    // command report a failed adaption.
    env.structure.compareDatabasesOK = [&](const QString& master, const QString& target, const QString& version,
                                           const QString& oldVersion, const QString& mode) {
        calls << QStringList{master, target, version, oldVersion, mode}.join(QLatin1Char('|'));
        return false;
    };
    AdaptMainStructure(env);
    const DatabaseNames& n = env.state->names;
    // One call is expected: template name, main database name, version 2.4.10. as both new and old
    // version, and mode S.
    EXPECT_EQ(calls, QStringList{QStringLiteral("%1|%2|2.4.10.|2.4.10.|S").arg(n.SDB_T_DATABASE_NAME, n.SDB_DATABASE_NAME)});
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Fehler bei Anpassung, versuchen Sie Backup/Restore"));

    // After disconnecting, both adaption commands must refuse with a message and never reach the
    // compare stub. The 3 messages are the earlier failure plus one from each of these calls.
    m_dm->DisconnectIB();
    calls.clear();
    AdaptMainStructure(env);
    AdaptObjectsStructure(env); // the objects database was never connected
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(prompter.messages().size(), 3);
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Datenbank nicht geöffnet!"));
}

TEST_P(MaintenanceEmbedded, BookkeepingAdaptionAsksWhenTheDatabaseIsCurrent)
{
    test::TestDatabase fibu(test::Template::Fibu);
    // connect hands back the test's own bookkeeping database instead of opening one.
    env.bookkeeping.connect = [&] { return &fibu.db(); };
    QStringList calls;
    env.structure.checkDBVersion = [&](const QString& mode, const QString& file, const QString& date) {
        calls << mode + QLatin1Char('|') + file + QLatin1Char('|') + date;
        // The version check answers A, after which the command asks whether to adapt anyway;
        // answering Yes goes on to the compare.
        return QStringLiteral("A");
    };
    env.structure.compareDatabasesOK = [&](const QString& master, const QString& target, const QString& version,
                                           const QString& oldVersion, const QString& mode) {
        calls << QStringList{master, target, version, oldVersion, mode}.join(QLatin1Char('|'));
        return true;
    };
    prompter.expectQuestion(Answer::Yes);
    AdaptBookkeepingStructure(env);
    EXPECT_EQ(prompter.questions(), QStringList{QStringLiteral("DB aktuell.\nTrotzdem anpassen?")});
    // The version check gets mode F, the file and the bookkeeping structure date. The compare then
    // gets the template, the file, that date, an empty old version and mode F.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("F|%1|%2").arg(fibu.path(), BookkeepingStructureDate),
                                  QStringLiteral("%1|%2|%3||F").arg(env.state->names.FIBU_T_DATABASE_NAME, fibu.path(), BookkeepingStructureDate)}));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_P(MaintenanceEmbedded, GridSettingsOfTheProgramUserOnly)
{
    // Three rows: two spellings of one name that differ only in case, plus another user.
    for (const char* user : {"GÄRTNERIN", "gärtnerin", "ANDERE"})
        ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_USR_GRIDS (USERNAME, MODUL, COLUMNS) values (?, 'MITGLIEDER', 'x')"),
                                 {QString::fromUtf8(user)}));
    // No deletes nothing and returns false; the following Yes performs the deletion.
    prompter.expectQuestion(Answer::No);
    EXPECT_FALSE(DeleteGridSettings(main(), env.state->CurrentUser));
    prompter.expectQuestion(Answer::Yes);
    EXPECT_TRUE(DeleteGridSettings(main(), env.state->CurrentUser));
    QList<ListEntry> left;
    FillListFromSQL(main(), QStringLiteral("select USERNAME from T_USR_GRIDS order by USERNAME"), QStringLiteral("USERNAME"), left);
    // The leftovers show that only the upper-case spelling was deleted; the lower-case one and the
    // other user remain. With this ordering ANDERE sorts first.
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].text, QStringLiteral("ANDERE"));
    EXPECT_EQ(left[1].text, QStringLiteral("gärtnerin"));
}

TEST_P(MaintenanceEmbedded, GridSettingsAreTheStoredLayoutsOnly)
{
    // The grids keep their layouts among the user's per-user values, which also hold the
    // last member, the last club and the like.
    const QString user = env.state->CurrentUser.toUpper();
    DbGridLayoutStore store(main());
    ASSERT_TRUE(store.write(user, QStringLiteral("TFMITGLIEDER"), QStringLiteral("2,0,0,NAME,-2147483643,120,,Name,0,1")));
    GridLayout twoColumns;
    twoColumns.fixedColumns = 1;
    twoColumns.columns = {{QStringLiteral("VNR"), WinColorWindow, 64, {}, QStringLiteral("Nr."), 0, true},
                          {QStringLiteral("BETRAG"), 255, 80, QStringLiteral(",0.00"), QStringLiteral("Betrag"), 1, false}};
    ASSERT_TRUE(store.write(user, QStringLiteral("TFVEREINE"), encodeGridLayout(twoColumns)));
    ASSERT_TRUE(store.write(QStringLiteral("ANDERE"), QStringLiteral("TFMITGLIEDER"), QStringLiteral("2,0,0,NAME,-2147483643,99,,Name,0,1")));
    ASSERT_TRUE(WriteUsrParam(main(), user, QStringLiteral("LASTMID"), QStringLiteral("4711")));
    ASSERT_TRUE(WriteUsrParam(main(), user, QStringLiteral("LAST_VE"), QStringLiteral("3,1,2")));
    // An empty value is still a stored row; the final count checks that the deletion left it in
    // place.
    ASSERT_TRUE(WriteUsrParam(main(), user, QStringLiteral("NOTIZ"), QStringLiteral("")));

    prompter.expectQuestion(Answer::Yes);
    EXPECT_TRUE(DeleteGridSettings(main(), env.state->CurrentUser));
    // Both of this user's layouts read as empty afterwards, while the other user's layout and the
    // user's non-grid values stay.
    EXPECT_EQ(store.read(user, QStringLiteral("TFMITGLIEDER")), "");
    EXPECT_EQ(store.read(user, QStringLiteral("TFVEREINE")), "");
    EXPECT_EQ(store.read(QStringLiteral("ANDERE"), QStringLiteral("TFMITGLIEDER")), "2,0,0,NAME,-2147483643,99,,Name,0,1");
    EXPECT_EQ(ReadUsrParam(main(), user, QStringLiteral("LASTMID"), QString()), "4711");
    EXPECT_EQ(ReadUsrParam(main(), user, QStringLiteral("LAST_VE"), QString()), "3,1,2");
    EXPECT_EQ(GetIBSQLResult(main(), QStringLiteral("N"),
                             QStringLiteral("select count(*) as N from T_USR_PAR where USERNAME = ? and PARAM = 'NOTIZ'"), {user})
                  .toInt(),
              1);
}

TEST_P(MaintenanceEmbedded, IndividualSettingsAreMarkedAndTheWindowCloses)
{
    int closed = 0;
    // Counts calls instead of closing a real window.
    env.closeMainWindow = [&] { ++closed; };
    prompter.expectQuestion(Answer::No);
    EXPECT_FALSE(DeleteIndividualSettings(env));
    // No leaves DeleteIni unset and the window open.
    EXPECT_FALSE(env.state->DeleteIni);
    prompter.expectQuestion(Answer::Yes);
    EXPECT_TRUE(DeleteIndividualSettings(env));
    EXPECT_TRUE(env.state->DeleteIni);
    // Yes sets DeleteIni and closes the main window once.
    EXPECT_EQ(closed, 1);
    // The question names the user settings file.
    EXPECT_TRUE(prompter.questions().last().contains(QStringLiteral("(Datei: %1) \n").arg(env.state->userSettingsFile())));
}

TEST_P(MaintenanceEmbedded, ShippedStatementsComeBackFromTheTemplate)
{
    // A template of the test's own: other tests may hold the build's one open.
    const QString templ = QDir(m_install->home()).filePath(QStringLiteral("TEMPLATE.FDB"));
    ASSERT_TRUE(QFile::copy(test::templatePath(test::Template::Main), templ));
    QFile::setPermissions(templ, QFile::ReadOwner | QFile::WriteOwner);
    // Points the installation at the copy, so FillFromTemplate reads from it.
    env.state->names.SDB_T_DATABASE_NAME = templ;
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("delete from T_SQL_STATEMENTS")));
    // A user-defined statement with ID 1000 must survive the refill.
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_SQL_STATEMENTS (ID, NAME) values (1000, 'Eigene')")));
    prompter.expectQuestion(Answer::No);
    EXPECT_FALSE(FillFromTemplate(TemplateData::SqlStatements, env));
    prompter.expectQuestion(Answer::Yes);
    EXPECT_TRUE(FillFromTemplate(TemplateData::SqlStatements, env));
    // Six rows in all, the user's own row included.
    EXPECT_EQ(GetIBSQLResult(main(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_SQL_STATEMENTS")).toInt(), 6);
    EXPECT_EQ(GetIBSQLResult(main(), QStringLiteral("NAME"), QStringLiteral("select NAME from T_SQL_STATEMENTS where ID = 1000")).toString(),
              QStringLiteral("Eigene"));
    // Shipped keys stay below the user's.
    EXPECT_GE(GetIBSQLResult(main(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_SQL")).toInt(), 1000);
}

TEST_P(MaintenanceEmbedded, CatalogsAreFilledFromTheTemplate)
{
    const QString templ = QDir(m_install->home()).filePath(QStringLiteral("TEMPLATE.FDB"));
    ASSERT_TRUE(QFile::copy(test::templatePath(test::Template::Main), templ));
    QFile::setPermissions(templ, QFile::ReadOwner | QFile::WriteOwner);
    env.state->names.SDB_T_DATABASE_NAME = templ;
    db::Database source;
    db::ConnectParams params;
    params.database = templ;
    // A second connection to the template copy, used to count the shipped rows and later to empty
    // two of its tables.
    source.attach(params);
    // Each menu entry with the table it fills; Eichfristen fills T_ZAEHLER_KLASSE and
    // Mitgliederstatus fills T_STATUS.
    const struct { TemplateData entry; const char* table; } cases[] = {
        {TemplateData::Orte, "T_ORTE"}, {TemplateData::Banken, "T_BANKEN"}, {TemplateData::Anreden, "T_ANREDEN"},
        {TemplateData::Eichfristen, "T_ZAEHLER_KLASSE"}, {TemplateData::Mitgliederstatus, "T_STATUS"},
    };
    for (const auto& c : cases) {
        const QString countSql = QStringLiteral("select count(*) as N from %1").arg(QString::fromUtf8(c.table));
        const int shipped = GetIBSQLResult(source, QStringLiteral("N"), countSql).toInt();
        // Emptying the user's table first makes the count after filling comparable with the
        // template's count.
        ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("delete from %1").arg(QString::fromUtf8(c.table))));
        prompter.expectQuestion(Answer::Yes);
        EXPECT_TRUE(FillFromTemplate(c.entry, env)) << c.table;
        prompter.expectQuestion(Answer::Yes);
        EXPECT_TRUE(FillFromTemplate(c.entry, env)) << c.table; // a second time changes nothing
        // Even after two fills the table holds exactly the shipped count, so a repeated fill adds
        // no duplicates.
        EXPECT_EQ(GetIBSQLResult(main(), QStringLiteral("N"), countSql).toInt(), shipped) << c.table;
    }
    // A template table without rows leaves the user's rows alone.
    ASSERT_TRUE(ExecuteIBSQL(source, QStringLiteral("delete from T_BANKEN")));
    ASSERT_TRUE(ExecuteIBSQL(source, QStringLiteral("delete from T_ORTE")));
    ASSERT_EQ(GetIBSQLResult(source, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_BANKEN")).toInt(), 0);
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("delete from T_BANKEN")));
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("delete from T_ORTE")));
    // One user row each in banks and places; emptied template tables must leave these in place.
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_BANKEN (BLZ, BANK) values ('85050300', 'Ostsächsische Sparkasse')")));
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_ORTE (PLZ, ORT) values ('02826', 'Görlitz')")));
    for (TemplateData entry : {TemplateData::Banken, TemplateData::Orte}) {
        prompter.expectQuestion(Answer::Yes);
        EXPECT_TRUE(FillFromTemplate(entry, env));
    }
    EXPECT_EQ(GetIBSQLResult(main(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_BANKEN")).toInt(), 1);
    EXPECT_EQ(GetIBSQLResult(main(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_ORTE")).toInt(), 1);
    // The trigger T_STATUS_BU must be active after the fills; RDB$TRIGGER_INACTIVE 0 means active.
    EXPECT_EQ(GetIBSQLResult(main(), QStringLiteral("N"), QStringLiteral(
                  "select RDB$TRIGGER_INACTIVE as N from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'T_STATUS_BU'")).toInt(), 0);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_P(MaintenanceEmbedded, InactiveIndicesGoToTheTemporaryTable)
{
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("alter index IX_ORTE_PLZ inactive")));
    QList<TempTableView> shown;
    // Collects the views the command would display.
    env.showTable = [&](const TempTableView& view) { shown << view; };
    ShowInactiveMainIndices(env);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].table, QStringLiteral("TEMP"));
    // The list lands in the temporary database's table TEMP. Index names there are fixed-width and
    // padded, hence the trim.
    EXPECT_EQ(m_temp.GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select trim(RDB$INDEX_NAME) as N from TEMP")).toString(),
              QStringLiteral("IX_ORTE_PLZ"));
    ActivateMainIndices(env);
    ShowInactiveMainIndices(env);
    // After ActivateMainIndices the same listing puts no rows into TEMP.
    EXPECT_EQ(m_temp.GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt(), 0);
}

// The embedded-only suite runs with a single instance named Embedded.
INSTANTIATE_TEST_SUITE_P(Modes, MaintenanceEmbedded, ::testing::Values(Access::Embedded),
                         [](const auto&) { return "Embedded"; });

TEST(DatabaseStatus, OutputWithoutTrailingBlanksAndEmptyLines)
{
    // Leading and whitespace-only lines are dropped, and trailing spaces, tabs and carriage
    // returns are cut, while a leading tab stays: "\tFlags\t0\t" becomes "\tFlags\t0".
    EXPECT_EQ(CleanStatusOutput(QStringLiteral("\nDatabase \"x\"  \r\n\n\tFlags\t0\t\n   \nEnde")),
              QStringLiteral("Database \"x\"\n\tFlags\t0\nEnde"));
}

TEST(DatabaseStatus, TheToolMissingOrNotStartable)
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    DatabaseStatusRequest request;
    // A server target with no fbstat path ends in the error that GSTAT.EXE was not found.
    request.target = SetCommonProperties(false, QStringLiteral("server"), QStringLiteral("geheim"));
    request.database = QStringLiteral("/srv/qel/DB/QEL.FDB");
    ShowDatabaseStatus(request);
    EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{ScriptedPrompter::MessageKind::Error,
                                                                 QStringLiteral("GSTAT.EXE nicht gefunden")}));
    // A path that does not exist also ends in an error message.
    request.fbstat = QStringLiteral("/nicht/vorhanden/fbstat");
    ShowDatabaseStatus(request);
    EXPECT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
}

TEST(StructureDescription, MissingUnopenableAndOpened)
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    QTemporaryDir install;
    QStringList opened;
    // open(result) builds an opener that records the file it was given and returns result, in
    // place of launching a viewer.
    auto open = [&](bool result) { return [&opened, result](const QString& file) { opened << file; return result; }; };
    // In the fresh directory no description exists, so a message is shown and the opener is never
    // called.
    OpenStructureDescription(StructureDescription::Bookkeeping, install.path(), open(true));
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Beschreibung nicht gefunden"));
    EXPECT_TRUE(opened.isEmpty());

    const QString file = StructureDescriptionFile(StructureDescription::Bookkeeping, install.path());
    // The bookkeeping description is expected at FIBUDB_Info/index.html under the install path.
    EXPECT_EQ(file, install.path() + QStringLiteral("/FIBUDB_Info/index.html"));
    ASSERT_TRUE(QDir().mkpath(install.path() + QStringLiteral("/FIBUDB_Info")));
    QFile html(file);
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.close();
    // The file exists but the opener fails, which gives a different message.
    OpenStructureDescription(StructureDescription::Bookkeeping, install.path(), open(false));
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Beschreibung kann nicht geöffnet werden"));
    OpenStructureDescription(StructureDescription::Bookkeeping, install.path(), open(true));
    // Opening successfully adds no message, so the count stays at 2, and the opener saw the file
    // twice.
    EXPECT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(opened, (QStringList{file, file}));
}

} // namespace
