// A seat on a server whose connections break off: the server ends its attachments (a forced
// shutdown, or an attachment ended through the monitoring tables). The failed save is told as
// not saved with "Erneut verbinden?", the input stays, the light is grey while the connections
// are lost, and the next save, or the next read of an idle seat, connects again first.

#include "TestDatabase.h"
#include "ProgramSeat.h"
#include "TestInstallation.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Services.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

#include <ibase.h>
#include <iberror.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

qint64 attachmentOf(db::Database& database)
{
    return GetIBSQLResult(database, "A", "select current_connection as A from rdb$database").toInt64();
}

class LostConnections : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        m_seat = std::make_unique<test::ProgramSeat>();
        m_dm = &m_seat->dm();
        // The editing user the start sets on the attachment; each new one is told again.
        state().anwendername = QStringLiteral("GÄRTNERIN");
        QObject::connect(m_dm, &TDM::mainConnectionChanged, [this](bool on) { m_lamp << on; });
        ASSERT_TRUE(ExecuteIBSQL(m_dm->IB(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (1, '101', 'Am Teich')"));
        m_other.attach(m_dm->IB().params());
        m_target = SetCommonProperties(false, test::serverAddress(), test::serverPassword());
    }

    AppState& state() { return m_seat->state(); }
    QString serverPath() { return ServerSidePath(m_dm->IB().params().database); }

    // The club's name as a third seat reads it now.
    QString clubName()
    {
        db::Database reader;
        reader.attach(m_dm->IB().params());
        return GetIBSQLResult(reader, "V", "select VEREIN as V from T_VEREINE where ID_VE = 1").toString();
    }

    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    std::unique_ptr<test::ProgramSeat> m_seat;
    TDM* m_dm = nullptr;
    db::Database m_other;
    db::ServiceTarget m_target;
    QList<bool> m_lamp;
};

TEST_F(LostConnections, AnOkWhileTheServerEndedTheConnectionIsNotSavedAndTheNextOkSavesTheKeptInput)
{
    // The form's row, changed by the user and posted: the input waits to be written.
    RecordSet club;
    club.setProvider(std::make_unique<SqlProvider>(m_dm->IB(), "select * from T_VEREINE where ID_VE = 1", db::Params{},
                                                   "T_VEREINE"));
    club.open();
    club.edit();
    club.setValue("VEREIN", QStringLiteral("Am Mühlenteich"));
    club.post();

    // The database goes down under both seats.
    db::ServiceManager(m_target).shutdown(serverPath(), 0);

    // OK: nothing saved, the question offers to connect again (No), the input stays.
    m_prompter.expectQuestion(Answer::No);
    EXPECT_FALSE(ApplyCDSUpdates(&club));
    ASSERT_EQ(m_prompter.questions().size(), 1);
    const QString told = m_prompter.questions().at(0);
    EXPECT_TRUE(told.startsWith("Die Verbindung zum Datenbankserver ist unterbrochen.")) << told.toStdString();
    EXPECT_TRUE(told.contains("nichts davon ist gespeichert")) << told.toStdString();
    EXPECT_TRUE(told.endsWith("Erneut verbinden?")) << told.toStdString();
    EXPECT_TRUE(club.hasChanges());
    EXPECT_EQ(club.value("VEREIN").toString(), QStringLiteral("Am Mühlenteich"));
    EXPECT_EQ(m_lamp, QList<bool>{false});
    EXPECT_TRUE(m_dm->connections().isLost());

    // "Erneut verbinden" while the database is still down: told again, and No.
    m_prompter.clear();
    m_prompter.expectQuestion(Answer::Yes);
    m_prompter.expectQuestion(Answer::No);
    EXPECT_FALSE(ApplyCDSUpdates(&club));
    EXPECT_EQ(m_prompter.questions().size(), 2);
    EXPECT_TRUE(m_prompter.questions().at(1).contains("ein neuer Verbindungsversuch ist fehlgeschlagen"))
        << m_prompter.questions().at(1).toStdString();
    EXPECT_EQ(m_lamp, QList<bool>{false});

    // Back: the next OK connects again first and saves the kept input, without a word.
    db::ServiceManager(m_target).bringOnline(serverPath());
    m_prompter.clear();
    EXPECT_TRUE(ApplyCDSUpdates(&club));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    EXPECT_FALSE(club.hasChanges());
    EXPECT_EQ(clubName(), QStringLiteral("Am Mühlenteich"));
    EXPECT_EQ(m_lamp, (QList<bool>{false, true}));
    EXPECT_FALSE(m_dm->connections().isLost());
    // The seat's other databases work on.
    EXPECT_EQ(GetIBSQLResult(m_dm->ODB(), "D", "select DBVERSION as D from T_DB_VERSION").toString(), "03.03.2017");
    EXPECT_EQ(GetIBSQLResult(m_dm->UDB(), "D", "select DBVERSION as D from T_DB_VERSION").toString(), "16.09.2022");
}

TEST_F(LostConnections, TheQuestionConnectsAgainOnceTheServerIsBack)
{
    db::ServiceManager(m_target).shutdown(serverPath(), 0);
    // A save of the idle seat fails while the database is down.
    m_prompter.expectQuestion(Answer::No);
    EXPECT_FALSE(UnitOfWork::runReported(m_dm->IB(), [](db::Transaction& t) {
        db::Statement(t, "update T_VEREINE set VEREIN = 'Nie' where ID_VE = 1").execute();
    }));
    db::ServiceManager(m_target).bringOnline(serverPath());

    // The next failure's question is answered with Yes: connected, and told so.
    m_prompter.clear();
    db::Database& main = m_dm->IB();
    main.noteFailure(DbError(QStringLiteral("Die Verbindung zum Datenbankserver ist gestört."), {isc_net_read_err}));
    m_prompter.expectQuestion(Answer::Yes);
    reportFailure(DbError(QStringLiteral("Die Verbindung zum Datenbankserver ist gestört."), {isc_net_read_err}),
                  m_prompter);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith("Die Verbindung zur Datenbank ist wiederhergestellt."));
    EXPECT_FALSE(m_dm->connections().isLost());
    EXPECT_EQ(m_lamp, (QList<bool>{false, true}));
    EXPECT_EQ(clubName(), QStringLiteral("Am Teich")) << "the failed save was not repeated";
}

