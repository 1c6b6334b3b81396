/*
 * Gives payment tests a complete setup in SetUp: an embedded installation, a connected main data
 * module, club 42 with member 123, and a bookkeeping module connected and installed in the
 * context. In one unit of work, SetUp then creates the club chart of accounts and the voucher
 * number circles for 2024. pID_VE is set before the bookkeeping module is created and connected.
 * invoice() writes a header and its positions with bound values, then runs P_CALC_RESUMME_VE to
 * refresh the totals. A payment goes through SettlePayment, PlanPayment, record and book, in that
 * order. The read helpers return bookings, header values, paid amounts and journal columns as
 * strings, so tests can compare them directly.
 */
#pragma once

// A club (42) with a member and its bookkeeping database of 2024 (the delivered club chart,
// voucher circles made), the program's bookkeeping module connected to it, and invoices written
// with bound values: what the payment tests book on.

#include "TestAppContext.h"
#include "TestInstallation.h"

#include "billing/payments/PaymentPlan.h"
#include "billing/payments/PaymentPosting.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ChartOfAccounts.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

namespace qel::test {

// One invoice position. gbetrag is written as both the unit price and the total with quantity 1,
// and bezahlt defaults to nothing paid.
struct PositionRow {
    const char* text;
    const char* konto;
    const char* gbetrag;
    const char* bezahlt = "0";
};

class PaymentTest : public ::testing::Test {
protected:
    static constexpr int Club = 42;
    static constexpr int Year = 2024;

