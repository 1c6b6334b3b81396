// The main data module: finds or writes its connection file, connects the main, objects and
// user databases embedded or through a server, and answers its lookups.

#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/config/AppState.h"
#include "foundation/config/IniFile.h"
#include "foundation/config/Paths.h"
#include "foundation/core/Error.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/InsuranceDatabase.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/data/UserValues.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Access;
using test::serverAddress;
using Installation = test::TestInstallation;

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Runs every test once embedded and once through a server (see the instantiation below). SetUp
// builds the installation first, then the club object on its state, then the data module, which
// gets both the state and the club object; the unique_ptr members are destroyed in reverse, so the
// module goes before what it points at.
class ConnectTest : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        // A server run without a server address is skipped here, before anything is built, so the
        // test bodies never see null members.
        if (GetParam() == Access::Server && serverAddress().isEmpty())
            GTEST_SKIP() << "QEL_TEST_SERVER nicht gesetzt: kein Firebird-Server für den Server-Test "
                            "(scripts/start-test-server.sh startet einen)";
        m_install = std::make_unique<Installation>(GetParam());
        m_verein = std::make_unique<TVEREIN>(m_install->state);
        m_dm = std::make_unique<TDM>(m_install->state, m_verein.get());
    }

    AppState& state() { return m_install->state; }

    // Declared before m_scoped, so the prompter is built first and destroyed last and outlives the
    // scoped object that refers to it; the tests read the shown messages from m_prompter.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    std::unique_ptr<Installation> m_install;
    std::unique_ptr<TVEREIN> m_verein;
    std::unique_ptr<TDM> m_dm;
};

TEST_P(ConnectTest, ConnectsTheThreeDatabasesWithTheFilesParameters)
{
    QList<bool> lamp;
    // Each value the signal sends is collected; after three connects the list must be exactly
    // {true}, so only the main connection reports, and only once.
    QObject::connect(m_dm.get(), &TDM::mainConnectionChanged, [&](bool on) { lamp << on; });
    ASSERT_TRUE(m_dm->ConnectIB());
    ASSERT_TRUE(m_dm->ConnectODB());
    ASSERT_TRUE(m_dm->ConnectUDB());
    EXPECT_TRUE(state().db_ok);
    for (db::Database* database : {&m_dm->IB(), &m_dm->ODB(), &m_dm->UDB()})
        EXPECT_TRUE(TDM::IsUsable(*database));
    EXPECT_EQ(lamp, QList<bool>{true});

    // Embedded, the main file is the home folder plus DB/QEL.FDB; through a server the same path
    // gets the server address and a colon in front, e.g. address "srv" and home "/h/" give
    // "srv:/h/DB/QEL.FDB". The user and objects paths differ only in the file name.
    const QString expectedMain = GetParam() == Access::Embedded
                                     ? m_install->home() + QStringLiteral("DB/QEL.FDB")
                                     : serverAddress() + QLatin1Char(':') + m_install->home() + QStringLiteral("DB/QEL.FDB");
    EXPECT_EQ(m_dm->IB().params().database, expectedMain);
    EXPECT_EQ(m_dm->UDB().params().database, QString(expectedMain).replace("QEL.FDB", "QEL_USER.FDB"));
    EXPECT_EQ(m_dm->ODB().params().database, QString(expectedMain).replace("QEL.FDB", "QEL_OBJECTS.FDB"));
    // The flag for a separate user database is expected to be set only in the server run.
    EXPECT_EQ(state().conn.UseUserDB, GetParam() == Access::Server);

    // The structure dates show each connection reached its own database.
    EXPECT_EQ(GetIBSQLResult(m_dm->UDB(), "DBVERSION", "select DBVERSION from T_DB_VERSION").toString(),
              QStringLiteral("16.09.2022"));
    EXPECT_EQ(GetIBSQLResult(m_dm->ODB(), "DBVERSION", "select DBVERSION from T_DB_VERSION").toString(),
              QStringLiteral("03.03.2017"));
}

