// Payments received on real main and bookkeeping databases: what the invoice and the books hold
// afterwards, also when the booking fails in between and is repeated.

#include "PaymentFixture.h"

#include "billing/InvoiceStates.h"
#include "billing/payments/SplitShares.h"
#include "bookkeeping/AssetSaving.h"
#include "bookkeeping/BookingBatch.h"

namespace qel {
namespace {

using test::PositionRow;

class PaymentPosting : public test::PaymentTest {};

TEST_F(PaymentPosting, ExactPaymentBooksEveryPositionUnderOneVoucherAndPaysTheInvoice)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "60.00"}});
    const qint64 idZe = record(plan(id, entry("100.00")));
    EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("O"));
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("B"));
    const QString voucher = book(idZe);
    EXPECT_EQ(voucher, QStringLiteral("0001"));
    EXPECT_EQ(bookings(), (QStringList{"2000|1200|40.00|17 Mitgliedsbeitrag, Müller,  Jörg, R-1|0001",
                                       "2030|1200|60.00|17 Pacht, Müller,  Jörg, R-1|0001"}));
    EXPECT_EQ(paid(id), (QStringList{"40.00", "60.00"}));
    EXPECT_EQ(headerValue(id, "OSUMME"), QStringLiteral("0.00"));
    EXPECT_EQ(headerValue(id, "ZAHLTAG"), QStringLiteral("05.03.2024"));
    EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("G"));
    EXPECT_EQ(journal("BELEG", idZe), QStringLiteral("0001"));
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_ZE_GEBUCHT where BELEG = '0001'")), 1);
}

// A part payment as large as a reminder fee charged since leaves open amount = total; the
// invoice is partly paid all the same and may neither go back to draft nor be reset (which
// would release its charges to be billed again).
TEST_F(PaymentPosting, APartPaymentAsLargeAsTheFeeKeepsTheInvoiceFromDraftAndReset)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "100.00"}}, "5.00");
    payPartOnFirstPosition(id, "5.00");
    ASSERT_EQ(headerValue(id, "OSUMME"), headerValue(id, "SUMME"));
    for (const InvoiceStateChange change : {InvoiceStateChange::ToDraft, InvoiceStateChange::ToReset})
        EXPECT_THROW(UnitOfWork::run(main(), [&](db::Transaction& t) { changeInvoiceState(t, InvoiceLevel::Member, id, change); }),
                     Error)
            << int(change);
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("O"));
}

// The journal between recording and booking takes any remark and any position text: the
// booking keeps the whole remark and the first 100 characters of its text.
TEST_F(PaymentPosting, ALongRemarkAndALongPositionTextAreRecordedAndBooked)
{
    const QByteArray positionText = "Pacht für die Parzelle " + QByteArray(176, 'x');
    const qint64 id = invoice("R-1", {{positionText.constData(), "2030", "60.00"}});
    PaymentEntry e = entry("60.00");
    e.bem = QString(250, u'ü');
    const qint64 idZe = record(plan(id, e));
    EXPECT_EQ(book(idZe), QStringLiteral("0001"));
    const QStringList booked = bookings();
    ASSERT_EQ(booked.size(), 1);
    EXPECT_TRUE(booked[0].startsWith(QStringLiteral("2030|1200|60.00|17 Pacht für die Parzelle xxx"))) << booked[0].toStdString();
    EXPECT_EQ(booked[0].section(u'|', 3, 3).size(), 100);
    EXPECT_EQ(GetIBSQLResult(books(), QStringLiteral("V"), QStringLiteral("select BEM as V from T_BUCHUNG")).toString(), e.bem);
}

TEST_F(PaymentPosting, OverpaymentGoesToTheChosenAccountFirst)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "60.00"}});
    PaymentEntry e = entry("120.00");
    e.overAccount = QStringLiteral("2100");
    book(record(plan(id, e)));
    EXPECT_EQ(bookings(), (QStringList{"2100|1200|20.00|17, Müller,  Jörg, R-1, Überzahlung|0001",
                                       "2000|1200|40.00|17 Mitgliedsbeitrag, Müller,  Jörg, R-1|0001",
                                       "2030|1200|60.00|17 Pacht, Müller,  Jörg, R-1|0001"}));
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("B"));
}

