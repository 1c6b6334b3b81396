#include "bookkeeping/Bookings.h"

#include "bookkeeping/VoucherNumbers.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"

namespace qel {

namespace {

constexpr int MaxTextLength = 100;
constexpr qint64 PercentUnits = 100 * Money::UnitsPerOne;

QString readText(db::Transaction& t, const QString& sql, const db::Params& params)
{
    std::unique_ptr<db::Statement> owned;
    db::ResultSet rows = db::statementIn(t, sql, owned).open(params);
    const QString text = rows.next() ? rows.value(0).toString().trimmed() : QString();
    rows.close();
    return text;
}

bool accountExists(db::Transaction& t, const QString& account, int year)
{
    return !readText(t, QStringLiteral("select KONTO from T_KONTEN where KONTO = ? and JAHR = ?"), {account, year}).isEmpty();
}

void checkAccount(db::Transaction& t, const QString& account, int year)
{
    if (!accountExists(t, account, year))
        throw BookingRefused(QStringLiteral("Konto %1 existiert in %2 nicht.\nBuchung nicht möglich").arg(account).arg(year));
}

int writeBooking(db::Transaction& t, const BookingRequest& r, const QString& voucher, const QString& account,
                 Money amount, const QString& text, const QString& taxCode)
{
    std::unique_ptr<db::Statement> owned;
    db::Statement& write =
        db::statementIn(t, QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), owned);
    const VarArray out = write.execute({0, voucher, r.datum, account, r.jahr, r.typ, amount, text.left(MaxTextLength),
                                        taxCode.isEmpty() ? Value() : Value(taxCode), r.geldkonto.trimmed(),
                                        r.bem.isEmpty() ? Value() : Value(r.bem), r.relNr, r.idRe});
    return out.empty() ? 0 : out.front().toInt();
}

void run(db::Transaction& t, const QString& sql)
{
    std::unique_ptr<db::Statement> owned;
    db::statementIn(t, sql, owned).execute();
}

} // namespace

TaxSplit SplitGross(Money gross, Money percent)
{
    const __int128 divisor = (__int128(PercentUnits) + percent.units()) * 100;
    const Money net = Money::fromCents(divideRounded(__int128(gross.units()) * PercentUnits, divisor));
    return {net, gross - net};
}

Money TaxOnNet(Money net, Money percent)
{
    return Money::fromCents(divideRounded(__int128(net.units()) * percent.units(), __int128(PercentUnits) * 100));
}

void RefuseLockedYear(db::Transaction& t, int client, int year)
{
    if (readText(t, QStringLiteral("select RESULT from P_F_IS_ABSCHLUSS(?, ?)"), {client, year}) == QLatin1String("J"))
        throw BookingRefused(QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
}

bool IsBookingConflict(const std::exception& error)
{
    if (dynamic_cast<const VoucherCircleBusy*>(&error))
        return true;
    const auto* e = dynamic_cast<const DbError*>(&error);
    return e && e->isTakenMeanwhile();
}

BookingResult Buche(db::Transaction& t, const BookingRequest& r, const BookingEnvironment& env)
{
    const QString account = r.konto.trimmed();
    const QString moneyAccount = r.geldkonto.trimmed();
    if (account.isEmpty() || moneyAccount.isEmpty())
        throw BookingRefused(QStringLiteral("Konto leer!\nBuchung nicht möglich"));
    checkAccount(t, account, r.jahr);
    checkAccount(t, moneyAccount, r.jahr);
    if (r.datum.year() != r.jahr)
        throw BookingRefused(QStringLiteral("Aktuelles Geschäftsjahr entspricht nicht dem Buchungsdatum!"));
    RefuseLockedYear(t, env.client, r.jahr);
    if (r.beleg.trimmed().size() > MaxVoucherLength)
        throw BookingRefused(TooLongVoucherMessage(r.beleg.trimmed()) + QStringLiteral("\nBuchung nicht möglich"));

    BookingResult result;
    const QString kind = readText(t, QStringLiteral("select ART from P_F_GET_KONTOART(?, ?)"), {account, r.jahr});
    QString taxCode = r.steuercode.trimmed();
    if (taxCode == QLatin1String("X"))
        taxCode = readText(t, QStringLiteral("select STCODE from P_F_GET_STCODE(?, ?)"), {account, r.jahr});

    Money amount = r.betrag.roundedToCents();
    if (kind == QLatin1String("A") && r.idRe > 0)
        amount = -amount;
    Money tax;
    if (env.vatLiable && !taxCode.isEmpty()) {
        if (kind == QLatin1String("G")) {
            result.notices << QStringLiteral("Ungültige Kontoart für Steuerbuchung bei Konto %1 gefunden ,\n"
                                             "Keine Steuerbuchung möglich!").arg(account);
        } else {
            const std::optional<Money> rate = env.taxRate ? env.taxRate(taxCode, r.datum) : std::nullopt;
            if (!rate)
                result.notices << QStringLiteral("Steuercode %1 unbekannt,\nKeine Steuerbuchung möglich!").arg(taxCode);
            else if (!rate->isZero()) {
                if (r.netto) {
                    tax = TaxOnNet(amount, *rate);
                } else {
                    const TaxSplit split = SplitGross(amount, *rate);
                    amount = split.net;
                    tax = split.tax;
                }
            }
        }
    }

    QString voucher = r.beleg.trimmed();
    run(t, QStringLiteral("savepoint QEL_BUCHE"));
    try {
        if (voucher.isEmpty() && r.drawFrom)
            voucher = GetNextBelegnr(t, *r.drawFrom, r.jahr, env.vornull);
        result.voucher = voucher;
        result.amount = amount;
        result.mainId = writeBooking(t, r, voucher, account, amount, r.text, taxCode);
        result.id = result.mainId;
        if (!tax.isZero() && r.relNr == 0) {
            const bool income = kind == QLatin1String("E");
            const QString taxAccount = income ? env.outputTaxAccount : env.inputTaxAccount;
            const QString text = (income ? QStringLiteral("UST: ") : QStringLiteral("VST: ")) + r.text;
            result.taxId = writeBooking(t, r, voucher, taxAccount.trimmed(), tax, text, taxCode);
            result.tax = tax;
            result.id = result.taxId;
        }
        run(t, QStringLiteral("release savepoint QEL_BUCHE only"));
    } catch (const std::exception& e) {
        run(t, QStringLiteral("rollback to savepoint QEL_BUCHE"));
        if (IsBookingConflict(e))
            throw;
        // A number the circle cannot give is refused as a typed one is.
        if (const auto* refused = dynamic_cast<const VoucherRefused*>(&e))
            throw BookingRefused(refused->message());
        const auto* error = dynamic_cast<const Error*>(&e);
        throw BookingRefused(QStringLiteral("Buchung: %1 auf Konto %2  fehlgeschlagen!").arg(voucher, account)
                             + (error ? QStringLiteral("\n") + error->message() : QString()));
    }
    return result;
}

} // namespace qel
