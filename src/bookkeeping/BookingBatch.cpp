#include "bookkeeping/BookingBatch.h"

#include "bookkeeping/BookingWork.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QLocale>
#include <QMap>
#include <QPair>

#include <optional>

namespace qel {

namespace {

Value textOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? Value() : Value(text);
}

// The voucher a saved row holds (empty for a new row); none when the row is gone.
std::optional<QString> storedVoucher(db::Transaction& t, int id)
{
    if (id == 0)
        return QString();
    db::Statement read(t, QStringLiteral("select BELEG from T_BUCHSTAPEL where ID_STAPEL = ?"));
    db::ResultSet rows = read.open({id});
    std::optional<QString> voucher;
    if (rows.next())
        voucher = rows.value(0).toString().trimmed();
    rows.close();
    return voucher;
}

QString postedElsewhere()
{
    return QStringLiteral("Die Buchung wurde inzwischen an einem anderen Arbeitsplatz gebucht oder gelöscht.\n"
                          "Die Änderung wurde nicht gespeichert.");
}

BatchRow readRow(const db::ResultSet& rows)
{
    BatchRow row;
    row.id = rows.value(QStringLiteral("ID_STAPEL")).toInt();
    row.client = rows.value(QStringLiteral("ID_MD")).toInt();
    row.lfd = rows.value(QStringLiteral("LFD")).toInt();
    row.beleg = rows.value(QStringLiteral("BELEG")).toString().trimmed();
    row.datum = rows.value(QStringLiteral("DATUM")).toDate();
    row.jahr = rows.value(QStringLiteral("JAHR")).toInt();
    row.konto = rows.value(QStringLiteral("KONTO")).toString().trimmed();
    row.geldkonto = rows.value(QStringLiteral("GELDKONTO")).toString().trimmed();
    row.text = rows.value(QStringLiteral("TEXT")).toString();
    row.betrag = rows.value(QStringLiteral("BETRAG")).toMoney();
    if (!rows.value(QStringLiteral("BRUTTO")).isEmpty())
        row.brutto = rows.value(QStringLiteral("BRUTTO")).toMoney();
    row.stcode = rows.value(QStringLiteral("STCODE")).toString().trimmed();
    row.typ = rows.value(QStringLiteral("TYP")).toString().trimmed();
    row.bem = rows.value(QStringLiteral("BEM")).toString();
    return row;
}

bool batchRowExists(db::Transaction& t, int id)
{
    db::Statement read(t, QStringLiteral("select 1 from T_BUCHSTAPEL where ID_STAPEL = ?"));
    db::ResultSet rows = read.open({id});
    const bool found = rows.next();
    rows.close();
    return found;
}

class VoucherPostedElsewhere : public Error {
public:
    VoucherPostedElsewhere() : Error(QString()) {}
};

BookingRequest requestFor(const BatchRow& row)
{
    BookingRequest r;
    r.beleg = row.beleg;
    r.konto = row.konto;
    r.text = row.text;
    r.geldkonto = row.geldkonto;
    r.typ = row.typ.isEmpty() ? QStringLiteral("H") : row.typ;
    r.steuercode = row.stcode;
    r.datum = row.datum;
    r.jahr = row.jahr;
    // Typed gross: the booking splits the gross itself, so net and tax add up to it.
    r.netto = !row.brutto.has_value();
    r.betrag = row.moneyAmount();
    r.bem = row.bem;
    return r;
}

} // namespace

int NextBatchLfd(db::Transaction& t)
{
    db::Statement read(t, QStringLiteral("select coalesce(max(LFD), 0) + 1 from T_BUCHSTAPEL"));
    db::ResultSet rows = read.open();
    const int next = rows.next() ? rows.value(0).toInt() : 1;
    rows.close();
    return next;
}