TEST_F(PaymentPosting, RefundOfThePaidAmountBooksItBackAndOpensTheInvoice)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00", "40.00"}, {"Pacht", "2030", "60.00", "60.00"}});
    ASSERT_EQ(headerValue(id, "STATUS"), QStringLiteral("B"));
    const PaymentPlan p = plan(id, entry("-100.00"));
    EXPECT_EQ(p.modus, QStringLiteral("A"));
    book(record(p));
    EXPECT_EQ(bookings(), (QStringList{"2000|1200|-40.00|17 Mitgliedsbeitrag, Müller,  Jörg, R-1|0001",
                                       "2030|1200|-60.00|17 Pacht, Müller,  Jörg, R-1|0001"}));
    EXPECT_EQ(paid(id), (QStringList{"0.00", "0.00"}));
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("O"));
    EXPECT_EQ(headerValue(id, "OSUMME"), QStringLiteral("100.00"));
}

TEST_F(PaymentPosting, FeesOnlyAreBookedOnTheirAccountAndMarkedPaid)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00", "40.00"}}, "5.00", "2.50");
    const PaymentPlan p = plan(id, entry("7.50"), true);
    EXPECT_EQ(p.modus, QStringLiteral("M"));
    book(record(p));
    EXPECT_EQ(bookings(), (QStringList{"2190|1200|5.00|Mahngebühr, Müller,  Jörg, R-1, Mahngeb. 1|0001",
                                       "2190|1200|2.50|Mahngebühr, Müller,  Jörg, R-1, Mahngeb. 2|0001"}));
    EXPECT_EQ(headerValue(id, "MAHN1BEZ"), QStringLiteral("5.00"));
    EXPECT_EQ(headerValue(id, "MAHN2BEZ"), QStringLiteral("2.50"));
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("B"));
}

TEST_F(PaymentPosting, FeesFirstThenTheRestAgainstTheOpenPositions)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "60.00"}}, "5.00");
    ASSERT_EQ(headerValue(id, "OSUMME"), QStringLiteral("105.00"));
    const PaymentPlan p = plan(id, entry("105.00"), true);
    EXPECT_EQ(p.modus, QStringLiteral("A"));
    book(record(p));
    EXPECT_EQ(bookings(), (QStringList{"2000|1200|40.00|17 Mitgliedsbeitrag, Müller,  Jörg, R-1|0001",
                                       "2030|1200|60.00|17 Pacht, Müller,  Jörg, R-1|0001",
                                       "2190|1200|5.00|Mahngebühr, Müller,  Jörg, R-1, Mahngeb. 1|0001"}));
    EXPECT_EQ(headerValue(id, "OSUMME"), QStringLiteral("0.00"));
}

TEST_F(PaymentPosting, AChangedOpenAmountRefusesTheRecording)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    const PaymentPlan p = plan(id, entry("40.00"));
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REPOS set BEZAHLT = 10 where ID_RE = ?"), {id}));
    recompute(id);
    EXPECT_THROW(record(p), Error);
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), 0);
}

TEST_F(PaymentPosting, UnknownAccountIsRefusedBeforeAnythingIsWritten)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    PaymentEntry e = entry("40.00", "1999");
    EXPECT_THROW(CheckPlanBookable(books(), plan(id, e), m_bu->waitingPayments(), m_bu->fibuSettings()), Error);
    EXPECT_EQ(CheckInvoiceAccounts(main(), books(), InvoiceLevel::Member, id, Year), QString());
    const qint64 unknown = invoice("R-2", {{"Spende", "8888", "10.00"}, {"Ohne", "", "5.00"}});
    EXPECT_EQ(CheckInvoiceAccounts(main(), books(), InvoiceLevel::Member, unknown, Year),
              QStringLiteral("Bei der Rechnung R-2\nfehlen notwendige Kontenangaben bei Rechnungspositionen.  \n"
                             "Das Konto 8888 fehlt im Kontenplan des Jahres\nRechnung wird nicht gebucht!"));
}

