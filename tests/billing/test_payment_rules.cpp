// The rules of a payment received without a database: what a payment is, how a partial
// payment is split over the positions, and what a batch booking books per position.

#include "billing/payments/PaymentClassification.h"
#include "billing/payments/PaymentPlan.h"
#include "billing/payments/SplitShares.h"
#include "foundation/core/Error.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

struct ClassCase {
    const char *s, *os, *z;
    PaymentMode mode;
    bool refund;
    const char *reference, *over;
};

class PaymentClassification : public ::testing::TestWithParam<ClassCase> {};

TEST_P(PaymentClassification, ModeRefundReferenceAndOverpayment)
{
    const ClassCase& c = GetParam();
    const PaymentClass got = ClassifyPayment(m(c.s), m(c.os), m(c.z));
    EXPECT_EQ(got.mode, c.mode) << c.s << " " << c.os << " " << c.z;
    if (c.mode == PaymentMode::None)
        return;
    EXPECT_EQ(got.refund, c.refund);
    EXPECT_EQ(got.reference, m(c.reference));
    EXPECT_EQ(got.over, m(c.over));
}

using PM = PaymentMode;
INSTANTIATE_TEST_SUITE_P(
    EveryRow, PaymentClassification,
    ::testing::Values(
        // S > 0, OS > 0, Z > 0
        ClassCase{"100", "100", "100", PM::Exact, false, "100", "0"},
        ClassCase{"100", "100", "120", PM::Over, false, "100", "20"},
        ClassCase{"100", "100", "30", PM::Partial, false, "100", "-70"},
        // S > 0, OS = S, Z < 0: nothing
        ClassCase{"100", "100", "-10", PM::None, false, "0", "0"},
        // S > 0, OS > 0 and not S, Z < 0: paid back against what was settled (60 open, 40 paid)
        ClassCase{"100", "60", "-40", PM::Exact, true, "60", "0"},
        ClassCase{"100", "60", "-50", PM::Over, true, "60", "-10"},
        ClassCase{"100", "60", "-10", PM::Partial, true, "60", "30"},
        // S > 0, OS = 0
        ClassCase{"100", "0", "20", PM::Over, false, "100", "20"},
        ClassCase{"100", "0", "-100", PM::Exact, true, "100", "0"},
        ClassCase{"100", "0", "-120", PM::Over, true, "100", "-20"},
        ClassCase{"100", "0", "-30", PM::Partial, true, "100", "70"},
        // S < 0, OS = S
        ClassCase{"-50", "-50", "-50", PM::Exact, false, "-50", "0"},
        ClassCase{"-50", "-50", "-60", PM::Over, false, "-50", "-10"},
        ClassCase{"-50", "-50", "-20", PM::Partial, false, "-50", "30"},
        ClassCase{"-50", "-50", "10", PM::None, false, "0", "0"},
        // S < 0, OS = 0
        ClassCase{"-50", "0", "-10", PM::Over, false, "-50", "-10"},
        ClassCase{"-50", "0", "50", PM::Exact, true, "-50", "0"},
        ClassCase{"-50", "0", "60", PM::Over, true, "-50", "10"},
        ClassCase{"-50", "0", "20", PM::Partial, true, "-50", "-30"},
        // S < 0, OS < 0, Z < 0
        ClassCase{"-50", "-20", "-20", PM::Exact, false, "-20", "0"},
        ClassCase{"-50", "-20", "-30", PM::Over, false, "-20", "-10"},
        ClassCase{"-50", "-20", "-5", PM::Partial, false, "-20", "15"},
        // S < 0, OS < 0, Z > 0 mirrors the positive invoice paid back (30 settled)
        ClassCase{"-50", "-20", "30", PM::Exact, true, "-20", "0"},
        ClassCase{"-50", "-20", "40", PM::Over, true, "-20", "10"},
        ClassCase{"-50", "-20", "10", PM::Partial, true, "-20", "-20"},
        // No sum, and a payment of 0: nothing to classify
        ClassCase{"0", "0", "10", PM::None, false, "0", "0"},
        ClassCase{"100", "100", "0", PM::None, false, "0", "0"},
        // Compared in cents: the shown 351.57 pays 351.5666 exactly
        ClassCase{"351.5666", "351.5666", "351.57", PM::Exact, false, "351.57", "0"}));

