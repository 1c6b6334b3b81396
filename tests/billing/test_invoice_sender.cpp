// A member invoice is the club's that sent it (ID_ABS): its print and its reminders name that
// club, its account and its settings, also after the member moved to another club.

#include "InvoiceRunFixture.h"

#include "billing/ReminderRun.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

// Each test checks that club 7's name, account and fee reach the reminder or the print of member
// 123's invoice, although the member row now points to club 8. The two clubs differ in name, IBAN,
// BIC, fee amount and fee account, so data taken from the wrong club shows up in any of these.
class InvoiceSender : public test::InvoiceRunFixture {
protected:
    InvoiceSender()
    {
        context.dateAnswer = QDate(2024, 4, 2);
        // Distinct club names let the printed text tell the clubs apart; the negative checks below
        // rely on 'KGV Neuer Weg' differing from club 7's name.
        ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VEREIN = 'KGV Altes Ufer', IBAN = 'DE02120300000000202051', "
                                          "BIC = 'BYLADEM1001' where ID_VE = 7"));
        ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set VEREIN = 'KGV Neuer Weg', IBAN = 'DE89370400440532013000', "
                                          "BIC = 'COBADEFFXXX' where ID_VE = 8"));
        // Each club's fee of the first reminder.
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, KONTO, EBETRAG) "
                                          "values (9001, 7, 2024, 'M', 6200, 'Mahngebühr', '4711', 2.5)"));
        // Club 8's fee differs from club 7's in both account (4799 against 4711) and amount (9
        // against 2.5), so a fee read from the member's current club fails either check.
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, KONTO, EBETRAG) "
                                          "values (9002, 8, 2024, 'M', 6200, 'Mahngebühr', '4799', 9)"));
        // Club 7 invoiced member 123, who then moved to club 8.
        invoice = openMemberInvoice(123, "10.00");
        // The move comes after the invoice is written, so its header keeps club 7 while T_MITGL
        // now says 8.
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set ID_VE = 8 where ID_MG = 123"));
    }

    // Joins the text of every page of every report in shown, with a line break after each page, so
    // one contains() covers all letters; the result is empty when nothing was shown.
    QString shownText() const
    {
        QString text;
        for (const reports::PreparedReport& pages : shown)
            for (int page = 0; page < pages.pageCount(); ++page)
                text += pages.pageText(page) + u'\n';
        return text;
    }

    qint64 invoice = 0;
};

TEST_F(InvoiceSender, TheReminderOfAMovedMemberComesFromTheClubThatInvoicedHim)
{
    const QList<ReminderLetter> plan =
        planReminderLetters(db(), InvoiceLevel::Member, 1, {invoice}, QDate(2024, 4, 2), [](const QString&) {});
    // One invoice of one sender gives exactly one letter.
    ASSERT_EQ(plan.size(), 1);
    EXPECT_EQ(plan[0].senderClub, 7);
    EXPECT_EQ(plan[0].fee.account, QStringLiteral("4711"));

    TfRechnungen list(context);
    markRows(list, {invoice});
    list.DruckeMahnungen(1, LetterOutput::Preview);
    // When nothing is shown, the last prompter message is printed to say why.
    ASSERT_EQ(shown.size(), 1u) << context.scriptedPrompter().lastMessage().text.toStdString();
    const QString text = shownText();
    EXPECT_TRUE(text.contains(QStringLiteral("KGV Altes Ufer"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("KGV Neuer Weg"))) << text.toStdString();
    // 2.50 is club 7's fee, not club 8's 9; KONTO_M1 is trimmed so padding of the stored value
    // does not matter.
    EXPECT_EQ(header("MAHN1GEB", invoice).toMoney(), money("2.50"));
    EXPECT_EQ(header("KONTO_M1", invoice).toString().trimmed(), QStringLiteral("4711"));
}

// Open invoices of both clubs, reminded in one run: each club writes its own letter.
TEST_F(InvoiceSender, InvoicesOfTwoSendersToOneMemberGetALetterEach)
{
    const qint64 fromNewClub = openMemberInvoice(123, "20.00");
    // An invoice written after the move carries club 8, so the member now has open invoices of two
    // senders.
    ASSERT_EQ(header("ID_ABS", fromNewClub).toInt(), 8);
    const QList<ReminderLetter> plan =
        planReminderLetters(db(), InvoiceLevel::Member, 1, {fromNewClub, invoice}, QDate(2024, 4, 2), [](const QString&) {});
    ASSERT_EQ(plan.size(), 2);
    for (const ReminderLetter& letter : plan) {
        // The plan's order is not fixed, so each letter is matched to its invoice and fee account
        // through its sender club.
        const qint64 expected = letter.senderClub == 7 ? invoice : fromNewClub;
        EXPECT_EQ(letter.invoices, QList<qint64>{expected}) << letter.senderClub;
        EXPECT_EQ(letter.fee.account, letter.senderClub == 7 ? QStringLiteral("4711") : QStringLiteral("4799"));
    }
    // Together with the loop, this makes sure each sender has its own letter rather than both
    // naming one club.
    EXPECT_NE(plan[0].senderClub, plan[1].senderClub);
}

TEST_F(InvoiceSender, TheInvoiceOfAMovedMemberIsPrintedWithTheClubThatSentIt)
{
    // The invoice is set to status E with DRUCKDATUM cleared before printing; the call is expected
    // to report one printed invoice.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'E', DRUCKDATUM = null where ID_RE = ?"), {invoice});
    TfRechnungen list(context);
    markRows(list, {invoice});
    EXPECT_EQ(list.DruckeMarkierteRechnungen(LetterOutput::Preview), 1)
        << context.scriptedPrompter().lastMessage().text.toStdString();
    const QString text = shownText();
    EXPECT_TRUE(text.contains(QStringLiteral("KGV Altes Ufer"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("KGV Neuer Weg"))) << text.toStdString();
}

} // namespace
} // namespace qel