// A payment booked under a voucher number typed while automatic numbering was off: the draws
// that follow go on after it; the same number typed again is refused before the payment is
// recorded, and, typed on another seat meanwhile, at the booking, which then writes nothing.
TEST_F(PaymentPosting, ATypedVoucherIsTakenOnceAndTheDrawsGoOnAfterIt)
{
    m_context->settings().WriteItem(Settings::AUTOBNR, false);
    PaymentEntry typed = entry("40.00");
    typed.beleg = QStringLiteral("0002");
    const qint64 first = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    const PaymentPlan typedPlan = plan(first, typed);
    EXPECT_NO_THROW(CheckPlanBookable(books(), typedPlan, m_bu->waitingPayments(), m_bu->fibuSettings()));
    EXPECT_EQ(book(record(typedPlan)), QStringLiteral("0002"));

    m_context->settings().WriteItem(Settings::AUTOBNR, true);
    for (const auto& [renr, expected] : {std::pair{"R-2", "0003"}, std::pair{"R-3", "0004"}, std::pair{"R-4", "0005"}}) {
        const qint64 id = invoice(renr, {{"Pacht", "2030", "10.00"}});
        EXPECT_EQ(book(record(plan(id, entry("10.00")))), QString::fromLatin1(expected));
    }

    m_context->settings().WriteItem(Settings::AUTOBNR, false);
    const qint64 again = invoice("R-5", {{"Pacht", "2030", "10.00"}});
    PaymentEntry used = entry("10.00");
    used.beleg = QStringLiteral("0004");
    const int recorded = count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING"));
    try {
        CheckPlanBookable(books(), plan(again, used), m_bu->waitingPayments(), m_bu->fibuSettings());
        ADD_FAILURE() << "a used number was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Belegnummer 0004 ist in 2024 bereits vergeben (Buchung vom 05.03.2024)."));
    }
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), recorded);

    // Recorded past the check (another seat booked the number in between): the booking refuses
    // it and the payment waits with the reason.
    const qint64 idZe = record(plan(again, used));
    EXPECT_THROW(book(idZe), Error);
    EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("O"));
    EXPECT_TRUE(journal("FEHLER", idZe).startsWith(QStringLiteral("Belegnummer 0004 ist in 2024 bereits vergeben")))
        << journal("FEHLER", idZe).toStdString();
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG")), 4);
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG where BELEG = '0004'")), 1);
}

// A payment kept by hand (no money account) writes nothing into the books, but a closed year
// takes none.
TEST_F(PaymentPosting, AHandPaymentInALockedYearIsRefused)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    const PaymentPlan byHand = plan(id, entry("40.00", ""));
    ASSERT_TRUE(byHand.byHand);
    EXPECT_NO_THROW(CheckPlanBookable(books(), byHand, m_bu->waitingPayments(), m_bu->fibuSettings()));
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, ?)"), {Club, Year}));
    try {
        CheckPlanBookable(books(), byHand, m_bu->waitingPayments(), m_bu->fibuSettings());
        ADD_FAILURE() << "a hand payment went into a locked year";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
    }
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), 0);
}

// --- Payments taken back with a reminder fee ---------------------------------------------------------

// One step on the invoice 10.00 + 12.35 + 0.01 = 22.36 and what it holds afterwards.
struct FeeStep {
    const char* payment;  // nullptr: the reminder fee of 2.50 is charged (MAHN1GEB) instead
    bool bookFees;        // "Mahngebühr buchen"
    const char* mode;     // the journal's mode
    const char* open;     // OSUMME
    const char* paid;     // the positions' BEZAHLT
    const char* fee1Paid; // MAHN1BEZ
};

struct FeeCase {
    const char* name;
    const char* fee1;     // charged with the invoice
    QList<FeeStep> steps;
    const char* net;      // what the bookings add up to on each account (none: all back to zero)
};