TEST_P(ConnectTest, EachDatabaseRunsWithTheCacheOfItsKind)
{
    // Three different sizes, so a cache given to the wrong connection shows as a mismatch; each
    // size is read back from Firebird's MON$DATABASE monitoring table.
    state().conn.CachePagesMain = 6000;
    state().conn.CachePagesObjects = 700;
    state().conn.CachePagesUser = 300;
    ASSERT_TRUE(m_dm->ConnectIB());
    ASSERT_TRUE(m_dm->ConnectODB());
    ASSERT_TRUE(m_dm->ConnectUDB());
    const auto buffers = [](db::Database& database) {
        return GetIBSQLResult(database, "B", "select MON$PAGE_BUFFERS as B from MON$DATABASE").toInt();
    };
    EXPECT_EQ(buffers(m_dm->IB()), 6000);
    EXPECT_EQ(buffers(m_dm->ODB()), 700);
    EXPECT_EQ(buffers(m_dm->UDB()), 300);
    // The main connection's parameters also keep the size they were opened with.
    EXPECT_EQ(m_dm->IB().params().pageBuffers, 6000);
}

TEST_P(ConnectTest, FirstConnectCreatesTheInitialRowsOnceOnly)
{
    // The installation-wide default a new user takes over.
    ASSERT_TRUE(m_dm->ConnectIB());
    ASSERT_TRUE(WriteUsrParam(m_dm->IB(), "DEFAULT", "GRID_MITGLIEDER", "Breite=120"));
    // The current user's own parameters and the federation rows are removed, so the next connect
    // finds the database as on a first start.
    ExecuteIBSQL(m_dm->IB(), "delete from T_USR_PAR where USERNAME <> 'DEFAULT'");
    ExecuteIBSQL(m_dm->IB(), "delete from T_VERBAND");
    ASSERT_TRUE(m_dm->ConnectIB());
    VarArray row;
    ASSERT_TRUE(GetIBSQLResults(m_dm->IB(), "ID_VB, VERBAND, NAME, REFORMULAR, MAHNFORMULAR",
                                "select ID_VB, VERBAND, NAME, REFORMULAR, MAHNFORMULAR from T_VERBAND", row));
    // The delivered form sets are the federation's current ones.
    EXPECT_EQ(row, (VarArray{1, "VERBAND", "AUTOMATISCH", "Standard", "Standard"}));
    // The delivered Standard form set of federation 1 is expected as three T_VB_REFORM rows.
    EXPECT_EQ(GetIBSQLResult(m_dm->IB(), "N", "select count(*) as N from T_VB_REFORM where ID_VB = 1 and FORMULAR = 'Standard'")
                  .toInt(),
              3);
    // The connect copied the DEFAULT user's value to this user, who had none after the delete
    // above.
    EXPECT_EQ(ReadUsrParam(m_dm->IB(), "GÄRTNERIN", "GRID_MITGLIEDER", ""), QStringLiteral("Breite=120"));

    // Connecting again repeats neither the insert nor the defaults.
    ExecuteIBSQL(m_dm->IB(), "update T_VERBAND set NAME = 'Landesverband'");
    // Both changes are made after the first connect, so a repeated insert or copy would overwrite
    // them and fail the checks below.
    WriteUsrParam(m_dm->IB(), "GÄRTNERIN", "GRID_MITGLIEDER", "Breite=80");
    ASSERT_TRUE(m_dm->ConnectIB());
    EXPECT_EQ(GetIBSQLResult(m_dm->IB(), "NAME", "select NAME from T_VERBAND").toString(), QStringLiteral("Landesverband"));
    EXPECT_EQ(GetIBSQLResult(m_dm->IB(), "N", "select count(*) as N from T_VERBAND").toInt(), 1);
    EXPECT_EQ(ReadUsrParam(m_dm->IB(), "GÄRTNERIN", "GRID_MITGLIEDER", ""), QStringLiteral("Breite=80"));
}

