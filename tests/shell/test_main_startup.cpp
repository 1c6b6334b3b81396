// The start-up and close sequences on a fresh home folder, without a window: databases made
// from the templates and connected, structure checks, the program password, each start-up
// question at most once per run, the backup at start and the settings stored at the end.

#include "ChildProcess.h"
#include "TestDatabase.h"

#include "shell/mainwindow/ClubSelection.h"
#include "shell/mainwindow/DatabaseOpenFailure.h"
#include "shell/mainwindow/ProgramInfo.h"
#include "shell/mainwindow/StartupSequence.h"
#include "shell/mainwindow/TerminationSignals.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/Database.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/widgets/QtPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Template;

// The section under which every setting in these tests is read and written.
const QString QEL = QStringLiteral("QEL");

// One run of the program: the shared state and the modules of main(), without the window.
struct ProgramRun {
    // A run is built from the installation folder, the home folder and the user folder, in that
    // order. The user's name is set first, then the shared state is created, then the data module
    // and the start-up sequence are built over the run's modules.
    ProgramRun(const QString& install, const QString& home, const QString& user)
    {
        // The name is set before the modules are built. The first test later reads it back from
        // the database as the editing user.
        state.CurrentUser = QStringLiteral("TESTER");
        state.create(install, home, user);
        dm = std::make_unique<TDM>(state, &verein);
        sequence = std::make_unique<StartupSequence>(state, *dm, adbs, vars, clubs);
        // The version check is replaced with a recorder. It logs the database kind, file name and
        // structure date, then answers "A", and with that answer the start continues.
        sequence->hooks().checkDBVersion = [this](const QString& kind, const QString& file, const QString& date) {
            checks << kind + u' ' + QFileInfo(file).fileName() + u' ' + date;
            return QStringLiteral("A");
        };
    }
    // The destructor closes the sequence, so a test can end a run by dropping it. Tests also call
    // close themselves, and a second close repeats neither the backup nor the message.
    ~ProgramRun() { sequence->close(); }

    // Members are built in declaration order. verein and clubs take state in their initialisers,
    // and clubs also takes verein, so they must stay below those members. dm and sequence are
    // built in the constructor body once all of them exist.
    AppState state;
    TVEREIN verein{state};
    TStorage vars;
    TADBs adbs;
    std::unique_ptr<TDM> dm;
    ClubSelection clubs{state, verein};
    std::unique_ptr<StartupSequence> sequence;
    // One entry per version check, holding the kind letter, the file name and the date.
    QStringList checks;
};

// The installation folder is the folder of the main template. Home and user folders are new paths
// under a temporary root, so every test starts with an empty home.
class MainStartup : public ::testing::Test {
protected:
    MainStartup()
    {
        m_install = QFileInfo(test::templatePath(Template::Main)).absolutePath();
        m_home = m_root.filePath("home");
        m_user = m_root.filePath("user");
    }

    std::unique_ptr<ProgramRun> start(const QString& install = {})
    {
        // An empty argument means the template folder. Tests pass an empty folder to start without
        // templates.
        return std::make_unique<ProgramRun>(install.isEmpty() ? m_install : install, m_home, m_user);
    }

    // A first run that leaves settings behind for the next one.
    void prepare(const std::function<void(TStorage&)>& change)
    {
        // The first run must activate fully before the change, and closing it writes the settings
        // that the next start reads.
        auto run = start();
        ASSERT_TRUE(run->sequence->activate());
        change(run->vars);
        run->sequence->close();
    }

    // A start that ends without a database: the run is left with nothing attached and the
    // connection lamp off. Gives the first message shown, or nothing.
    QString startWithoutDatabase()
    {
        QList<bool> lamp; // outlives the run, whose end disconnects again
        {
            auto run = start();
            // The data module's connection signal is recorded. The last value must be "off" and at
            // least one must have come.
            QObject::connect(run->dm.get(), &TDM::mainConnectionChanged, [&](bool on) { lamp << on; });
            EXPECT_TRUE(run->sequence->activate());
            EXPECT_FALSE(run->state.db_ok);
            EXPECT_FALSE(run->dm->IB().isConnected());
            EXPECT_FALSE(lamp.isEmpty() || lamp.last());
        }
        // Messages are read after the run is destroyed, so those shown while closing count as
        // well.
        return m_prompter.messages().isEmpty() ? QString() : m_prompter.messages().first().text;
    }

