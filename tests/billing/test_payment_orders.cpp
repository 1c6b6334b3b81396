// Payment orders from the invoice list: which invoices qualify and why not, the payer and the
// amount of each edition, the bank-data checks with SEPA on and off, the BIC looked up by a
// German IBAN, a second run that writes nothing, and two seats that never debit an invoice twice.

#include "BillingTestSupport.h"
#include "TestInstallation.h"

#include "billing/PaymentOrders.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace qel {
namespace {

using test::money;
using Outcome = PaymentOrderResult::Outcome;

class PaymentOrders : public test::DatabaseTest {
protected:
    PaymentOrders()
    {
        data.club(7, {}, QStringLiteral("0007"));
        ExecuteIBSQL(db(), "update T_VEREINE set IBAN = 'DE02120300000000202051', BIC = 'BYLADEM1001', BANK = 'DKB', "
                           "KTO = '202051', BLZ = '12030000', SEPA_DATUM = '2019-05-06', MANDATS_REF = null where ID_VE = 7");
        data.member(123, 7, 17);
        ExecuteIBSQL(db(), "update T_MITGL set IBAN = 'DE89370400440532013000', BIC = 'COBADEFFXXX', KTO = '532013000', "
                           "BLZ = '37040044', SEPA_DATUM = '2020-01-02', MANDATS_REF = 'M-17', ZAHLART = 'Lastschrift', "
                           "ZAHLUNGSMODUS = 'J' where ID_MG = 123");
    }

    // A printed, open invoice of member 123 (level Member) or of club 7 (level Club).
    qint64 invoice(InvoiceLevel level, const char* za, const char* zm, const char* summe, const char* osumme = nullptr)
    {
        const qint64 id = ++m_invoice;
        const QString table = invoiceTables(level).header;
        const QString recipient = invoiceTables(level).recipientColumn;
        ExecuteIBSQL(db(), QStringLiteral("insert into %1 (ID_RE, RENR, %2, NAME, VORNAME, DRUCKDATUM, STATUS, ZA, ZM, SUMME, "
                                          "OSUMME) values (?, ?, ?, ?, ?, '2024-03-01', 'O', ?, ?, ?, ?)").arg(table, recipient),
                     {id, QStringLiteral("R-%1").arg(id), level == InvoiceLevel::Member ? 123 : 7,
                      level == InvoiceLevel::Member ? QStringLiteral("Müller") : QStringLiteral("KGV 7"),
                      level == InvoiceLevel::Member ? QStringLiteral("Jörg") : QString(), QString::fromUtf8(za),
                      QString::fromLatin1(zm), money(summe), money(osumme ? osumme : summe)});
        return id;
    }

    void set(InvoiceLevel level, qint64 id, const QString& assignments)
    {
        ExecuteIBSQL(db(), QStringLiteral("update %1 set %2 where ID_RE = ?").arg(invoiceTables(level).header, assignments), {id});
    }

    PaymentOrderResult order(qint64 idRe, PaymentOrderMode mode = PaymentOrderMode::Debit, bool sepaOn = true,
                             InvoiceLevel level = InvoiceLevel::Member)
    {
        const PaymentOrderRun run{level, 7, mode, sepaOn};
        return UnitOfWork::run(db(), [&](db::Transaction& t) {
            const auto payee = readOrderPayee(t, level, 7);
            EXPECT_TRUE(payee.has_value());
            return createPaymentOrder(t, run, *payee, idRe);
        });
    }

    Value column(qint64 idRe, const char* name)
    {
        return data.value(QString::fromLatin1(name),
                          QStringLiteral("select first 1 %1 from T_UEBWLIST where ID_RE = ? order by ID_UEBW desc").arg(name), {idRe});
    }