TEST_P(ConnectTest, MainConnectReloadsTheClubList)
{
    ASSERT_TRUE(m_dm->ConnectIB());
    ExecuteIBSQL(m_dm->IB(), "insert into T_VEREINE (ID_VE, VNR, VEREIN, MITFIBU) values (?, ?, ?, ?)",
                 {5, "0815", "Sonnenschein", "J"});
    // The club list is still empty although the row exists: it is loaded on connect, not read on
    // every access.
    EXPECT_TRUE(m_verein->clubs().empty());
    ASSERT_TRUE(m_dm->ConnectIB());
    ASSERT_EQ(m_verein->clubs().size(), 1u);
    EXPECT_EQ(m_verein->clubs()[0].Name, QStringLiteral("Sonnenschein"));
}

// With db_ok false the connect returns false, connects nothing and shows no message at all.
TEST_P(ConnectTest, NothingConnectsWhileDbOkIsFalse)
{
    state().db_ok = false;
    EXPECT_FALSE(m_dm->ConnectIB());
    EXPECT_FALSE(m_dm->IB().isConnected());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// The name generator gives each run a readable suffix instead of a number.
INSTANTIATE_TEST_SUITE_P(Access, ConnectTest, ::testing::Values(Access::Embedded, Access::Server),
                         [](const auto& info) { return info.param == Access::Embedded ? "Embedded" : "Server"; });

// An empty connect prefix outside embedded mode stops the connect with this exact message.
TEST(MainDataModuleConnect, EmptyConnectionStringOutsideEmbeddedModeIsReported)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    AppState state;
    state.conn.embedmode = false;
    state.conn.DBConnectPrefix.clear();
    TDM dm(state);
    EXPECT_FALSE(dm.ConnectIB());
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Der Connectionstring zur Datenbank ist leer (s.Einstellungen).\n"
                                                          "Datenbank kann nicht verbunden werden!"));
}

// Before_Connect asks for the user first, then the password. An answer of std::nullopt (a cancel)
// for the password gives no parameters; with both answers the database path is prefix plus file
// name.
TEST(MainDataModuleConnect, LoginPromptAsksOnceAndCancelConnectsNothing)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    AppState state;
    state.conn.embedmode = false;
    state.conn.DBConnectPrefix = QStringLiteral("server:/srv/qel/DB/");
    state.conn.DBLoginPrompt = true;
    TDM dm(state);
    prompter.expectText(QStringLiteral("KASSIERER"));
    prompter.expectText(std::nullopt);
    EXPECT_FALSE(dm.Before_Connect(QStringLiteral("QEL.FDB")).has_value());

    prompter.expectText(QStringLiteral("KASSIERER"));
    prompter.expectText(QStringLiteral("pw"));
    const auto params = dm.Before_Connect(QStringLiteral("QEL.FDB"));
    ASSERT_TRUE(params.has_value());
    EXPECT_EQ(params->user, QStringLiteral("KASSIERER"));
    EXPECT_EQ(params->password, QStringLiteral("pw"));
    EXPECT_EQ(params->database, QStringLiteral("server:/srv/qel/DB/QEL.FDB"));
    // The credentials are kept, so the user database connect asks nothing; allAnswersUsed confirms
    // all four scripted answers were taken.
    EXPECT_TRUE(dm.Before_Connect(QStringLiteral("QEL_USER.FDB")).has_value()); // not asked again
    EXPECT_TRUE(prompter.allAnswersUsed());
}

// Points the module's main connection at the test database in embedded mode; the destructor
// detaches it before the module is destroyed.
class LookupTest : public test::DatabaseTest {
protected:
    LookupTest()
    {
        m_state.conn.embedmode = true;
        m_dm.IB().attach(db().params());
    }
    ~LookupTest() override { m_dm.IB().detach(); }

    // Declared before m_dm, so the state exists when m_dm{m_state} is built.
    AppState m_state;
    TDM m_dm{m_state};
};

