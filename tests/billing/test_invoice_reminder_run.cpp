// Reminders from the invoice list on a real database: one letter per recipient with the fee
// on its first invoice, the date on all, a rerun charging no second fee, the fee from the
// right cost-type row, and a letter that cannot be made leaving its invoices unchanged.

#include "InvoiceRunFixture.h"
#include "PdfReadBack.h"

#include "billing/InvoiceMarks.h"
#include "billing/MemberInvoices.h"
#include "billing/ReminderRun.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/controls/DateEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using test::money;

// The reminder date the fixture's date prompt answers with. Every MDAT1 and MDAT2 check compares
// against it, and the due cases below count their days back from it.
const QDate ReminderDay(2024, 4, 2);

class InvoiceReminderRun : public test::InvoiceRunFixture {
protected:
    // Each run that asks for a reminder date gets ReminderDay, so no test has to script that
    // answer.
    InvoiceReminderRun() { context.dateAnswer = ReminderDay; }

    // Adds a 2024 cost-type row in T_VE_SOLL for one club, one BEZUG and one ID_KA. In these tests
    // 6200 carries the first fee and 6210 the second, "M" is used for member runs and "V" for club
    // runs.
    void feeRow(int club, int idKa, const char* bezug, const char* fee, const char* account)
    {
        // Static, so the counter is shared by every fixture instance in the process and is never
        // reset. ID_SOLL values start at 9001 and keep rising across tests, so repeated calls
        // never reuse an id.
        static int id = 9000;
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, KONTO, EBETRAG) "
                                          "values (?, ?, 2024, ?, ?, 'Mahngebühr', ?, ?)"),
                     {++id, club, QString::fromLatin1(bezug), idKa, QString::fromLatin1(account), money(fee)});
    }
};

// Three invoices of member 123 and one of member 124. The run goes through twice to show that a
// rerun of the same level charges nothing new.
TEST_F(InvoiceReminderRun, OneLetterPerMemberWithTheFeeOnTheFirstInvoice)
{
    feeRow(7, 6200, "M", "2.50", "4711");
    const qint64 a = openMemberInvoice(123, "10.00");
    const qint64 b = openMemberInvoice(123, "20.00");
    const qint64 c = openMemberInvoice(123, "30.00");
    const qint64 other = openMemberInvoice(124, "5.00");
    TfRechnungen list(context);
    for (int run = 1; run <= 2; ++run) {
        // Cleared on each pass so the size check counts only this pass's previews.
        shown.clear();
        // Marked in the order c, a, b, not in the order they were created, so the fee landing on a
        // cannot come from the marking order.
        markRows(list, {c, a, b, other});
        list.DruckeMahnungen(1, LetterOutput::Preview);
        // Both members' letters arrive in a single preview, hence one entry but at least two
        // pages.
        ASSERT_EQ(shown.size(), 1u) << "one preview with the letters of the run";
        EXPECT_GE(shown.front().pageCount(), 2) << "a letter for each of the two members";
        // The fee on the lowest invoice number only, charged once however often the level runs.
        EXPECT_EQ(header("MAHN1GEB", a).toMoney(), money("2.50")) << "run " << run;
        EXPECT_EQ(header("KONTO_M1", a).toString().trimmed(), QStringLiteral("4711"));
        // 12.50 is 10.00 of positions plus the 2.50 fee, and it is still 12.50 on the second pass,
        // so no second fee was added.
        EXPECT_EQ(header("OSUMME", a).toMoney(), money("12.50"));
        for (qint64 id : {b, c})
            EXPECT_EQ(header("MAHN1GEB", id).toMoney(), Money());
        // Member 124 gets its own letter, so its only invoice carries its own 2.50 fee.
        EXPECT_EQ(header("MAHN1GEB", other).toMoney(), money("2.50"));
        for (qint64 id : {a, b, c, other})
            EXPECT_EQ(header("MDAT1", id).toDate(), ReminderDay);
    }
}

