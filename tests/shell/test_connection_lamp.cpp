// The light "Datenbank" of a seat that works through a server follows the server also while the
// seat sends it nothing: it goes grey within five seconds after the server stops or freezes and
// green once it answers again, asked on a timer whose question never holds up the window; and
// work that goes to the server shows the wait cursor and a status text before it is sent. Each
// test runs a server of its own, which it freezes, stops and starts again; the watch also asks
// as a login that is neither SYSDBA nor the database's owner, on the shared test server.

#include "ModalDialogs.h"
#include "OwnTestServer.h"
#include "TestDatabase.h"
#include "TestInstallation.h"

#include "shell/mainwindow/ConnectionLamp.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ServerWaitNotice.h"

#include "bookkeeping/BookingWork.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ServerWatch.h"
#include "foundation/db/Statement.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace qel {
namespace {

constexpr int Deadline = 5000;

// Runs the window's event loop until `done` holds or `ms` passed; true when it holds. A zero
// timer turns with every pass of the loop: `longestStall` is the longest time it did not turn.
bool runUntil(const std::function<bool()>& done, int ms, qint64* longestStall = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    qint64 longest = 0;
    QTimer zero;
    zero.setInterval(0);
    QObject::connect(&zero, &QTimer::timeout, [&] { longest = std::max(longest, sinceTurn.restart()); });
    zero.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (longestStall)
        *longestStall = std::max(longest, sinceTurn.elapsed());
    return done();
}

// The main window on a home folder with its data module, as the program builds them, started
// (the federal state the first start asks for is left open); the modules outlive the window.
struct StartedWindow {
    StartedWindow(const QString& home, const QString& user)
    {
        TfMain::Roots roots;
        roots.installDir = test::installDir();
        roots.homeDir = home;
        roots.userDir = user;
        roots.currentUser = QStringLiteral("tester");
        main = std::make_unique<TfMain>(roots);
        dm = std::make_unique<TDM>(main->state(), &main->aVerein());
        ProgramModules modules;
        modules.temp = &adbs;
        modules.dm = dm.get();
        main->attachModules(modules);
        main->show();
        test::ModalCloser closer;
        started = main->FormActivate();
    }
    ~StartedWindow() { main.reset(); }

    TADBs adbs;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfMain> main;
    bool started = false;
};

class ServerLamp : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_server.started())
            GTEST_SKIP() << "Kein eigener Firebird-Server für diesen Test: " << m_server.whyNot().toStdString();
        m_install = std::make_unique<test::TestInstallation>(test::Access::Server);
        m_seat = std::make_unique<StartedWindow>(m_install->home(), m_install->userDir());
        m_main = m_seat->main.get();
        m_dm = m_seat->dm.get();
        ASSERT_TRUE(m_seat->started);
        ASSERT_TRUE(m_main->databaseLampOn());
        ASSERT_TRUE(m_main->connectionLamp().isWatching());
        ASSERT_TRUE(runUntil([&] { return watch().questionsAsked() >= 2; }, Deadline)) << "the timer asks";
    }

    void TearDown() override
    {
        // The window lets go of its connections when it goes: not against a frozen server.
        m_server.thaw();
    }

    const db::ServerWatch& watch() const { return *m_main->connectionLamp().watcher(); }
    bool lampOn() const { return m_main->databaseLampOn(); }

    test::OwnTestServer m_server;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    std::unique_ptr<test::TestInstallation> m_install;
    std::unique_ptr<StartedWindow> m_seat;
    TfMain* m_main = nullptr;
    TDM* m_dm = nullptr;
};

TEST_F(ServerLamp, AFrozenServerTurnsTheIdleSeatsLightGreyWithoutHoldingUpTheWindow)
{
    m_server.freeze();
    const int askedBefore = watch().questionsAsked();
    qint64 stall = 0;
    EXPECT_TRUE(runUntil([&] { return !lampOn(); }, Deadline, &stall)) << "grey within five seconds";
    // Frozen for longer: the window turns on, and the unanswered question is the only one.
    qint64 longer = 0;
    runUntil([] { return false; }, 2000, &longer);
    EXPECT_FALSE(lampOn());
    EXPECT_LT(std::max(stall, longer), 1000) << "the window's event loop kept turning";
    EXPECT_LE(watch().questionsAsked() - askedBefore, 1) << "no second question while one is unanswered";

    m_server.thaw();
    EXPECT_TRUE(runUntil([&] { return lampOn(); }, Deadline)) << "green once the server answers";
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
}

TEST_F(ServerLamp, AStoppedServerTurnsTheIdleSeatsLightGreyAndGreenOnceItRunsAgain)
{
    m_server.stop();
    EXPECT_TRUE(runUntil([&] { return !lampOn(); }, Deadline)) << "grey within five seconds";
    ASSERT_TRUE(m_server.restart()) << m_server.whyNot().toStdString();
    EXPECT_TRUE(runUntil([&] { return lampOn(); }, Deadline)) << "green once the server runs again";
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
}