TEST_F(LookupTest, FieldExistsComparesStoredNamesExactly)
{
    struct Case {
        const char* table;
        const char* column;
        bool exists;
    };
    // Names match only as stored, in upper case: lower-case spellings, an unknown column and a
    // name carrying a quote all find nothing.
    for (const Case& c : {Case{"T_VERBAND", "ID_VB", true}, Case{"T_VEREINE", "MITFIBU", true},
                          Case{"t_verband", "ID_VB", false}, Case{"T_VERBAND", "id_vb", false},
                          Case{"T_VERBAND", "GIBTSNICHT", false}, Case{"T_VERBAND' or '1'='1", "ID_VB", false}})
        EXPECT_EQ(TDM::FieldExists(db(), c.table, c.column), c.exists) << c.table << "." << c.column;
}

// An unknown club or member gives an empty number, and an unknown member gives club 0.
TEST_F(LookupTest, ClubAndMemberNumbers)
{
    ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (3, 'V-03', 'Am Teich')");
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, MNR) values (70, 3, 70)");
    EXPECT_EQ(m_dm.GetVNR(3), QStringLiteral("V-03"));
    EXPECT_EQ(m_dm.GetVNR(4), QString());
    EXPECT_EQ(m_dm.GetMNR(70), QStringLiteral("70"));
    EXPECT_EQ(m_dm.GetMNR(71), QString());
    EXPECT_EQ(m_dm.GetID_VE_of_MG(70), 3);
    EXPECT_EQ(m_dm.GetID_VE_of_MG(71), 0);
}

TEST_F(LookupTest, BankListsAreDistinctAndOrdered)
{
    ExecuteIBSQL(db(), "delete from T_BANKEN"); // a few banks of our own instead of the shipped list
    // The DKB row goes in twice; each list must hold it once.
    for (const auto& [blz, name, bic] : {std::tuple{"86050200", "Sparkasse Mittelsachsen", "SOLADES1MFL"},
                                         {"12030000", "DKB", "BYLADEM1001"}, {"12030000", "DKB", "BYLADEM1001"},
                                         {"86010090", "Postbank", "PBNKDEFF"}})
        ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, KURZBEZ, BIC) values (?, ?, ?)", {blz, name, bic});
    m_dm.LoadBanken();
    // Both lists come out in the same order here because sorting by BIC (BYLADEM1001 < PBNKDEFF <
    // SOLADES1MFL) and by BLZ (12030000 < 86010090 < 86050200) agree for these three banks.
    const QList<BankRow> byBic{{"12030000", "DKB", "BYLADEM1001"}, {"86010090", "Postbank", "PBNKDEFF"},
                               {"86050200", "Sparkasse Mittelsachsen", "SOLADES1MFL"}};
    const QList<BankRow> byBlz{{"12030000", "DKB", "BYLADEM1001"}, {"86010090", "Postbank", "PBNKDEFF"},
                               {"86050200", "Sparkasse Mittelsachsen", "SOLADES1MFL"}};
    EXPECT_EQ(m_dm.QBLZ(), byBic);
    EXPECT_EQ(m_dm.QBank(), byBlz);
}

TEST_F(LookupTest, TheBankListIsReadOnceAndAgainOnlyWhenTheCatalogChanged)
{
    ExecuteIBSQL(db(), "delete from T_BANKEN"); // a catalog of our own instead of the shipped list
    ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, KURZBEZ, BIC) values ('12030000', 'DKB', 'BYLADEM1001')");
    // EnsureBanken reads the list only while it is not yet loaded; LoadBanken reads it again every
    // time.
    m_dm.EnsureBanken();
    ASSERT_EQ(m_dm.QBank().size(), 1);
    // Returning to the main window asks again; the list is not read again.
    ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, KURZBEZ, BIC) values ('86010090', 'Postbank', 'PBNKDEFF')");
    m_dm.EnsureBanken();
    EXPECT_EQ(m_dm.QBank().size(), 1);
    // The catalog editor reads it after a change.
    m_dm.LoadBanken();
    EXPECT_EQ(m_dm.QBank().size(), 2);
}