TEST(PaymentLabel, OverpaymentOrExtraCostBySign)
{
    EXPECT_EQ(OverpaymentLabel(m("100"), m("120")), QStringLiteral("Überzahlung"));
    EXPECT_EQ(OverpaymentLabel(m("100"), m("-120")), QStringLiteral("Zusatzkosten"));
    EXPECT_EQ(OverpaymentLabel(m("-100"), m("10")), QStringLiteral("Zusatzkosten"));
    EXPECT_EQ(OverpaymentLabel(m("-100"), m("-110")), QStringLiteral("Überzahlung"));
}

PaymentInvoice invoiceOf(const QList<std::pair<const char*, const char*>>& positions, const char* fee1 = "0",
                         const char* fee2 = "0")
{
    PaymentInvoice inv;
    inv.idRe = 1;
    inv.renr = QStringLiteral("R-1");
    inv.recipientNumber = QStringLiteral("17");
    inv.name = QStringLiteral("Müller");
    inv.vorname = QStringLiteral("Jörg");
    inv.fee1 = m(fee1);
    inv.fee2 = m(fee2);
    inv.feeAccount1 = inv.feeAccount2 = QStringLiteral("2190");
    int pos = 0;
    for (const auto& [total, paid] : positions) {
        inv.positions << PaymentPosition{++pos, QStringLiteral("Pos %1").arg(pos), QStringLiteral("2000"), m(total), m(paid)};
        inv.summe += m(total);
        inv.osumme += m(total) - m(paid);
    }
    inv.osumme += inv.openFee1() + inv.openFee2();
    return inv;
}

TEST(PaymentSettlement, FeesComeOutOfThePaymentFirst)
{
    const PaymentInvoice inv = invoiceOf({{"60", "0"}, {"40", "0"}}, "5", "2.50");
    const PaymentSettlement s = SettlePayment(inv, m("107.50"), true);
    EXPECT_EQ(s.fee1, m("5"));
    EXPECT_EQ(s.fee2, m("2.50"));
    EXPECT_EQ(s.remaining, m("100"));
    EXPECT_EQ(s.payment.mode, PaymentMode::Exact);
}

TEST(PaymentSettlement, PaymentMustCoverBothFees)
{
    // Fee 1 alone (5.00) would fit in 6.00; both (7.50) do not.
    const PaymentSettlement s = SettlePayment(invoiceOf({{"60", "0"}}, "5", "2.50"), m("6"), true);
    EXPECT_EQ(s.refusal, QStringLiteral("Betrag reicht nicht für Mahngebühr\nBuchung nicht möglich!"));
}

// A payment that only covers the open fees books them; a payment of nothing is refused, also
// where fees are open or the amount rounds to 0,00.
TEST(PaymentSettlement, PaymentOfZeroAfterTheFeesIsFeesOnlyAndAPaymentOfNothingIsRefused)
{
    const PaymentSettlement fees = SettlePayment(invoiceOf({{"60", "60"}}, "5", "2.50"), m("7.50"), true);
    EXPECT_EQ(fees.payment.mode, PaymentMode::FeesOnly);
    EXPECT_EQ(fees.refusal, QString());
    const struct {
        const char* payment;
        const char* fee;
        bool bookFees;
    } nothing[] = {{"0", "0", false}, {"0.004", "0", false}, {"-0.004", "0", false}, {"0", "5", true}, {"0", "5", false}};
    for (const auto& c : nothing) {
        SCOPED_TRACE(std::string(c.payment) + " fee " + c.fee);
        const PaymentSettlement s = SettlePayment(invoiceOf({{"60", "0"}}, c.fee), m(c.payment), c.bookFees);
        EXPECT_EQ(s.refusal, QStringLiteral("Ein Zahlungseingang von 0,00 wird nicht gebucht."));
        EXPECT_EQ(s.payment.mode, PaymentMode::None);
    }
}