    QTemporaryDir m_root;
    QString m_install, m_home, m_user;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(MainStartup, FreshHomeCreatesConnectsAndChecksTheDatabases)
{
    auto run = start();
    QStringList titles;
    // Every title change is recorded, to show the title is set only once.
    QObject::connect(run->sequence.get(), &StartupSequence::titleChanged, [&](const QString& t) { titles << t; });
    ASSERT_TRUE(run->sequence->activate());

    // The home's DB folder must get all three database files from the templates, and the home
    // folder the connection file QEL_DB.INI.
    const QString db = m_home + "/DB/";
    for (const char* file : {"QEL.FDB", "QEL_OBJECTS.FDB", "QEL_USER.FDB"})
        EXPECT_TRUE(QFileInfo::exists(db + file)) << file;
    EXPECT_TRUE(QFileInfo::exists(m_home + "/QEL_DB.INI"));
    EXPECT_TRUE(run->dm->IB().isConnected());
    EXPECT_TRUE(run->dm->ODB().isConnected());
    EXPECT_TRUE(run->dm->UDB().isConnected());
    // The checks come in the order main (S), objects (O), user (U), each with the structure date
    // of its file.
    EXPECT_EQ(run->checks, QStringList({"S QEL.FDB " + MainStructureDate, "O QEL_OBJECTS.FDB 03.03.2017",
                                        "U QEL_USER.FDB 16.09.2022"}));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0), "Parzellon R3. Version: 2.4.10.   " + MainStructureDate + " (für Vereine)");

    // The settings exist, the protocol file is empty, the connection knows its user.
    EXPECT_TRUE(run->sequence->settingsRegistered());
    EXPECT_TRUE(QFileInfo::exists(run->state.genericSettingsFile()));
    EXPECT_TRUE(QFileInfo::exists(run->state.userSettingsFile()));
    EXPECT_EQ(QFileInfo(run->state.paths.ProtoFileName).size(), 0);
    EXPECT_EQ(GetIBSQLResult(run->dm->IB(), "WERT",
                             "select WERT from T_GT_USER_TEMP where PARAMETERNAME = 'BEARBEITER'").toString(),
              "TESTER");
    EXPECT_TRUE(run->adbs.isOpen());
    EXPECT_TRUE(run->state.Activated);
    EXPECT_TRUE(run->state.initialisiert);
    // first_act is cleared by the first activation.
    EXPECT_FALSE(run->state.first_act);
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();

    // Later activations do the one-time steps no more and ask nothing.
    ASSERT_TRUE(run->sequence->activate());
    // There are still three checks, because the version check belongs to the one-time steps.
    EXPECT_EQ(run->checks.size(), 3);
    EXPECT_EQ(titles.count(), 1);
    EXPECT_TRUE(m_prompter.questions().isEmpty());
}

// A database older than the program that the seat's login may not adapt (told by the check):
// the run ends there, before anything works on the database or checks the others.
TEST_F(MainStartup, ADatabaseTheLoginMayNotAdaptEndsTheRunBeforeAnythingWorksOnIt)
{
    auto run = start();
    int notices = 0;
    int closeRequests = 0;
    // Only the main database, kind S, is refused. The other two would get "A", but they are never
    // checked.
    run->sequence->hooks().checkDBVersion = [&](const QString& kind, const QString&, const QString&) {
        run->checks << kind;
        return kind == QLatin1String("S") ? StructureAdaptionRefused : QStringLiteral("A");
    };
    // startNotices counts the notices shown after the checks. Zero means the start stopped before
    // them.
    run->sequence->hooks().startNotices = [&] { ++notices; };
    QObject::connect(run->sequence.get(), &StartupSequence::closeRequested, [&] { ++closeRequests; });

    EXPECT_FALSE(run->sequence->activate());
    // A refused adaption asks the window to close exactly once.
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(run->checks, QStringList{"S"});
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(run->state.initialisiert);
    EXPECT_EQ(GetIBSQLResult(run->dm->IB(), "N", "select count(*) as N from T_GT_USER_TEMP").toInt(), 0)
        << "the editing user is not written";
    // A second activation of this run does nothing more: the check is not repeated.
    EXPECT_FALSE(run->sequence->activate());
    EXPECT_EQ(run->checks, QStringList{"S"});
}