// The letter's open amount of an invoice is what is open of its positions: a first fee that
// was paid is not taken off it again by the second letter, nor shown as owed.
TEST_F(InvoiceReminderRun, ThePaidFirstFeeIsNotTakenOffTheSecondLettersOpenAmount)
{
    // 22.36 with 15 paid on its positions leaves 7.36 open. The first fee of 2.50 is recorded as
    // charged and fully paid, so OSUMME stays at 7.36.
    const qint64 a = openMemberInvoice(123, "22.36");
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set BEZAHLT = 15 where ID_RE = ?"), {a});
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set MAHN1GEB = 2.5, MAHN1BEZ = 2.5, MDAT1 = '2024-03-01', "
                                      "OSUMME = 7.36 where ID_RE = ?"),
                 {a});
    // The letter is built by hand and passed straight to remindRecipient, without the list, with a
    // second fee of 5.00 booked to 4712.
    ReminderLetter letter;
    letter.recipient = 123;
    letter.senderClub = 7;
    letter.invoices = {a};
    letter.fee = {money("5.00"), QStringLiteral("4712")};
    UnitOfWork::run(db(), [&](db::Transaction& t) {
        // Level 2 for a member recipient, run inside one unit of work on the fixture's database.
        remindRecipient(t, context.tempTables(), InvoiceLevel::Member, 2, ReminderDay, letter);
    });
    // 7.36 open plus the 5.00 second fee gives 12.36. The paid 2.50 is neither added again nor
    // subtracted.
    EXPECT_EQ(header("OSUMME", a).toMoney(), money("12.36"));
    // The temporary table holds one row per reminded invoice for the letter: its open amount of
    // positions, and what is still unpaid of each fee.
    const RecordData temp = context.tempTables().readQuery(QStringLiteral("select OSUMME, MAHN2GEB, MAHN1GEB from TEMP"));
    ASSERT_EQ(temp.rows.size(), 1u);
    EXPECT_EQ(temp.rows[0][0].toMoney(), money("7.36"));
    EXPECT_EQ(temp.rows[0][1].toMoney(), money("5.00"));
    EXPECT_EQ(temp.rows[0][2].toMoney(), Money()) << "the paid first fee is not asked for again";
}

