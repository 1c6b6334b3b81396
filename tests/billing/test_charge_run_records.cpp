// The charge runs that commit as they go are recorded while they run: a second seat cannot start
// the same run meanwhile, a run cut off halfway (the program killed: a child process here) is
// told and keeps the invoice run from billing half computed charges until a complete run has
// cleared it; the same for the federation's run over its clubs.

#include "BillingTestSupport.h"
#include "ChildProcess.h"
#include "TestAppContext.h"
#include "TestInstallation.h"

#include "billing/ChargeRunRecords.h"
#include "billing/ClubCharges.h"
#include "billing/InvoiceWriter.h"
#include "billing/charges/ChargeEngine.h"
#include "billing/ui/ChargeRuns.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QDate>
#include <QThread>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace qel {
namespace {

constexpr int Members = 60;
constexpr int Year = 2024;
const QDate Today(2024, 11, 20);

const char* const kChildDatabase = "QEL_CHARGE_RUN_DATABASE";

// A club of 60 members, each with a contribution whose quantity the run sets from 0 to 1.
void clubToCompute(test::BillingData& data, db::Database& database)
{
    data.club(1);
    ExecuteIBSQL(database, QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR) values (1, ?)"), {Year});
    for (int m = 1; m <= Members; ++m) {
        data.member(m, 1);
        data.memberCharge(m, Year, 1000, "0", "30");
    }
}

int computed(db::Database& database)
{
    return GetIBSQLResult(database, QStringLiteral("N"),
                          QStringLiteral("select count(*) as N from T_MG_SOLL where ID_KA = 1000 and BMENGE = 1"))
        .toInt();
}

QString refusal(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

const QRegularExpression RunningText(
    QStringLiteral("^Die Sollstellungen von KGV 1 2024 werden gerade an .+ \\(.+, seit \\d\\d:\\d\\d\\) berechnet\\.$"));
const QRegularExpression CutOffText(QStringLiteral(
    "^Die Sollstellungsberechnung für KGV 1 2024 wurde am \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d abgebrochen; "
    "bitte erst wiederholen\\.$"));

class ChargeRunRecords : public test::DatabaseTest {
protected:
    ChargeRunRecords() { clubToCompute(data, db()); }

    InvoiceRunResult invoice(db::Database& database)
    {
        InvoiceWriter writer(database, test::keyNumbering());
        return writer.invoiceMembers(1, Year, ChargeScope::Year, Today);
    }

    test::BillingData data{db()};
};

TEST_F(ChargeRunRecords, ARunIsRecordedWhileItRunsAndClearedWhenItWentThrough)
{
    db::Database other;
    other.attach(db().params());
    QList<ChargeRunRecord> seen;
    charges::ChargeRunOptions options;
    options.seat = RunSeat{QStringLiteral("KASSE-2"), QStringLiteral("GÄRTNERIN")};
    options.progress = [&](int done, int) {
        if (done == Members / 2)
            seen = ReadChargeRuns(other);
    };
    const charges::ChargeRunResult result = charges::RecomputeClubCharges(db(), options, 1, Year);
    EXPECT_TRUE(result.ok()) << result.report().toStdString();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].running);
    EXPECT_EQ(seen[0].kind, ChargeRunKind::Members);
    EXPECT_EQ(seen[0].idVe, 1);
    EXPECT_EQ(seen[0].year, Year);
    EXPECT_EQ(seen[0].clubName, QStringLiteral("KGV 1"));
    EXPECT_EQ(RunningRunMessage(seen[0]), QStringLiteral("Die Sollstellungen von KGV 1 2024 werden gerade an KASSE-2 "
                                                         "(GÄRTNERIN, seit %1) berechnet.")
                                              .arg(seen[0].started.toString(QStringLiteral("HH:mm"))));
    EXPECT_TRUE(ReadChargeRuns(other).isEmpty());
    EXPECT_EQ(computed(db()), Members);
}