void PrintTo(const FeeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PaymentWithFee : public test::PaymentTest, public ::testing::WithParamInterface<FeeCase> {
protected:
    void run(qint64 id, const FeeStep& step)
    {
        if (!step.payment) {
            ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set MAHN1GEB = 2.50 where ID_RE = ?"), {id}));
            recompute(id);
        } else {
            PaymentEntry e = entry(step.payment);
            e.overAccount = QStringLiteral("2100");
            const PaymentInvoice inv = read(id);
            const PaymentSettlement settlement = SettlePayment(inv, e.payment, step.bookFees);
            ASSERT_EQ(settlement.refusal, QString());
            if (settlement.payment.mode == PaymentMode::Partial) {
                for (const PaymentPosition& p : inv.positions)
                    e.shares << SplitRow{p.pos, p.gbetrag, p.bezahlt, {}};
                DistributeShares(e.shares, settlement.remaining);
            }
            const PaymentPlan p = PlanPayment(inv, settlement, e);
            EXPECT_EQ(p.modus, QString::fromUtf8(step.mode));
            book(record(p));
        }
        EXPECT_EQ(headerValue(id, "OSUMME"), QString::fromLatin1(step.open));
        EXPECT_EQ(paid(id).join(u' '), QString::fromLatin1(step.paid));
        EXPECT_EQ(headerValue(id, "coalesce(MAHN1BEZ, 0)"), QString::fromLatin1(step.fee1Paid));
    }
    // "KONTO:amount" of every account whose bookings do not add up to zero.
    QString net()
    {
        const RecordData rows = UnitOfWork::read(books(), [&](db::Transaction& t) {
            return readQuery(t, QStringLiteral("select KONTO, sum(BETRAG) from T_BUCHUNG group by KONTO "
                                               "having sum(BETRAG) <> 0 order by KONTO"));
        });
        QStringList list;
        for (const VarArray& r : rows.rows)
            list << r[0].toString().trimmed() + u':' + r[1].toMoney().toString();
        return list.join(u' ');
    }
};

TEST_P(PaymentWithFee, EveryAmountAddsUpAfterEachStep)
{
    const FeeCase& c = GetParam();
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "10.00"}, {"Pacht", "2030", "12.35"}, {"Porto", "2030", "0.01"}},
                              c.fee1);
    for (int i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE(i);
        run(id, c.steps[i]);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(net(), QString::fromLatin1(c.net));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaymentWithFee,
    ::testing::Values(
        // A payment with its fee taken back: the fee goes back to its account and is owed again.
        FeeCase{"FeePaidThenAllTakenBack", "2.50",
                {{"24.86", true, "A", "0.00", "10.00 12.35 0.01", "2.50"},
                 {"-24.86", true, "A", "24.86", "0.00 0.00 0.00", "0.00"}},
                ""},
        FeeCase{"FeePaidThenOnlyTheFeeTakenBack", "2.50",
                {{"24.86", true, "A", "0.00", "10.00 12.35 0.01", "2.50"},
                 {"-2.50", true, "M", "2.50", "10.00 12.35 0.01", "0.00"}},
                "2000:10.00 2030:12.36"},
        // The fee as it was: paid with the invoice, and an overpayment by one cent.
        FeeCase{"FeePaidWithTheInvoice", "2.50", {{"24.86", true, "A", "0.00", "10.00 12.35 0.01", "2.50"}},
                "2000:10.00 2030:12.36 2190:2.50"},
        FeeCase{"OverpaidByOneCent", "0", {{"22.37", false, "Ü", "0.00", "10.00 12.35 0.01", "0.00"}},
                "2000:10.00 2030:12.36 2100:0.01"},
        // Payments taken back without a fee.
        FeeCase{"PaymentOnTheWrongInvoiceTakenBack", "0",
                {{"22.36", false, "A", "0.00", "10.00 12.35 0.01", "0.00"},
                 {"-22.36", false, "A", "22.36", "0.00 0.00 0.00", "0.00"}},
                ""},
        FeeCase{"PartPaymentTakenBack", "0",
                {{"15.00", false, "T", "7.36", "10.00 5.00 0.00", "0.00"},
                 {"-15.00", false, "A", "22.36", "0.00 0.00 0.00", "0.00"}},
                ""},
        // A fee charged since and still open was never paid: it is no part of what is taken back.
        FeeCase{"PartPaymentTakenBackWhileAFeeIsOpen", "0",
                {{"15.00", false, "T", "7.36", "10.00 5.00 0.00", "0.00"},
                 {nullptr, false, "", "9.86", "10.00 5.00 0.00", "0.00"},
                 {"-15.00", false, "A", "24.86", "0.00 0.00 0.00", "0.00"}},
                ""},
        FeeCase{"PartPaymentTakenBackWithTheFeeBoxWhileAFeeIsOpen", "0",
                {{"15.00", false, "T", "7.36", "10.00 5.00 0.00", "0.00"},
                 {nullptr, false, "", "9.86", "10.00 5.00 0.00", "0.00"},
                 {"-15.00", true, "A", "24.86", "0.00 0.00 0.00", "0.00"}},
                ""},
        FeeCase{"PartOfAPartPaymentTakenBackWhileAFeeIsOpen", "0",
                {{"15.00", false, "T", "7.36", "10.00 5.00 0.00", "0.00"},
                 {nullptr, false, "", "9.86", "10.00 5.00 0.00", "0.00"},
                 {"-5.00", false, "T", "14.86", "5.00 5.00 0.00", "0.00"}},
                "2000:5.00 2030:5.00"}),
    [](const ::testing::TestParamInfo<FeeCase>& info) { return std::string(info.param.name); });