// The letter of either level, to a member and to a club, asks for what the reminded invoices
// hold open after the run (their OSUMME): its total and its payment code, whether the first fee
// is unpaid, paid or partly paid, and when a level runs again. Each fee line shows what is
// unpaid of that fee, the open amount what is open of the positions.
TEST_F(InvoiceReminderRun, TheLettersTotalAndCodeAreWhatTheInvoicesHoldOpen)
{
    // The check reads the PDF's text and its QR code, so it is skipped when those tools are
    // missing.
    if (!test::havePdfTools())
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed";
    // With this setting on, the check at the end expects exactly one payment code in each letter.
    context.settings().WriteItem(QStringLiteral("QEL"), QStringLiteral("GIROCODE"), true);
    ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set IBAN = 'DE02120300000000202051' where ID_VE = 7"));
    ExecuteIBSQL(db(), QStringLiteral("update T_VERBAND set IBAN1 = 'DE89370400440532013000'"));
    // Form rows for the club's second-level letter and the federation's first-level letter. The
    // ZZTAGE values are not checked here.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE) "
                                      "values (7, 'Mahnung', 'M2', 10)"));
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE) "
                                      "values (1, 'VMahnung', 'M1', 7)"));
    // Each recipient kind gets 2.50 for the first level and 5.00 for the second. With 20.00 +
    // 15.50 = 35.50 open, a first run shows 38.00 and a second shows 43.00.
    feeRow(7, 6200, "M", "2.50", "4711");
    feeRow(7, 6210, "M", "5.00", "4712");
    feeRow(7, 6200, "V", "2.50", "4801");
    feeRow(7, 6210, "V", "5.00", "4802");

    // A reminder run of a level and the total its letter shows, or a payment on a level's fee.
    struct Step {
        int remind = 0;
        const char* total = nullptr;
        int payFee = 0;
        const char* paid = nullptr;
    };
    const auto remind = [](int level, const char* total) { return Step{level, total, 0, nullptr}; };
    const auto pay = [](int level, const char* amount) { return Step{0, nullptr, level, amount}; };
    // Worked totals for the cases. In the second case, 38.00 − 2.50 paid = 35.50, the level-1
    // rerun adds nothing, and level 2 adds 5.00 to give 40.50. In the third case, 38.00 − 1.00 +
    // 5.00 = 42.00. In the fourth, 43.00 − 2.00 = 41.00, and the rerun of level 2 leaves it there.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"first fee unpaid, each level run twice",
         {remind(1, "38,00"), remind(1, "38,00"), remind(2, "43,00"), remind(2, "43,00")}},
        {"first fee paid, its level run again, then the second",
         {remind(1, "38,00"), pay(1, "2.50"), remind(1, "35,50"), remind(2, "40,50")}},
        {"first fee partly paid", {remind(1, "38,00"), pay(1, "1.00"), remind(2, "42,00")}},
        {"the second fee partly paid, its level run again",
         {remind(1, "38,00"), remind(2, "43,00"), pay(2, "2.00"), remind(2, "41,00")}},
    };
    // Has a trailing slash because it is used both as PDF_Path and as a prefix when removing old
    // files.
    const QString folder = m_outDir.path() + u'/';
    // False reminds a member through T_VE_REKOPF, true reminds a club through T_VB_REKOPF, and
    // each runs every case.
    for (const bool federation : {false, true}) {
        context.state().vVerband = federation;
        const QString table = federation ? QStringLiteral("T_VB_REKOPF") : QStringLiteral("T_VE_REKOPF");
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (federation ? "club recipient, " : "member recipient, ") << c.what);
            // Two invoices of 20.00 and 15.50, the first (lowest number) carries the fees.
            const qint64 a = federation ? openClubInvoice(7, "20.00") : openMemberInvoice(123, "20.00");
            const qint64 b = federation ? openClubInvoice(7, "15.50") : openMemberInvoice(123, "15.50");
            for (size_t i = 0; i < c.steps.size(); ++i) {
                const Step& step = c.steps[i];
                SCOPED_TRACE(testing::Message() << "step " << i + 1);
                if (step.payFee) {
                    // The condition MAHNnGEB > 0 puts the payment only on the invoice that carries
                    // that level's fee, even though both ids are given.
                    ExecuteIBSQL(db(),
                                 QStringLiteral("update %1 set MAHN%2BEZ = ? where ID_RE in (?, ?) and MAHN%2GEB > 0")
                                     .arg(table)
                                     .arg(step.payFee),
                                 {money(step.paid), a, b});
                    // After the direct update, the level's procedure runs on both invoices, before
                    // the next run and its checks read their OSUMME.
                    for (qint64 id : {a, b})
                        ExecuteIBSQL(db(), QStringLiteral("execute procedure %1(?)")
                                               .arg(federation ? QStringLiteral("P_CALC_RESUMME_VB")
                                                               : QStringLiteral("P_CALC_RESUMME_VE")),
                                     {id});
                    continue;
                }
                // Earlier letters are deleted so that the one-file check sees only this run's PDF.
                for (const QString& old : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files))
                    QFile::remove(folder + old);
                {
                    // The list exists only for this run and is gone before the file is read.
                    TfRechnungen list(context);
                    markRows(list, {a, b});
                    module->PDF_Path = folder;
                    list.DruckeMahnungen(step.remind, LetterOutput::File);
                }
                const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
                // If no single file appears, the last prompter message is printed to show why the
                // run stopped.
                ASSERT_EQ(files.size(), 1) << (context.scriptedPrompter().messages().isEmpty()
                                                   ? std::string()
                                                   : context.scriptedPrompter().lastMessage().text.toStdString());
                // The expected total is taken from the database after the run: the OSUMME of both
                // invoices added together.
                const Money open =
                    header("OSUMME", a, federation).toMoney() + header("OSUMME", b, federation).toMoney();
                const QString text = test::pdfText(folder + files.front());
                const QRegularExpressionMatch total =
                    QRegularExpression(QStringLiteral("Zu zahlen\\s+([0-9.]+,[0-9]{2})")).match(text);
                ASSERT_TRUE(total.hasMatch()) << text.toStdString();
                // The total must match both the database sum and the number written in the case,
                // so a wrong OSUMME cannot pass by agreeing with itself.
                EXPECT_EQ(total.captured(1), open.toDisplayString(2));
                EXPECT_EQ(total.captured(1), QString::fromLatin1(step.total));
                // The open invoices line is always 35,50 because it counts only positions,
                // whatever fees were charged or paid.
                EXPECT_TRUE(QRegularExpression(QStringLiteral("Offene Rechnungen\\s+35,50")).match(text).hasMatch())
                    << text.toStdString();
                const QList<QByteArray> codes = test::qrCodesIn(folder + files.front(), m_outDir.path());
                ASSERT_EQ(codes.size(), 1);
                // The payment code holds the same open sum, written with a point as the decimal
                // separator.
                EXPECT_EQ(test::codeAmount(codes.front()), open.toShortString(QLatin1Char('.')));
            }
        }
    }
}