TEST_F(MainStartup, ProgramPasswordIsAskedRightAfterConnecting)
{
    // The first run leaves a password hash under X$1, so each later start asks for the password.
    prepare([](TStorage& vars) { vars.WriteItem(QEL, "X$1", HashPassword("Gärten", 1000)); });

    // Wrong: the program ends before anything is written or checked.
    {
        auto run = start();
        int closing = 0;
        QObject::connect(run->sequence.get(), &StartupSequence::closeRequested, [&] { ++closing; });
        // "gärten" differs from the stored password only in case, and it is refused.
        m_prompter.expectText("gärten");
        EXPECT_FALSE(run->sequence->activate());
        EXPECT_EQ(closing, 1);
        EXPECT_EQ(m_prompter.lastMessage().text, "Paßwort leider falsch! Programm wird beendet!");
        EXPECT_EQ(m_prompter.questions(), QStringList({"Paßwort eingeben:"}));
        // The password comes before the version checks and before the editing user is written.
        EXPECT_TRUE(run->checks.isEmpty());
        EXPECT_EQ(GetIBSQLResult(run->dm->IB(), "N", "select count(*) as N from T_GT_USER_TEMP").toInt(), 0);
        EXPECT_FALSE(run->state.Activated);
        EXPECT_FALSE(run->state.initialisiert);
        EXPECT_FALSE(run->sequence->activate()); // an ending program starts nothing more
    }
    // Cancelled: the same.
    m_prompter.clear();
    {
        auto run = start();
        // nullopt cancels the prompt, and a cancel is treated like a wrong password.
        m_prompter.expectText(std::nullopt);
        EXPECT_FALSE(run->sequence->activate());
        EXPECT_EQ(m_prompter.lastMessage().text, "Paßwort leider falsch! Programm wird beendet!");
    }
    // Right: asked once; a password changed in the settings is asked at the next activation.
    m_prompter.clear();
    {
        auto run = start();
        m_prompter.expectText("Gärten");
        ASSERT_TRUE(run->sequence->activate());
        EXPECT_TRUE(run->state.initialisiert);
        EXPECT_EQ(run->checks.size(), 3);
        ASSERT_TRUE(run->sequence->activate());
        // A second activation asks nothing: the right password is not asked again while it stays
        // unchanged.
        EXPECT_EQ(m_prompter.questions().size(), 1);

        // A new hash written into the live store makes the next activation ask again, and only the
        // new password passes.
        run->vars.WriteItem(QEL, "X$1", HashPassword("Neu", 1000));
        m_prompter.expectText("Neu");
        ASSERT_TRUE(run->sequence->activate());
        EXPECT_EQ(m_prompter.questions().size(), 2);
        // Every scripted answer was used, so no question was left out.
        EXPECT_TRUE(m_prompter.allAnswersUsed());
    }
}

TEST_F(MainStartup, EveryStartupQuestionComesAtMostOncePerRun)
{
    // SHOWUPDATES is 1 and the stored download version differs from the program's 2.4.10., so the
    // update question is due.
    prepare([](TStorage& vars) {
        vars.WriteItem(QEL, "SHOWUPDATES", 1);
        vars.WriteItem(QEL, "AKTVERSION", "2.4.11.");
        vars.WriteItem(QEL, "POPMODUS", 0);
    });
    auto run = start();
    int stateDialogs = 0;
    int mailboxChecks = 0;
    run->sequence->hooks().chooseFederalState = [&] { ++stateDialogs; }; // cancelled: LAND stays empty
    run->sequence->hooks().checkMailbox = [&] { ++mailboxChecks; };
    // Only one answer is scripted, and across three activations exactly one question may come.
    m_prompter.expectQuestion(Prompter::Answer::Yes); // update hint: keep showing it
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run->sequence->activate());
    EXPECT_EQ(stateDialogs, 1);
    EXPECT_EQ(mailboxChecks, 1);
    ASSERT_EQ(m_prompter.questions().size(), 1);
    EXPECT_TRUE(m_prompter.questions().first().startsWith(
        "Ihre Programm-Version unterscheidet sich von der aktuellen Downloadversion!"));
    // Answering Yes keeps SHOWUPDATES at 1.
    EXPECT_EQ(run->vars.readInt(QEL, "SHOWUPDATES"), 1);
}

TEST_F(MainStartup, WithoutDatabaseTheEndQuestionComesOnce)
{
    QTemporaryDir emptyInstall; // no templates: nothing to copy, the connect fails
    auto run = start(emptyInstall.path());
    QList<bool> lamp;
    // Here the sequence's own lamp signal is recorded, not the data module's connection signal.
    QObject::connect(run->sequence.get(), &StartupSequence::databaseLampChanged, [&](bool on) { lamp << on; });
    // No means the program keeps running without a database, so activate returns true.
    m_prompter.expectQuestion(Prompter::Answer::No);
    ASSERT_TRUE(run->sequence->activate());
    EXPECT_FALSE(run->state.db_ok);
    EXPECT_FALSE(run->dm->IB().isConnected());
    ASSERT_FALSE(m_prompter.messages().isEmpty());
    EXPECT_TRUE(m_prompter.messages().first().text.startsWith("Verbindung zur Datenbank fehlgeschlagen."));
    EXPECT_EQ(m_prompter.questions(), QStringList({"Keine Datenbank verbunden!\nProgramm beenden?"}));
    ASSERT_FALSE(lamp.isEmpty());
    EXPECT_FALSE(lamp.last());
    // Without a connected database no structure check runs.
    EXPECT_TRUE(run->checks.isEmpty());

    // A further activation does not repeat the end question.
    ASSERT_TRUE(run->sequence->activate());
    EXPECT_EQ(m_prompter.questions().size(), 1);

    // Yes ends the program.
    m_prompter.clear();
    // A new run is needed, because the first one has already asked its end question.
    auto second = start(emptyInstall.path());
    m_prompter.expectQuestion(Prompter::Answer::Yes);
    // Yes ends the program, and activate returns false.
    EXPECT_FALSE(second->sequence->activate());
}