TEST(PaymentSettlement, OverpaidWhenTheFeesAreNotBooked)
{
    const PaymentSettlement s = SettlePayment(invoiceOf({{"60", "0"}}, "5"), m("65"), false);
    EXPECT_TRUE(s.overpaidWithoutFees);
    EXPECT_EQ(s.payment.mode, PaymentMode::Over);
    EXPECT_EQ(s.payment.over, m("5"));
    EXPECT_EQ(s.payment.reference, m("60"));
}

// "Mahngebühr buchen" on money paid back gives the fees paid back first; the amount must cover them.
TEST(PaymentSettlement, MoneyPaidBackGivesThePaidFeesBackFirst)
{
    PaymentInvoice inv = invoiceOf({{"60", "60"}}, "5", "2.50");
    inv.fee1Paid = m("5");
    inv.fee2Paid = m("2.50");
    inv.osumme = Money();
    const PaymentSettlement back = SettlePayment(inv, m("-67.50"), true);
    EXPECT_EQ(back.refusal, QString());
    EXPECT_EQ(back.fee1, m("-5"));
    EXPECT_EQ(back.fee2, m("-2.50"));
    EXPECT_EQ(back.remaining, m("-60"));
    EXPECT_EQ(back.payment, (PaymentClass{PaymentMode::Exact, true, m("60"), m("0")}));
    EXPECT_TRUE(SettlePayment(inv, m("-7.49"), true).refusal.startsWith(
        QStringLiteral("Betrag reicht nicht für die Rückbuchung der bezahlten Mahngebühr (7,50).")));
    // Without it the fees stay paid and the rest is extra cost.
    const PaymentSettlement kept = SettlePayment(inv, m("-67.50"), false);
    EXPECT_EQ(kept.fee1 + kept.fee2, Money());
    EXPECT_EQ(kept.payment.mode, PaymentMode::Over);
    EXPECT_EQ(kept.payment.over, m("-7.50"));
}

// Money paid back is compared with what was paid on the positions, without the fees still open:
// also when a part payment as large as the fee leaves the open amount at the total.
TEST(PaymentSettlement, MoneyPaidBackLeavesTheOpenFeesOut)
{
    const PaymentInvoice inv = invoiceOf({{"100", "5"}}, "5");
    ASSERT_EQ(inv.osumme, inv.summe);
    for (const bool bookFees : {false, true}) {
        const PaymentSettlement s = SettlePayment(inv, m("-5"), bookFees);
        EXPECT_EQ(s.refusal, QString()) << bookFees;
        EXPECT_EQ(s.fee1, Money()) << bookFees;
        EXPECT_EQ(s.payment, (PaymentClass{PaymentMode::Exact, true, m("95"), m("0")})) << bookFees;
    }
}

TEST(PaymentPlanning, ExactPaymentBooksEveryOpenPositionWithItsText)
{
    const PaymentInvoice inv = invoiceOf({{"60", "10"}, {"40", "0"}});
    PaymentEntry e;
    e.payment = m("90");
    e.moneyAccount = QStringLiteral("1200");
    const PaymentPlan plan = PlanPayment(inv, SettlePayment(inv, e.payment, false), e);
    ASSERT_EQ(plan.bookings.size(), 2);
    EXPECT_EQ(plan.bookings[0], (PlannedBooking{QStringLiteral("2000"), QStringLiteral("17 Pos 1, Müller,  Jörg, R-1"), {}, m("50")}));
    EXPECT_EQ(plan.bookings[1].betrag, m("40"));
    EXPECT_EQ(plan.modus, QStringLiteral("A"));
}

TEST(PaymentPlanning, StaleTotalsAreRefused)
{
    PaymentInvoice inv = invoiceOf({{"60", "0"}});
    inv.osumme = m("70"); // the totals were not recomputed after a change
    PaymentEntry e;
    e.payment = m("70");
    e.moneyAccount = QStringLiteral("1200");
    EXPECT_THROW(PlanPayment(inv, SettlePayment(inv, e.payment, false), e), Error);
}

// --- The split ---------------------------------------------------------------------------------