// With no fee row at all the fee is zero, and the run asks before going on.
TEST_F(InvoiceReminderRun, WithoutAnyFeeTheRunAsks)
{
    const qint64 a = openMemberInvoice(123, "10.00");
    {
        TfRechnungen list(context);
        markRows(list, {a});
        // No stops the run: nothing is shown and no reminder date is written.
        context.scriptedPrompter().expectQuestion(Answer::No);
        list.DruckeMahnungen(1, LetterOutput::Preview);
        EXPECT_TRUE(context.scriptedPrompter().questions().contains(QStringLiteral("Mahngebühr = 0\nTrotzdem drucken?")));
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(header("MDAT1", a).isEmpty());
    }
    // Yes: the letters go out with a fee of 0.
    TfRechnungen list(context);
    markRows(list, {a});
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    list.DruckeMahnungen(1, LetterOutput::Preview);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(header("MAHN1GEB", a).toMoney(), Money());
    EXPECT_EQ(header("MDAT1", a).toDate(), ReminderDay);
}

TEST_F(InvoiceReminderRun, ALetterThatCannotBeMadeLeavesNoFeeAndNoDate)
{
    feeRow(7, 6200, "M", "2.50", "4711");
    // The club's reminder form points to a file name that cannot be found, so the letter cannot be
    // made.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REFORM set FORMFILE = 'GIBT_ES_NICHT' where FORMULAR = 'Mahnung'"));
    const qint64 a = openMemberInvoice(123, "10.00");
    TfRechnungen list(context);
    markRows(list, {a});
    list.DruckeMahnungen(1, LetterOutput::Preview);
    // No fee, an unchanged OSUMME of 10.00 and no date show that the invoice is left exactly as it
    // was.
    EXPECT_EQ(header("MAHN1GEB", a).toMoney(), Money());
    EXPECT_EQ(header("OSUMME", a).toMoney(), money("10.00"));
    EXPECT_TRUE(header("MDAT1", a).isEmpty());
    // The message shown to the user names the form file that failed.
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.contains(QStringLiteral("GIBT_ES_NICHT")))
        << context.scriptedPrompter().lastMessage().text.toStdString();
}

// Printed directly, the letters go to the printer chosen before any fee or date is written.
TEST_F(InvoiceReminderRun, ACancelledPrinterChoiceChargesNothingAndAChosenOneGetsEveryLetterOnce)
{
    feeRow(7, 6200, "M", "2.50", "4711");
    const qint64 a = openMemberInvoice(123, "10.00");
    const qint64 b = openMemberInvoice(124, "20.00");
    TfRechnungen list(context);
    int choices = 0;
    bool choose = false;
    // Counts how often a printer is asked for and returns whatever choose holds, so the first run
    // cancels and the second accepts.
    module->setPrinterChooser([&] {
        ++choices;
        return choose;
    });
    markRows(list, {a, b});
    // The choice is cancelled, so nothing is printed and neither invoice gets a fee or a date.
    list.DruckeMahnungen(1, LetterOutput::Print);
    EXPECT_EQ(choices, 1);
    EXPECT_TRUE(printed.empty());
    for (qint64 id : {a, b}) {
        EXPECT_EQ(header("MAHN1GEB", id).toMoney(), Money());
        EXPECT_TRUE(header("MDAT1", id).isEmpty());
    }

    choose = true;
    // The same two invoices are marked again for the run that accepts a printer.
    markRows(list, {a, b});
    list.DruckeMahnungen(1, LetterOutput::Print);
    EXPECT_EQ(choices, 2);
    // Both members' letters come out as one print job of at least two pages.
    ASSERT_EQ(printed.size(), 1u) << "the run's letters printed together";
    EXPECT_GE(printed.front().pageCount(), 2);
    // Exactly one dialog entry is recorded, so the letters did not ask a second time.
    EXPECT_EQ(printDialogs, (std::vector<bool>{false})) << "no second printer dialog";
    for (qint64 id : {a, b}) {
        EXPECT_EQ(header("MAHN1GEB", id).toMoney(), money("2.50"));
        EXPECT_EQ(header("MDAT1", id).toDate(), ReminderDay);
    }
}