TEST_F(MainStartup, ADatabaseThatCannotBeOpenedSaysWhyAndPointsToTheRestore)
{
    // The first run creates the database files that the cases then damage.
    prepare([](TStorage&) {});
    const QString file = m_home + "/DB/QEL.FDB";
    const struct {
        const char* what;
        // reason is a word the message must contain, compared without case.
        std::function<void()> damage;
        const char* reason;
    } cases[] = {
        {"in shutdown", [&] { db::ServiceManager(SetCommonProperties(true, {}, {})).shutdown(file); }, "shutdown"},
        {"overwritten", [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(8192, 'x'));
         }, "Firebird"},
    };
    for (const auto& c : cases) {
        // Both damages hit the same file one after the other, so the overwrite acts on a file
        // already shut down by the first case.
        c.damage();
        m_prompter.clear();
        // A shut-down file first brings the question to bring it online, answered No. The end
        // question that follows is also answered No.
        if (QString::fromLatin1(c.reason) == u"shutdown")
            m_prompter.expectQuestion(Prompter::Answer::No);  // not brought online
        m_prompter.expectQuestion(Prompter::Answer::No);
        auto run = start();
        ASSERT_TRUE(run->sequence->activate()) << c.what;
        EXPECT_FALSE(run->state.db_ok) << c.what;
        ASSERT_FALSE(m_prompter.messages().isEmpty()) << c.what;
        const QString text = m_prompter.messages().first().text;
        EXPECT_TRUE(text.startsWith("Die Datenbank " + run->state.names.SDB_DATABASE_NAME)) << c.what << ": " << qPrintable(text);
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.reason), Qt::CaseInsensitive)) << c.what << ": " << qPrintable(text);
        EXPECT_TRUE(text.contains("Rücksichern")) << c.what;
        EXPECT_TRUE(text.contains("VOR_RUECKSICHERUNG")) << c.what;
        // The message names the database, the reason, the restore and VOR_RUECKSICHERUNG, and does
        // not blame the SQL server.
        EXPECT_FALSE(text.contains("SQL-Server")) << c.what;
    }
}

TEST_F(MainStartup, ADatabaseLeftShutDownIsOfferedToBeBroughtOnline)
{
    prepare([](TStorage&) {});
    const QString file = m_home + "/DB/QEL.FDB";
    // What a restore or a maintenance killed between shutdown and bringing online leaves.
    db::ServiceManager(SetCommonProperties(true, {}, {})).shutdown(file, 0);
    m_prompter.clear();
    // Yes brings the database online, and the start goes on with it.
    m_prompter.expectQuestion(Prompter::Answer::Yes);
    auto run = start();
    ASSERT_TRUE(run->sequence->activate());
    ASSERT_FALSE(m_prompter.questions().isEmpty());
    EXPECT_EQ(m_prompter.questions().first(), ShutDownDatabaseQuestion(run->state.names.SDB_DATABASE_NAME));
    EXPECT_TRUE(m_prompter.questions().first().contains("heruntergefahren"));
    EXPECT_TRUE(run->state.db_ok);
    ASSERT_TRUE(run->dm->IB().isConnected());
    // Shutdown mode 0 together with a working update shows the database is online and writable.
    EXPECT_EQ(DatabaseShutdownMode(run->dm->IB()), 0);
    EXPECT_TRUE(ExecuteIBSQL(run->dm->IB(), "update T_VEREINE set VNR = VNR"));
}

