// The charge runs that commit as they go are recorded while they run: a second seat cannot start
// the same run meanwhile, a run cut off halfway (the program killed: a child process here) is
// told and keeps the invoice run and the forms' invoice commands from billing half computed
// charges until a complete run has cleared it; the same for the federation's run over its
// clubs. Seats with logins of their own, neither SYSDBA nor the owner, see each other's runs
// alike.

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
const char* const kChildLogin = "QEL_CHARGE_RUN_LOGIN"; // set: through the test server as this login
const char* const kChildKind = "QEL_CHARGE_RUN_KIND";   // "V": the federation's run over its clubs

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

// --- Two logins through the server --------------------------------------------------------------
// Each login is neither SYSDBA nor the owner: the monitoring tables show it its own attachments
// only, and it has the rights an administrator gives the program's users.

// The two runs that record themselves: a club's member charges and the federation's charges of
// its clubs, each with its invoice run and the texts that name them.
struct RecordedRun {
    const char* name;
    ChargeRunKind kind;
    // Runs the whole run at `seat`, calling `midway` once in its middle; whether it went through.
    std::function<bool(db::Database& seat, const std::function<void()>& midway)> run;
    std::function<InvoiceRunResult(db::Database& seat)> invoice;
    int invoices; // what the invoice run writes once the charges are whole
    QString running;
    QString cutOff;
};

const QString RunningAt = QStringLiteral(" werden gerade an .+ \\(.+, seit \\d\\d:\\d\\d\\) berechnet\\.$");
const QString CutOffAt = QStringLiteral(" wurde am \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d abgebrochen; bitte erst wiederholen\\.$");

const RecordedRun RecordedRuns[] = {
    {"member charges of a club", ChargeRunKind::Members,
     [](db::Database& seat, const std::function<void()>& midway) {
         charges::ChargeRunOptions options;
         options.progress = [&](int done, int) {
             if (done == Members / 2)
                 midway();
         };
         return charges::RecomputeClubCharges(seat, options, 1, Year).ok();
     },
     [](db::Database& seat) {
         return InvoiceWriter(seat, test::keyNumbering()).invoiceMembers(1, Year, ChargeScope::Year, Today);
     },
     Members, QStringLiteral("^Die Sollstellungen von KGV 1 2024") + RunningAt,
     QStringLiteral("^Die Sollstellungsberechnung für KGV 1 2024") + CutOffAt},
    {"the federation's charges of its clubs", ChargeRunKind::Clubs,
     [](db::Database& seat, const std::function<void()>& midway) {
         return !RecomputeAllClubs(seat, Year, {}, {}, [&](int done, int) {
                     if (done == 1)
                         midway();
                     return true;
                 }).stopped;
     },
     [](db::Database& seat) { return InvoiceWriter(seat, test::keyNumbering()).invoiceClubs(Year, ChargeScope::Year, Today); },
     2, QStringLiteral("^Die Sollstellungen von allen Vereinen 2024") + RunningAt,
     QStringLiteral("^Die Sollstellungsberechnung für alle Vereine 2024") + CutOffAt},
};

bool matches(const QString& pattern, const QString& text)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}

class ChargeRunLogins : public ChargeRunRecords {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        // A second club and the federation's charges of both for its run over them.
        data.club(2);
        ExecuteIBSQL(db(), "insert into T_ABRVORG_VB (ID_VB, JAHR) values (1, ?)", {Year});
        for (int ve : {1, 2})
            data.clubCharge(ve, Year, 6000, "1", "25");
        db().detach();
        test::attachThroughServerAs(seatA, m_database.path(), loginA);
        test::attachThroughServerAs(seatB, m_database.path(), loginB);
    }

    const QString loginA = test::serverLogin(QStringLiteral("KASSE_A"));
    const QString loginB = test::serverLogin(QStringLiteral("KASSE_B"));
    db::Database seatA, seatB;
    test::BillingData atB{seatB, 5000}; // rows made and read at seat B
};

