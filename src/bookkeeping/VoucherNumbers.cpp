#include "bookkeeping/VoucherNumbers.h"

#include "bookkeeping/FibuSettings.h"
#include "foundation/core/Error.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"

#include <QLocale>

#include <algorithm>

namespace qel {

QString FormatVoucher(const QString& prefix, qint64 number, int vornull)
{
    QString counter = QString::number(number);
    if (vornull > 0 && counter.size() < vornull)
        counter = QString(vornull - counter.size(), QLatin1Char('0')) + counter;
    return prefix.trimmed() + counter;
}

namespace {

// Runs a step that draws or takes a number of a circle of `year`: another seat holding the
// circle is told as such, not as the engine's conflict on a row the user never saw.
template <typename Step>
auto inCircle(int year, Step&& step)
{
    try {
        return step();
    } catch (const DbError& e) {
        if (e.isTakenMeanwhile())
            throw VoucherCircleBusy(year);
        throw;
    }
}

} // namespace

VoucherCircleBusy::VoucherCircleBusy(int year)
    : Error(QStringLiteral("Ein anderer Arbeitsplatz zieht gerade eine Belegnummer des Jahres %1.\n"
                           "Bitte speichern Sie gleich noch einmal.").arg(year))
{
}

QString GetNextBelegnr(db::Transaction& transaction, const QString& prefix, int year, int vornull,
                       const WaitingPaymentVouchers& waiting)
{
    std::unique_ptr<db::Statement> owned;
    db::Statement& draw = db::statementIn(transaction, QStringLiteral("select NR from P_F_GETNEXT_BELEGNR(?, ?)"), owned);
    for (;;) {
        const qint64 number = inCircle(year, [&] {
            db::ResultSet rows = draw.open({prefix.trimmed(), year});
            const qint64 drawn = rows.next() ? rows.value(0).toInt64() : 0;
            rows.close();
            return drawn;
        });
        const QString voucher = FormatVoucher(prefix, number, vornull);
        if (number > MaxVoucherCounter)
            throw VoucherRefused(VoucherTooLargeRefusal(voucher));
        // The circle has moved past a waiting payment's number: the next draw goes on after it.
        if (waiting.refusal(voucher, year).isEmpty())
            return voucher;
    }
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

namespace {

// The length of the prefix of an upper-case voucher: its leading letters A to Z.
qsizetype prefixLength(const QString& upper)
{
    qsizetype letters = 0;
    while (letters < upper.size() && upper.at(letters) >= u'A' && upper.at(letters) <= u'Z')
        ++letters;
    return letters;
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString refusalOf(const QString& voucher, int year, db::ResultSet& use)
{
    if (!use.next() || use.value(0).toString() != QLatin1String("J"))
        return {};
    const QDate date = use.value(1).toDate();
    if (!date.isValid())
        return QStringLiteral("Belegnummer %1 ist in %2 bereits vergeben.").arg(voucher.trimmed()).arg(year);
    return QStringLiteral("Belegnummer %1 ist in %2 bereits vergeben (Buchung vom %3).")
        .arg(voucher.trimmed())
        .arg(year)
        .arg(date.toString(QStringLiteral("dd.MM.yyyy")));
}

// What refuses a typed voucher the bookkeeping database's procedures do not see.
QString refusalBesideBooks(const QString& voucher, int year, const VoucherOwner& owner, const WaitingPaymentVouchers& waiting)
{
    const QString waitingRefusal = waiting.refusal(voucher, year, owner.payment);
    return waitingRefusal.isEmpty() ? VoucherTooLargeRefusal(voucher) : waitingRefusal;
}

} // namespace

QString VoucherTooLargeRefusal(const QString& voucher)
{
    const QString key = VoucherKey(voucher);
    const QStringView counter = QStringView(key).mid(prefixLength(key));
    if (!allDigits(counter) || counter.size() <= 9)
        return {};
    return QStringLiteral("Die Belegnummer %1 ist zu groß: die laufende Nummer darf höchstens %2 sein.")
        .arg(voucher.trimmed(), QLocale(QLocale::German).toString(MaxVoucherCounter));
}

QString VoucherKey(const QString& voucher)
{
    const QString text = voucher.trimmed().toUpper();
    const qsizetype letters = prefixLength(text);
    const QStringView rest = QStringView(text).mid(letters);
    if (!allDigits(rest))
        return text;
    qsizetype zeros = 0;
    while (zeros < rest.size() - 1 && rest.at(zeros) == u'0')
        ++zeros;
    return text.left(letters) + rest.mid(zeros).toString();
}

QString VoucherRefusal(db::Transaction& transaction, const QString& voucher, int year, const VoucherOwner& owner,
                       const WaitingPaymentVouchers& waiting)
{
    db::Statement check(transaction, QStringLiteral("select BENUTZT, DATUM from P_F_BELEG_BENUTZT(?, ?, ?, ?)"));
    db::ResultSet use = check.open({voucher.trimmed(), year, owner.batchRow, owner.assetNumber});
    const QString refusal = refusalOf(voucher, year, use);
    use.close();
    return refusal.isEmpty() ? refusalBesideBooks(voucher, year, owner, waiting) : refusal;
}

void TakeVoucher(db::Transaction& transaction, const QString& voucher, int year, const VoucherOwner& owner,
                 const WaitingPaymentVouchers& waiting)
{
    db::Statement take(transaction, QStringLiteral("select BENUTZT, DATUM from P_F_TAKE_BELEGNR(?, ?, ?, ?)"));
    QString refusal = inCircle(year, [&] {
        db::ResultSet use = take.open({voucher.trimmed(), year, owner.batchRow, owner.assetNumber});
        QString used = refusalOf(voucher, year, use);
        use.close();
        return used;
    });
    // A refusal after the take undoes it with the caller's transaction.
    if (refusal.isEmpty())
        refusal = refusalBesideBooks(voucher, year, owner, waiting);
    if (!refusal.isEmpty())
        throw VoucherRefused(refusal);
}

void CheckBelegNrKreise(db::Transaction& transaction, const FibuSettings& settings, int year)
{
    db::Statement check(transaction, QStringLiteral("execute procedure P_F_CHECK_BELEGNR(?, ?)"));
    for (const QString& prefix : {QString(), settings.ker, settings.kar, settings.kgt, settings.bk, settings.kk})
        check.execute({prefix.trimmed(), year});
}

bool ResetBelegnrIfLast(db::Transaction& transaction, const QString& voucher, int year)
{
    const QString text = voucher.trimmed();
    qsizetype letters = 0;
    while (letters < text.size() && text.at(letters).unicode() < 128 && text.at(letters).isLetter())
        ++letters;
    bool isNumber = false;
    const qint64 number = text.mid(letters).toLongLong(&isNumber);
    if (!isNumber)
        return false;
    // A number still in use is not given back, nor one of a closed year.
    db::Statement reset(transaction, QStringLiteral(
        "update T_BELEGNR set NR = NR - 1 where BELEG = ? and JAHR = ? and NR = ? "
        "and (select BENUTZT from P_F_BELEG_BENUTZT(?, ?, 0, 0)) = 'N' and (select GESPERRT from P_F_JAHR_GESPERRT(?)) = 'N'"));
    reset.execute({text.left(letters), year, number, text, year, year});
    return reset.rowsAffected() > 0;
}

namespace {

QString circlePrefix(const FibuSettings& settings, const QString& accountKind, const QString& moneyAccount)
{
    if (settings.byAccountKind) {
        if (accountKind == QLatin1String("E"))
            return settings.kar;
        if (accountKind == QLatin1String("A"))
            return settings.ker;
        if (accountKind == QLatin1String("G"))
            return settings.kgt;
        return {};
    }
    if (settings.byMoneyAccount)
        return moneyAccount.trimmed() == settings.cashAccount ? settings.kk : settings.bk;
    return {};
}

} // namespace

VoucherCircle CircleForBooking(const FibuSettings& settings, const QString& accountKind, const QString& moneyAccount,
                               const QDate& bookingDate, int businessYear)
{
    return {circlePrefix(settings, accountKind, moneyAccount).trimmed(),
            bookingDate.isValid() ? bookingDate.year() : businessYear};
}

QString AutomaticVoucherPrefix(const FibuSettings& settings)
{
    return settings.byAccountKind ? QStringLiteral("AR") : QString();
}

} // namespace qel