TEST_F(ChargeRunRecords, ARunEndedEarlyIsCutOffUntilARunOfItsCostTypesWentThrough)
{
    // Cancelled after a third of the members: the others are as they were.
    charges::ChargeRunOptions options;
    int done = 0;
    options.progress = [&](int members, int) { done = members; };
    options.cancelled = [&] { return done >= Members / 3; };
    EXPECT_TRUE(charges::RecomputeClubCharges(db(), options, 1, Year).cancelled);
    const int half = computed(db());
    EXPECT_GT(half, 0);
    EXPECT_LT(half, Members);
    const QStringList told = CutOffRunMessages(db(), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(CutOffText.match(told[0]).hasMatch()) << told[0].toStdString();
    EXPECT_EQ(refusal([&] { invoice(db()); }), told[0]);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF")), 0);

    // A complete run of one cost type does not make good a run of all of them.
    EXPECT_TRUE(charges::RecomputeClubCharges(db(), {}, 1, Year, {2000}).ok());
    EXPECT_EQ(CutOffRunMessages(db(), 1), told);

    // A complete run of all of them does: the invoice run bills every member.
    EXPECT_TRUE(charges::RecomputeClubCharges(db(), {}, 1, Year).ok());
    EXPECT_TRUE(CutOffRunMessages(db()).isEmpty());
    const InvoiceRunResult run = invoice(db());
    EXPECT_EQ(run.invoices(), Members);
    EXPECT_EQ(data.value("S", "select sum(SUMME) as S from T_VE_REKOPF").toMoney(), test::money("1800"));
}

TEST_F(ChargeRunRecords, AnInvoiceRunOfAnotherYearOrClubIsNotHeldUp)
{
    charges::ChargeRunOptions options;
    options.cancelled = [] { return true; };
    charges::RecomputeClubCharges(db(), options, 1, Year);
    ASSERT_EQ(CutOffRunMessages(db()).size(), 1);
    InvoiceWriter writer(db(), test::keyNumbering());
    EXPECT_EQ(refusal([&] { writer.invoiceMembers(1, Year + 1, ChargeScope::Year, Today); }), QString());
    EXPECT_EQ(refusal([&] { writer.invoiceMembers(2, Year, ChargeScope::Year, Today); }), QString());
    // All open charges up to a later year include the year cut off.
    EXPECT_TRUE(CutOffText.match(refusal([&] { writer.invoiceMembers(1, Year + 1, ChargeScope::UpToYear, Today); }))
                    .hasMatch());
}

TEST_F(ChargeRunRecords, TheFederationsRunOverItsClubsIsRecordedAlike)
{
    data.club(2);
    ExecuteIBSQL(db(), "insert into T_ABRVORG_VB (ID_VB, JAHR) values (1, ?)", {Year});
    for (int ve : {1, 2})
        data.clubCharge(ve, Year, 6000, "1", "25");
    // Cancelled after the first club.
    RecomputeAllClubs(db(), Year, {}, {}, [](int done, int) { return done == 0; });
    const QStringList told = CutOffRunMessages(db(), 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Die Sollstellungsberechnung für alle Vereine 2024 wurde am "
                                                  "\\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d abgebrochen; bitte erst "
                                                  "wiederholen\\.$"))
                    .match(told[0])
                    .hasMatch())
        << told[0].toStdString();
    InvoiceWriter writer(db(), test::keyNumbering());
    EXPECT_EQ(refusal([&] { writer.invoiceClubs(Year, ChargeScope::Year, Today); }), told[0]);
    EXPECT_TRUE(CutOffRunMessages(db(), 1).isEmpty()) << "the club's own member runs are not concerned";

    EXPECT_FALSE(RecomputeAllClubs(db(), Year, {}).stopped);
    EXPECT_TRUE(CutOffRunMessages(db()).isEmpty());
    EXPECT_EQ(writer.invoiceClubs(Year, ChargeScope::Year, Today).invoices(), 2);
}