TEST_F(ChargeRunLogins, TheSecondLoginIsToldThatTheFirstRunsAndCannotRunNorInvoiceMeanwhile)
{
    // What the run's liveness once hung on: B does not see A's attachment.
    EXPECT_EQ(GetIBSQLResult(seatB, "N", "select count(*) as N from MON$ATTACHMENTS where MON$USER = ?", {loginA}).toInt(), 0);
    for (const RecordedRun& path : RecordedRuns) {
        SCOPED_TRACE(path.name);
        QString secondRun, secondInvoice;
        QList<ChargeRunRecord> seen;
        const bool whole = path.run(seatA, [&] {
            secondRun = refusal([&] { path.run(seatB, [] {}); });
            secondInvoice = refusal([&] { path.invoice(seatB); });
            seen = ReadChargeRuns(seatB);
        });
        EXPECT_TRUE(whole);
        EXPECT_TRUE(matches(path.running, secondRun)) << secondRun.toStdString();
        EXPECT_EQ(secondInvoice, secondRun);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_TRUE(seen[0].running);
        EXPECT_EQ(seen[0].kind, path.kind);
        // A's run went through and removed its record; B refused recorded nothing and now invoices whole.
        EXPECT_TRUE(ReadChargeRuns(seatB).isEmpty());
        EXPECT_EQ(path.invoice(seatB).invoices(), path.invoices);
        EXPECT_TRUE(ReadChargeRuns(seatA).isEmpty());
    }
    EXPECT_EQ(atB.count(QStringLiteral("T_VE_REKOPF")), Members);
    EXPECT_EQ(atB.count(QStringLiteral("T_VB_REKOPF")), 2);
    EXPECT_EQ(atB.count(QStringLiteral("T_SOLL_LAUF_SPERREN")), 0) << "every lock row went with its run";
}

TEST_F(ChargeRunLogins, ARunOfOneLoginKilledHalfwayIsNamedToTheOtherAtOnce)
{
    for (const RecordedRun& path : RecordedRuns) {
        SCOPED_TRACE(path.name);
        QProcess child;
        QByteArray output;
        const bool reached = test::StartChildUntil(
            child, QStringLiteral("KilledChargeRunChild.ComputesUntilKilled"),
            {qMakePair(QString::fromLatin1(kChildDatabase), m_database.path()), qMakePair(QString::fromLatin1(kChildLogin), loginA),
             qMakePair(QString::fromLatin1(kChildKind), path.kind == ChargeRunKind::Clubs ? QStringLiteral("V") : QStringLiteral("M"))},
            "MARKE ERREICHT", output);
        // While the child runs, B is told so.
        EXPECT_TRUE(matches(path.running, refusal([&] { path.invoice(seatB); })));
        child.kill(); // SIGKILL: the child's connection is cut, nothing of it ends in order
        child.waitForFinished(10000);
        ASSERT_TRUE(reached) << output.toStdString();

        // The server let go of the child's lock with its connection: B names the run cut off.
        const QStringList told = CutOffRunMessages(seatB);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(matches(path.cutOff, told[0])) << told[0].toStdString();
        test::TestAppContext context(seatB);
        TellCutOffChargeRuns(context);
        ASSERT_EQ(context.scriptedPrompter().messages().size(), 1);
        EXPECT_EQ(context.scriptedPrompter().lastMessage().text, told[0]);
        EXPECT_EQ(refusal([&] { path.invoice(seatB); }), told[0]);

        // B's complete rerun makes it good: nothing is told any more and the invoice run bills all.
        EXPECT_TRUE(path.run(seatB, [] {}));
        EXPECT_TRUE(CutOffRunMessages(seatB).isEmpty());
        EXPECT_EQ(path.invoice(seatB).invoices(), path.invoices);
    }
}