TEST_F(ServerLamp, WorkOnTheServerShowsTheWaitCursorAndTheTextBeforeItIsSent)
{
    ASSERT_TRUE(runUntil([] { return QGuiApplication::overrideCursor() == nullptr; }, Deadline));
    const auto shownText = [&] {
        const QList<QLabel*> labels = m_main->statusBar()->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(),
                           [](const QLabel* label) { return label->text() == ServerWaitNotice::text(); });
    };
    // The start's own calls may still show it on a loaded machine: it goes by itself.
    ASSERT_TRUE(runUntil([&] { return !shownText(); }, Deadline));
    QStringList seenAtSending;
    m_dm->IB().setTraceHook([&](const db::TraceEvent&) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seenAtSending << QStringLiteral("%1|%2").arg(cursor ? int(cursor->shape()) : -1)
                             .arg(shownText() ? QStringLiteral("Text") : QStringLiteral("kein Text"));
    });
    UnitOfWork::read(m_dm->IB(), [](db::Transaction& t) { db::Statement(t, "select 1 from RDB$DATABASE").open(); });
    UnitOfWork::run(m_dm->IB(), [](db::Transaction& t) {
        db::Statement(t, "update T_VERBAND set NAME = 'Gärtnerverband' where ID_VB = 1").execute();
    });
    m_dm->IB().setTraceHook({});
    EXPECT_EQ(seenAtSending, (QStringList{QStringLiteral("%1|Text").arg(int(Qt::WaitCursor)),
                                          QStringLiteral("%1|Text").arg(int(Qt::WaitCursor))}));
    // Back in the event loop the cursor comes back at once, the text a moment later (bounds
    // that a loaded machine's event loop can keep).
    EXPECT_TRUE(runUntil([] { return QGuiApplication::overrideCursor() == nullptr; }, 1000));
    EXPECT_TRUE(runUntil([&] { return !shownText(); }, Deadline));
}

// Work that waits for another seat (a login of its own holding the row in an open transaction)
// shows the wait cursor and says in the status bar that it waits for another seat while it
// tries again; after a few seconds the conflict ends it, and the text goes.
TEST_F(ServerLamp, WorkWaitingForAnotherSeatShowsTheWaitCursorAndSaysSo)
{
    const QString waiting = QStringLiteral("Warte auf einen anderen Arbeitsplatz …");
    const auto shown = [&](const QString& text) {
        const QList<QLabel*> labels = m_main->statusBar()->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) { return label->text() == text; });
    };
    db::Database other;
    test::attachThroughServerAs(other, m_install->home() + QStringLiteral("/DB/QEL.FDB"),
                                test::serverLogin(QStringLiteral("WARTEN")));
    db::Transaction holding(other);
    db::Statement(holding, "update T_VERBAND set NAME = 'Gärtnerverband Süd' where ID_VB = 1").execute();
    ASSERT_TRUE(runUntil([] { return QGuiApplication::overrideCursor() == nullptr; }, Deadline));

    QStringList seenOnRetry;
    int attempts = 0;
    bool conflict = false;
    try {
        RunBookingWork(m_dm->IB(), [&](db::Transaction& t) {
            if (++attempts == 2) {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                seenOnRetry << QString::number(cursor ? int(cursor->shape()) : -1)
                            << (shown(waiting) ? QStringLiteral("Text") : QStringLiteral("kein Text"));
            }
            db::Statement(t, "update T_VERBAND set NAME = 'Gärtnerverband Nord' where ID_VB = 1").execute();
        });
    } catch (const DbError& e) {
        conflict = e.isConflict();
    }
    EXPECT_TRUE(conflict);
    EXPECT_EQ(seenOnRetry, (QStringList{QString::number(int(Qt::WaitCursor)), QStringLiteral("Text")}));
    EXPECT_TRUE(runUntil([] { return QGuiApplication::overrideCursor() == nullptr; }, 100));
    EXPECT_TRUE(runUntil([&] { return !shown(waiting); }, 2 * ServerWaitNotice::LingerMs + 200));
    holding.rollback();
}

// The light asks as the seat's own login: one that is neither SYSDBA nor the database's owner
// is answered like theirs, and a login the server refuses counts as no answer.
TEST(ServerWatchLogin, ASeatsOwnLoginIsAnsweredAndARefusedOneIsNot)
{
    QEL_SKIP_WITHOUT_TEST_SERVER();
    test::TestDatabase file;
    file.db().detach();
    db::Database seat;
    test::attachThroughServerAs(seat, file.path(), test::serverLogin(QStringLiteral("Lampe")));
    struct Case {
        const char* name;
        QString password;
        bool answers;
    };
    for (const Case& c : {Case{"own login", seat.params().password, true},
                          Case{"wrong password", QStringLiteral("falsch"), false}}) {
        SCOPED_TRACE(c.name);
        db::ServiceTarget target;
        target.embedded = false;
        target.host = test::serverAddress();
        target.user = seat.params().user;
        target.password = c.password;
        db::ServerWatch watch(target, std::chrono::milliseconds(100), ConnectionLamp::Patience);
        int told = 0;
        watch.answersChanged = [&](bool) { ++told; };
        watch.start();
        // No second question while one is unanswered: from the third on, two were answered.
        ASSERT_TRUE(runUntil([&] { return watch.questionsAsked() >= 3; }, Deadline)) << "the timer asks";
        EXPECT_EQ(watch.answers(), c.answers);
        EXPECT_EQ(told, c.answers ? 0 : 1);
    }
}

// Embedded databases are this process: no timer asks, and their work is no wait for a server.
TEST(EmbeddedLamp, NoTimerAsksAndEmbeddedWorkShowsNoWait)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    QTemporaryDir root;
    StartedWindow seat(root.filePath(QStringLiteral("home")), root.filePath(QStringLiteral("user")));
    ASSERT_TRUE(seat.started);
    TfMain* main = seat.main.get();
    EXPECT_TRUE(main->databaseLampOn());
    EXPECT_FALSE(main->connectionLamp().isWatching());
    ASSERT_TRUE(runUntil([] { return QGuiApplication::overrideCursor() == nullptr; }, Deadline));
    const bool waitShown = UnitOfWork::read(seat.dm->IB(), [](db::Transaction& t) {
        db::Statement(t, "select 1 from RDB$DATABASE").open();
        return QGuiApplication::overrideCursor() != nullptr;
    });
    EXPECT_FALSE(waitShown);
}

} // namespace
} // namespace qel