QString SaveBatchRow(db::Transaction& t, BatchRow& row, const BatchVoucher& choice, int vornull,
                     const WaitingPaymentVouchers& waiting)
{
    // A row another seat posted or deleted has no voucher of its own left to keep: checking
    // its number would call it taken by itself.
    const std::optional<QString> stored = storedVoucher(t, row.id);
    if (!stored)
        throw BatchRowGone(postedElsewhere());
    const QString oldVoucher = *stored;
    QString voucher = row.beleg.trimmed();
    // A voucher the row carried already stays its own; a new one is taken by the one rule of
    // every booking (a split row shares the voucher of its first row).
    switch (choice.kind) {
    case BatchVoucher::Kind::AsIs:
        if (!voucher.isEmpty() && voucher != oldVoucher && row.typ != QLatin1String("U"))
            TakeVoucher(t, voucher, row.jahr, {row.id, 0}, waiting);
        break;
    case BatchVoucher::Kind::Draw:
        voucher = GetNextBelegnr(t, choice.circle.prefix, choice.circle.year, vornull, waiting);
        break;
    case BatchVoucher::Kind::Typed:
        voucher = FormatVoucher(choice.circle.prefix, choice.counter, vornull);
        if (voucher != oldVoucher)
            TakeVoucher(t, voucher, row.jahr, {row.id, 0}, waiting);
        break;
    }
    if (voucher.size() > MaxVoucherLength)
        throw Error(TooLongVoucherMessage(voucher));
    // Also a voucher the row carried already: one past the largest counter never stands saved.
    if (const QString tooLarge = VoucherTooLargeRefusal(voucher); !tooLarge.isEmpty())
        throw VoucherRefused(tooLarge);
    row.beleg = voucher;

    const db::Params values{row.client, row.lfd, textOrNull(voucher), row.datum, row.jahr, textOrNull(row.konto),
                            textOrNull(row.geldkonto), row.text.left(100), row.betrag,
                            row.brutto ? Value(*row.brutto) : Value(), textOrNull(row.stcode),
                            row.typ.isEmpty() ? QStringLiteral("H") : row.typ, textOrNull(row.bem)};
    if (row.id == 0) {
        db::Statement insert(t, QStringLiteral(
            "insert into T_BUCHSTAPEL (ID_MD, LFD, BELEG, DATUM, JAHR, KONTO, GELDKONTO, TEXT, BETRAG, BRUTTO, STCODE, TYP, BEM) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning ID_STAPEL"));
        const VarArray out = insert.execute(values);
        row.id = out.empty() ? 0 : out.front().toInt();
    } else {
        db::Params params = values;
        params.push_back(row.id);
        db::Statement update(t, QStringLiteral(
            "update T_BUCHSTAPEL set ID_MD = ?, LFD = ?, BELEG = ?, DATUM = ?, JAHR = ?, KONTO = ?, GELDKONTO = ?, TEXT = ?, "
            "BETRAG = ?, BRUTTO = ?, STCODE = ?, TYP = ?, BEM = ? where ID_STAPEL = ?"));
        update.execute(params);
        if (update.rowsAffected() == 0)
            throw BatchRowGone(postedElsewhere());
    }
    return voucher;
}

QString SaveBatchRowInOwnTransaction(db::Database& database, BatchRow& row, const BatchVoucher& choice, int vornull,
                          const WaitingPaymentVouchers& waiting)
{
    BatchRow saved;
    QString voucher;
    RunBookingWork(database, [&](db::Transaction& t) {
        // Each attempt starts from the row as typed: a failed one may have given it a key.
        saved = row;
        voucher = SaveBatchRow(t, saved, choice, vornull, waiting);
    });
    row = saved;
    return voucher;
}

void DeleteBatchRow(db::Transaction& t, int id)
{
    db::Statement read(t, QStringLiteral("select BELEG, JAHR from T_BUCHSTAPEL where ID_STAPEL = ?"));
    db::ResultSet rows = read.open({id});
    if (!rows.next())
        return;
    const QString voucher = rows.value(0).toString().trimmed();
    const int year = rows.value(1).toInt();
    rows.close();
    db::Statement remove(t, QStringLiteral("delete from T_BUCHSTAPEL where ID_STAPEL = ?"));
    remove.execute({id});
    // Split rows share their voucher: the number goes back with the last of them only (a
    // number still in use is never given back).
    if (!voucher.isEmpty())
        ResetBelegnrIfLast(t, voucher, year);
}

std::vector<BatchRow> ReadBatch(db::Transaction& t)
{
    db::Statement read(t, QStringLiteral("select * from T_BUCHSTAPEL order by LFD, ID_STAPEL"));
    db::ResultSet rows = read.open();
    std::vector<BatchRow> batch;
    while (rows.next())
        batch.push_back(readRow(rows));
    return batch;
}

Money BatchVoucherTotal(db::Transaction& t, const QString& voucher, int year)
{
    db::Statement read(t, QStringLiteral(
        "select sum(coalesce(BRUTTO, BETRAG)) from T_BUCHSTAPEL where BELEG = ? and JAHR = ?"));
    db::ResultSet rows = read.open({voucher.trimmed(), year});
    const Money total = rows.next() ? rows.value(0).toMoney() : Money();
    rows.close();
    return total;
}