// --- Two seats through the server ---------------------------------------------------------------

class ChargeRunSeats : public ChargeRunRecords {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        db().detach();
        for (db::Database* seat : {&seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
    }

    db::Database seatA, seatB;
};

TEST_F(ChargeRunSeats, ASecondSeatCannotStartTheRunNorInvoiceWhileItRuns)
{
    QString secondRun, secondInvoice;
    charges::ChargeRunOptions options;
    options.progress = [&](int done, int) {
        if (done != Members / 2)
            return;
        secondRun = refusal([&] { charges::RecomputeClubCharges(seatB, {}, 1, Year); });
        secondInvoice = refusal([&] { invoice(seatB); });
    };
    EXPECT_TRUE(charges::RecomputeClubCharges(seatA, options, 1, Year).ok());
    EXPECT_TRUE(RunningText.match(secondRun).hasMatch()) << secondRun.toStdString();
    EXPECT_EQ(secondInvoice, secondRun);
    // Refused, seat B left nothing recorded; once seat A is through, B invoices the club whole.
    EXPECT_TRUE(ReadChargeRuns(seatB).isEmpty());
    EXPECT_EQ(invoice(seatB).invoices(), Members);
}

// --- A run killed halfway -------------------------------------------------------------------------

TEST_F(ChargeRunRecords, ARunKilledHalfwayIsToldAtTheNextStartAndHoldsTheInvoiceRunUntilARerun)
{
    const db::ConnectParams params = db().params();
    db().detach();  // the child opens the file embedded, alone
    QProcess child;
    QByteArray output;
    const bool reached = test::StartChildUntil(child, QStringLiteral("KilledChargeRunChild.ComputesUntilKilled"),
                                               {qMakePair(QString::fromLatin1(kChildDatabase), params.database)},
                                               "MARKE ERREICHT", output);
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(reached) << output.toStdString();

    db().attach(params);
    // Part of the club computed, the rest as it was.
    const int half = computed(db());
    EXPECT_GT(half, 0);
    EXPECT_LT(half, Members);

    // The next start says so.
    test::TestAppContext context(db());
    TellCutOffChargeRuns(context);
    ASSERT_EQ(context.scriptedPrompter().messages().size(), 1);
    const ScriptedPrompter::Message told = context.scriptedPrompter().lastMessage();
    EXPECT_EQ(told.kind, ScriptedPrompter::MessageKind::Warning);
    EXPECT_TRUE(CutOffText.match(told.text).hasMatch()) << told.text.toStdString();

    // The invoice run refuses; a complete rerun clears the record and the club is billed whole.
    EXPECT_EQ(refusal([&] { invoice(db()); }), told.text);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF")), 0);
    EXPECT_TRUE(charges::RecomputeClubCharges(db(), {}, 1, Year).ok());
    context.scriptedPrompter().clear();
    TellCutOffChargeRuns(context);
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
    EXPECT_EQ(invoice(db()).invoices(), Members);
    EXPECT_EQ(data.value("S", "select sum(SUMME) as S from T_VE_REKOPF").toMoney(), test::money("1800"));
}

// The child of the test above: computes the club, slowly enough that some of it is committed,
// and waits to be killed in the middle.
TEST(KilledChargeRunChild, ComputesUntilKilled)
{
    const QString database = qEnvironmentVariable(kChildDatabase);
    if (database.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess des Abbruchtests sinnvoll.";
    db::Database connection;
    db::ConnectParams params;
    params.database = database;
    connection.attach(params);
    charges::ChargeRunOptions options;
    options.progress = [](int done, int) {
        if (done == Members / 3)
            QThread::msleep(400);  // the slice of the members so far is committed after the next one
        if (done == Members / 2)
            test::TellParentAndWait("MARKE ERREICHT");
    };
    charges::RecomputeClubCharges(connection, options, 1, Year);
    ADD_FAILURE() << "not killed";
}

} // namespace
} // namespace qel