TEST_F(LookupTest, PostalCodesFollowTheFederalStatesOfTheSettings)
{
    ExecuteIBSQL(db(), "delete from T_ORTE"); // a few places of our own instead of the shipped list
    for (const auto& [plz, ort, land] : {std::tuple{"09111", "Chemnitz", "SN"}, {"14467", "Potsdam", "BB"},
                                         {"99084", "Erfurt", "TH"}, {"01067", "Dresden", "SN"}})
        ExecuteIBSQL(db(), "insert into T_ORTE (PLZ, ORT, LAND) values (?, ?, ?)", {plz, ort, land});
    QTemporaryDir dir;
    TStorage vars;
    vars.setUserFile(dir.filePath("u.ini"));
    vars.setGenericFile(dir.filePath("g.ini"));
    // The three keys are registered as generic string items before the cases write them.
    for (const char* key : {"LAND", "LAND1", "LAND2"})
        vars.CheckItem("QEL", key, StorageDataType::String, "", tStoragetyp::stGeneric);

    struct Case {
        const char* land;
        const char* land1;
        const char* land2;
        QStringList places;
    };
    // "Alle" or an empty LAND gives every place; otherwise the places of LAND, LAND1 and LAND2
    // together, e.g. SN and BB give Chemnitz, Dresden and Potsdam. "sn  " still matches SN, so
    // case and trailing blanks do not count; a state without places gives an empty list.
    const Case cases[] = {
        {"Alle", "BB", "", {"Chemnitz", "Dresden", "Erfurt", "Potsdam"}},
        {"", "BB", "", {"Chemnitz", "Dresden", "Erfurt", "Potsdam"}},
        {"SN", "BB", "", {"Chemnitz", "Dresden", "Potsdam"}},
        {"sn  ", "", "TH", {"Chemnitz", "Dresden", "Erfurt"}},
        {"S'N", "", "", {"Chemnitz", "Dresden"}},
        {"NI", "", "", {}},
    };
    for (const Case& c : cases) {
        vars.WriteItem("QEL", "LAND", c.land);
        vars.WriteItem("QEL", "LAND1", c.land1);
        vars.WriteItem("QEL", "LAND2", c.land2);
        m_dm.Load_PLZOrtList(vars);
        QStringList places;
        for (const OrtRow& row : m_dm.CDOrte())
            places << row.ORT;
        // Sorted so only the set of places is compared, not the order the module keeps.
        places.sort();
        EXPECT_EQ(places, c.places) << c.land;
    }
    vars.WriteItem("QEL", "LAND", "BB");
    m_dm.Load_PLZOrtList(vars);
    ASSERT_EQ(m_dm.CDOrte().size(), 1);
    // Besides PLZ and ORT, each row carries two display strings, "PLZ, ORT" and "ORT, PLZ".
    EXPECT_EQ(m_dm.CDOrte()[0], (OrtRow{"14467", "Potsdam", "14467, Potsdam", "Potsdam, 14467"}));
}

// What mdb-export prints for a small table (recorded from mdbtools 1.0).
const char* const kRecordedExport =
    "ID_VB,VERBAND,NAME,GRUENDUNG,BEITRAG\n"
    "1,\"LV Sachsen\",\"Landesverband Sachsen der Kleingärtner e.V.\",\"12.05.1990\",12.5\n"
    "2,\"SV \"\"Am Stadtpark\"\"\",\"Stadtverband, Leipzig\",,\n"
    "3,\"Mehrzeilig\",\"Zeile 1\nZeile 2\",\"01.01.2000\",0\n";

