// The service manager's reports: a failure keeps what the server said, and the databases the
// server holds open can be asked for and waited on.

#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/db/DbError.h"
#include "foundation/db/Services.h"
#include "foundation/maintenance/ShutdownOnline.h"

#include <QElapsedTimer>

#include <chrono>

#include <ibase.h>
#include <iberror.h>

using namespace qel;
using namespace std::chrono_literals;
using qel::test::Access;
using qel::test::Template;
using qel::test::TestDatabase;

namespace {

// The last lines a gbak restore service printed, used as detail for the DbError checks below.
const QStringList LastServiceLines = {QStringLiteral("gbak:restoring data for table T_VEREINE"),
                                      QStringLiteral("gbak: ERROR:object DATABASE is in use")};

} // namespace

// A service whose status vector carries no text: the user reads the service's own last lines
// as Firebird's reason instead of nothing but "refused".
TEST(ServiceFailure, WithoutFirebirdTextTheServiceLinesAreTheReason)
{
    // A single zero code stands for a status vector without Firebird text.
    const DbError bare(QStringLiteral("Die Datenbank hat die Anweisung abgelehnt."), {0});
    ASSERT_FALSE(bare.hasFirebirdText());

    // withDetail puts the lines under a "Firebird: " label, which then counts as Firebird text,
    // and it keeps the GDS codes as they were.
    const DbError kept = bare.withDetail(LastServiceLines);
    EXPECT_EQ(kept.message(), QStringLiteral("Die Datenbank hat die Anweisung abgelehnt.\n"
                                             "Firebird: gbak:restoring data for table T_VEREINE\n"
                                             "gbak: ERROR:object DATABASE is in use"));
    EXPECT_TRUE(kept.hasFirebirdText());
    EXPECT_EQ(kept.gdsCodes(), bare.gdsCodes());
}

// A broken connection says only that it broke: where the service was goes below it.
TEST(ServiceFailure, ABrokenConnectionKeepsItsTextAndGetsTheLinesBelow)
{
    const DbError broken(QStringLiteral("Die Verbindung zum Datenbankserver ist gestört.\n"
                                        "Firebird: Error reading data from the connection."),
                         {isc_net_read_err});
    EXPECT_TRUE(broken.isConnectionLost());
    const QString text = broken.withDetail(LastServiceLines).message();
    EXPECT_TRUE(text.startsWith(broken.message() + QLatin1Char('\n'))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("gbak: ERROR:object DATABASE is in use"))) << text.toStdString();
    // The label already in the message is not repeated for the service lines.
    EXPECT_EQ(text.count(QStringLiteral("Firebird: ")), 1) << text.toStdString();
    // Empty detail leaves the message as it was.
    EXPECT_EQ(broken.withDetail({}).message(), broken.message());
}

TEST(ServiceFailure, AConnectionNeverMadeIsNotOneLost)
{
    // isc_net_connect_err marks a connection that was never made, even next to isc_network_error.
    // A failed write or isc_lost_db_connection count as lost, and a lock conflict does not.
    EXPECT_FALSE(DbError(QString(), {isc_network_error, isc_net_connect_err}).isConnectionLost());
    EXPECT_TRUE(DbError(QString(), {isc_network_error, isc_net_write_err}).isConnectionLost());
    EXPECT_TRUE(DbError(QString(), {isc_lost_db_connection}).isConnectionLost());
    EXPECT_FALSE(DbError(QString(), {isc_lock_conflict}).isConnectionLost());
}

namespace {

// Runs each test once against the embedded file and once through a server. m_target is the service
// target that matches that access.
class ServerHold : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        // The embedded target is set first and is replaced only when the access is Server.
        m_target = SetCommonProperties(true, {}, {});
        if (GetParam() == Access::Server) {
            if (test::serverAddress().isEmpty())
                GTEST_SKIP() << "Kein Firebird-Server auf 127.0.0.1 gestartet (QEL_TEST_SERVER leer): übersprungen.";
            // The file's own attachment is dropped before attaching through the server, so only
            // the server holds the database open.
            m_file.db().detach();
            test::attachThroughServer(m_remote, m_file.path());
            m_target = SetCommonProperties(false, test::serverAddress(), test::serverPassword());
        }
    }
    // Gives the attachment that actually holds the database, so a test detaches the right one.
    db::Database& db() { return GetParam() == Access::Server ? m_remote : m_file.db(); }

    TestDatabase m_file{Template::Main};
    db::Database m_remote;
    db::ServiceTarget m_target;
};

} // namespace

TEST_P(ServerHold, AnAttachedDatabaseIsListedUntilItIsLetGo)
{
    db::ServiceManager service(m_target);
    EXPECT_TRUE(service.databasesInUse().contains(m_file.path())) << service.databasesInUse().join(u',').toStdString();
    // While the database is attached, a 300 ms wait ends false.
    EXPECT_FALSE(service.waitUntilReleased(m_file.path(), 300ms));

    db().detach();
    QElapsedTimer waited;
    waited.start();
    // 60 s is only an upper bound; the release must be seen within 10 s of the detach.
    EXPECT_TRUE(service.waitUntilReleased(m_file.path(), 60s));
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_FALSE(service.databasesInUse().contains(m_file.path()));
}

// Names the two instances Embedded and Server in the test output.
INSTANTIATE_TEST_SUITE_P(Access, ServerHold, ::testing::Values(Access::Embedded, Access::Server),
                         [](const auto& info) { return info.param == Access::Server ? "Server" : "Embedded"; });