TEST_F(InvoiceReminderRun, FederationFeeComesFromTheRecipientClub)
{
    // Federation mode, so the list works on club invoices and T_VB_REKOPF.
    context.state().vVerband = true;
    // Clubs 7 and 8 each have their own second-level fee, 3.00 and 4.00, with different accounts.
    feeRow(7, 6210, "V", "3.00", "4801");
    feeRow(8, 6210, "V", "4.00", "4802");
    const qint64 seven = openClubInvoice(7, "100.00");
    const qint64 eight = openClubInvoice(8, "200.00");
    // A first reminder date is set so both invoices can take the second level.
    for (qint64 id : {seven, eight})
        ExecuteIBSQL(db(), QStringLiteral("update T_VB_REKOPF set MDAT1 = '2024-03-01' where ID_RE = ?"), {id});
    TfRechnungen list(context);
    ASSERT_EQ(list.level(), InvoiceLevel::Club);
    markRows(list, {seven, eight});
    list.DruckeMahnungen(2, LetterOutput::Preview);
    // Each invoice takes the fee of its own recipient club: 3.00 with account 4801 for club 7, and
    // 4.00 for club 8.
    EXPECT_EQ(header("MAHN2GEB", seven, true).toMoney(), money("3.00"));
    EXPECT_EQ(header("KONTO_M2", seven, true).toString().trimmed(), QStringLiteral("4801"));
    EXPECT_EQ(header("MAHN2GEB", eight, true).toMoney(), money("4.00"));
    EXPECT_EQ(header("MDAT2", eight, true).toDate(), ReminderDay);
}

// The selection procedures follow the rule the member form uses, case by case.
TEST_F(InvoiceReminderRun, SelectionProceduresFollowTheReminderRule)
{
    // Reminder periods of 14 and 10 days for 2024, the same values passed to each candidate below.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1, MAHNFRIST2) values (7, 2024, 14, 10)"));
    ExecuteIBSQL(db(), QStringLiteral("insert into T_ABRVORG_VB (ID_VB, JAHR, MAHNFRIST1, MAHNFRIST2) values (1, 2024, 14, 10)"));
    const struct {
        const char* status;
        QDate due;
        QDate first;
    } cases[] = {
        {"O", QDate(2024, 3, 1), QDate()},                 // 32 days late, not reminded
        {"O", QDate(2024, 3, 19), QDate()},                // exactly 14 days: not yet
        {"O", QDate(2024, 3, 18), QDate()},                // 15 days
        {"O", QDate(2024, 3, 1), QDate(2024, 3, 20)},      // reminded once
        {"O", QDate(2024, 3, 24), QDate(2024, 3, 25)},     // reminded, 9 days after due
        {"B", QDate(2024, 1, 1), QDate()},                 // paid
        {"E", QDate(2024, 1, 1), QDate()},                 // draft
        {"O", QDate(), QDate()},                           // no due date
    };
    QList<qint64> memberIds, clubIds;
    QList<ReminderCandidate> candidates;
    for (const auto& c : cases) {
        const qint64 m = openMemberInvoice(123, "10.00");
        const qint64 v = openClubInvoice(7, "10.00");
        // Each case gets the same status, due date and first reminder on a member invoice and on a
        // club invoice, with empty dates written as null.
        for (const auto& [table, id] : {std::pair{QStringLiteral("T_VE_REKOPF"), m}, std::pair{QStringLiteral("T_VB_REKOPF"), v}})
            ExecuteIBSQL(db(), QStringLiteral("update %1 set STATUS = ?, ZAHLZIEL = ?, MDAT1 = ? where ID_RE = ?").arg(table),
                         {QString::fromLatin1(c.status), c.due.isValid() ? Value(c.due) : Value(),
                          c.first.isValid() ? Value(c.first) : Value(), id});
        memberIds << m;
        clubIds << v;
        // The expected result comes from dueForReminder on the same data, so the procedures are
        // checked against that rule rather than a fixed list.
        candidates << ReminderCandidate{QString::fromLatin1(c.status), c.due, c.first, 14, 10};
    }
    for (int stage : {1, 2}) {
        QList<qint64> expectedMember, expectedClub;
        for (int i = 0; i < candidates.size(); ++i)
            if (dueForReminder(stage == 1 ? ReminderStage::First : ReminderStage::Second, candidates[i], ReminderDay)) {
                expectedMember << memberIds[i];
                expectedClub << clubIds[i];
            }
        // At least one case must qualify at each stage, so the comparison cannot pass with both
        // sides empty.
        EXPECT_FALSE(expectedMember.isEmpty());
        for (InvoiceLevel level : {InvoiceLevel::Member, InvoiceLevel::Club}) {
            const InvoiceMarks marks(level, QStringLiteral("ANNA"));
            QList<qint64> got;
            UnitOfWork::run(db(), [&](db::Transaction& t) {
                // Each stage and level runs in its own unit of work, and the marks are read back
                // in the same transaction.
                marks.markDue(t, stage, ReminderDay, 7, nullptr);
                got = marks.marked(t);
            });
            EXPECT_EQ(got, level == InvoiceLevel::Member ? expectedMember : expectedClub) << "stage " << stage;
        }
    }
}