// A doubled quote inside a quoted cell becomes one quote, a comma or line break inside quotes
// stays in the cell, and an empty unquoted cell is an empty string.
TEST(InsuranceDatabase, ExportOutputIsParsedWithQuotesCommasAndLineBreaks)
{
    const MdbTable table = ParseMdbExport(QString::fromUtf8(kRecordedExport));
    EXPECT_EQ(table.columns, (QStringList{"ID_VB", "VERBAND", "NAME", "GRUENDUNG", "BEITRAG"}));
    ASSERT_EQ(table.rows.size(), 3);
    EXPECT_EQ(table.rows[0], (QStringList{"1", "LV Sachsen", "Landesverband Sachsen der Kleingärtner e.V.", "12.05.1990",
                                          "12.5"}));
    EXPECT_EQ(table.rows[1], (QStringList{"2", "SV \"Am Stadtpark\"", "Stadtverband, Leipzig", "", ""}));
    EXPECT_EQ(table.rows[2][2], QStringLiteral("Zeile 1\nZeile 2"));
}

TEST(InsuranceDatabase, RowsWhoseCellsDoNotMatchTheColumnsAreRefused)
{
    const struct {
        const char* what;
        const char* csv;
        const char* row;
    } cases[] = {
        {"a cell too many", "ID_VB,VERBAND\n1,\"LV\"\n2,\"SV\",\"zu viel\"\n", "3"},
        {"a cell too few", "ID_VB,VERBAND,NAME\n1,\"LV\",\"Name\"\n2,\"SV\"\n", "3"},
        {"a quote left open to the end", "ID_VB,VERBAND\n1,\"LV\n2,SV\n", "2"},
    };
    for (const auto& c : cases) {
        try {
            const MdbTable table = ParseMdbExport(QString::fromUtf8(c.csv));
            // Reached only when no Error was thrown, which counts as a failure for that case.
            ADD_FAILURE() << c.what << ": " << table.rows.size() << " rows read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Zeile ") + QString::fromLatin1(c.row))) << c.what << ": "
                                                                                                 << e.message().toStdString();
        }
    }
    // An empty output is an empty table.
    EXPECT_TRUE(ParseMdbExport(QString()).columns.isEmpty());
}

TEST(InsuranceDatabase, MissingFileIsReportedClearly)
{
    try {
        ReadMdbTable(QStringLiteral("/nicht/da/lv_vers/Vers_2023.mdb"), QStringLiteral("VERBAND"));
        FAIL();
    } catch (const Error& e) {
        // A missing file throws before any program is run, and the message begins with its path.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Die Versicherungsdatenbank /nicht/da/lv_vers/Vers_2023.mdb ist nicht vorhanden.")));
    }
}

TEST(InsuranceDatabase, TableIsReadThroughTheExportProgramWithAnArgumentList)
{
    // A stand-in for mdb-export that checks its arguments and prints the recorded output.
    QTemporaryDir dir;
    // The file name holds blanks and a semicolon, so it must reach the program as one argument.
    const QString mdb = dir.filePath(QStringLiteral("Vers 2023; rm -rf.mdb"));
    writeText(mdb, "Standard Jet DB");
    const QString tool = dir.filePath(QStringLiteral("fake-mdb-export"));
    const QString sample = dir.filePath(QStringLiteral("sample.csv"));
    writeText(sample, QString::fromUtf8(kRecordedExport));
    // The script prints the recorded output only if its fifth argument is the file and its sixth
    // the table; otherwise it exits with 3. ReadMdbTable must therefore pass both as separate
    // arguments in those places.
    writeText(tool, QStringLiteral("#!/bin/sh\n"
                                   "[ \"$5\" = \"%1\" ] && [ \"$6\" = \"VERBAND\" ] || { echo \"falsch: $*\" >&2; exit 3; }\n"
                                   "cat \"%2\"\n").arg(mdb, sample));
    // Owner execute permission is needed to run the script.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const MdbTable table = ReadMdbTable(mdb, QStringLiteral("VERBAND"), tool);
    EXPECT_EQ(table.rows.size(), 3);
    // A wrong table makes the script exit non-zero and a missing program cannot start; both end in
    // Error.
    EXPECT_THROW(ReadMdbTable(mdb, QStringLiteral("ANDERE"), tool), Error);
    EXPECT_THROW(ReadMdbTable(mdb, QStringLiteral("VERBAND"), dir.filePath(QStringLiteral("fehlt"))), Error);
}