TEST(SplitShares, RightClicksFillOpenAmountsAsFarAsThePaymentReaches)
{
    const SplitRow first{1, m("40"), m("0"), {}}, second{2, m("30"), m("0"), {}};
    ShareEdit a = RightClickShare(first, m("50"), {}, false);
    EXPECT_EQ(a, (ShareEdit{m("40"), m("10")}));
    ShareEdit b = RightClickShare(second, a.free, {}, false);
    EXPECT_EQ(b, (ShareEdit{m("10"), m("0")}));
    // Typing 35.00 into the second row is lowered to what is free.
    EXPECT_EQ(EditShare(second, b.free, b.share, m("35")), (ShareEdit{m("10"), m("0")}));
}

TEST(SplitShares, NegativeShareOnAChargeWhilePayingBecomesZero)
{
    EXPECT_EQ(EditShare({1, m("40"), m("0"), {}}, m("50"), {}, m("-5")), (ShareEdit{m("0"), m("50")}));
}

TEST(SplitShares, AltRightClickTakesThePaidAmountBack)
{
    EXPECT_EQ(AltRightClickShare({1, m("40"), m("20"), {}}, m("-20"), {}), (ShareEdit{m("-20"), m("0")}));
}

TEST(SplitShares, TypingZeroGivesTheShareBack)
{
    EXPECT_EQ(EditShare({1, m("40"), m("0"), {}}, m("10"), m("40"), m("0")), (ShareEdit{m("0"), m("50")}));
}

TEST(SplitShares, DistributeFillsInOrderAndPaysBackDownToWhatWasPaid)
{
    QList<SplitRow> rows{{1, m("40"), m("0"), {}}, {2, m("30"), m("0"), {}}};
    DistributeShares(rows, m("50"));
    EXPECT_EQ(rows[0].share, m("40"));
    EXPECT_EQ(rows[1].share, m("10"));
    EXPECT_EQ(UndistributedAmount(rows, m("50")), Money());

    QList<SplitRow> back{{1, m("40"), m("20"), {}}, {2, m("30"), m("30"), {}}};
    DistributeShares(back, m("-25"));
    EXPECT_EQ(back[0].share, m("-20"));
    EXPECT_EQ(back[1].share, m("-5"));
}

TEST(SplitShares, PlanNeedsTheSharesToAddUpExactly)
{
    const PaymentInvoice inv = invoiceOf({{"40", "0"}, {"30", "0"}});
    PaymentEntry e;
    e.payment = m("50");
    e.moneyAccount = QStringLiteral("1200");
    e.shares = {{1, m("40"), m("0"), m("40")}, {2, m("30"), m("0"), m("9.99")}};
    EXPECT_THROW(PlanPayment(inv, SettlePayment(inv, e.payment, false), e), Error);
    e.shares[1].share = m("10");
    const PaymentPlan plan = PlanPayment(inv, SettlePayment(inv, e.payment, false), e);
    EXPECT_EQ(plan.paidOnPositions, (QList<QPair<int, Money>>{{1, m("40")}, {2, m("10")}}));
}

// --- Batch booking -------------------------------------------------------------------------------

BatchEntry batch(const char* zm)
{
    BatchEntry e;
    e.zm = QString::fromLatin1(zm);
    e.date = QDate(2024, 3, 1);
    e.year = 2024;
    e.moneyAccount = QStringLiteral("1200");
    return e;
}

QList<Money> amounts(const PaymentPlan& plan)
{
    QList<Money> list;
    for (const PlannedBooking& b : plan.bookings)
        list << b.betrag;
    return list;
}

TEST(BatchPlanning, HalfYearlyHalvesAddUpToHalfTheSum)
{
    PaymentInvoice inv = invoiceOf({{"33.33", "0"}, {"33.33", "0"}, {"34.34", "0"}});
    const BatchOutcome out = PlanBatchPayment(inv, batch("H"));
    ASSERT_EQ(out.kind, BatchOutcome::Kind::Book);
    EXPECT_EQ(amounts(out.plan), (QList<Money>{m("16.67"), m("16.67"), m("17.16")}));
    EXPECT_EQ(out.plan.betrag, m("50.50"));
    EXPECT_EQ(out.plan.lsStatus, QStringLiteral("H"));
    EXPECT_TRUE(out.plan.bookings[0].text.endsWith(QStringLiteral("R-1 LS1")));
}