// Shut down and older than the program, or with the steps after an adaption pending: a structure
// adaption was cut off. The question says so; after "Nein" the way out is bringing it online and
// starting again, which completes the adaption, not a restore; after "Ja" the start goes on to
// the structure check.
TEST_F(MainStartup, ADatabaseLeftShutDownByACutOffAdaptionIsToldSoWithoutARestore)
{
    prepare([](TStorage&) {});
    const QString file = m_home + "/DB/QEL.FDB";
    // The two cases are a changed structure date and pending follow-up steps (NACHARBEIT). Each is
    // set on an otherwise current database.
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {{"older date", "update T_DB_VERSION set DBVERSION = '17.12.2026'"},
                 {"steps after it pending", "update T_DB_VERSION set NACHARBEIT = '17.12.2026'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The connection lives only in this inner block, which ends before the file is shut
            // down.
            db::Database database;
            db::ConnectParams params;
            params.database = file;
            database.attach(params);
            // Each case first resets the date to the program's own and clears NACHARBEIT, so only
            // the case's statement makes the database look cut off.
            ASSERT_TRUE(ExecuteIBSQL(database, "update T_DB_VERSION set DBVERSION = ?, NACHARBEIT = null", {MainStructureDate}));
            ASSERT_TRUE(ExecuteIBSQL(database, QString::fromLatin1(c.sql)));
        }
        db::ServiceManager(SetCommonProperties(true, {}, {})).shutdown(file, 0);
        // No comes first: it leaves the file shut down for the Yes pass. Yes brings it online, and
        // the next case shuts it down again.
        for (const Prompter::Answer answer : {Prompter::Answer::No, Prompter::Answer::Yes}) {
            m_prompter.clear();
            m_prompter.expectQuestion(answer);
            // After No comes the end question, also answered No, so activate still returns true.
            if (answer == Prompter::Answer::No)
                m_prompter.expectQuestion(Prompter::Answer::No); // "Keine Datenbank verbunden! Programm beenden?"
            auto run = start();
            ASSERT_TRUE(run->sequence->activate());
            const QString name = run->state.names.SDB_DATABASE_NAME;
            ASSERT_FALSE(m_prompter.questions().isEmpty());
            const QString question = m_prompter.questions().first();
            // The second argument true selects the wording about a cut-off adaption.
            EXPECT_EQ(question, ShutDownDatabaseQuestion(name, true));
            EXPECT_TRUE(question.contains("eine Strukturanpassung wurde abgebrochen")) << question.toStdString();
            if (answer == Prompter::Answer::No) {
                EXPECT_FALSE(run->state.db_ok);
                ASSERT_FALSE(m_prompter.messages().isEmpty());
                const QString told = m_prompter.messages().first().text;
                EXPECT_TRUE(told.startsWith("Die Datenbank " + name + " kann nicht geöffnet werden.")) << told.toStdString();
                EXPECT_TRUE(told.contains("Eine Strukturanpassung wurde abgebrochen. Sie wird abgeschlossen, wenn die Datenbank "
                                          "wieder hochgefahren und das Programm neu gestartet wird"))
                    << told.toStdString();
                EXPECT_FALSE(told.contains("Rücksich")) << told.toStdString();
                EXPECT_FALSE(told.contains("VOR_RUECKSICHERUNG")) << told.toStdString();
                // After No the structure check does not run.
                EXPECT_TRUE(run->checks.isEmpty());
            } else {
                EXPECT_TRUE(run->state.db_ok);
                ASSERT_TRUE(run->dm->IB().isConnected());
                EXPECT_EQ(DatabaseShutdownMode(run->dm->IB()), 0);
                // After Yes the structure check comes next and is recorded as the first check.
                EXPECT_EQ(run->checks.value(0), "S QEL.FDB " + MainStructureDate) << "the check comes next";
            }
        }
    }
}

// A database another program holds open (a second seat started on the same files, a server) is
// sound: the start says it is in use and does not send the user to restore an older backup.
TEST_F(MainStartup, ADatabaseInUseElsewhereIsNotCalledDamaged)
{
    prepare([](TStorage&) {});
    const QString file = m_home + "/DB/QEL.FDB";
    // The child is this same test program running StartupChild.HoldsTheDatabaseOpen with the file
    // in its environment. StartChildUntil waits up to 60000 ms for the child's marker line.
    QProcess holder;
    QByteArray output;
    ASSERT_TRUE(test::StartChildUntil(holder, QStringLiteral("StartupChild.HoldsTheDatabaseOpen"),
                                      {{QStringLiteral("QEL_HOLD_DATABASE"), file}}, "DATENBANK OFFEN", output, 60000))
        << output.toStdString();
    m_prompter.clear();
    // Only the end question is scripted. The message about the database is read by
    // startWithoutDatabase.
    m_prompter.expectQuestion(Prompter::Answer::No);
    const QString text = startWithoutDatabase();
    EXPECT_TRUE(text.contains("von einem anderen Programm geöffnet")) << qPrintable(text);
    EXPECT_FALSE(text.contains("beschädigt")) << qPrintable(text);
    EXPECT_FALSE(text.contains("Rücksichern")) << qPrintable(text);
    EXPECT_EQ(m_prompter.questions(), QStringList({"Keine Datenbank verbunden!\nProgramm beenden?"}));
    // The child is killed after the check, and the wait for it to end is bounded.
    holder.kill();
    holder.waitForFinished(10000);
}