// --- One payment, two databases -----------------------------------------------------------------

class PaymentConsistency : public test::PaymentTest {
protected:
    void failBookings(bool on)
    {
        if (on) {
            ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create exception E_TEST_BUCHUNG 'Platte voll'")));
            ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create trigger T_TEST_BUCHUNG for T_BUCHUNG before insert "
                                                             "as begin exception E_TEST_BUCHUNG; end")));
        } else {
            ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("drop trigger T_TEST_BUCHUNG")));
        }
    }
    void failJournal(bool on)
    {
        if (on) {
            ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("create exception E_TEST_JOURNAL 'Verbindung verloren'")));
            ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("create trigger T_TEST_JOURNAL for T_VB_ZAHLEING before update "
                                                            "as begin if (new.ZUSTAND = 'G') then exception E_TEST_JOURNAL; end")));
        } else {
            ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("drop trigger T_TEST_JOURNAL")));
        }
    }
};

TEST_F(PaymentConsistency, FailedBookingLeavesTheInvoicePaidAndIsCaughtUpOnce)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "60.00"}});
    failBookings(true);
    const qint64 idZe = record(plan(id, entry("100.00")));
    EXPECT_THROW(book(idZe), std::exception);
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("B"));
    EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("O"));
    EXPECT_TRUE(journal("FEHLER", idZe).contains(QStringLiteral("Platte voll")));
    EXPECT_EQ(bookings(), QStringList());
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_ZE_GEBUCHT")), 0);
    EXPECT_EQ(PendingPayments(main(), Club), QList<qint64>{idZe});

    failBookings(false);
    for (qint64 pending : PendingPayments(main(), Club))
        book(pending);
    EXPECT_EQ(bookings().size(), 2);
    EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("G"));
    EXPECT_EQ(journal("FEHLER", idZe), QString());
    // A second run finds nothing; booking the row again adds nothing.
    EXPECT_TRUE(PendingPayments(main(), Club).isEmpty());
    EXPECT_EQ(book(idZe), QStringLiteral("0001"));
    EXPECT_EQ(bookings().size(), 2);
}

TEST_F(PaymentConsistency, FailureAfterTheBookingIsOnlyConfirmedOnRepetition)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    failJournal(true);
    const qint64 idZe = record(plan(id, entry("40.00")));
    QString inBooks;
    EXPECT_THROW(book(idZe, &inBooks), std::exception);
    EXPECT_EQ(inBooks, QStringLiteral("0001"));
    EXPECT_EQ(bookings().size(), 1);
    EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("O"));

    failJournal(false);
    EXPECT_EQ(book(idZe), QStringLiteral("0001"));
    EXPECT_EQ(bookings().size(), 1);
    EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("G"));
    EXPECT_EQ(journal("BELEG", idZe), QStringLiteral("0001"));
}

