#include "billing/payments/PaymentPlan.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"

#include <algorithm>

namespace qel {

namespace {

constexpr Money OneCent = Money::fromCents(1);
constexpr Money HalfYearSlack = Money::fromCents(10);

Money absolute(Money m)
{
    return m < Money() ? -m : m;
}

Money cents(const Value& v)
{
    return v.toMoney().roundedToCents();
}

QString trimmed(const Value& v)
{
    return v.toString().trimmed();
}

// Something paid on a position or a reminder fee: open = total does not say "nothing paid" when
// a payment equals a fee charged since.
bool anythingPaid(const PaymentInvoice& inv)
{
    if (!inv.fee1Paid.isZero() || !inv.fee2Paid.isZero())
        return true;
    return std::any_of(inv.positions.begin(), inv.positions.end(),
                       [](const PaymentPosition& p) { return !p.bezahlt.isZero(); });
}

// A one-letter code as a reason names it.
QString shownCode(const QString& code)
{
    return code.isEmpty() ? QStringLiteral("leer") : code;
}

Money paidFee(Money paid)
{
    return std::max(paid.roundedToCents(), Money());
}

// Money paid back (`z` < 0) is compared with what was paid on the positions: a fee still open
// was never paid and is no part of it. With "Mahngebühr buchen" the fees paid go back first, to
// their accounts, and the invoice owes them again.
PaymentSettlement settleRefund(const PaymentInvoice& inv, Money z, Money openPositions, bool bookFees)
{
    PaymentSettlement s;
    if (bookFees) {
        const Money paid1 = paidFee(inv.fee1Paid), paid2 = paidFee(inv.fee2Paid);
        if (-z < paid1 + paid2) {
            s.refusal = QStringLiteral("Betrag reicht nicht für die Rückbuchung der bezahlten Mahngebühr (%1).\n"
                                       "Buchung nicht möglich! Ohne \"Mahngebühr buchen\" wird nur auf die Positionen "
                                       "zurückgebucht.")
                            .arg((paid1 + paid2).toDisplayString());
            return s;
        }
        s.fee1 = -paid1;
        s.fee2 = -paid2;
        z += paid1 + paid2;
    }
    s.remaining = z;
    s.payment = ClassifyPayment(inv.summe, openPositions, z);
    if (z.isZero())
        s.payment.mode = PaymentMode::FeesOnly; // only the fees paid go back
    return s;
}

} // namespace

Money PaymentInvoice::openFee1() const
{
    return std::max((fee1 - fee1Paid).roundedToCents(), Money());
}

Money PaymentInvoice::openFee2() const
{
    return std::max((fee2 - fee2Paid).roundedToCents(), Money());
}

Money PaymentPlan::bookedTotal() const
{
    Money total;
    for (const PlannedBooking& b : bookings)
        total += b.betrag;
    return total;
}

PaymentInvoice ReadPaymentInvoice(db::Transaction& t, InvoiceLevel level, qint64 idRe)
{
    const InvoiceTables& tables = invoiceTables(level);
    const QString recipient = level == InvoiceLevel::Member
                                  ? QStringLiteral("(select MNR from T_MITGL M where M.ID_MG = K.ID_MG)")
                                  : QStringLiteral("(select VNR from T_VEREINE V where V.ID_VE = K.ID_VE)");
    std::unique_ptr<db::Statement> ownedHeader, ownedPositions;
    db::Statement& header = db::statementIn(
        t, QStringLiteral("select RENR, STATUS, SUMME, OSUMME, MAHN1GEB, MAHN2GEB, MAHN1BEZ, MAHN2BEZ, "
                          "KONTO_M1, KONTO_M2, %1, NAME, VORNAME, ZA, ZM, LS_STATUS, DRUCKDATUM, "
                          "LS_DATUM, ZAHLTAG from %2 K where ID_RE = ?")
               .arg(recipient, tables.header),
        ownedHeader);
    db::ResultSet row = header.open({idRe});
    if (!row.next())
        throw Error(QStringLiteral("Die Rechnung mit der ID %1 gibt es nicht.").arg(idRe));
    PaymentInvoice inv;
    inv.level = level;
    inv.idRe = idRe;
    inv.renr = trimmed(row.value(0));
    inv.status = trimmed(row.value(1));
    inv.summe = cents(row.value(2));
    inv.osumme = cents(row.value(3));
    inv.fee1 = row.value(4).toMoney();
    inv.fee2 = row.value(5).toMoney();
    inv.fee1Paid = row.value(6).toMoney();
    inv.fee2Paid = row.value(7).toMoney();
    inv.feeAccount1 = trimmed(row.value(8));
    inv.feeAccount2 = trimmed(row.value(9));
    inv.recipientNumber = trimmed(row.value(10));
    inv.name = trimmed(row.value(11));
    inv.vorname = trimmed(row.value(12));
    inv.za = trimmed(row.value(13));
    inv.zm = trimmed(row.value(14));
    inv.lsStatus = trimmed(row.value(15));
    inv.druckdatum = row.value(16).toDate();
    inv.lsDatum = row.value(17).toDate();
    inv.zahltag = row.value(18).toDate();
    row.close();

    db::Statement& positions = db::statementIn(
        t, QStringLiteral("select POS, TEXT, KONTO, GBETRAG, BEZAHLT from %1 where ID_RE = ? order by POS").arg(tables.positions),
        ownedPositions);
    db::ResultSet rows = positions.open({idRe});
    while (rows.next())
        inv.positions << PaymentPosition{rows.value(0).toInt(), trimmed(rows.value(1)), trimmed(rows.value(2)),
                                         cents(rows.value(3)), cents(rows.value(4))};
    return inv;
}

QString ZeroPaymentRefusal(Money payment)
{
    return payment.roundedToCents().isZero() ? QStringLiteral("Ein Zahlungseingang von 0,00 wird nicht gebucht.") : QString();
}

PaymentSettlement SettlePayment(const PaymentInvoice& invoice, Money payment, bool bookFees)
{
    PaymentSettlement s;
    s.refusal = ZeroPaymentRefusal(payment);
    if (!s.refusal.isEmpty())
        return s;
    Money z = payment.roundedToCents();
    Money os = invoice.osumme;
    const Money fees = invoice.openFee1() + invoice.openFee2();
    const Money openPositions = os - fees;
    if (invoice.summe > Money() && z < Money())
        return settleRefund(invoice, z, openPositions, bookFees);
    if (bookFees && fees > Money() && z < fees) {
        s.refusal = QStringLiteral("Betrag reicht nicht für Mahngebühr\nBuchung nicht möglich!");
        return s;
    }
    if (z > openPositions && fees > Money() && !bookFees) {
        s.overpaidWithoutFees = true;
        s.payment = {PaymentMode::Over, false, openPositions, z - openPositions};
    }
    if (bookFees && fees > Money()) {
        s.fee1 = invoice.openFee1();
        s.fee2 = invoice.openFee2();
        z -= fees;
        os -= fees;
    }
    s.remaining = z;
    if (s.payment.mode == PaymentMode::None) {
        s.payment = ClassifyPayment(invoice.summe, os, z);
        // Nothing left after the fees: the payment was the fees.
        if (z.isZero())
            s.payment.mode = PaymentMode::FeesOnly;
    }
    return s;
}

QString PaymentPayerName(const PaymentInvoice& invoice)
{
    return invoice.name + QStringLiteral(",  ") + invoice.vorname;
}

PaymentPlan PlanPayment(const PaymentInvoice& inv, const PaymentSettlement& settlement, const PaymentEntry& e)
{
    PaymentPlan plan;
    plan.level = inv.level;
    plan.idRe = inv.idRe;
    plan.renr = inv.renr;
    plan.expectedOpen = inv.osumme;
    plan.datum = e.date;
    plan.jahr = e.year;
    plan.betrag = e.payment.roundedToCents();
    plan.geldkonto = e.moneyAccount.trimmed();
    plan.byHand = plan.geldkonto.isEmpty();
    plan.beleg = e.beleg.trimmed();
    plan.modus = PaymentModeCode(settlement.payment.mode);
    plan.bem = e.bem;
    plan.netto = e.netto;
    plan.client = e.client;

    const QString payer = PaymentPayerName(inv);
    const PaymentClass& c = settlement.payment;
    PaymentMode mode = c.mode;
    if (mode == PaymentMode::Over) {
        plan.bookings << PlannedBooking{e.overAccount.trimmed(),
                                        inv.recipientNumber + QStringLiteral(", ") + payer + QStringLiteral(", ") + inv.renr
                                            + QStringLiteral(", ") + OverpaymentLabel(inv.summe, settlement.remaining),
                                        QString(), c.over};
        mode = PaymentMode::Exact; // what is left is the reference amount
    }
    QString lastTaxCode;
    if (mode == PaymentMode::Exact) {
        for (const PaymentPosition& p : inv.positions) {
            const Money amount = c.refund ? -p.bezahlt : p.gbetrag - p.bezahlt;
            if (absolute(amount) < OneCent)
                continue;
            lastTaxCode = e.withTax ? QStringLiteral("X") : QString();
            plan.bookings << PlannedBooking{p.konto,
                                            inv.recipientNumber + u' ' + p.text + QStringLiteral(", ") + payer
                                                + QStringLiteral(", ") + inv.renr,
                                            lastTaxCode, amount};
            plan.paidOnPositions << qMakePair(p.pos, amount);
        }
    } else if (mode == PaymentMode::Partial) {
        Money shared;
        for (const SplitRow& share : e.shares)
            shared += share.share;
        if (shared != settlement.remaining)
            throw Error(QStringLiteral("Aufteilung nicht komplett!"));
        for (const SplitRow& share : e.shares) {
            if (absolute(share.share) < OneCent)
                continue;
            const auto p = std::find_if(inv.positions.begin(), inv.positions.end(),
                                        [&](const PaymentPosition& x) { return x.pos == share.pos; });
            if (p == inv.positions.end())
                continue;
            plan.bookings << PlannedBooking{p->konto,
                                            inv.recipientNumber + u' ' + p->text + QStringLiteral(", ") + payer
                                                + QStringLiteral(", ") + inv.renr,
                                            e.vatLiable ? QStringLiteral("X") : QString(), share.share};
            plan.paidOnPositions << qMakePair(p->pos, share.share);
        }
    }
    // A fee paid is marked paid; a fee given back (negative) comes off what was paid on it.
    const auto fee = [&](Money amount, const QString& account, int n, bool& paid, Money& returned) {
        if (amount.isZero())
            return;
        plan.bookings << PlannedBooking{account,
                                        QStringLiteral("Mahngebühr, ") + payer + QStringLiteral(", ") + inv.renr
                                            + QStringLiteral(", Mahngeb. %1").arg(n),
                                        lastTaxCode, amount};
        if (amount > Money())
            paid = true;
        else
            returned = -amount;
    };
    fee(settlement.fee1, inv.feeAccount1, 1, plan.fee1Paid, plan.fee1Returned);
    fee(settlement.fee2, inv.feeAccount2, 2, plan.fee2Paid, plan.fee2Returned);

    if (plan.bookedTotal() != plan.betrag)
        throw Error(QStringLiteral("Die Buchungen der Rechnung %1 ergeben %2 statt des Zahlungsbetrags %3.\n"
                                   "Bitte die Rechnungssumme und den offenen Betrag neu berechnen (\"Summen neu\").")
                        .arg(inv.renr, plan.bookedTotal().toDisplayString(), plan.betrag.toDisplayString()));
    return plan;
}

BatchOutcome PlanBatchPayment(const PaymentInvoice& inv, const BatchEntry& e)
{
    BatchOutcome out;
    const Money s = inv.summe;
    const Money os = inv.osumme;
    if (os.isZero()) {
        out.message = QStringLiteral("kein offener Betrag");
        return out;
    }
    if (e.zm != QLatin1String("J") && e.zm != QLatin1String("H")) {
        out.message = QStringLiteral("Zahlungsmodus %1 ist weder J (jährlich) noch H (halbjährlich)").arg(e.zm);
        return out;
    }
    // The full amount books every position in full: only for an invoice with nothing paid.
    if ((os != s || anythingPaid(inv)) && e.zm == QLatin1String("J")) {
        out.kind = BatchOutcome::Kind::Refused;
        out.message = QStringLiteral("Offener Betrag entspricht nicht Rechnungsbetrag,Gesamtbuchung nicht möglich!");
        return out;
    }
    Money a = e.zm == QLatin1String("J") ? os : std::min(os, s.dividedBy(2).roundedToCents());
    if (e.zm == QLatin1String("H") && os > a + HalfYearSlack && os != s) {
        out.kind = BatchOutcome::Kind::Refused;
        out.message = QStringLiteral("Rechnung hat schon ZE - aber nicht den halben Rechnungsbetrag\n"
                                     "Halbjahreslastschrift nicht möglich!");
        return out;
    }
    PaymentPlan& plan = out.plan;
    plan.level = inv.level;
    plan.idRe = inv.idRe;
    plan.renr = inv.renr;
    plan.expectedOpen = os;
    plan.datum = e.date;
    plan.jahr = e.year;
    plan.geldkonto = e.moneyAccount.trimmed();
    plan.modus = QStringLiteral("LS") + e.zm;
    plan.bem = inv.lsStatus == QLatin1String("L") ? QStringLiteral("LS-Einz.") : QString();
    plan.netto = e.netto;
    plan.client = e.client;
    QString newState = QStringLiteral("B");
    const QString payer = inv.name + u',' + inv.vorname;
    bool allFirstHalf = true;
    for (const PaymentPosition& p : inv.positions) {
        Money amount;
        QString marker;
        if (e.zm == QLatin1String("J")) {
            amount = p.gbetrag;
        } else if (e.zm == QLatin1String("H")) {
            if (!p.bezahlt.isZero()) {
                marker = QStringLiteral("2");
                amount = (p.gbetrag - p.bezahlt).roundedToCents();
            } else {
                marker = QStringLiteral("1");
                amount = p.gbetrag.dividedBy(2).roundedToCents();
            }
            amount = std::min(amount, a);
        }
        // A position of one cent is money like any other (the debit draws it).
        if (absolute(amount) < OneCent)
            continue;
        // Half paid while a booked position keeps something open (a position of one cent is
        // whole with its first half).
        if (e.zm == QLatin1String("H") && p.bezahlt + amount < p.gbetrag)
            newState = QStringLiteral("H");
        allFirstHalf = allFirstHalf && marker == QLatin1String("1");
        plan.bookings << PlannedBooking{p.konto,
                                        inv.recipientNumber + u' ' + p.text + QStringLiteral(", ") + payer + QStringLiteral(", ")
                                            + inv.renr + QStringLiteral(" LS") + marker,
                                        e.withTax ? QStringLiteral("X") : QString(), amount};
        plan.paidOnPositions << qMakePair(p.pos, amount);
        a -= amount;
    }
    if (plan.bookings.isEmpty()) {
        out.message = QStringLiteral("keine Position mit offenem Betrag");
        return out;
    }
    // The halves of the positions, each rounded, add up to the invoice's half exactly: the
    // last position takes the rest.
    if (allFirstHalf && e.zm == QLatin1String("H") && !a.isZero()) {
        plan.bookings.last().betrag += a;
        plan.paidOnPositions.last().second += a;
    }
    plan.betrag = plan.bookedTotal();
    plan.lsStatus = newState;
    out.kind = BatchOutcome::Kind::Book;
    return out;
}

QString FullAmountPassOver(const PaymentInvoice& inv)
{
    if (!inv.druckdatum.isValid())
        return QStringLiteral("nicht gedruckt (kein Druckdatum)");
    if (inv.status != QLatin1String("O"))
        return QStringLiteral("nicht offen (Status %1)").arg(shownCode(inv.status));
    return {};
}

QString DirectDebitPassOver(const PaymentInvoice& inv, const QDate& today)
{
    if (const QString reason = FullAmountPassOver(inv); !reason.isEmpty())
        return reason;
    if (!inv.lsDatum.isValid())
        return QStringLiteral("kein Lastschriftdatum");
    if (inv.lsDatum > today)
        return QStringLiteral("Lastschriftdatum %1 liegt in der Zukunft").arg(inv.lsDatum.toString(QStringLiteral("dd.MM.yyyy")));
    if (inv.lsStatus != QLatin1String("L"))
        return QStringLiteral("Lastschriftstatus %1 statt L").arg(shownCode(inv.lsStatus));
    if (inv.za != QLatin1String("L"))
        return QStringLiteral("Zahlungsart %1 statt L (Lastschrift)").arg(shownCode(inv.za));
    if (inv.zm.isEmpty())
        return QStringLiteral("kein Zahlungsmodus");
    return {};
}

} // namespace qel