    test::BillingData data{db()};
    qint64 m_invoice = 0;
};

TEST_F(PaymentOrders, EveryReasonAnInvoiceDoesNotQualifyAloneAndTogether)
{
    struct Case {
        const char* change;
        QStringList reasons;
    };
    const Case cases[] = {
        {"DRUCKDATUM = null", {"Noch nicht gedruckt!"}},
        {"STATUS = 'B'", {"STATUS<>Offen"}},
        {"STATUS = 'S', OSUMME = 0", {"STATUS<>Offen"}},
        {"OSUMME = 0", {"Betrag nicht größer 0"}},
        {"ZA = 'Ü'", {"Zahlungsart falsch"}},
        {"SUMME = 0, OSUMME = 0", {"Betrag nicht größer 0"}},
        {"MAHN1GEB = 2.5", {"Mahngebühren vorhanden"}},
        {"MAHN2GEB = 5", {"Mahngebühren vorhanden"}},
        {"DRUCKDATUM = null, STATUS = 'E'", {"Noch nicht gedruckt!", "STATUS<>Offen"}},
        {"DRUCKDATUM = null, STATUS = 'E', ZA = 'B', SUMME = -3, MAHN1GEB = 1",
         {"Noch nicht gedruckt!", "STATUS<>Offen", "Zahlungsart falsch", "Betrag nicht größer 0", "Mahngebühren vorhanden"}},
    };
    for (const Case& c : cases) {
        const qint64 id = invoice(InvoiceLevel::Member, "L", "J", "30");
        set(InvoiceLevel::Member, id, QString::fromUtf8(c.change));
        const PaymentOrderResult r = order(id);
        EXPECT_EQ(r.outcome, Outcome::NotQualified) << c.change;
        EXPECT_EQ(r.reasons, c.reasons) << c.change;
        EXPECT_EQ(r.renr, QStringLiteral("R-%1").arg(id));
    }
    EXPECT_EQ(data.count("T_UEBWLIST"), 0);

    // An order already made, together with another reason.
    const qint64 id = invoice(InvoiceLevel::Member, "L", "J", "30");
    ASSERT_EQ(order(id).outcome, Outcome::Written);
    set(InvoiceLevel::Member, id, "MAHN1GEB = 1");
    EXPECT_EQ(order(id).reasons, (QStringList{"Mahngebühren vorhanden", "Zahlungsanweisung bereits vorhanden"}));
    EXPECT_EQ(data.count("T_UEBWLIST"), 1);
}

// A paid invoice of either level is refused for its state alone, yearly or half-yearly.
TEST_F(PaymentOrders, APaidInvoiceIsRefusedForItsState)
{
    ExecuteIBSQL(db(), "delete from T_VERBAND");
    ExecuteIBSQL(db(), "insert into T_VERBAND (ID_VB, VERBAND, NAME, IBAN1, BIC1, BANK1) values (1, 'SV', 'Stadtverband "
                       "Leipzig', 'DE89370400440532013000', 'COBADEFFXXX', 'Commerzbank')");
    for (const InvoiceLevel level : {InvoiceLevel::Member, InvoiceLevel::Club})
        for (const char* zm : {"J", "H"}) {
            const qint64 id = invoice(level, "L", zm, "586.27", "0");
            set(level, id, "STATUS = 'B'");
            const PaymentOrderResult r = order(id, PaymentOrderMode::Debit, true, level);
            EXPECT_EQ(r.outcome, Outcome::NotQualified) << int(level) << zm;
            EXPECT_EQ(r.reasons, QStringList{"STATUS<>Offen"}) << int(level) << zm;
        }
    EXPECT_EQ(data.count("T_UEBWLIST"), 0);
}

TEST_F(PaymentOrders, ADebitOfTheMemberWithItsAmountAndMandate)
{
    ExecuteIBSQL(db(), "update T_MITGL set KTO_INHABER = 'Müller, Anna' where ID_MG = 123");
    const qint64 id = invoice(InvoiceLevel::Member, "L", "J", "1234.5");
    const PaymentOrderResult r = order(id);
    ASSERT_EQ(r.outcome, Outcome::Written) << r.message.toStdString();
    EXPECT_EQ(column(id, "TYP").toString(), "L");
    EXPECT_EQ(column(id, "LS").toString(), "J");
    EXPECT_EQ(column(id, "EBENE").toString(), "M");
    EXPECT_EQ(column(id, "BETRAG").toMoney(), money("1234.50"));
    EXPECT_EQ(column(id, "ZAHLPFL").toString(), "Mueller, Anna") << "the account holder pays a debit";
    EXPECT_EQ(column(id, "EMPF").toString(), "Kleingaertnerverein 7 e.V.");
    EXPECT_EQ(column(id, "IBAN_E").toString(), "DE02120300000000202051");
    EXPECT_EQ(column(id, "MANDANT_ID").toString(), "M-17");
    EXPECT_EQ(column(id, "VZWECK").toString(), QStringLiteral("Rechn. R-%1").arg(id));
    EXPECT_EQ(column(id, "REFNR").toString(), "Mueller");
    EXPECT_EQ(column(id, "SEPA_DATUM").toDate(), QDate(2020, 1, 2));

    // A second run writes nothing.
    const PaymentOrderResult again = order(id);
    EXPECT_EQ(again.outcome, Outcome::NotQualified);
    EXPECT_EQ(again.reasons, QStringList{OrderPending});
    // Sent and not yet booked: still pending. Booked (state "B") or the first half booked ("H"): a new order may follow.
    ExecuteIBSQL(db(), "update T_UEBWLIST set LS_DATUM = '2024-03-05'");
    set(InvoiceLevel::Member, id, "LS_STATUS = 'L', LS_DATUM = '2024-03-05'");
    EXPECT_EQ(order(id).outcome, Outcome::NotQualified);
    set(InvoiceLevel::Member, id, "LS_STATUS = 'H'");
    EXPECT_EQ(order(id).outcome, Outcome::Written);
    EXPECT_EQ(data.count("T_UEBWLIST where ID_RE = ?", {id}), 2);
}

// The order carries the payer's address (its country as ISO code) for a bank outside the EEA,
// and refuses a mandate reference the bank file could not carry unchanged, naming the payer.
TEST_F(PaymentOrders, TheDebitCarriesThePayersAddressAndRefusesAnUnfitMandate)
{
    ExecuteIBSQL(db(), "update T_MITGL set STRASSE = 'Bahnhofstraße 1', PLZ = '8001', ORT = 'Zürich', LKZ = 'D' where ID_MG = 123");
    const qint64 id = invoice(InvoiceLevel::Member, "L", "J", "10");
    ASSERT_EQ(order(id).outcome, Outcome::Written);
    EXPECT_EQ(column(id, "STRASSE").toString(), "Bahnhofstraße 1");
    EXPECT_EQ(column(id, "PLZ").toString(), "8001");
    EXPECT_EQ(column(id, "ORT").toString(), "Zürich");
    EXPECT_EQ(column(id, "LAND").toString(), "DE");

    ExecuteIBSQL(db(), "update T_MITGL set MANDATS_REF = 'MÜLLER-17' where ID_MG = 123");
    const qint64 second = invoice(InvoiceLevel::Member, "L", "J", "20");
    const PaymentOrderResult refused = order(second);
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_TRUE(refused.message.contains("Die Mandatsreferenz „MÜLLER-17“ enthält das Zeichen „Ü“")) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains("Mitglied 17 Müller, Jörg")) << refused.message.toStdString();
    EXPECT_EQ(data.count("T_UEBWLIST where ID_RE = ?", {second}), 0);

