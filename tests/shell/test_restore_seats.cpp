// A restore through the server while another seat is attached: the question names that seat and
// "Nein" ends before anything is shut down; after the restore the seat that was cut off is told
// that the database was restored and goes on through a new attachment.

#include "BackupTestSupport.h"
#include "ProgramSeat.h"

#include "shell/backup/BackupService.h"
#include "shell/backup/BackupSetup.h"
#include "shell/ui/BackupDialog.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/sql/SqlHelpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSysInfo>

namespace qel {
namespace {

using Answer = Prompter::Answer;

class RestoreSeats : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        m_seat = std::make_unique<test::ProgramSeat>();
        m_dm = &m_seat->dm();
        QObject::connect(m_dm, &TDM::mainConnectionChanged, [this](bool on) { m_lamp << on; });
        ASSERT_TRUE(ExecuteIBSQL(m_dm->IB(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (1, '101', 'Am Teich')"));
        m_turn.emplace();

        // The seat that restores: its own attachment, the backup of now in the folder.
        m_restorer.attach(m_dm->IB().params());
        m_setup.embedded = false;
        m_setup.foldersReachable = true;
        m_setup.host = test::serverAddress();
        m_setup.backupFolder = m_seat->home() + QStringLiteral("DB/");
        m_setup.mainDatabase = ServerSidePath(m_dm->IB().params().database);
        m_setup.xmlDir = m_seat->home() + QStringLiteral("XML/");
        m_setup.target = SetCommonProperties(false, test::serverAddress(), test::serverPassword());
        m_setup.dbPassword = test::serverPassword();
        m_setup.mainConnection = &m_restorer;
        m_backup = QStringLiteral("SDB_QEL_241120_101530.GBK");
        BackupOptions quiet;
        quiet.verbose = false;
        RunBackup(m_setup.target, m_setup.mainDatabase, m_setup.backupFolder + m_backup, quiet);
        ASSERT_TRUE(ExecuteIBSQL(m_dm->IB(), "update T_VEREINE set VEREIN = 'nach der Sicherung' where ID_VE = 1"));
    }

    QString club(db::Database& database)
    {
        return GetIBSQLResult(database, "V", "select VEREIN as V from T_VEREINE where ID_VE = 1").toString();
    }
    // Starts the restore of the backup from the dialog: overwrite, and the invoices too.
    void restore(TfBackup& dialog)
    {
        dialog.fileNameEdit()->setText(m_backup);
        dialog.restore();
    }

    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    std::unique_ptr<test::ProgramSeat> m_seat;
    TDM* m_dm = nullptr;
    std::optional<test::ServerBackupTurn> m_turn;
    db::Database m_restorer;
    BackupSetup m_setup;
    QString m_backup;
    QList<bool> m_lamp;
};

TEST_F(RestoreSeats, TheQuestionNamesTheOtherSeatAndNoEndsBeforeTheShutdown)
{
    TfBackup dialog(m_setup, QStringLiteral("S"));
    m_prompter.expectQuestion(Answer::Yes); // overwrite everything?
    m_prompter.expectQuestion(Answer::Yes); // invoices and open items too
    m_prompter.expectQuestion(Answer::No);  // the other seat is cut off: no
    restore(dialog);
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    ASSERT_EQ(m_prompter.questions().size(), 3);
    const QString asked = m_prompter.questions().at(2);
    // This test program is the other seat: its user and its computer, since when it attached.
    const QRegularExpression named(QStringLiteral(
        "^Mit der Datenbank sind noch verbunden: .+ an %1 seit \\d\\d:\\d\\d\\.\\nDiese Arbeitsplätze werden getrennt; "
        "ungespeicherte Eingaben gehen dort verloren\\. Fortsetzen\\?$").arg(QRegularExpression::escape(QSysInfo::machineHostName())));
    EXPECT_TRUE(named.match(asked).hasMatch()) << asked.toStdString();
    // Nothing happened: the seat works on, the database holds what it held.
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    EXPECT_FALSE(dialog.memo()->toPlainText().contains(QStringLiteral("Shutdown")));
    EXPECT_EQ(club(m_dm->IB()), QStringLiteral("nach der Sicherung"));
    EXPECT_TRUE(m_lamp.isEmpty());
}

TEST_F(RestoreSeats, TheSeatThatWasCutOffIsToldTheDatabaseWasRestoredAndGoesOn)
{
    TfBackup dialog(m_setup, QStringLiteral("S"));
    m_prompter.expectQuestion(Answer::Yes); // overwrite everything?
    m_prompter.expectQuestion(Answer::Yes); // invoices and open items too
    m_prompter.expectQuestion(Answer::Yes); // cut the other seat off
    m_prompter.expectQuestion(Answer::No);  // end the program now? no
    restore(dialog);
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    EXPECT_EQ(club(m_restorer), QStringLiteral("Am Teich"));

    // The seat's next action: connected anew, and told what happened.
    try {
        club(m_dm->IB());
        ADD_FAILURE() << "the restore was not told";
    } catch (const Error& e) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Die Datenbank QEL\\.FDB wurde am \\d\\d\\.\\d\\d\\.\\d{4} um "
                                                      "\\d\\d:\\d\\d aus einer Datensicherung zurückgesichert; dabei "
                                                      "wurde dieser Arbeitsplatz von ihr getrennt\\."))
                        .match(e.message())
                        .hasMatch())
            << e.message().toStdString();
    }
    EXPECT_EQ(m_lamp, (QList<bool>{false, true}));
    // Then it works on the restored database.
    EXPECT_EQ(club(m_dm->IB()), QStringLiteral("Am Teich"));
    EXPECT_TRUE(ExecuteIBSQL(m_dm->IB(), "update T_VEREINE set VNR = '102' where ID_VE = 1"));
}

} // namespace
} // namespace qel
