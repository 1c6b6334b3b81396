#include "bookkeeping/BatchEntry.h"

#include "bookkeeping/Bookings.h"
#include "bookkeeping/FibuSettings.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

std::optional<VoucherCircle> NextVoucherCircle(const FibuSettings& settings, CircleTrigger trigger,
                                               const QString& accountKind, const QString& moneyAccount,
                                               const QDate& bookingDate, int businessYear)
{
    if (!settings.autoBnr)
        return std::nullopt;
    FibuSettings rules = settings;
    if (trigger == CircleTrigger::MoneyAccountChosen)
        rules.byAccountKind = false;
    if (trigger == CircleTrigger::AccountChosen)
        rules.byMoneyAccount = false;
    return CircleForBooking(rules, accountKind.trimmed(), moneyAccount, bookingDate, businessYear);
}

qint64 PeekNextBelegnr(db::Transaction& transaction, const VoucherCircle& circle)
{
    // As the draw gives it: after the circle's counter (a circle not there yet starts after
    // the numbers the year's bookings carry), the first number nothing of the year uses.
    const QString prefix = circle.prefix.trimmed();
    db::Statement peek(transaction, QStringLiteral(
        "select F.NR from P_F_BELEGNR_FREI(?, ?, coalesce((select N.NR from T_BELEGNR N where N.BELEG = ? and N.JAHR = ?), "
        "(select V.NR from P_F_BELEGNR_VERGEBEN(?, ?) V)) + 1) F"));
    db::ResultSet rows = peek.open({prefix, circle.year, prefix, circle.year, prefix, circle.year});
    const qint64 next = rows.next() ? rows.value(0).toInt64() : 1;
    rows.close();
    return next;
}

VoucherParts SplitVoucher(const QString& voucher)
{
    const QString text = voucher.trimmed();
    qsizetype letters = 0;
    while (letters < text.size() && text.at(letters).unicode() < 128 && text.at(letters).isLetter())
        ++letters;
    VoucherParts parts;
    parts.prefix = text.left(letters);
    QString rest = text.mid(letters);
    rest.remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 counter = rest.trimmed().toLongLong(&ok);
    parts.counter = ok ? counter : 0;
    return parts;
}

Money NetOfGross(Money gross, Money percent)
{
    return SplitGross(gross, percent).net;
}

QString TaxCodesValidOnSql()
{
    return QStringLiteral("select S.STCODE, S.PROZENT from T_STCODE S "
                          "where S.BEGINN = (select max(X.BEGINN) from T_STCODE X where X.STCODE = S.STCODE and X.BEGINN <= ?) "
                          "order by S.STCODE");
}

} // namespace qel