TEST_F(LostConnections, AnIdleSeatWhoseAttachmentWasEndedReadsOnThroughANewOne)
{
    const qint64 before = attachmentOf(m_dm->IB());
    db::Transaction open(m_dm->IB(), db::Transaction::Mode::ReadOnly);
    db::Statement prepared(open, "select VEREIN from T_VEREINE where ID_VE = 1");
    open.commit();

    // Another seat ends this seat's attachment to the main database.
    ASSERT_TRUE(ExecuteIBSQL(m_other, "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?", {before}));

    // The list reads again: connected anew, not a word to the user.
    EXPECT_EQ(GetIBSQLResult(m_dm->IB(), "V", "select VEREIN as V from T_VEREINE where ID_VE = 1").toString(),
              QStringLiteral("Am Teich"));
    EXPECT_NE(attachmentOf(m_dm->IB()), before);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_EQ(m_lamp, (QList<bool>{false, true}));
    // The editing user is set on the new attachment as on the first one.
    EXPECT_EQ(GetIBSQLResult(m_dm->IB(), "W", "select WERT as W from T_GT_USER_TEMP where PARAMETERNAME = 'BEARBEITER'")
                      .toString(),
                  state().anwendername);

    // A statement prepared on the ended attachment is refused, not sent on the new one.
    db::Transaction again(m_dm->IB(), db::Transaction::Mode::ReadOnly);
    prepared.setTransaction(again);
    EXPECT_THROW(prepared.open(), DbError);
}

TEST(ConnectionsEmbedded, AnEmbeddedDatabaseIsNoMemberOfTheConnections)
{
    test::TestInstallation install(test::Access::Embedded);
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    TVEREIN verein(install.state);
    TDM dm(install.state, &verein);
    ASSERT_TRUE(dm.ConnectIB());
    ASSERT_TRUE(dm.ConnectODB());
    EXPECT_FALSE(dm.connections().contains(dm.IB()));
    EXPECT_FALSE(dm.connections().contains(dm.ODB()));
    EXPECT_EQ(dm.IB().keeper(), nullptr);
}

} // namespace
} // namespace qel
