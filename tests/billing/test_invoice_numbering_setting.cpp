// The setting that makes invoice numbers from the member and club numbers instead of the keys
// holds for every way an invoice is written: the club form's run over its members, the
// federation's run over its clubs, and the invoice commands of the member and the club form.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/ui/ChargeRuns.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

constexpr int Club = 7;
constexpr int Member = 123;

class InvoiceNumberingSetting : public test::DatabaseTest {
protected:
    InvoiceNumberingSetting()
    {
        data.club(Club, {}, QStringLiteral("815"));
        data.member(Member, Club, 17);
        context.setSetting(QStringLiteral("RENR_MIT_MANDNR"), true);
    }

    QString memberInvoiceOf(qint64 idSoll) { return data.chargeRenr(idSoll); }
    QString clubInvoiceOf(qint64 idSoll) { return data.chargeRenr(idSoll, QStringLiteral("T_VE_SOLL")); }

    static QString today(const char* recipientPart, const char* counter)
    {
        return QDate::currentDate().toString(QStringLiteral("yy")) + QString::fromLatin1(recipientPart)
               + QString::fromLatin1(counter);
    }

    test::BillingData data{db()};
    test::TestAppContext context{db()};
};

TEST_F(InvoiceNumberingSetting, TheClubFormsMemberRunNumbersByMemberNumber)
{
    const qint64 charge = data.memberCharge(Member, 2024, 1010, "1", "45");
    ScriptedPrompter& prompter = context.scriptedPrompter();
    prompter.expectQuestion(Answer::No);  // no backup
    prompter.expectQuestion(Answer::Yes); // invoices now
    const auto result = RunMemberInvoices(context, Club, 2024, ChargeScope::Year, nullptr);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->invoices(), 1) << result->summary().toStdString();
    EXPECT_EQ(memberInvoiceOf(charge), today("00017", "01"));
}

TEST_F(InvoiceNumberingSetting, TheFederationsClubRunNumbersByClubNumber)
{
    const qint64 charge = data.clubCharge(Club, 2024, 1000, "3", "10");
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    const auto result = RunClubInvoices(context, 2024, ChargeScope::Year, nullptr);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->invoices(), 1) << result->summary().toStdString();
    EXPECT_EQ(clubInvoiceOf(charge), today("00815", "01"));
}

TEST_F(InvoiceNumberingSetting, TheFormCommandsNumberByMemberAndClubNumber)
{
    const qint64 memberCharge = data.memberCharge(Member, 2024, 1010, "1", "45");
    const qint64 clubCharge = data.clubCharge(Club, 2024, 1000, "3", "10");
    ASSERT_TRUE(InvoiceChargesOf(context, InvoiceLevel::Member, Member, {memberCharge}, QDate(2024, 3, 1), 2024));
    ASSERT_TRUE(InvoiceChargesOf(context, InvoiceLevel::Club, Club, {clubCharge}, QDate(2024, 3, 1), 2024));
    EXPECT_EQ(memberInvoiceOf(memberCharge), QStringLiteral("240001701"));
    EXPECT_EQ(clubInvoiceOf(clubCharge), QStringLiteral("240081501"));
}

} // namespace
} // namespace qel