TEST(StartupChild, HoldsTheDatabaseOpen)
{
    // The file is set only by the parent test. In a normal run of all tests this test skips.
    const QString file = qEnvironmentVariable("QEL_HOLD_DATABASE");
    if (file.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess des Tests MainStartup.ADatabaseInUseElsewhereIsNotCalledDamaged sinnvoll.";
    db::Database database;
    db::ConnectParams params;
    params.database = file;
    database.attach(params);
    // After attaching, the child prints the marker and waits while the attachment stays open,
    // until the parent kills it.
    test::TellParentAndWait("DATENBANK OFFEN");
}

// A login the database lets in but whose user may read nothing: the start reports a failed
// connection, leaves the database closed (the lamp off, the question to end the program) and
// does not point to a restore, since nothing is wrong with the file.
TEST_F(MainStartup, ALoginWithoutRightsLeavesTheDatabaseClosed)
{
    prepare([](TStorage&) {});
    // Changing LOGIN=0 to LOGIN=1 in QEL_DB.INI makes the next start ask for a login.
    const QString ini = m_home + "/QEL_DB.INI";
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The assertion ensures the replace below really changes something.
    ASSERT_TRUE(text.contains("LOGIN=0"));
    text.replace("LOGIN=0", "LOGIN=1");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    m_prompter.clear();
    // These are the user name and the password, in the order the start asks them, followed by the
    // end question.
    m_prompter.expectText("HANS");
    m_prompter.expectText("irgendwas");
    m_prompter.expectQuestion(Prompter::Answer::No);
    const QString message = startWithoutDatabase();
    EXPECT_TRUE(message.startsWith("Verbindung zur Datenbank fehlgeschlagen.")) << qPrintable(message);
    EXPECT_TRUE(message.contains("verweigert den Zugriff")) << qPrintable(message);
    EXPECT_FALSE(message.contains("Rücksichern")) << qPrintable(message);
    EXPECT_TRUE(m_prompter.questions().contains("Keine Datenbank verbunden!\nProgramm beenden?"))
        << qPrintable(m_prompter.questions().join(" | "));
}

// The end of the session (SIGTERM) ends the program also while the start-up shows its error
// about the database: the child below starts without databases and shows the error box.
TEST(StartupEnd, TheSessionsEndClosesTheProgramWhileTheStartupErrorIsShown)
{
    QProcess child;
    QByteArray output;
    // The parent waits until the child reports an open modal box. Only then does it send SIGTERM.
    ASSERT_TRUE(test::StartChildUntil(child, QStringLiteral("StartupChild.ErrorBoxUntilTheSessionEnds"),
                                      {{QStringLiteral("QEL_STARTUP_CHILD"), QStringLiteral("1")}},
                                      "FEHLERMELDUNG OFFEN", output, 60000))
        << output.toStdString();
    ::kill(pid_t(child.processId()), SIGTERM);
    // The child gets 20 seconds to end. Whatever it printed after the marker is added for the
    // checks below.
    const bool finished = child.waitForFinished(20000);
    output += child.readAll();
    // A child still running is killed, so no process outlives the test.
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    EXPECT_TRUE(finished) << "still running after SIGTERM: " << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    // The marker shows that the termination callback ran before the child's event loop returned.
    EXPECT_TRUE(output.contains("GEORDNET BEENDET")) << output.toStdString();
}

TEST(StartupChild, ErrorBoxUntilTheSessionEnds)
{
    // The child runs only under the parent, which sets QEL_STARTUP_CHILD.
    if (qEnvironmentVariableIsEmpty("QEL_STARTUP_CHILD"))
        GTEST_SKIP() << "Nur als Kindprozess des Tests StartupEnd sinnvoll.";
    QTemporaryDir root;
    QTemporaryDir emptyInstall; // no templates: no database, the connect fails
    // Real Qt boxes are used, so a modal widget exists for the watch below to find.
    QtPrompter boxes;
    ScopedPrompter scope(boxes);
    bool ended = false;
    ProgramRun run(emptyInstall.path(), root.filePath("home"), root.filePath("user"));
    // Wired as the program does it.
    TerminationSignals termination([&] {
        ended = true;
        QCoreApplication::quit();
    });
    // The handler is installed when the sequence signals connected databases, as the program wires
    // it.
    QObject::connect(run.sequence.get(), &StartupSequence::databasesConnected, &termination, &TerminationSignals::install);
    QTimer watch;
    bool told = false;
    // Every 50 ms the watch looks for an active modal widget. It prints the marker at the first
    // one found, and told keeps it from printing again.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!told && QApplication::activeModalWidget()) {
            told = true;
            std::puts("FEHLERMELDUNG OFFEN");
            std::fflush(stdout);
        }
    });
    watch.start(50);
    // The start-up runs from the program's event loop, as in the program.
    QTimer::singleShot(0, [&] {
        run.sequence->activate();
        // If the start returns on its own, the loop ends with ended still false, and the child
        // reports that it was not ended.
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    // The parent reads this marker from the child's output.
    std::puts(ended ? "GEORDNET BEENDET" : "NICHT BEENDET");
    std::fflush(stdout);
}

TEST_F(MainStartup, BackupAtStartRunsOnceAClubLevelIsChosen)
{
    prepare([](TStorage& vars) {
        vars.WriteItem(QEL, "AUTOBACKUP", true);
        vars.WriteItem(QEL, "AUTOBACKUPMODE", 0);
    });
    auto run = start();
    int backups = 0;
    // Every backup throws, so the warning path runs.
    run->sequence->hooks().runAutobackup = [&] {
        ++backups;
        throw Error("Sicherungsordner fehlt");
    };
    ASSERT_TRUE(run->sequence->activate());
    EXPECT_EQ(backups, 0); // no club chosen yet (-1)

    // Calling federationLevel leaves a club level chosen, and the backup at start waits for that.
    run->clubs.federationLevel();
    ASSERT_TRUE(run->sequence->activate());
    ASSERT_TRUE(run->sequence->activate());
    // Two more activations make one backup, because the backup at start runs once per run.
    EXPECT_EQ(backups, 1);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Warning);
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith("Fehler bei Auto-Backup"));
    // After the failed start backup, the backup timer is not running; mode 0 gives it nothing to
    // do.
    EXPECT_FALSE(run->sequence->autoBackupTimer().isActive());
}