    // Each ASSERT_TRUE is fatal, so the first failing step ends SetUp and the test body does not
    // run.
    void SetUp() override
    {
        m_install = std::make_unique<TestInstallation>(Access::Embedded);
        m_verein = std::make_unique<TVEREIN>(m_install->state);
        m_dm = std::make_unique<TDM>(m_install->state, m_verein.get());
        ASSERT_TRUE(m_dm->ConnectIB());
        m_context = std::make_unique<TestAppContext>(m_dm->IB());
        ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN, NAME, ORT, VNR, STPFLICHT) "
                                                        "values (42, 'Sonnenschein', 'Sonnenschein e.V.', 'Görlitz', '042', 'N')")));
        ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME) "
                                                        "values (123, 42, 17, 'Müller', 'Jörg')")));
        // Set before TDMBu is constructed and connected, so the bookkeeping module sees club 42 as
        // the current club.
        m_install->state.pID_VE = Club;
        m_bu = std::make_unique<TDMBu>(m_install->state, *m_dm, *m_context, m_verein.get());
        ASSERT_TRUE(m_bu->ConnectToFiBu());
        m_context->bookkeepingOverride = m_bu.get();
        // Replaced by a function that always reports success.
        m_context->connectBookkeepingFn = [] { return true; };
        m_context->state().gjahr = Year;
        // Runs in one unit of work on the bookkeeping database. Bookings made later need this
        // year's chart and voucher circles.
        UnitOfWork::run(books(), [&](db::Transaction& t) {
            CreateChartForYear(t, QStringLiteral("VE"), Year);
            CheckBelegNrKreise(t, m_bu->fibuSettings(), Year);
        });
    }

    db::Database& main() { return m_dm->IB(); }
    db::Database& books() { return m_bu->FB(); }
    ScriptedPrompter& prompter() { return m_context->scriptedPrompter(); }

    // A printed, open member invoice of member 123 with its positions and totals.
    qint64 invoice(const char* renr, const QList<PositionRow>& positions, const char* fee1 = "0", const char* fee2 = "0")
    {
        // Keys count up from 1 within one test: the first invoice gets 1 and the second gets 2.
        const qint64 id = ++m_lastInvoice;
        // fee1 and fee2 become the two reminder fees, and both fee accounts are '2190'. The
        // invoice date and print date are fixed in January 2024.
        EXPECT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, NAME, VORNAME, "
                                                        "STATUS, DATUM, DRUCKDATUM, MAHN1GEB, MAHN2GEB, KONTO_M1, KONTO_M2, ZA, ZM) "
                                                        "values (?, ?, 123, 42, 'Müller', 'Jörg', 'O', '2024-01-10', "
                                                        "'2024-01-12', ?, ?, '2190', '2190', 'Ü', 'J')"),
                                 {id, QString::fromLatin1(renr), amount(fee1), amount(fee2)}));
        // Positions are numbered from 1 in list order.
        int pos = 0;
        for (const PositionRow& p : positions)
            EXPECT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_VE_REPOS (ID_RE, POS, TEXT, KONTO, BMENGE, EBETRAG, "
                                                            "GBETRAG, BEZAHLT) values (?, ?, ?, ?, 1, ?, ?, ?)"),
                                     {id, ++pos, QString::fromUtf8(p.text), QString::fromLatin1(p.konto), amount(p.gbetrag),
                                      amount(p.gbetrag), amount(p.bezahlt)}));
        // Runs after all positions are inserted, so the header totals include every position.
        recompute(id);
        return id;
    }
    void recompute(qint64 id)
    {
        EXPECT_TRUE(ExecuteIBSQL(main(), QStringLiteral("execute procedure P_CALC_RESUMME_VE(?)"), {id}));
    }
    static Money amount(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

    PaymentInvoice read(qint64 id)
    {
        return UnitOfWork::read(main(), [&](db::Transaction& t) { return ReadPaymentInvoice(t, InvoiceLevel::Member, id); });
    }
    // The payment is dated 2024-03-05, belongs to year 2024 and client 42, and uses money account
    // 1200 by default.
    PaymentEntry entry(const char* payment, const char* moneyAccount = "1200")
    {
        PaymentEntry e;
        e.payment = amount(payment);
        e.date = QDate(Year, 3, 5);
        e.year = Year;
        e.moneyAccount = QString::fromLatin1(moneyAccount);
        e.client = Club;
        return e;
    }
    // Reads the invoice again, settles the payment (with or without fees, per `bookFees`) and
    // plans it. Nothing is written to either database.
    PaymentPlan plan(qint64 id, const PaymentEntry& e, bool bookFees = false)
    {
        const PaymentInvoice inv = read(id);
        return PlanPayment(inv, SettlePayment(inv, e.payment, bookFees), e);
    }
    // A part payment of `payment` put wholly on position 1, recorded and booked.
    void payPartOnFirstPosition(qint64 id, const char* payment)
    {
        PaymentEntry e = entry(payment);
        const PaymentInvoice inv = read(id);
        // Fees are not settled. The test stops here unless the payment is judged partial.
        const PaymentSettlement settlement = SettlePayment(inv, e.payment, false);
        ASSERT_EQ(settlement.payment.mode, PaymentMode::Partial);
        // Adds one share per position, in invoice order. Position 1 gets the whole payment and
        // every other position gets zero. For a payment of 30 on two positions, the shares are 30
        // and 0.
        for (const PaymentPosition& p : inv.positions)
            e.shares << SplitRow{p.pos, p.gbetrag, p.bezahlt, p.pos == 1 ? e.payment : Money()};
        // Records the planned payment on the main database, then books the new key in the
        // bookkeeping database.
        book(record(PlanPayment(inv, settlement, e)));
    }
    qint64 record(const PaymentPlan& p)
    {
        return UnitOfWork::run(main(), [&](db::Transaction& t) { return RecordPayment(t, p); });
    }
    QString book(qint64 idZe, QString* booked = nullptr)
    {
        // Passes `booked` on unchanged, so a caller can receive the extra result or leave it null.
        return BookRecordedPayment(main(), books(), idZe, m_bu->bookingEnvironment(), m_bu->fibuSettings(), booked);
    }

    // The bookings as "KONTO|GELDKONTO|BETRAG|TEXT|BELEG", in the order written.
    QStringList bookings()
    {
        // Ordered by ID_BUCH, which gives the write order.
        const RecordData rows = UnitOfWork::read(books(), [&](db::Transaction& t) {
            return readQuery(t, QStringLiteral("select KONTO, GELDKONTO, BETRAG, TEXT, BELEG from T_BUCHUNG order by ID_BUCH"));
        });
        QStringList list;
        for (const VarArray& r : rows.rows)
            list << QStringList{r[0].toString(), r[1].toString(), r[2].toMoney().toString(), r[3].toString(),
                                r[4].toString()}.join(u'|');
        return list;
    }
    QString headerValue(qint64 id, const char* column)
    {
        const Value v = GetIBSQLResult(main(), QStringLiteral("V"),
                                       QStringLiteral("select %1 as V from T_VE_REKOPF where ID_RE = ?").arg(QLatin1String(column)),
                                       {id});
        // Money values are formatted with Money::toString. Other values are read as strings and
        // trimmed.
        return v.type() == Value::Type::Money ? v.toMoney().toString() : v.toString().trimmed();
    }
    QStringList paid(qint64 id)
    {
        const RecordData rows = UnitOfWork::read(main(), [&](db::Transaction& t) {
            // Ordered by POS, so list entry i belongs to position i + 1.
            return readQuery(t, QStringLiteral("select BEZAHLT from T_VE_REPOS where ID_RE = ? order by POS"), {id});
        });
        QStringList list;
        for (const VarArray& r : rows.rows)
            list << r[0].toMoney().toString();
        return list;
    }
    // The column name is inserted into the SQL. The value comes from the payment journal row with
    // key `idZe`, trimmed.
    QString journal(const char* column, qint64 idZe)
    {
        return GetIBSQLResult(main(), QStringLiteral("V"),
                              QStringLiteral("select %1 as V from T_VB_ZAHLEING where ID_ZE = ?").arg(QLatin1String(column)), {idZe})
            .toString()
            .trimmed();
    }
    // Takes the database as a parameter so it works on either main or books. The SQL must name its
    // count column N.
    int count(db::Database& database, const QString& sql, const db::Params& params = {})
    {
        return GetIBSQLResult(database, QStringLiteral("N"), sql, params).toInt();
    }

    // The unique_ptr members are destroyed in reverse order: m_bu first, then the context, the
    // data module, the club and the installation.
    std::unique_ptr<TestInstallation> m_install;
    std::unique_ptr<TVEREIN> m_verein;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TestAppContext> m_context;
    std::unique_ptr<TDMBu> m_bu;
    qint64 m_lastInvoice = 0;
};

} // namespace qel::test
