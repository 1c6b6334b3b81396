#include "billing/payments/PaymentPosting.h"

#include "billing/InvoiceRelease.h"
#include "bookkeeping/BookingWork.h"
#include "bookkeeping/Bookings.h"
#include "bookkeeping/FibuSettings.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"

#include <QUuid>

#include <vector>

namespace qel {

namespace {

constexpr int MaxFailureLength = 1000;

QString levelCode(InvoiceLevel level)
{
    return level == InvoiceLevel::Member ? QStringLiteral("M") : QStringLiteral("V");
}

bool accountInChart(db::Transaction& t, const QString& account, int year)
{
    std::unique_ptr<db::Statement> selectOwned;
    db::Statement& select = db::statementIn(
        t, QStringLiteral("select count(*) from T_KONTEN where KONTO = ? and JAHR = ?"), selectOwned);
    db::ResultSet row = select.open({account, year});
    return row.next() && row.value(0).toInt() > 0;
}

// A recorded payment as the journal keeps it.
struct RecordedPayment {
    QString uid;
    int client = -1;
    QDate datum;
    int jahr = 0;
    QString geldkonto;
    QString beleg;
    QString bem;
    QString zustand;
    qint64 idRe = 0;
    QList<PlannedBooking> bookings;
    QList<bool> netto;
};

RecordedPayment readRecorded(db::Transaction& t, qint64 idZe)
{
    RecordedPayment r;
    std::unique_ptr<db::Statement> headOwned;
    db::Statement& head = db::statementIn(
        t, QStringLiteral("select ZE_UID, ID_MANDANT, DATUM, JAHR, GELDKONTO, BELEG, BEM, ZUSTAND, ID_RE "
                          "from T_VB_ZAHLEING where ID_ZE = ?"), headOwned);
    db::ResultSet row = head.open({idZe});
    if (!row.next())
        throw Error(QStringLiteral("Den Zahlungseingang %1 gibt es nicht.").arg(idZe));
    r.uid = row.value(0).toString().trimmed();
    r.client = row.value(1).toInt();
    r.datum = row.value(2).toDate();
    r.jahr = row.value(3).toInt();
    r.geldkonto = row.value(4).toString().trimmed();
    r.beleg = row.value(5).toString().trimmed();
    r.bem = row.value(6).toString();
    r.zustand = row.value(7).toString().trimmed();
    r.idRe = row.value(8).toInt64();
    row.close();
    std::unique_ptr<db::Statement> linesOwned;
    db::Statement& lines = db::statementIn(
        t, QStringLiteral("select KONTO, TEXT, STEUERCODE, BETRAG, NETTO from T_VB_ZAHLEING_BU "
                          "where ID_ZE = ? order by NR"), linesOwned);
    db::ResultSet rows = lines.open({idZe});
    while (rows.next()) {
        r.bookings << PlannedBooking{rows.value(0).toString().trimmed(), rows.value(1).toString(),
                                     rows.value(2).toString().trimmed(), rows.value(3).toMoney()};
        r.netto << (rows.value(4).toString() == QLatin1String("J"));
    }
    return r;
}

RecordedPayment readRecorded(db::Database& main, qint64 idZe)
{
    return UnitOfWork::read(main, [&](db::Transaction& t) { return readRecorded(t, idZe); });
}

// The circle could not draw a number for a payment: past the largest counter.
class NoVoucherLeft : public VoucherRefused {
public:
    using VoucherRefused::VoucherRefused;
};

// Writes a recorded payment's bookings into the bookkeeping transaction, unless the bookkeeping
// holds them already, and returns their voucher number: the typed one, else drawn; `instead`
// replaces a typed one that cannot be taken (drawn when empty).
QString bookIntoBooks(db::Transaction& t, qint64 idZe, const RecordedPayment& r, const BookingEnvironment& env,
                      const FibuSettings& settings, const WaitingPaymentVouchers& waiting,
                      const std::optional<QString>& instead = std::nullopt)
{
    {
        std::unique_ptr<db::Statement> doneOwned;
        db::Statement& done = db::statementIn(
            t, QStringLiteral("select BELEG from T_ZE_GEBUCHT where ZE_UID = ?"), doneOwned);
        db::ResultSet row = done.open({r.uid});
        if (row.next())
            return row.value(0).toString().trimmed();
    }
    // The mark comes first: a second seat booking the same payment stops here.
    std::unique_ptr<db::Statement> markOwned;
    db::Statement& mark = db::statementIn(
        t, QStringLiteral("insert into T_ZE_GEBUCHT (ZE_UID, DATUM) values (?, ?)"), markOwned);
    mark.execute({r.uid, r.datum});
    QString voucher = instead ? instead->trimmed() : r.beleg;
    if (voucher.isEmpty()) {
        if (!settings.autoBnr && !instead)
            throw Error(QStringLiteral("Keine Belegnr. Buchung nicht möglich!"));
        try {
            voucher = GetNextBelegnr(t, AutomaticVoucherPrefix(settings), r.jahr, settings.vornull, waiting);
        } catch (const VoucherRefused& e) {
            throw NoVoucherLeft(e.message());
        }
    } else {
        // The payment's own waiting journal row does not count against its number.
        TakeVoucher(t, voucher, r.jahr, {0, 0, idZe}, waiting);
    }
    for (int i = 0; i < r.bookings.size(); ++i) {
        const PlannedBooking& b = r.bookings[i];
        BookingRequest request;
        request.beleg = voucher;
        request.konto = b.konto;
        request.text = b.text;
        request.geldkonto = r.geldkonto;
        request.typ = QStringLiteral("H");
        request.steuercode = b.steuercode;
        request.datum = r.datum;
        request.betrag = b.betrag;
        request.jahr = r.jahr;
        request.netto = r.netto[i];
        request.relNr = 0;
        request.idRe = int(r.idRe);
        request.bem = r.bem;
        Buche(t, request, env);
    }
    std::unique_ptr<db::Statement> numberedOwned;
    db::Statement& numbered = db::statementIn(
        t, QStringLiteral("update T_ZE_GEBUCHT set BELEG = ? where ZE_UID = ?"), numberedOwned);
    numbered.execute({voucher, r.uid});
    return voucher;
}

// A savepoint around one payment of a group: a payment that fails is undone alone.
class PaymentSavepoint {
public:
    explicit PaymentSavepoint(db::Transaction& t)
        : m_set(t, QStringLiteral("savepoint QEL_ZAHLUNG")),
          m_release(t, QStringLiteral("release savepoint QEL_ZAHLUNG only")),
          m_undo(t, QStringLiteral("rollback to savepoint QEL_ZAHLUNG"))
    {
    }
    void set() { m_set.execute(); }
    void release() { m_release.execute(); }
    void undo() { m_undo.execute(); }

private:
    db::Statement m_set;
    db::Statement m_release;
    db::Statement m_undo;
};

void noteFailure(db::Database& main, qint64 idZe, const QString& failure)
{
    try {
        UnitOfWork::run(main, [&](db::Transaction& t) {
            db::Statement note(t, QStringLiteral("update T_VB_ZAHLEING set FEHLER = ? where ID_ZE = ? and ZUSTAND = 'O'"));
            note.execute({failure.left(MaxFailureLength), idZe});
        });
    } catch (const std::exception&) {
        // The reason is shown to the user anyway; the row stays pending either way.
    }
}

// What recording a payment found in its invoice's header before it changed it.
struct HeaderBefore {
    Value zahltag;
    Value lsStatus;
    Value mahn1bez;
    Value mahn2bez;
};

qint64 recordPayment(db::Transaction& t, const PaymentPlan& plan, HeaderBefore* before);

// Takes back a payment recorded in this transaction's database whose booking could not be made:
// its journal row goes, and its invoice gets back what the recording changed (the paid amounts
// by what it added, the header's columns it set), with its totals. Nothing happens when the row
// no longer waits for its booking (another seat's catch-up booked it meanwhile): false.
bool takeBackRecorded(db::Transaction& t, qint64 idZe, const PaymentPlan& plan, const HeaderBefore& before)
{
    const InvoiceTables& tables = invoiceTables(plan.level);
    db::Statement journal(t, QStringLiteral("delete from T_VB_ZAHLEING where ID_ZE = ? and ZUSTAND = 'O'"));
    journal.execute({idZe});
    if (journal.rowsAffected() == 0)
        return false;
    db::Statement(t, QStringLiteral("delete from T_VB_ZAHLEING_BU where ID_ZE = ?")).execute({idZe});
    db::Statement unpaid(t, QStringLiteral("update %1 set BEZAHLT = BEZAHLT - ? where ID_RE = ? and POS = ?")
                                .arg(tables.positions));
    for (const auto& [pos, amount] : plan.paidOnPositions)
        unpaid.execute({amount, plan.idRe, pos});
    QString set = QStringLiteral("ZAHLTAG = ?");
    db::Params params{before.zahltag};
    if (plan.lsStatus) {
        set += QStringLiteral(", LS_STATUS = ?");
        params.push_back(before.lsStatus);
    }
    if (plan.fee1Paid || !plan.fee1Returned.isZero()) {
        set += QStringLiteral(", MAHN1BEZ = ?");
        params.push_back(before.mahn1bez);
    }
    if (plan.fee2Paid || !plan.fee2Returned.isZero()) {
        set += QStringLiteral(", MAHN2BEZ = ?");
        params.push_back(before.mahn2bez);
    }
    params.push_back(plan.idRe);
    db::Statement(t, QStringLiteral("update %1 set %2 where ID_RE = ?").arg(tables.header, set)).execute(params);
    RecomputeInvoiceTotals(t, plan.level, plan.idRe);
    return true;
}

} // namespace

void CheckPlanBookable(db::Database& books, const PaymentPlan& plan, const WaitingPaymentVouchers& waiting,
                       const FibuSettings& settings)
{
    UnitOfWork::read(books, [&](db::Transaction& t) {
        // A payment kept by hand writes nothing here, but it belongs to the year's books: a
        // closed year takes none.
        if (plan.byHand) {
            RefuseLockedYear(t, plan.client, plan.jahr);
            return;
        }
        QStringList accounts{plan.geldkonto};
        for (const PlannedBooking& b : plan.bookings)
            accounts << b.konto;
        for (const QString& account : accounts) {
            if (account.trimmed().isEmpty())
                throw Error(QStringLiteral("Konto leer!\nBuchung nicht möglich"));
            if (!accountInChart(t, account.trimmed(), plan.jahr))
                throw Error(QStringLiteral("Konto %1 existiert in %2 nicht.\nBuchung nicht möglich").arg(account.trimmed()).arg(plan.jahr));
        }
        RefuseLockedYear(t, plan.client, plan.jahr);
        if (!plan.beleg.isEmpty()) {
            const QString used = VoucherRefusal(t, plan.beleg, plan.jahr, {}, waiting);
            if (!used.isEmpty())
                throw Error(used);
        }
    });
}

void CheckVoucherDrawable(db::Database& books, const PaymentPlan& plan, const FibuSettings& settings)
{
    if (plan.byHand || !plan.beleg.isEmpty() || !settings.autoBnr)
        return;
    // The number is drawn once the payment is recorded: one the circle cannot give is refused
    // before.
    const QString prefix = AutomaticVoucherPrefix(settings);
    const qint64 next = UnitOfWork::read(books, [&](db::Transaction& t) { return PeekNextBelegnr(t, {prefix, plan.jahr}); });
    if (const QString tooLarge = VoucherTooLargeRefusal(FormatVoucher(prefix, next, settings.vornull)); !tooLarge.isEmpty())
        throw Error(tooLarge);
}

qint64 RecordPayment(db::Transaction& t, const PaymentPlan& plan)
{
    return recordPayment(t, plan, nullptr);
}

namespace {

qint64 recordPayment(db::Transaction& t, const PaymentPlan& plan, HeaderBefore* before)
{
    const InvoiceTables& tables = invoiceTables(plan.level);
    {
        // The row stays locked until the payment is written: a second seat waits for it. What
        // the header held is kept for a payment that must be taken back.
        std::unique_ptr<db::Statement> openOwned;
        db::Statement& open = db::statementIn(
            t, QStringLiteral("select OSUMME, ZAHLTAG, LS_STATUS, MAHN1BEZ, MAHN2BEZ from %1 where ID_RE = ? with lock")
                   .arg(tables.header), openOwned);
        db::ResultSet row = open.open({plan.idRe});
        if (!row.next())
            throw Error(QStringLiteral("Die Rechnung %1 gibt es nicht mehr.").arg(plan.renr));
        const Money now = row.value(0).toMoney().roundedToCents();
        if (now != plan.expectedOpen)
            throw Error(QStringLiteral("Der offene Betrag der Rechnung %1 hat sich inzwischen geändert (%2 statt %3).\n"
                                       "Die Zahlung wurde nicht eingetragen; bitte neu eingeben.")
                            .arg(plan.renr, now.toDisplayString(), plan.expectedOpen.toDisplayString()));
        if (before)
            *before = HeaderBefore{row.value(1), row.value(2), row.value(3), row.value(4)};
    }
    qint64 idZe = 0;
    {
        std::unique_ptr<db::Statement> nextOwned;
        db::Statement& next = db::statementIn(
            t, QStringLiteral("select gen_id(G_ID_ZAHLEING, 1) from RDB$DATABASE"), nextOwned);
        db::ResultSet row = next.open();
        row.next();
        idZe = row.value(0).toInt64();
    }
    std::unique_ptr<db::Statement> journalOwned;
    db::Statement& journal = db::statementIn(
        t, QStringLiteral("insert into T_VB_ZAHLEING (ID_ZE, EBENE, ID_RE, ZE_UID, ID_MANDANT, DATUM, JAHR, "
                          "BETRAG, GELDKONTO, BELEG, MODUS, BEM, ZUSTAND) "
                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), journalOwned);
    journal.execute({idZe, levelCode(plan.level), plan.idRe, QUuid::createUuid().toString(QUuid::WithoutBraces), plan.client,
                     plan.datum, plan.jahr, plan.betrag, plan.geldkonto, plan.beleg.isEmpty() ? Value() : Value(plan.beleg),
                     plan.modus, plan.bem.isEmpty() ? Value() : Value(plan.bem),
                     plan.byHand ? QStringLiteral("H") : QStringLiteral("O")});
    std::unique_ptr<db::Statement> lineOwned;
    db::Statement& line = db::statementIn(
        t, QStringLiteral("insert into T_VB_ZAHLEING_BU (ID_ZE, NR, KONTO, TEXT, STEUERCODE, BETRAG, NETTO) "
                          "values (?, ?, ?, ?, ?, ?, ?)"), lineOwned);
    // A booking keeps the first 100 characters of its text; the line keeps what its column holds
    // (a long position text must not keep the payment from being recorded).
    constexpr qsizetype LineTextLength = 200;
    int nr = 0;
    for (const PlannedBooking& b : plan.bookings)
        line.execute({idZe, ++nr, b.konto, b.text.left(LineTextLength),
                      b.steuercode.isEmpty() ? Value() : Value(b.steuercode), b.betrag,
                      plan.netto ? QStringLiteral("J") : QStringLiteral("N")});

    std::unique_ptr<db::Statement> paidOwned;
    db::Statement& paid = db::statementIn(
        t, QStringLiteral("update %1 set BEZAHLT = coalesce(BEZAHLT, 0) + ? where ID_RE = ? and POS = ?")
            .arg(tables.positions), paidOwned);
    for (const auto& [pos, amount] : plan.paidOnPositions)
        paid.execute({amount, plan.idRe, pos});

    QString set = QStringLiteral("ZAHLTAG = ?");
    db::Params params{plan.datum};
    if (plan.fee1Paid)
        set += QStringLiteral(", MAHN1BEZ = MAHN1GEB");
    if (plan.fee2Paid)
        set += QStringLiteral(", MAHN2BEZ = MAHN2GEB");
    // A fee given back comes off by the amount booked back: the books and the invoice move alike.
    if (!plan.fee1Returned.isZero()) {
        set += QStringLiteral(", MAHN1BEZ = MAHN1BEZ - ?");
        params.push_back(plan.fee1Returned);
    }
    if (!plan.fee2Returned.isZero()) {
        set += QStringLiteral(", MAHN2BEZ = MAHN2BEZ - ?");
        params.push_back(plan.fee2Returned);
    }
    if (plan.lsStatus) {
        set += QStringLiteral(", LS_STATUS = ?");
        params.push_back(*plan.lsStatus);
    }
    params.push_back(plan.idRe);
    std::unique_ptr<db::Statement> headerOwned;
    db::Statement& header = db::statementIn(
        t, QStringLiteral("update %1 set %2 where ID_RE = ?").arg(tables.header, set), headerOwned);
    header.execute(params);
    RecomputeInvoiceTotals(t, plan.level, plan.idRe);
    return idZe;
}

} // namespace

QString BookRecordedPayment(db::Database& main, db::Database& books, qint64 idZe, const BookingEnvironment& env,
                            const FibuSettings& settings, QString* booked, const std::optional<QString>& voucherInstead)
{
    const RecordedPayment r = readRecorded(main, idZe);
    if (r.zustand == QLatin1String("G"))
        return r.beleg;
    if (r.zustand != QLatin1String("O"))
        throw Error(QStringLiteral("Der Zahlungseingang %1 wird nicht gebucht (Zustand %2).").arg(idZe).arg(r.zustand));
    QString voucher;
    try {
        const WaitingPaymentVouchers waiting(main, r.client);
        RunBookingWork(books, [&](db::Transaction& t) {
            voucher = bookIntoBooks(t, idZe, r, env, settings, waiting, voucherInstead);
        });
    } catch (const std::exception& e) {
        noteFailure(main, idZe, userMessage(e));
        throw;
    }
    if (booked)
        *booked = voucher;
    // A second seat confirming the same payment at this moment holds the row: wait for it.
    RunBookingWork(main, [&](db::Transaction& t) {
        db::Statement booked(t, QStringLiteral("update T_VB_ZAHLEING set ZUSTAND = 'G', BELEG = ?, FEHLER = null "
                                               "where ID_ZE = ? and ZUSTAND = 'O'"));
        booked.execute({voucher, idZe});
    });
    return voucher;
}

void PostPaymentGroup(db::Database& main, db::Database& books, QList<GroupPayment>& group, const BookingEnvironment& env,
                      const FibuSettings& settings, const std::function<void(GroupStage)>& stage)
{
    const auto reached = [&](GroupStage s) {
        if (stage)
            stage(s);
    };
    // Every payment of the group runs the same statements: each is prepared once.
    db::StatementScope mainStatements(main);
    db::StatementScope bookStatements(books);
    for (GroupPayment& p : group) {
        p.idZe = 0;
        p.booked = false;
        p.voucher.clear();
        p.failure.clear();
        p.noVoucherLeft = false;
    }
    // What each invoice's header held before its payment, for a payment taken back.
    std::vector<HeaderBefore> before(size_t(group.size()));
    try {
        UnitOfWork::run(main, [&](db::Transaction& t) {
            PaymentSavepoint point(t);
            for (qsizetype i = 0; i < group.size(); ++i) {
                GroupPayment& p = group[i];
                point.set();
                try {
                    p.idZe = recordPayment(t, p.plan, &before[size_t(i)]);
                    point.release();
                } catch (const std::exception& e) {
                    point.undo();
                    p.idZe = 0;
                    p.failure = userMessage(e);
                }
            }
        });
    } catch (const std::exception& e) {
        for (GroupPayment& p : group) {
            if (p.idZe != 0)
                p.failure = userMessage(e);
            p.idZe = 0;
        }
        return;
    }
    reached(GroupStage::Recorded);

    QList<GroupPayment*> toBook;
    QList<const HeaderBefore*> toBookBefore;
    for (qsizetype i = 0; i < group.size(); ++i)
        if (group[i].idZe != 0 && !group[i].plan.byHand) {
            toBook << &group[i];
            toBookBefore << &before[size_t(i)];
        }
    if (toBook.isEmpty())
        return;
    QList<RecordedPayment> recorded;
    try {
        recorded = UnitOfWork::read(main, [&](db::Transaction& t) {
            QList<RecordedPayment> list;
            for (const GroupPayment* p : toBook)
                list << readRecorded(t, p->idZe);
            return list;
        });
        // The group's own journal rows wait too: each leaves out its own.
        const WaitingPaymentVouchers waiting(main, recorded.front().client);
        RunBookingWork(books, [&](db::Transaction& t) {
            PaymentSavepoint point(t);
            for (int i = 0; i < toBook.size(); ++i) {
                GroupPayment& p = *toBook[i];
                p.voucher.clear();
                p.failure.clear();
                p.noVoucherLeft = false;
                point.set();
                try {
                    p.voucher = bookIntoBooks(t, p.idZe, recorded[i], env, settings, waiting);
                    point.release();
                } catch (const NoVoucherLeft& e) {
                    // Nothing of it stays in the books; the last step takes the payment back.
                    point.undo();
                    p.failure = e.message();
                    p.noVoucherLeft = true;
                } catch (const std::exception& e) {
                    // Another seat's booking holding a row: the whole group runs again.
                    if (IsBookingConflict(e))
                        throw;
                    point.undo();
                    p.voucher.clear();
                    p.failure = userMessage(e);
                }
            }
            reached(GroupStage::BookingsWritten);
        });
    } catch (const std::exception& e) {
        for (GroupPayment* p : toBook) {
            p->voucher.clear();
            p->failure = userMessage(e);
            p->noVoucherLeft = false;  // the books took nothing: all wait for the catch-up
        }
    }
    reached(GroupStage::Booked);

    QList<bool> takenBack;
    try {
        // A second seat confirming one of these payments at this moment holds its row: wait for it.
        RunBookingWork(main, [&](db::Transaction& t) {
            takenBack.clear();
            db::Statement confirm(t, QStringLiteral("update T_VB_ZAHLEING set ZUSTAND = 'G', BELEG = ?, FEHLER = null "
                                                    "where ID_ZE = ? and ZUSTAND = 'O'"));
            db::Statement note(t, QStringLiteral("update T_VB_ZAHLEING set FEHLER = ? where ID_ZE = ? and ZUSTAND = 'O'"));
            for (int i = 0; i < toBook.size(); ++i) {
                const GroupPayment* p = toBook[i];
                // A payment no number can be drawn for would wait in vain: its invoice is left
                // as it was.
                const bool back = p->noVoucherLeft && takeBackRecorded(t, p->idZe, p->plan, *toBookBefore[i]);
                takenBack << back;
                if (back)
                    continue;
                if (p->failure.isEmpty())
                    confirm.execute({p->voucher, p->idZe});
                else
                    note.execute({p->failure.left(MaxFailureLength), p->idZe});
            }
        });
    } catch (const std::exception& e) {
        // The bookkeeping holds the bookings; the catch-up turns the rows "G" later. A payment
        // to be taken back stays recorded and waits as well.
        for (GroupPayment* p : toBook) {
            if (p->failure.isEmpty())
                p->failure = userMessage(e);
            p->noVoucherLeft = false;
        }
        return;
    }
    for (int i = 0; i < toBook.size(); ++i) {
        GroupPayment* p = toBook[i];
        p->noVoucherLeft = takenBack.value(i);
        if (p->noVoucherLeft)
            p->idZe = 0;
        p->booked = p->failure.isEmpty();
    }
    reached(GroupStage::Confirmed);
}

QList<qint64> PendingPayments(db::Database& main, int client)
{
    return UnitOfWork::read(main, [&](db::Transaction& t) {
        db::Statement select(t, QStringLiteral("select ID_ZE from T_VB_ZAHLEING where ZUSTAND = 'O' and ID_MANDANT = ? "
                                               "order by ID_ZE"));
        db::ResultSet rows = select.open({client});
        QList<qint64> ids;
        while (rows.next())
            ids << rows.value(0).toInt64();
        return ids;
    });
}

QString PaymentVoucher(db::Database& main, qint64 idZe)
{
    return UnitOfWork::read(main, [&](db::Transaction& t) {
        db::Statement select(t, QStringLiteral("select BELEG from T_VB_ZAHLEING where ID_ZE = ?"));
        db::ResultSet row = select.open({idZe});
        return row.next() ? row.value(0).toString().trimmed() : QString();
    });
}

QString PaymentInvoiceNumber(db::Database& main, qint64 idZe)
{
    return UnitOfWork::read(main, [&](db::Transaction& t) {
        db::Statement select(t, QStringLiteral("select coalesce((select RENR from T_VE_REKOPF K where K.ID_RE = Z.ID_RE and Z.EBENE = 'M'), "
                                               "(select RENR from T_VB_REKOPF K where K.ID_RE = Z.ID_RE and Z.EBENE = 'V')) "
                                               "from T_VB_ZAHLEING Z where Z.ID_ZE = ?"));
        db::ResultSet row = select.open({idZe});
        return row.next() ? row.value(0).toString().trimmed() : QString();
    });
}

QString MissingChartAccount(db::Database& main, db::Database& books, InvoiceLevel level, qint64 idRe, int year)
{
    const QStringList accounts = UnitOfWork::read(main, [&](db::Transaction& t) {
        std::unique_ptr<db::Statement> selectOwned;
        db::Statement& select = db::statementIn(
            t, QStringLiteral("select KONTO from %1 where ID_RE = ? and GBETRAG <> 0 order by POS")
                .arg(invoiceTables(level).positions), selectOwned);
        db::ResultSet rows = select.open({idRe});
        QStringList list;
        while (rows.next())
            list << rows.value(0).toString().trimmed();
        return list;
    });
    return UnitOfWork::read(books, [&](db::Transaction& t) {
        for (const QString& account : accounts)
            if (!account.isEmpty() && !accountInChart(t, account, year))
                return account;
        return QString();
    });
}

QString CheckInvoiceAccounts(db::Database& main, db::Database& books, InvoiceLevel level, qint64 idRe, int year)
{
    const InvoiceTables& tables = invoiceTables(level);
    const auto [renr, withoutAccount] = UnitOfWork::read(main, [&](db::Transaction& t) {
        std::unique_ptr<db::Statement> numberOwned;
        db::Statement& number = db::statementIn(
            t, QStringLiteral("select RENR from %1 where ID_RE = ?").arg(tables.header), numberOwned);
        db::ResultSet row = number.open({idRe});
        const QString renr = row.next() ? row.value(0).toString().trimmed() : QString();
        row.close();
        std::unique_ptr<db::Statement> countOwned;
        db::Statement& count = db::statementIn(
            t, QStringLiteral("select count(*) from %1 where ID_RE = ? and GBETRAG <> 0 "
                              "and ((KONTO = '') or (KONTO is null))").arg(tables.positions), countOwned);
        db::ResultSet n = count.open({idRe});
        return std::pair{renr, n.next() ? n.value(0).toInt() : 0};
    });
    const QString missing = MissingChartAccount(main, books, level, idRe, year);
    if (withoutAccount == 0 && missing.isEmpty())
        return {};
    QString text;
    if (withoutAccount > 0)
        text += QStringLiteral("Bei der Rechnung ") + renr + QStringLiteral("\nfehlen notwendige Kontenangaben bei Rechnungspositionen.  \n");
    if (!missing.isEmpty())
        text += QStringLiteral("Das Konto ") + missing + QStringLiteral(" fehlt im Kontenplan des Jahres\n");
    return text + QStringLiteral("Rechnung wird nicht gebucht!");
}

} // namespace qel