// Level 1 keeps to the list's filter, level 2 takes every invoice due.
TEST_F(InvoiceReminderRun, FirstLevelRespectsTheListFilter)
{
    const qint64 a = openMemberInvoice(123, "10.00");
    const qint64 b = openMemberInvoice(124, "10.00");
    // Invoice b is dated 2023, outside the 2024 date filter set below.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set DATUM = '2023-11-01' where ID_RE = ?"), {b});
    TfRechnungen list(context);
    list.EDatumVon()->setDate(QDate(2024, 1, 1));
    list.EDatumBis()->setDate(QDate(2024, 12, 31));
    list.cbDatum()->setChecked(true); // the invoice dates of 2024 only
    const InvoiceMarks marks(InvoiceLevel::Member, QStringLiteral("ANNA"));
    const auto marked = [&] { return UnitOfWork::read(db(), [&](db::Transaction& t) { return marks.marked(t); }); };
    // Level 1 marks only a, both in the marks table and in the list's own row marks.
    list.markForReminder(1);
    EXPECT_EQ(marked(), QList<qint64>{a});
    EXPECT_EQ(list.frTab()->markedKeys(QStringLiteral("ID_RE")), QList<qint64>{a});
    // Every invoice gets a first reminder date, so both qualify for level 2, which ignores the
    // filter and takes a and b.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set MDAT1 = '2024-03-01'"));
    list.markForReminder(2);
    EXPECT_EQ(marked(), (QList<qint64>{a, b}));
}

// Marking for a reminder says how many it marked, and when none, which invoices it takes.
TEST_F(InvoiceReminderRun, MarkingSaysHowManyItMarkedAndWhyNone)
{
    TfRechnungen list(context);
    // On an empty database the message is an Information that explains which invoices would be
    // taken and names the first reminder period.
    list.markForReminder(1);
    ASSERT_FALSE(context.scriptedPrompter().messages().isEmpty());
    EXPECT_EQ(context.scriptedPrompter().lastMessage().kind, ScriptedPrompter::MessageKind::Information);
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.startsWith("Keine Rechnung für die 1. Mahnung markiert.\n\n"));
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.contains("Mahnfrist 1")) << context.scriptedPrompter().lastMessage().text.toStdString();
    openMemberInvoice(123, "10.00");
    openMemberInvoice(124, "10.00");
    // Two open invoices are counted in the message, which uses the plural.
    list.markForReminder(1);
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "2 Rechnungen für die 1. Mahnung markiert.");
    // Neither invoice has had a first reminder yet, so the second level marks none.
    list.markForReminder(2);
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.startsWith("Keine Rechnung für die 2. Mahnung markiert."));
}