    ExecuteIBSQL(db(), "update T_VEREINE set MANDATS_REF = 'KGV-7 Ä' where ID_VE = 7");
    ExecuteIBSQL(db(), "delete from T_VERBAND");
    ExecuteIBSQL(db(), "insert into T_VERBAND (ID_VB, VERBAND, NAME, IBAN1, BIC1, BANK1) values (1, 'SV', 'Stadtverband "
                       "Leipzig', 'DE89370400440532013000', 'COBADEFFXXX', 'Commerzbank')");
    const qint64 club = invoice(InvoiceLevel::Club, "L", "J", "300");
    const PaymentOrderResult clubRefused = order(club, PaymentOrderMode::Debit, true, InvoiceLevel::Club);
    EXPECT_EQ(clubRefused.outcome, Outcome::Refused);
    EXPECT_TRUE(clubRefused.message.contains("Verein 0007 ")) << clubRefused.message.toStdString();
}

TEST_F(PaymentOrders, HalfYearlyInvoicesAreDrawnInHalves)
{
    const qint64 id = invoice(InvoiceLevel::Member, "L", "H", "120");
    ASSERT_EQ(order(id).outcome, Outcome::Written);
    EXPECT_EQ(column(id, "BETRAG").toMoney(), money("60"));
    // The first half sent and booked: the open 60.00 is drawn next.
    ExecuteIBSQL(db(), "update T_UEBWLIST set LS_DATUM = '2024-03-05'");
    set(InvoiceLevel::Member, id, "OSUMME = 60, LS_STATUS = 'H'");
    ASSERT_EQ(order(id).outcome, Outcome::Written);
    EXPECT_EQ(column(id, "BETRAG").toMoney(), money("60"));
}

