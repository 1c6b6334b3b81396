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
#include "foundation/db/Transaction.h"

#include <QUuid>

namespace qel {

namespace {

constexpr int MaxFailureLength = 1000;

QString levelCode(InvoiceLevel level)
{
    return level == InvoiceLevel::Member ? QStringLiteral("M") : QStringLiteral("V");
}

bool accountInChart(db::Transaction& t, const QString& account, int year)
{
    db::Statement select(t, QStringLiteral("select count(*) from T_KONTEN where KONTO = ? and JAHR = ?"));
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

RecordedPayment readRecorded(db::Database& main, qint64 idZe)
{
    return UnitOfWork::read(main, [&](db::Transaction& t) {
        RecordedPayment r;
        db::Statement head(t, QStringLiteral("select ZE_UID, ID_MANDANT, DATUM, JAHR, GELDKONTO, BELEG, BEM, ZUSTAND, ID_RE "
                                             "from T_VB_ZAHLEING where ID_ZE = ?"));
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
        db::Statement lines(t, QStringLiteral("select KONTO, TEXT, STEUERCODE, BETRAG, NETTO from T_VB_ZAHLEING_BU "
                                              "where ID_ZE = ? order by NR"));
        db::ResultSet rows = lines.open({idZe});
        while (rows.next()) {
            r.bookings << PlannedBooking{rows.value(0).toString().trimmed(), rows.value(1).toString(),
                                         rows.value(2).toString().trimmed(), rows.value(3).toMoney()};
            r.netto << (rows.value(4).toString() == QLatin1String("J"));
        }
        return r;
    });
}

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

} // namespace

void CheckPlanBookable(db::Database& books, const PaymentPlan& plan)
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
            const QString used = VoucherRefusal(t, plan.beleg, plan.jahr);
            if (!used.isEmpty())
                throw Error(used);
        }
    });
}

qint64 RecordPayment(db::Transaction& t, const PaymentPlan& plan)
{
    const InvoiceTables& tables = invoiceTables(plan.level);
    {
        // The row stays locked until the payment is written: a second seat waits for it.
        db::Statement open(t, QStringLiteral("select OSUMME from %1 where ID_RE = ? with lock").arg(tables.header));
        db::ResultSet row = open.open({plan.idRe});
        if (!row.next())
            throw Error(QStringLiteral("Die Rechnung %1 gibt es nicht mehr.").arg(plan.renr));
        const Money now = row.value(0).toMoney().roundedToCents();
        if (now != plan.expectedOpen)
            throw Error(QStringLiteral("Der offene Betrag der Rechnung %1 hat sich inzwischen geändert (%2 statt %3).\n"
                                       "Die Zahlung wurde nicht eingetragen; bitte neu eingeben.")
                            .arg(plan.renr, now.toDisplayString(), plan.expectedOpen.toDisplayString()));
    }
    qint64 idZe = 0;
    {
        db::Statement next(t, QStringLiteral("select gen_id(G_ID_ZAHLEING, 1) from RDB$DATABASE"));
        db::ResultSet row = next.open();
        row.next();
        idZe = row.value(0).toInt64();
    }
    db::Statement journal(t, QStringLiteral("insert into T_VB_ZAHLEING (ID_ZE, EBENE, ID_RE, ZE_UID, ID_MANDANT, DATUM, JAHR, "
                                            "BETRAG, GELDKONTO, BELEG, MODUS, BEM, ZUSTAND) "
                                            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    journal.execute({idZe, levelCode(plan.level), plan.idRe, QUuid::createUuid().toString(QUuid::WithoutBraces), plan.client,
                     plan.datum, plan.jahr, plan.betrag, plan.geldkonto, plan.beleg.isEmpty() ? Value() : Value(plan.beleg),
                     plan.modus, plan.bem.isEmpty() ? Value() : Value(plan.bem),
                     plan.byHand ? QStringLiteral("H") : QStringLiteral("O")});
    db::Statement line(t, QStringLiteral("insert into T_VB_ZAHLEING_BU (ID_ZE, NR, KONTO, TEXT, STEUERCODE, BETRAG, NETTO) "
                                         "values (?, ?, ?, ?, ?, ?, ?)"));
    // A booking keeps the first 100 characters of its text; the line keeps what its column holds
    // (a long position text must not keep the payment from being recorded).
    constexpr qsizetype LineTextLength = 200;
    int nr = 0;
    for (const PlannedBooking& b : plan.bookings)
        line.execute({idZe, ++nr, b.konto, b.text.left(LineTextLength),
                      b.steuercode.isEmpty() ? Value() : Value(b.steuercode), b.betrag,
                      plan.netto ? QStringLiteral("J") : QStringLiteral("N")});

    db::Statement paid(t, QStringLiteral("update %1 set BEZAHLT = coalesce(BEZAHLT, 0) + ? where ID_RE = ? and POS = ?")
                              .arg(tables.positions));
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
    db::Statement header(t, QStringLiteral("update %1 set %2 where ID_RE = ?").arg(tables.header, set));
    header.execute(params);
    RecomputeInvoiceTotals(t, plan.level, plan.idRe);
    return idZe;
}

QString BookRecordedPayment(db::Database& main, db::Database& books, qint64 idZe, const BookingEnvironment& env,
                            const FibuSettings& settings, QString* booked)
{
    const RecordedPayment r = readRecorded(main, idZe);
    if (r.zustand == QLatin1String("G"))
        return r.beleg;
    if (r.zustand != QLatin1String("O"))
        throw Error(QStringLiteral("Der Zahlungseingang %1 wird nicht gebucht (Zustand %2).").arg(idZe).arg(r.zustand));
    QString voucher;
    try {
        RunBookingWork(books, [&](db::Transaction& t) {
            voucher.clear();
            {
                db::Statement done(t, QStringLiteral("select BELEG from T_ZE_GEBUCHT where ZE_UID = ?"));
                db::ResultSet row = done.open({r.uid});
                if (row.next()) {
                    voucher = row.value(0).toString().trimmed();
                    return;
                }
            }
            // The mark comes first: a second seat booking the same payment stops here.
            db::Statement mark(t, QStringLiteral("insert into T_ZE_GEBUCHT (ZE_UID, DATUM) values (?, ?)"));
            mark.execute({r.uid, r.datum});
            voucher = r.beleg;
            if (voucher.isEmpty()) {
                if (!settings.autoBnr)
                    throw Error(QStringLiteral("Keine Belegnr. Buchung nicht möglich!"));
                voucher = GetNextBelegnr(t, AutomaticVoucherPrefix(settings), r.jahr, settings.vornull);
            } else {
                TakeVoucher(t, voucher, r.jahr);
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
            db::Statement numbered(t, QStringLiteral("update T_ZE_GEBUCHT set BELEG = ? where ZE_UID = ?"));
            numbered.execute({voucher, r.uid});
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
        db::Statement select(t, QStringLiteral("select KONTO from %1 where ID_RE = ? and GBETRAG <> 0 order by POS")
                                    .arg(invoiceTables(level).positions));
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
        db::Statement number(t, QStringLiteral("select RENR from %1 where ID_RE = ?").arg(tables.header));
        db::ResultSet row = number.open({idRe});
        const QString renr = row.next() ? row.value(0).toString().trimmed() : QString();
        row.close();
        db::Statement count(t, QStringLiteral("select count(*) from %1 where ID_RE = ? and GBETRAG <> 0 "
                                              "and ((KONTO = '') or (KONTO is null))").arg(tables.positions));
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