// The member and club forms' commands that invoice charges by key refuse the charges of a club
// and year whose run was cut off at another login's seat, into a new invoice or an existing one;
// charges of another year (and, for a club's member run, of another club) are billed, with the
// year given as the invoice's billing year.
TEST_F(ChargeRunLogins, TheFormsInvoiceCommandsRefuseChargesOfTheCutClubAndYear)
{
    atB.member(201, 2);
    struct Case {
        const char* name;
        InvoiceLevel level;
        ChargeRunKind kind;
        int idVe; // whose run is cut
        std::function<qint64(test::BillingData&, int year)> charge; // a charge of recipient 1 in `year`
        std::function<qint64(test::BillingData&)> otherClubsCharge;
        bool otherClubHeldUp;
    };
    const Case cases[] = {
        {"member form", InvoiceLevel::Member, ChargeRunKind::Members, 1,
         [](test::BillingData& d, int year) { return d.memberCharge(1, year, 2000, "1", "12.5"); },
         [](test::BillingData& d) { return d.memberCharge(201, Year, 2000, "1", "12.5"); }, false},
        {"club form", InvoiceLevel::Club, ChargeRunKind::Clubs, 0,
         [](test::BillingData& d, int year) { return d.clubCharge(1, year, 6100, "2", "10"); },
         [](test::BillingData& d) { return d.clubCharge(2, Year, 6100, "2", "10"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 cut = c.charge(atB, Year), later = c.charge(atB, Year + 1), other = c.otherClubsCharge(atB);
        { ChargeRunMark run(seatA, c.kind, c.idVe, Year, {}, RunSeat{QStringLiteral("KASSE-1"), loginA}); } // ended early
        const QStringList told = CutOffRunMessages(seatB);
        ASSERT_EQ(told.size(), 1);
        const QString header = invoiceTables(c.level).header;
        const int before = atB.count(header);

        InvoiceWriter writer(seatB, test::keyNumbering());
        EXPECT_EQ(refusal([&] { writer.invoiceCharges(c.level, 1, {later, cut}, Today, Year); }), told[0]);
        const InvoiceResult empty = writer.writeEmptyInvoice(c.level, 1, Today, Year);
        ASSERT_TRUE(empty.written()) << empty.message.toStdString();
        EXPECT_EQ(refusal([&] { writer.addToInvoice(c.level, empty.idRe, {cut}); }), told[0]);
        EXPECT_EQ(atB.chargeRenr(cut, invoiceTables(c.level).charges), QString());
        EXPECT_EQ(refusal([&] { writer.invoiceCharges(c.level, c.level == InvoiceLevel::Member ? 201 : 2, {other}, Today, Year); })
                      .isEmpty(),
                  !c.otherClubHeldUp);

        // Another year is not held up, and the invoice bills the year it is given.
        const InvoiceResult next = writer.invoiceCharges(c.level, 1, {later}, Today, Year + 1);
        ASSERT_TRUE(next.written()) << next.message.toStdString();
        EXPECT_EQ(atB.value("J", QStringLiteral("select ABR_JAHR as J from %1 where ID_RE = ?").arg(header), {next.idRe}).toString(),
                  QStringLiteral("2025"));

        // A complete run at B makes the year good: the cut charge goes into the existing invoice.
        ChargeRunMark(seatB, c.kind, c.idVe, Year, {}, ThisSeat()).complete();
        EXPECT_TRUE(CutOffRunMessages(seatB).isEmpty());
        const InvoiceResult added = writer.addToInvoice(c.level, empty.idRe, {cut});
        EXPECT_TRUE(added.written()) << added.message.toStdString();
        EXPECT_EQ(atB.count(header), before + 2 + (c.otherClubHeldUp ? 0 : 1));
    }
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

// The child of the tests above and below: computes the club (or, with kind "V", the federation's
// clubs), slowly enough that some of it is committed, and waits to be killed in the middle.
TEST(KilledChargeRunChild, ComputesUntilKilled)
{
    const QString database = qEnvironmentVariable(kChildDatabase);
    if (database.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess des Abbruchtests sinnvoll.";
    db::Database connection;
    if (const QString login = qEnvironmentVariable(kChildLogin); !login.isEmpty()) {
        test::attachThroughServerAs(connection, database, login);
    } else {
        db::ConnectParams params;
        params.database = database;
        connection.attach(params);
    }
    if (qEnvironmentVariable(kChildKind) == QLatin1String("V")) {
        RecomputeAllClubs(connection, Year, {}, {}, [](int done, int) {
            if (done == 1)
                test::TellParentAndWait("MARKE ERREICHT");
            return true;
        });
    } else {
        charges::ChargeRunOptions options;
        options.progress = [](int done, int) {
            if (done == Members / 3)
                QThread::msleep(400);  // the slice of the members so far is committed after the next one
            if (done == Members / 2)
                test::TellParentAndWait("MARKE ERREICHT");
        };
        charges::RecomputeClubCharges(connection, options, 1, Year);
    }
    ADD_FAILURE() << "not killed";
}

} // namespace
} // namespace qel
