// A takeover run commits step by step; a run cut off (the program killed: a child process here)
// left its earlier steps taken over and the later ones not, and nothing said so. It is recorded
// while it runs: the takeover window names a run that ended before its last step, with the step
// it reached and the steps missing, until a run that goes through them has made it good; a run
// the user cancelled or that failed is told as it ends and leaves no record. A run going on at
// another seat (a login of its own) is named so and refuses a second start.

#include "ChildProcess.h"
#include "TakeoverTest.h"
#include "TestAppContext.h"
#include "TestInstallation.h"

#include "exchange/takeover/TakeoverRunMark.h"
#include "exchange/ui/TfWUPImport.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qel::exchange {
namespace {

const char* const kChildDatabase = "QEL_TAKEOVER_RUN_DATABASE";
const char* const kChildSource = "QEL_TAKEOVER_RUN_SOURCE";

// The steps of federation, clubs and catalogs, cut off after "Vereine": "Abrechnungseinstellungen
// Verband" on are missing.
const QString CutOffNotice = QStringLiteral(
    "^Die WUP-Übernahme vom \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d \\(.+, .+\\) endete im Schritt „Abrechnungseinstellungen "
    "Verband“, ohne abgebrochen worden oder gescheitert zu sein; die Schritte davor sind übernommen\\. Nicht übernommen: "
    "„Abrechnungseinstellungen Verband“, „Abrechnungseinstellungen Verein“, „Verpächter“, „Flurstücke“, „VB-Vorstände“, "
    "„VE-Vorstände“\\. Führen Sie diese Schritte erneut aus, dann ist die Übernahme vollständig\\.$");

// Thrown by a step's hook: the run ends there as if the program had been ended.
struct CutOff {};

class TakeoverRunMarks : public TakeoverTest {
protected:
    int rowsOf(const char* table) { return one(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(); }
};

TEST_F(TakeoverRunMarks, ARunKilledAfterAMiddleStepIsNamedInTheWindowAndASecondRunCompletesIt)
{
    addClubWithMember();
    const db::ConnectParams params = db().params();
    db().detach(); // the child opens the file embedded, alone
    QProcess child;
    QByteArray output;
    const bool reached = test::StartChildUntil(child, QStringLiteral("KilledTakeoverChild.RunsUntilKilled"),
                                               {qMakePair(QString::fromLatin1(kChildDatabase), params.database),
                                                qMakePair(QString::fromLatin1(kChildSource), m_folder.path())},
                                               "MARKE ERREICHT", output);
    child.kill(); // SIGKILL: nothing of the child ends in order
    child.waitForFinished(10000);
    ASSERT_TRUE(reached) << output.toStdString();
    db().attach(params);

    // The steps up to "Vereine" are committed, the later ones not.
    EXPECT_EQ(rowsOf("T_VEREINE"), 3);
    EXPECT_EQ(rowsOf("T_VERPACHT"), 0);
    EXPECT_EQ(rowsOf("T_VB_VORSTAND"), 0);
    const QList<TakeoverRunRecord> runs = ReadTakeoverRuns(db());
    ASSERT_EQ(runs.size(), 1);
    EXPECT_FALSE(runs[0].running);
    EXPECT_EQ(runs[0].done.size(), 8);

    // The window names it, with the step it reached and the steps missing.
    test::TestAppContext context(db());
    context.state().vVerband = true;
    context.state().gjahr = 2012;
    {
        TfWUPImport window(context);
        EXPECT_FALSE(window.runNotice()->isHidden());
        EXPECT_TRUE(QRegularExpression(CutOffNotice).match(window.runNotice()->text()).hasMatch())
            << window.runNotice()->text().toStdString();

        // Running the missing steps again completes it: the notice and the record are gone.
        window.sourceFolderEdit()->setText(m_folder.path());
        window.clublessEdit()->setText(QStringLiteral("99"));
        for (const int step : runs[0].missing())
            window.stepList()->item(step)->setCheckState(Qt::Checked);
        context.scriptedPrompter().expectQuestion(Prompter::Answer::Yes);
        window.convert();
        EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
        EXPECT_TRUE(window.runNotice()->isHidden()) << window.runNotice()->text().toStdString();
    }
    EXPECT_TRUE(ReadTakeoverRuns(db()).isEmpty());
    EXPECT_EQ(rowsOf("T_WUP_LAUF_SPERREN"), 0) << "every lock row went with its run";
    EXPECT_GT(rowsOf("T_VERPACHT"), 0);
    EXPECT_GT(rowsOf("T_VB_VORSTAND"), 0);
    TfWUPImport again(context);
    EXPECT_TRUE(again.runNotice()->isHidden());
}

// The child of the test above: runs the steps of federation, clubs and catalogs and waits to be
// killed once "Vereine" is committed.
TEST(KilledTakeoverChild, RunsUntilKilled)
{
    const QString database = qEnvironmentVariable(kChildDatabase);
    if (database.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess des Abbruchtests sinnvoll.";
    db::Database connection;
    db::ConnectParams params;
    params.database = database;
    connection.attach(params);
    TakeoverSettings settings;
    settings.sourceFolder = qEnvironmentVariable(kChildSource);
    settings.clublessNumber = QStringLiteral("99");
    settings.businessYear = 2012;
    RunTakeover(connection, settings, federationAndClubSteps(), {}, [](int step) {
        if (step == stepIndex(QStringLiteral("Vereine")))
            test::TellParentAndWait("MARKE ERREICHT");
    });
    ADD_FAILURE() << "not killed";
}

// How runs end and what stays recorded: a run through or the user's cancel or a failure leave
// nothing; one cut off (here ended by its step hook) stays until later runs went through every
// step it lacks, each counting for the steps it went through.
TEST_F(TakeoverRunMarks, OnlyARunCutOffStaysRecordedUntilItsMissingStepsRanAgain)
{
    const QStringList steps{QStringLiteral("Anreden"), QStringLiteral("Vereine"), QStringLiteral("Verpächter")};
    QList<int> chosen;
    for (const QString& caption : steps)
        chosen << stepIndex(caption);
    const struct {
        const char* what;
        std::function<void(const QString& step, int row)> afterRow;
        TakeoverOutcome outcome; // when not cut off
        bool cutOff;
    } cases[] = {
        {"through", {}, TakeoverOutcome::Finished, false},
        {"cancelled", [this](const QString& step, int) { m_cancel = m_cancel || step == QStringLiteral("Vereine"); },
         TakeoverOutcome::Cancelled, false},
        {"failed",
         [](const QString& step, int) {
             if (step == QStringLiteral("Vereine"))
                 throw Error(QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen."));
         },
         TakeoverOutcome::Failed, false},
        {"cut off after Vereine", {}, TakeoverOutcome::Finished, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_cancel = false;
        m_view.afterRow = c.afterRow;
        if (c.cutOff) {
            EXPECT_THROW(run(chosen, [](int step) {
                             if (step == stepIndex(QStringLiteral("Vereine")))
                                 throw CutOff();
                         }),
                         CutOff);
        } else {
            EXPECT_EQ(run(chosen), c.outcome);
        }
        const QList<TakeoverRunRecord> runs = ReadTakeoverRuns(db());
        ASSERT_EQ(runs.size(), c.cutOff ? 1 : 0);
        EXPECT_EQ(rowsOf("T_WUP_LAUF_SPERREN"), c.cutOff ? 1 : 0);
        if (c.cutOff) {
            EXPECT_FALSE(runs[0].running);
            EXPECT_EQ(runs[0].missing(), QList<int>{stepIndex(QStringLiteral("Verpächter"))});
            EXPECT_TRUE(CutOffTakeoverMessage(runs[0]).contains(
                QStringLiteral("endete im Schritt „Verpächter“, ohne abgebrochen worden oder gescheitert zu sein; die Schritte "
                               "davor sind übernommen. Nicht übernommen: „Verpächter“.")))
                << CutOffTakeoverMessage(runs[0]).toStdString();
        }
    }

    // A run of other steps leaves the record, one of the step it lacks makes it good.
    m_view.afterRow = {};
    ASSERT_EQ(run(QStringList{QStringLiteral("Anreden")}), TakeoverOutcome::Finished);
    EXPECT_EQ(ReadTakeoverRuns(db()).size(), 1);
    ASSERT_EQ(run(QStringList{QStringLiteral("Verpächter")}), TakeoverOutcome::Finished);
    EXPECT_TRUE(ReadTakeoverRuns(db()).isEmpty());
    EXPECT_EQ(rowsOf("T_WUP_LAUF_SPERREN"), 0);

    // Cut off after its first step; later runs go through its missing steps one at a time, a
    // cancelled one counting for what it committed before the cancel.
    EXPECT_THROW(run(chosen, [](int step) {
                     if (step == stepIndex(QStringLiteral("Anreden")))
                         throw CutOff();
                 }),
                 CutOff);
    ASSERT_EQ(ReadTakeoverRuns(db()).size(), 1);
    EXPECT_EQ(ReadTakeoverRuns(db())[0].missing(),
              (QList<int>{stepIndex(QStringLiteral("Vereine")), stepIndex(QStringLiteral("Verpächter"))}));
    m_view.afterRow = [this](const QString& step, int) { m_cancel = m_cancel || step == QStringLiteral("Verpächter"); };
    ASSERT_EQ(run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Verpächter")}), TakeoverOutcome::Cancelled);
    m_view.afterRow = {};
    m_cancel = false;
    const QList<TakeoverRunRecord> left = ReadTakeoverRuns(db());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].missing(), QList<int>{stepIndex(QStringLiteral("Verpächter"))});
    EXPECT_TRUE(CutOffTakeoverMessage(left[0]).contains(
        QStringLiteral("endete im Schritt „Vereine“, ohne abgebrochen worden oder gescheitert zu sein; die Schritte davor "
                       "sind übernommen. Nicht übernommen: „Verpächter“.")))
        << CutOffTakeoverMessage(left[0]).toStdString();
    ASSERT_EQ(run(QStringList{QStringLiteral("Verpächter")}), TakeoverOutcome::Finished);
    EXPECT_TRUE(ReadTakeoverRuns(db()).isEmpty());
    EXPECT_EQ(rowsOf("T_WUP_LAUF_SPERREN"), 0);
}

class TakeoverRunLogins : public TakeoverTest {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        TakeoverTest::SetUp();
        db().detach();
        test::attachThroughServerAs(seatA, m_database.path(), loginA);
        test::attachThroughServerAs(seatB, m_database.path(), loginB);
    }

    const QString loginA = test::serverLogin(QStringLiteral("UEBERNAHME_A"));
    const QString loginB = test::serverLogin(QStringLiteral("UEBERNAHME_B"));
    db::Database seatA, seatB;
};

// Seat B does not see A's attachment in the monitoring tables; it is told of A's run all the same,
// cannot start one meanwhile, and names it cut off once A's connection is gone.
TEST_F(TakeoverRunLogins, ARunAtOneLoginIsNamedToTheOtherRunningOrCutOff)
{
    const QRegularExpression running(QStringLiteral("^Die WUP-Übernahme läuft gerade an .+ \\(.+, seit \\d\\d:\\d\\d Uhr\\)\\.$"));
    {
        TakeoverRunMark mark(seatA, {stepIndex(QStringLiteral("Anreden")), stepIndex(QStringLiteral("Vereine"))},
                             QStringLiteral("KASSE_A"));
        const QStringList told = TakeoverRunMessages(seatB);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(running.match(told[0]).hasMatch()) << told[0].toStdString();
        QStringList refusals;
        TakeoverView view;
        view.error = [&](const QString& line) { refusals << line; };
        EXPECT_EQ(RunTakeover(seatB, m_settings, {stepIndex(QStringLiteral("Anreden"))}, view), TakeoverOutcome::Failed);
        EXPECT_EQ(refusals, told);
        mark.stepPassed(stepIndex(QStringLiteral("Anreden")));
        // A's seat ends without finishing the run.
    }
    seatA.detach();
    const QList<TakeoverRunRecord> runs = ReadTakeoverRuns(seatB);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_FALSE(runs[0].running);
    EXPECT_EQ(runs[0].user, QStringLiteral("KASSE_A"));
    EXPECT_TRUE(CutOffTakeoverMessage(runs[0]).contains(QStringLiteral("endete im Schritt „Vereine“")));

    // B's run of the step it lacks makes it good.
    QStringList errorsAtB;
    TakeoverView view;
    view.error = [&](const QString& line) { errorsAtB << line; };
    EXPECT_EQ(RunTakeover(seatB, m_settings, {stepIndex(QStringLiteral("Vereine"))}, view), TakeoverOutcome::Finished)
        << errorsAtB.join(u'\n').toStdString();
    EXPECT_TRUE(ReadTakeoverRuns(seatB).isEmpty());
}

} // namespace
} // namespace qel::exchange