// An overpaid invoice stays open with an open amount below 0 (nothing drawn or paid out); one
// paid exactly has nothing left to draw.
TEST_F(PaymentOrders, NoOrderForAnInvoiceWithNothingLeftToDraw)
{
    const struct {
        const char* zm;
        PaymentOrderMode mode;
        const char *paid, *open;
    } cases[] = {
        {"J", PaymentOrderMode::Debit, "50", "-20"},
        {"H", PaymentOrderMode::Debit, "50", "-20"},
        {"J", PaymentOrderMode::Debit, "30", "0"},
        {"J", PaymentOrderMode::Transfer, "50", "-20"},
    };
    for (const auto& c : cases) {
        const bool debit = c.mode == PaymentOrderMode::Debit;
        const qint64 id = invoice(InvoiceLevel::Member, debit ? "L" : "Ü", c.zm, "30", c.open);
        ExecuteIBSQL(db(), "insert into T_VE_REPOS (ID_RE, POS, TEXT, BMENGE, EBETRAG, GBETRAG, BEZAHLT) "
                           "values (?, 1, 'Beitrag', 1, 30, 30, ?)",
                     {id, money(c.paid)});
        const PaymentOrderResult r = order(id, c.mode);
        EXPECT_EQ(r.outcome, Outcome::NotQualified) << c.zm << " " << debit << " " << c.open;
        EXPECT_EQ(r.reasons, QStringList{"Betrag nicht größer 0"}) << c.zm << " " << debit << " " << c.open;
    }
    EXPECT_EQ(data.count("T_UEBWLIST"), 0);
}

TEST_F(PaymentOrders, ATransferOrderNamesTheMemberAndIsAGutschrift)
{
    ExecuteIBSQL(db(), "update T_MITGL set KTO_INHABER = 'Müller, Anna', SEPA_DATUM = null where ID_MG = 123");
    const qint64 id = invoice(InvoiceLevel::Member, "Ü", "J", "45");
    EXPECT_EQ(order(id).reasons, QStringList{"Zahlungsart falsch"}) << "a debit run leaves transfer invoices alone";
    const PaymentOrderResult r = order(id, PaymentOrderMode::Transfer);
    ASSERT_EQ(r.outcome, Outcome::Written) << r.message.toStdString();
    EXPECT_EQ(column(id, "TYP").toString(), "G");
    EXPECT_EQ(column(id, "LS").toString(), "N");
    EXPECT_EQ(column(id, "ZAHLPFL").toString(), "Mueller Joerg");
    EXPECT_TRUE(column(id, "SEPA_DATUM").isEmpty());
}

TEST_F(PaymentOrders, TheFederationDebitsItsClubs)
{
    ExecuteIBSQL(db(), "delete from T_VERBAND");
    ExecuteIBSQL(db(), "insert into T_VERBAND (ID_VB, VERBAND, NAME, IBAN1, BIC1, BANK1) values (1, 'SV', 'Stadtverband "
                       "Leipzig', 'DE89370400440532013000', 'COBADEFFXXX', 'Commerzbank')");
    const qint64 id = invoice(InvoiceLevel::Club, "L", "J", "300");
    const PaymentOrderResult r = order(id, PaymentOrderMode::Debit, true, InvoiceLevel::Club);
    ASSERT_EQ(r.outcome, Outcome::Written) << r.message.toStdString();
    EXPECT_EQ(column(id, "ZAHLPFL").toString(), "QEL KGV 7, 0007");
    EXPECT_EQ(column(id, "EMPF").toString(), "Stadtverband Leipzig");
    EXPECT_EQ(column(id, "MANDANT_ID").toString(), "0007") << "the club number stands in for a missing mandate";
    EXPECT_EQ(column(id, "EBENE").toString(), "V");
    EXPECT_EQ(column(id, "SEPA_DATUM").toDate(), QDate(2019, 5, 6));
    // The member level's orders of the same key are another invoice.
    const qint64 memberInvoice = invoice(InvoiceLevel::Member, "L", "J", "10");
    EXPECT_EQ(order(memberInvoice).outcome, Outcome::Written);
}