// A payment recorded under a typed number whose booking failed keeps that number: another
// payment, a batch row and an asset typed with it are refused, a draw passes over it (the
// bookkeeping database does not know it), and the payment itself is booked under it later.
TEST_F(PaymentConsistency, AWaitingPaymentsTypedNumberIsUsedForEveryOtherBooking)
{
    m_context->settings().WriteItem(Settings::AUTOBNR, false);
    PaymentEntry typed = entry("40.00");
    typed.beleg = QStringLiteral("0005");
    const qint64 waiting = record(plan(invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}}), typed));
    failBookings(true);
    EXPECT_THROW(book(waiting), std::exception);
    failBookings(false);
    ASSERT_EQ(journal("ZUSTAND", waiting), QStringLiteral("O"));
    const QString used = QStringLiteral("Belegnummer %1 ist in 2024 bereits vergeben (Zahlungseingang vom 05.03.2024, noch nicht gebucht).");

    PaymentEntry again = entry("10.00");
    again.beleg = QStringLiteral("5");
    try {
        CheckPlanBookable(books(), plan(invoice("R-2", {{"Pacht", "2030", "10.00"}}), again), m_bu->waitingPayments(), m_bu->fibuSettings());
        ADD_FAILURE() << "another payment took the waiting number";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), used.arg(QStringLiteral("5")));
    }

    BatchRow row{.client = Club, .datum = QDate(Year, 3, 6), .jahr = Year, .konto = QStringLiteral("2300"),
                 .geldkonto = QStringLiteral("1000"), .text = QStringLiteral("Briefmarken"), .betrag = amount("3.00")};
    try {
        SaveBatchRowInOwnTransaction(books(), row, {BatchVoucher::Kind::Typed, {QString(), Year}, 5}, 4,
                                     m_bu->waitingPayments());
        ADD_FAILURE() << "a batch row took the waiting number";
    } catch (const VoucherRefused& e) {
        EXPECT_EQ(e.message(), used.arg(QStringLiteral("0005")));
    }

    AssetSave asset;
    asset.isNew = true;
    asset.asset.JAHR = Year;
    asset.asset.ANLNR = 1;
    asset.asset.TEXT = QStringLiteral("Rasenmäher");
    asset.asset.DATUM = QDate(Year, 3, 7);
    asset.voucher = {QString(), 5, false};
    asset.waiting = m_bu->waitingPayments();
    try {
        UnitOfWork::run(books(), [&](db::Transaction& t) { SaveAsset(t, asset, {}); });
        ADD_FAILURE() << "an asset took the waiting number";
    } catch (const VoucherRefused& e) {
        EXPECT_EQ(e.message(), used.arg(QStringLiteral("0005")));
    }
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 0);
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_ANLAGEN")), 0);

    // Drawn: 0004, then past the waiting 0005.
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("update T_BELEGNR set NR = 3 where BELEG = '' and JAHR = ?"), {Year}));
    const QStringList drawn = UnitOfWork::run(books(), [&](db::Transaction& t) {
        const WaitingPaymentVouchers w = m_bu->waitingPayments();
        return QStringList{GetNextBelegnr(t, QString(), Year, 4, w), GetNextBelegnr(t, QString(), Year, 4, w)};
    });
    EXPECT_EQ(drawn, (QStringList{QStringLiteral("0004"), QStringLiteral("0006")}));

    // The payment's own number is its own.
    EXPECT_EQ(book(waiting), QStringLiteral("0005"));
    EXPECT_EQ(journal("ZUSTAND", waiting), QStringLiteral("G"));
    EXPECT_EQ(bookings(), QStringList{QStringLiteral("2000|1200|40.00|17 Mitgliedsbeitrag, Müller,  Jörg, R-1|0005")});
    // Booked, it waits no more: from now on the books' own check holds the number.
    EXPECT_EQ(m_bu->waitingPayments().refusal(QStringLiteral("0005"), Year), QString());
}