TEST_F(MainStartup, TimersFollowTheSettings)
{
    // POPMODUS 1 with 30 minutes starts the mail timer. AUTOBACKUPMODE 2 with 5 minutes starts the
    // backup timer.
    prepare([](TStorage& vars) {
        vars.WriteItem(QEL, "POPMODUS", 1);
        vars.WriteItem(QEL, "POPINTERVALL", 30);
        vars.WriteItem(QEL, "AUTOBACKUP", true);
        vars.WriteItem(QEL, "AUTOBACKUPMODE", 2);
        vars.WriteItem(QEL, "BACKUPINTERVALL", 5);
    });
    auto run = start();
    ASSERT_TRUE(run->sequence->activate());
    EXPECT_TRUE(run->sequence->mailTimer().isActive());
    // The setting is in minutes and the timer in milliseconds: 30 gives 1800000.
    EXPECT_EQ(run->sequence->mailTimer().interval(), 30 * 60000);
    EXPECT_TRUE(run->sequence->autoBackupTimer().isActive());
    EXPECT_EQ(run->sequence->autoBackupTimer().interval(), 5 * 60000);

    run->vars.WriteItem(QEL, "POPINTERVALL", 0); // no polling without pause
    // Each activation reads the settings again and stops the mail timer.
    ASSERT_TRUE(run->sequence->activate());
    EXPECT_FALSE(run->sequence->mailTimer().isActive());

    // Closing stops the backup timer and disconnects all three databases.
    run->sequence->close();
    EXPECT_FALSE(run->sequence->autoBackupTimer().isActive());
    EXPECT_FALSE(run->dm->IB().isConnected());
    EXPECT_FALSE(run->dm->UDB().isConnected());
    EXPECT_FALSE(run->dm->ODB().isConnected());
}

TEST_F(MainStartup, CloseStoresTheSettingsAndBacksUpOnlyWhenUnlocked)
{
    // FORMFAKTOR 125 must reach f_scale, and AUTOBACKUPMODE 1 backs up at the end.
    prepare([](TStorage& vars) {
        vars.WriteItem(QEL, "FORMFAKTOR", 125);
        vars.WriteItem(QEL, "AUTOBACKUP", true);
        vars.WriteItem(QEL, "AUTOBACKUPMODE", 1);
    });
    {
        auto run = start();
        int backups = 0;
        run->sequence->hooks().runAutobackup = [&] { ++backups; };
        ASSERT_TRUE(run->sequence->activate());
        EXPECT_EQ(run->state.f_scale, 125);
        run->sequence->close();
        // A second close makes no second backup.
        run->sequence->close();
        EXPECT_EQ(backups, 1);
    }
    // A run that never got past the password makes no backup at its end.
    prepare([](TStorage& vars) { vars.WriteItem(QEL, "X$1", HashPassword("richtig", 1000)); });
    // This run's store holds the hash of "richtig", and the answer below is wrong.
    auto run = start();
    int backups = 0;
    run->sequence->hooks().runAutobackup = [&] { ++backups; };
    m_prompter.expectText("falsch");
    // The run ends at the password, and its close makes no backup.
    EXPECT_FALSE(run->sequence->activate());
    run->sequence->close();
    EXPECT_EQ(backups, 0);
}