// An invoice a debit file collected already is asked about before it is marked; No marks the others.
TEST_F(InvoiceReminderRun, MarkingAsksBeforeTakingAnInvoiceCollectedByDebit)
{
    const qint64 a = openMemberInvoice(123, "10.00");
    const qint64 collected = openMemberInvoice(124, "20.00");
    // Payment type 'L' and a debit row with an LS_DATUM make this invoice one collected by debit.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set ZA = 'L' where ID_RE = ?"), {collected});
    ExecuteIBSQL(db(), QStringLiteral("insert into T_UEBWLIST (ID_UEBW, TYP, BETRAG, LS_DATUM, ID_RE, EBENE) "
                                      "values (1, 'L', 20, '2024-02-20', ?, 'M')"),
                 {collected});
    const InvoiceMarks marks(InvoiceLevel::Member, QStringLiteral("ANNA"));
    const auto marked = [&] { return UnitOfWork::read(db(), [&](db::Transaction& t) { return marks.marked(t); }); };
    TfRechnungen list(context);
    // No leaves the collected invoice unmarked, and the message counts only the one that was
    // marked.
    context.scriptedPrompter().expectQuestion(Answer::No);
    list.markForReminder(1);
    EXPECT_EQ(context.scriptedPrompter().questions().last(), "1 Rechnung wurde per Lastschrift eingezogen. Trotzdem markieren?");
    EXPECT_EQ(marked(), QList<qint64>{a});
    EXPECT_EQ(list.frTab()->markedKeys(QStringLiteral("ID_RE")), QList<qint64>{a});
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "1 Rechnung für die 1. Mahnung markiert.");
    // Yes takes the collected invoice as well.
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    list.markForReminder(1);
    EXPECT_EQ(marked(), (QList<qint64>{a, collected}));
    // A debit row not yet in a file asks nothing.
    ExecuteIBSQL(db(), QStringLiteral("update T_UEBWLIST set LS_DATUM = null"));
    const int asked = context.scriptedPrompter().questions().size();
    list.markForReminder(1);
    EXPECT_EQ(context.scriptedPrompter().questions().size(), asked);
    // Every scripted answer must have been used, so no expected question was skipped.
    EXPECT_TRUE(context.scriptedPrompter().allAnswersUsed());
}

// A marked invoice not yet due at the reminder date is asked about too; No reminds the others,
// and the letter never asks for payment before the latest due date of its invoices.
TEST_F(InvoiceReminderRun, TheRunAsksBeforeRemindingAnInvoiceNotYetDue)
{
    feeRow(7, 6200, "M", "2.50", "4711");
    const qint64 due = openMemberInvoice(123, "10.00");
    // Due 14 days after the reminder date, on 2024-04-16, so not yet due.
    const qint64 early = openMemberInvoice(124, "20.00", ReminderDay.addDays(14));
    TfRechnungen list(context);
    markRows(list, {due, early});
    // No reminds only the due invoice. The early one gets no date and no fee, and one preview
    // still appears.
    context.scriptedPrompter().expectQuestion(Answer::No);
    list.DruckeMahnungen(1, LetterOutput::Preview);
    EXPECT_TRUE(context.scriptedPrompter().questions().contains("1 Rechnung ist noch nicht fällig. Trotzdem mahnen?"));
    EXPECT_EQ(header("MDAT1", due).toDate(), ReminderDay);
    EXPECT_TRUE(header("MDAT1", early).isEmpty());
    EXPECT_EQ(header("MAHN1GEB", early).toMoney(), Money());
    EXPECT_EQ(shown.size(), 1u);

    // Yes reminds it with the rest.
    markRows(list, {early});
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    list.DruckeMahnungen(1, LetterOutput::Preview);
    EXPECT_EQ(header("MDAT1", early).toDate(), ReminderDay);
    EXPECT_TRUE(context.scriptedPrompter().allAnswersUsed());
}

// The question names both reasons with their counts.
TEST(ReminderDoubtsText, NamesBothReasons)
{
    // Two invoices not yet due and one collected, so the collected part uses the singular "wurde".
    ReminderDoubts doubts;
    doubts.notDue = {1, 2};
    doubts.collected = {3};
    EXPECT_EQ(doubts.question(QStringLiteral("markieren")),
              "2 Rechnungen sind noch nicht fällig, 1 wurde per Lastschrift eingezogen. Trotzdem markieren?");
    // With two collected invoices the verb changes to "wurden". The last word comes from the
    // argument.
    doubts.collected = {3, 4};
    EXPECT_EQ(doubts.question(QStringLiteral("mahnen")),
              "2 Rechnungen sind noch nicht fällig, 2 wurden per Lastschrift eingezogen. Trotzdem mahnen?");
}

} // namespace
} // namespace qel