// A position of one cent is booked like any other: by the full amount, and by the halves of a
// half-yearly debit, the second of which leaves the invoice paid, not half paid.
TEST(BatchPlanning, APositionOfOneCentIsBooked)
{
    const BatchOutcome full = PlanBatchPayment(invoiceOf({{"10", "0"}, {"12.35", "0"}, {"0.01", "0"}}), batch("J"));
    ASSERT_EQ(full.kind, BatchOutcome::Kind::Book);
    EXPECT_EQ(amounts(full.plan), (QList<Money>{m("10"), m("12.35"), m("0.01")}));
    EXPECT_EQ(full.plan.betrag, m("22.36"));

    const BatchOutcome first = PlanBatchPayment(invoiceOf({{"10", "0"}, {"12.35", "0"}, {"0.01", "0"}}), batch("H"));
    ASSERT_EQ(first.kind, BatchOutcome::Kind::Book);
    EXPECT_EQ(amounts(first.plan), (QList<Money>{m("5"), m("6.18")}));
    EXPECT_EQ(first.plan.lsStatus, QStringLiteral("H"));
    const BatchOutcome second = PlanBatchPayment(invoiceOf({{"10", "5"}, {"12.35", "6.18"}, {"0.01", "0"}}), batch("H"));
    ASSERT_EQ(second.kind, BatchOutcome::Kind::Book);
    EXPECT_EQ(amounts(second.plan), (QList<Money>{m("5"), m("6.17"), m("0.01")}));
    EXPECT_EQ(second.plan.betrag, m("11.18"));
    EXPECT_EQ(second.plan.lsStatus, QStringLiteral("B"));
}

TEST(BatchPlanning, YearlyInvoiceWithPartialPaymentIsRefused)
{
    const BatchOutcome out = PlanBatchPayment(invoiceOf({{"60", "10"}}), batch("J"));
    EXPECT_EQ(out.kind, BatchOutcome::Kind::Refused);
    EXPECT_EQ(out.message, QStringLiteral("Offener Betrag entspricht nicht Rechnungsbetrag,Gesamtbuchung nicht möglich!"));
}

TEST(BatchPlanning, HalfYearlyWithAnotherPartPaidIsRefused)
{
    const BatchOutcome out = PlanBatchPayment(invoiceOf({{"100", "10"}}), batch("H"));
    EXPECT_EQ(out.kind, BatchOutcome::Kind::Refused);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("Rechnung hat schon ZE - aber nicht den halben Rechnungsbetrag")));
}

TEST(BatchPlanning, OtherPaymentModeAndNothingOpenBookNothing)
{
    EXPECT_EQ(PlanBatchPayment(invoiceOf({{"60", "0"}}), batch("X")).kind, BatchOutcome::Kind::Nothing);
    EXPECT_EQ(PlanBatchPayment(invoiceOf({{"60", "60"}}), batch("J")).kind, BatchOutcome::Kind::Nothing);
}

TEST(BatchPlanning, DirectDebitRowsNeedADebitDateNotInTheFuture)
{
    PaymentInvoice inv = invoiceOf({{"60", "0"}});
    inv.druckdatum = QDate(2024, 1, 12);
    inv.status = QStringLiteral("O");
    inv.lsStatus = QStringLiteral("L");
    inv.za = QStringLiteral("L");
    inv.zm = QStringLiteral("J");
    inv.lsDatum = QDate(2024, 3, 1);
    EXPECT_EQ(DirectDebitPassOver(inv, QDate(2024, 3, 1)), QString());
    EXPECT_EQ(DirectDebitPassOver(inv, QDate(2024, 2, 29)), QStringLiteral("Lastschriftdatum 01.03.2024 liegt in der Zukunft"));
    inv.lsStatus = QStringLiteral("H");
    EXPECT_EQ(DirectDebitPassOver(inv, QDate(2024, 3, 1)), QStringLiteral("Lastschriftstatus H statt L"));
}

} // namespace
} // namespace qel