Money BatchMoneyMovements(db::Transaction& t, const QString& moneyAccount, int year)
{
    db::Statement read(t, QStringLiteral(
        "select K.ART, sum(coalesce(S.BRUTTO, S.BETRAG)) from T_BUCHSTAPEL S "
        "join T_KONTEN K on K.KONTO = S.KONTO and K.JAHR = S.JAHR "
        "where S.GELDKONTO = ? and S.JAHR = ? group by K.ART"));
    db::ResultSet rows = read.open({moneyAccount.trimmed(), year});
    Money movements;
    while (rows.next()) {
        const QString kind = rows.value(0).toString().trimmed();
        const Money sum = rows.value(1).toMoney();
        if (kind == QLatin1String("E"))
            movements += sum;
        else if (kind == QLatin1String("A") || kind == QLatin1String("V") || kind == QLatin1String("G"))
            movements -= sum;
    }
    return movements;
}

QString MoneyAccountOverviewText(int year, const QString& moneyAccount, Money balance, Money movements)
{
    const auto format = [](Money m) { return m.toDisplayString(2); };
    const QString line = QStringLiteral("------------------------------------");
    return QStringLiteral("akt. Geschäftsjahr:\n\t%1\n%2\nGeldkonto:   \t%3\n\nSaldo:       \t%4\nUmsätze     :\t%5\n%2\n"
                          "Neuer Saldo    :\t%6")
        .arg(year)
        .arg(line, moneyAccount, format(balance), format(movements), format(balance + movements));
}

BatchPostingResult PostBatch(db::Database& database, const BookingEnvironment& environment,
                             const std::function<void(int, int)>& progress)
{
    std::vector<BatchRow> batch;
    {
        db::Transaction t(database);
        batch = ReadBatch(t);
        t.commit();
    }
    // A voucher: its rows in batch order; rows without voucher stand alone.
    std::vector<std::vector<BatchRow>> vouchers;
    QMap<QPair<int, QString>, size_t> byVoucher;
    for (BatchRow& row : batch) {
        if (!row.beleg.isEmpty()) {
            const QPair<int, QString> key{row.jahr, row.beleg};
            if (const auto found = byVoucher.constFind(key); found != byVoucher.constEnd()) {
                vouchers[*found].push_back(std::move(row));
                continue;
            }
            byVoucher.insert(key, vouchers.size());
        }
        vouchers.push_back({std::move(row)});
    }

    BatchPostingResult result;
    int done = 0;
    for (const std::vector<BatchRow>& rows : vouchers) {
        QStringList notices; // of the attempt that commits
        try {
            RunBookingWork(database, [&](db::Transaction& t) {
                notices.clear();
                // Taking the rows first: another seat posting them waits or finds them gone. They
                // are booked as they are now, not as the batch was read: another seat may have
                // corrected one since.
                db::Statement take(t, QStringLiteral("select * from T_BUCHSTAPEL where ID_STAPEL = ? with lock"));
                db::Statement remove(t, QStringLiteral("delete from T_BUCHSTAPEL where ID_STAPEL = ?"));
                std::vector<BatchRow> current;
                for (const BatchRow& read : rows) {
                    try {
                        db::ResultSet taken = take.open({read.id});
                        if (!taken.next())
                            throw VoucherPostedElsewhere();
                        current.push_back(readRow(taken));
                        taken.close();
                        remove.execute({read.id});
                    } catch (const DbError& e) {
                        // The other seat's deletion committed while this one waited for it.
                        if (!IsBookingConflict(e) && !batchRowExists(t, read.id))
                            throw VoucherPostedElsewhere();
                        throw;
                    }
                }
                for (const BatchRow& row : current) {
                    for (const QString& notice : Buche(t, requestFor(row), environment).notices)
                        notices << (row.beleg.isEmpty() ? notice : QStringLiteral("Beleg %1: %2").arg(row.beleg, notice));
                }
            });
            result.bookedRows += int(rows.size());
            ++result.bookedVouchers;
            result.notices << notices;
        } catch (const VoucherPostedElsewhere&) {
        } catch (const Error& e) {
            const QString voucher = rows.front().beleg;
            result.failures << (voucher.isEmpty() ? e.message() : QStringLiteral("Beleg %1: %2").arg(voucher, e.message()));
        }
        if (progress)
            progress(++done, int(vouchers.size()));
    }
    return result;
}

} // namespace qel