TEST_F(PaymentOrders, PayersBankDataWithSepaOnAndOff)
{
    struct Case {
        const char* member;  // update of member 123
        const char* zm;
        bool sepaOn;
        Outcome outcome;
        const char* message; // after "RENR R-n"
    };
    const Case cases[] = {
        // The BIC of a German IBAN is found by its bank code.
        {"BIC = null", "J", true, Outcome::Written, ""},
        {"BIC = null, IBAN = 'NL91ABNA0417164300'", "J", true, Outcome::Faulty, " fehlerhafte Daten, BIC"},
        {"IBAN = null", "J", true, Outcome::Faulty, " fehlerhafte Daten, IBAN"},
        {"SEPA_DATUM = null", "J", true, Outcome::Faulty, " fehlerhafte Daten, SEPA-Datum"},
        {"IBAN = null, BIC = null, SEPA_DATUM = null", "", true, Outcome::Faulty,
         " fehlerhafte Daten, Zahlungsmodus, IBAN, BIC, SEPA-Datum"},
        {"KTO = null", "J", true, Outcome::Written, ""},
        {"KTO = null", "J", false, Outcome::Faulty, ", Bankverbindung Rechnungsempfänger unvollständig."},
        {"BLZ = null", "", false, Outcome::Faulty, ", Bankverbindung Rechnungsempfänger unvollständig."},
        {"SEPA_DATUM = null", "", false, Outcome::Refused, ""},  // the transfer list wants the date of a debit
    };
    int n = 0;
    for (const Case& c : cases) {
        ExecuteIBSQL(db(), "update T_MITGL set IBAN = 'DE89370400440532013000', BIC = 'COBADEFFXXX', KTO = '532013000', "
                           "BLZ = '37040044', SEPA_DATUM = '2020-01-02' where ID_MG = 123");
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set %1 where ID_MG = 123").arg(QString::fromLatin1(c.member)));
        const qint64 id = invoice(InvoiceLevel::Member, "L", c.zm, "10");
        const PaymentOrderResult r = order(id, PaymentOrderMode::Debit, c.sepaOn);
        EXPECT_EQ(r.outcome, c.outcome) << c.member << " " << r.message.toStdString();
        if (c.outcome == Outcome::Faulty) {
            EXPECT_EQ(r.message, QStringLiteral("RENR R-%1").arg(id) + QString::fromUtf8(c.message)) << c.member;
        }
        if (c.outcome == Outcome::Refused) {
            EXPECT_TRUE(r.message.contains("SEPA-Datum")) << r.message.toStdString();
        }
        if (c.outcome == Outcome::Written) {
            ++n;
            EXPECT_EQ(column(id, "BIC_Z").toString(), "COBADEFFXXX");
        }
    }
    EXPECT_EQ(data.count("T_UEBWLIST"), n);
}

