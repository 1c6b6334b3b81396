#include "bookkeeping/BatchEntry.h"

#include "bookkeeping/Bookings.h"
#include "bookkeeping/FibuSettings.h"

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