TEST(InsuranceDatabase, DefaultFileLiesBelowTheHomeFolder)
{
    // The default is the given home folder plus lv_vers/Vers_2023.mdb.
    EXPECT_EQ(DefaultInsuranceDbFile(QStringLiteral("/home/anna/.local/share/qel")),
              QStringLiteral("/home/anna/.local/share/qel/lv_vers/Vers_2023.mdb"));
}

// Which stored file a seat reads: through a server a home folder's default (its own, or any
// user's standard home) counts as none and the seat reads its own; a chosen file stays; an
// embedded seat's settings are its own and stay as stored.
TEST(InsuranceDatabase, AStoredHomeDefaultCountsAsNoneThroughAServer)
{
    AppPaths paths;
    paths.HomeDir = QStringLiteral("/home/berta/qel/");
    const QString own = QStringLiteral("/home/berta/qel/lv_vers/Vers_2023.mdb");
    const struct {
        const char* stored;
        const char* server;   // read through a server
        const char* embedded; // read embedded
    } cases[] = {
        {"", "/home/berta/qel/lv_vers/Vers_2023.mdb", "/home/berta/qel/lv_vers/Vers_2023.mdb"},
        {"/home/berta/qel/lv_vers/Vers_2023.mdb", "/home/berta/qel/lv_vers/Vers_2023.mdb", "/home/berta/qel/lv_vers/Vers_2023.mdb"},
        {"/home/anna/.local/share/qel/lv_vers/Vers_2023.mdb", "/home/berta/qel/lv_vers/Vers_2023.mdb",
         "/home/anna/.local/share/qel/lv_vers/Vers_2023.mdb"},
        {"/home/anna/.local/share/qel//lv_vers/Vers_2023.mdb", "/home/berta/qel/lv_vers/Vers_2023.mdb",
         "/home/anna/.local/share/qel//lv_vers/Vers_2023.mdb"},
        {"/srv/qel/lv_vers/Vers_2023.mdb", "/srv/qel/lv_vers/Vers_2023.mdb", "/srv/qel/lv_vers/Vers_2023.mdb"},
        {"/home/anna/.local/share/qel/lv_vers/Vers_2024.mdb", "/home/anna/.local/share/qel/lv_vers/Vers_2024.mdb",
         "/home/anna/.local/share/qel/lv_vers/Vers_2024.mdb"},
    };
    QTemporaryDir dir;
    // Each case writes its stored value to the generic file, then reads it with the third argument
    // false (server) and true (embedded). Through a server, a home default, even with a doubled
    // slash, gives this seat's own file; embedded, only an empty value falls back to it.
    for (const auto& c : cases) {
        TStorage vars;
        vars.setGenericFile(dir.filePath(QStringLiteral("qelgeneric.ini")));
        vars.setUserFile(dir.filePath(QStringLiteral("qeluser.ini")));
        vars.CheckItem(kInsuranceDbSection, kInsuranceDbKey, StorageDataType::String, QString(), tStoragetyp::stGeneric);
        vars.WriteItem(kInsuranceDbSection, kInsuranceDbKey, QString::fromUtf8(c.stored));
        EXPECT_EQ(InsuranceDbFile(vars, paths, false), QString::fromUtf8(c.server)) << c.stored;
        EXPECT_EQ(InsuranceDbFile(vars, paths, true), QString::fromUtf8(c.embedded)) << c.stored;
    }
    // IsHomeDefault compares a path with HomeDir plus the given relative part, so the insurance
    // file does not match the DB_Backups part.
    EXPECT_TRUE(IsHomeDefault(paths, own, kInsuranceDbBelowHome));
    EXPECT_TRUE(IsHomeBackupDefault(paths, QStringLiteral("/home/berta/qel/DB_Backups")));
    EXPECT_FALSE(IsHomeDefault(paths, own, QStringLiteral("DB_Backups/")));
}

} // namespace
} // namespace qel