TEST_F(PaymentOrders, TheRunAsksKeepsWhatItWroteAndCounts)
{
    const qint64 a = invoice(InvoiceLevel::Member, "L", "J", "10");
    const qint64 draft = invoice(InvoiceLevel::Member, "L", "J", "20");
    set(InvoiceLevel::Member, draft, "DRUCKDATUM = null, STATUS = 'E'");
    const qint64 faulty = invoice(InvoiceLevel::Member, "L", "", "30");
    const qint64 b = invoice(InvoiceLevel::Member, "L", "J", "40");
    QStringList asked, shown;
    bool stop = false;
    const PaymentOrderQuestions questions{[&](const QString& q) { asked << q; return stop; },
                                          [&](const QString& m) { shown << m; }, {}};
    const auto run = [&](const QList<qint64>& ids) {
        const auto payee = UnitOfWork::read(db(), [&](db::Transaction& t) { return readOrderPayee(t, InvoiceLevel::Member, 7); });
        return CreatePaymentOrders(db(), {InvoiceLevel::Member, 7, PaymentOrderMode::Debit, true}, *payee, ids, questions);
    };

    const PaymentOrderSummary first = run({a, draft, faulty, b});
    EXPECT_EQ(first.written, 2);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Rechnung R-%1\n kann nicht als Lastschrift/Überweisung angelegt werden.\n"
                                       "Noch nicht gedruckt!\nSTATUS<>Offen\nAbbrechen ?").arg(draft));
    EXPECT_EQ(PaymentOrderSummaryText(first, true),
              QStringLiteral("Fehler aufgetreten:\nRENR R-%1 fehlerhafte Daten, Zahlungsmodus\n\n"
                             "2 Zahlungsanweisungen für SEPA wurden erzeugt.").arg(faulty));

    // The second run writes nothing; the last invoice's refusal is shown, not asked.
    asked.clear();
    const PaymentOrderSummary second = run({a, b});
    EXPECT_EQ(second.written, 0);
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith("Zahlungsanweisung bereits vorhanden\n")) << shown[0].toStdString();
    EXPECT_EQ(PaymentOrderSummaryText(second, false), "0 Zahlungsanweisungen für DTAUS wurden erzeugt");

    // "Ja" to "Abbrechen ?" stops; the rows written before stay.
    const qint64 c = invoice(InvoiceLevel::Member, "L", "J", "50");
    const qint64 d = invoice(InvoiceLevel::Member, "L", "J", "60");
    stop = true;
    const PaymentOrderSummary third = run({c, draft, d});
    EXPECT_TRUE(third.stopped);
    EXPECT_EQ(third.written, 1);
    EXPECT_EQ(data.count("T_UEBWLIST where ID_RE = ?", {c}), 1);
    EXPECT_EQ(data.count("T_UEBWLIST where ID_RE = ?", {d}), 0);
}

// --- Two seats ------------------------------------------------------------------------------------

class PaymentOrdersTwoSeats : public PaymentOrders {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        for (int i = 0; i < 40; ++i)
            ids << invoice(InvoiceLevel::Member, "L", "J", "10");
        db().detach();
        for (db::Database* seat : {&seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
    }

    QList<qint64> ids;
    db::Database seatA, seatB;
};

TEST_F(PaymentOrdersTwoSeats, AnInvoiceBothSeatsCollectAtOnceIsCollectedOnce)
{
    std::atomic<bool> go{false};
    PaymentOrderSummary runA, runB;
    const auto seat = [&](db::Database& database, PaymentOrderSummary& summary, bool reversed) {
        const auto payee = UnitOfWork::read(database, [&](db::Transaction& t) { return readOrderPayee(t, InvoiceLevel::Member, 7); });
        QList<qint64> order = ids;
        if (reversed)
            std::reverse(order.begin(), order.end());
        while (!go)
            std::this_thread::yield();
        // Twice over the same invoices, as a user who starts the run again.
        for (int round = 0; round < 2; ++round) {
            const PaymentOrderSummary s = CreatePaymentOrders(database, {InvoiceLevel::Member, 7, PaymentOrderMode::Debit, true},
                                                              *payee, order, {[](const QString&) { return false; }, {}, {}});
            summary.written += s.written;
            summary.errors += s.errors;
        }
    };
    std::thread a(seat, std::ref(seatA), std::ref(runA), false);
    std::thread b(seat, std::ref(seatB), std::ref(runB), true);
    go = true;
    a.join();
    b.join();

    EXPECT_EQ(runA.written + runB.written, int(ids.size()));
    test::BillingData seatData(seatA);
    EXPECT_EQ(seatData.count("T_UEBWLIST"), int(ids.size()));
    EXPECT_EQ(seatData.count("(select ID_RE from T_UEBWLIST group by ID_RE having count(*) > 1)"), 0);
    // What a seat could not lock was told, never written twice.
    for (const QString& error : runA.errors + runB.errors)
        EXPECT_TRUE(error.contains("anderen Arbeitsplatz")) << error.toStdString();
}

} // namespace
} // namespace qel