TEST_F(PaymentConsistency, WithoutMoneyAccountThePaymentIsRecordedByHandAndBooksNothing)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    const qint64 idZe = record(plan(id, entry("40.00", "")));
    EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("H"));
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("B"));
    EXPECT_TRUE(PendingPayments(main(), Club).isEmpty());
    EXPECT_EQ(bookings(), QStringList());
}

// --- Batch booking ---------------------------------------------------------------------------------

class PaymentBatch : public test::PaymentTest {
protected:
    qint64 debitInvoice(const char* zm, const QList<PositionRow>& positions)
    {
        const qint64 id = invoice("R-1", positions);
        EXPECT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set ZA = 'L', ZM = ?, LS_STATUS = 'L', "
                                                        "LS_DATUM = '2024-03-01' where ID_RE = ?"),
                                 {QString::fromLatin1(zm), id}));
        return id;
    }
    void run(qint64 id)
    {
        const PaymentInvoice inv = read(id);
        ASSERT_EQ(DirectDebitPassOver(inv, QDate(2024, 3, 2)), QString());
        BatchEntry e;
        e.zm = inv.zm;
        e.date = inv.lsDatum;
        e.year = Year;
        e.moneyAccount = QStringLiteral("1200");
        e.client = Club;
        const BatchOutcome out = PlanBatchPayment(inv, e);
        ASSERT_EQ(out.kind, BatchOutcome::Kind::Book);
        book(record(out.plan));
    }
};

// The full amount books every position in full: a part payment as large as a reminder fee
// charged since leaves open amount = total, and the full amount is refused all the same (it
// would pay the position twice over and leave the fee unpaid).
TEST_F(PaymentBatch, TheFullAmountIsRefusedOnceSomethingIsPaidAlsoWhenOpenEqualsTotal)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "100.00"}}, "5.00");
    payPartOnFirstPosition(id, "5.00");
    ASSERT_EQ(headerValue(id, "OSUMME"), headerValue(id, "SUMME"));
    BatchEntry e;
    e.zm = QStringLiteral("J");
    e.date = QDate(Year, 3, 6);
    e.year = Year;
    e.moneyAccount = QStringLiteral("1200");
    e.client = Club;
    const BatchOutcome out = PlanBatchPayment(read(id), e);
    EXPECT_EQ(out.kind, BatchOutcome::Kind::Refused);
    EXPECT_EQ(out.message, QStringLiteral("Offener Betrag entspricht nicht Rechnungsbetrag,Gesamtbuchung nicht möglich!"));
}

TEST_F(PaymentBatch, HalfYearlyInvoiceOverTwoRuns)
{
    const qint64 id = debitInvoice("H", {{"Mitgliedsbeitrag", "2000", "60.00"}, {"Pacht", "2030", "41.00"}});
    run(id);
    EXPECT_EQ(headerValue(id, "LS_STATUS"), QStringLiteral("H"));
    EXPECT_EQ(headerValue(id, "OSUMME"), QStringLiteral("50.50"));
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("O"));
    // The transfer list sets the debit to "L" again for the second half.
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set LS_STATUS = 'L' where ID_RE = ?"), {id}));
    run(id);
    EXPECT_EQ(bookings(), (QStringList{"2000|1200|30.00|17 Mitgliedsbeitrag, Müller,Jörg, R-1 LS1|0001",
                                       "2030|1200|20.50|17 Pacht, Müller,Jörg, R-1 LS1|0001",
                                       "2000|1200|30.00|17 Mitgliedsbeitrag, Müller,Jörg, R-1 LS2|0002",
                                       "2030|1200|20.50|17 Pacht, Müller,Jörg, R-1 LS2|0002"}));
    EXPECT_EQ(headerValue(id, "LS_STATUS"), QStringLiteral("B"));
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("B"));
    EXPECT_EQ(headerValue(id, "OSUMME"), QStringLiteral("0.00"));
    EXPECT_EQ(paid(id), (QStringList{"60.00", "41.00"}));
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG where BEM = 'LS-Einz.'")), 4);
}

} // namespace
} // namespace qel