TEST_F(MainStartup, AFailedBackupAtTheEndIsWrittenToTheProtocolAndShownOnce)
{
    prepare([](TStorage& vars) {
        vars.WriteItem(QEL, "AUTOBACKUP", true);
        vars.WriteItem(QEL, "AUTOBACKUPMODE", 1);
    });
    auto run = start();
    int backups = 0;
    run->sequence->hooks().runAutobackup = [&] {
        ++backups;
        throw Error("Das Sicherungsverzeichnis /nirgends ist nicht beschreibbar.");
    };
    ASSERT_TRUE(run->sequence->activate());
    // Cleared so that only messages from closing count.
    m_prompter.clear();
    run->sequence->close();
    // The second close adds no backup, no message and no protocol line.
    run->sequence->close();
    EXPECT_EQ(backups, 1);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage(),
              (ScriptedPrompter::Message{ScriptedPrompter::MessageKind::Warning,
                                         "Fehler bei Auto-Backup\nDas Sicherungsverzeichnis /nirgends ist nicht beschreibbar."}));
    QFile protocol(run->state.paths.ProtoFileName);
    ASSERT_TRUE(protocol.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(protocol.readAll());
    // The protocol line has its own wording, with "am Programmende:" in place of the message's
    // line break, and must appear exactly once.
    EXPECT_EQ(lines.count("Fehler bei Auto-Backup am Programmende: Das Sicherungsverzeichnis /nirgends ist nicht beschreibbar."), 1)
        << qPrintable(lines);
}

TEST_F(MainStartup, DeletedUserSettingsAreNotWrittenBack)
{
    prepare([](TStorage& vars) { vars.WriteItem(QEL, "FORMFAKTOR", 140); });
    {
        auto run = start();
        ASSERT_TRUE(run->sequence->activate());
        EXPECT_EQ(run->state.f_scale, 140);
        // LAND is set in the live store during the run, as a shared setting.
        run->vars.WriteItem(QEL, "LAND", "SN");  // shared by all users
        // DeleteIni makes the close remove the user's settings file instead of writing it, while
        // the shared settings are still stored.
        run->state.DeleteIni = true;
        run->sequence->close();
        EXPECT_FALSE(QFileInfo::exists(run->state.userSettingsFile()));
        EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    }
    auto run = start();
    ASSERT_TRUE(run->sequence->activate());
    // Without the user file, FORMFAKTOR is gone and the scale falls back to 100.
    EXPECT_EQ(run->state.f_scale, 100);
    EXPECT_EQ(run->vars.readString(QEL, "LAND"), "SN") << "the shared settings were stored";
}

TEST_F(MainStartup, LastClubIsSelectedWhileNoneIsChosen)
{
    int club = 0;
    prepare([&](TStorage&) {});
    {
        auto run = start();
        ASSERT_TRUE(run->sequence->activate());
        // The new club's key comes from the procedure P_GETNEXT_ID_VE.
        club = GetIBSQLResult(run->dm->IB(), "ID", "select ID from P_GETNEXT_ID_VE").toInt();
        ASSERT_TRUE(ExecuteIBSQL(run->dm->IB(), "insert into T_VEREINE (ID_VE, VEREIN) values (?, ?)",
                                 {club, "Gartenfreunde Süd"}));
        // The refresh lets choose find the new club. The entry uses the club box format "name |
        // key".
        run->verein.Refresh();
        run->clubs.choose("Gartenfreunde Süd | " + QString::number(club));
        EXPECT_EQ(run->state.pID_VE, club);
    }
    auto run = start();
    int synchros = 0;
    // Each synchronisation is counted when the stored club is chosen at start.
    run->clubs.setSynchro([&] { ++synchros; });
    ASSERT_TRUE(run->sequence->activate());
    EXPECT_EQ(run->state.pID_VE, club);
    EXPECT_EQ(run->verein.ID_VE(), club);
    // Restoring the last club selects it in the club object as well and synchronises once.
    EXPECT_EQ(synchros, 1);

    // A stored club that has been deleted leaves the current club at -1.
    run->state.pID_VE = -1;
    ASSERT_TRUE(ExecuteIBSQL(run->dm->IB(), "delete from T_VEREINE where ID_VE = ?", {club}));
    ASSERT_TRUE(run->sequence->activate());
    EXPECT_EQ(run->state.pID_VE, -1);
    // The deleted club is not selected, and no further synchronisation happens.
    EXPECT_EQ(synchros, 1);
}

} // namespace
} // namespace qel
