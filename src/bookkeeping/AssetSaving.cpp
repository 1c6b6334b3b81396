#include "bookkeeping/AssetSaving.h"

#include "bookkeeping/Balances.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

Money LinearRate(int nutzdauer)
{
    if (nutzdauer <= 0)
        return {};
    return Money::fromUnits(divideRounded(__int128(100) * Money::UnitsPerOne, nutzdauer));
}

QString DecliningRateRefusal(Money prozent, int nutzdauer)
{
    if (prozent > Money::fromInt(20))
        return QStringLiteral("Abschreibungsprozentsatz darf max. 20,0% betragen!");
    if (nutzdauer > 0 && prozent.times(qint64(nutzdauer)) > Money::fromInt(200))
        return QStringLiteral("Abschreibungsprozentsatz darf max. das 2-fache der Linearvariante betragen!");
    return {};
}

bool ApplyRemainingLife(Asset& a)
{
    if (!a.DATUM.isValid() || !a.ADATUM.isValid() || a.DATUM < a.ADATUM || a.NUTZDAUER <= 0)
        return false;
    if (a.ABSCHREIBART.left(1) == QLatin1String("L") || a.PROZENT.isZero())
        a.PROZENT = LinearRate(a.NUTZDAUER);
    a.RESTDAUER = a.NUTZDAUER - (a.DATUM.year() - a.ADATUM.year());
    return true;
}

namespace {

int storedAssetNumber(db::Transaction& t, int idAnl)
{
    db::Statement read(t, QStringLiteral("select ANLNR from T_ANLAGEN where ID_ANL = ?"));
    db::ResultSet rows = read.open({idAnl});
    return rows.next() ? rows.value(0).toInt() : 0;
}

// Another asset's register rows (of any year) or bookings carry the number.
bool assetNumberInUse(db::Transaction& t, int anlnr, int idAnl)
{
    db::Statement read(t, QStringLiteral(
        "select first 1 1 from RDB$DATABASE where exists (select 1 from T_ANLAGEN where ANLNR = ? and ID_ANL <> ?) "
        "or exists (select 1 from T_BUCHUNG where ID_HBUCH = ?)"));
    db::ResultSet rows = read.open({anlnr, idAnl, anlnr});
    return rows.next();
}

} // namespace

Asset SaveAsset(db::Transaction& t, const AssetSave& save, const std::function<int()>& drawAssetNumber)
{
    Asset a = save.asset;
    if (save.changed && !save.isNew) {
        // The bookings carry the number the row was stored with, not the one typed now: a
        // renumbered asset takes back its own bookings, never those of the asset whose number
        // it is given.
        const int stored = storedAssetNumber(t, a.ID_ANL);
        if (a.ANLNR != stored && a.ANLNR > 0 && assetNumberInUse(t, a.ANLNR, a.ID_ANL))
            throw Error(QStringLiteral("Die Anlagennr. %1 gehört bereits zu einer anderen Anlage oder ihren Buchungen.")
                            .arg(a.ANLNR));
        if ((AnlageGebucht(a) || AfAGebucht(a)) && HasBookingsInLockedYear(t, stored))
            throw Error(QStringLiteral("Die Anlage hat Buchungen in einem gesperrten Jahr und kann nicht geändert werden."));
        if (stored != 0) {
            DelAfaByLfd(t, stored, save.neutral);
            DelAnlageErstBuch(t, stored, save.oldBeleg);
        }
    }
    if (save.changed) {
        a.TYP = QStringLiteral("H");
        a.ANJAHR = 0;
        a.ID_BUCH = 0;
        a.SALDO = a.AWERT;
    }

    const int voucherYear = a.DATUM.isValid() ? a.DATUM.year() : a.JAHR;
    const QString prefix = save.voucher.prefix.trimmed().toUpper();
    if (save.voucher.draw) {
        a.BELEG = GetNextBelegnr(t, prefix, voucherYear, save.vornull, save.waiting);
    } else if (save.voucher.number > 0) {
        a.BELEG = FormatVoucher(prefix, save.voucher.number, save.vornull);
        // Typed by hand: taken when free (the asset's own rows and bookings carry it already),
        // its circle moves forward, never back.
        TakeVoucher(t, a.BELEG, voucherYear, {0, save.isNew ? 0 : storedAssetNumber(t, a.ID_ANL)}, save.waiting);
    } else {
        a.BELEG = prefix;
    }

    if (save.isNew) {
        if (a.ID_ANL == 0)
            a.ID_ANL = NextAssetKey(t);
        if (a.NUTZDAUER == 0)
            a.NUTZDAUER = 1;
        if (a.ABSCHREIBART.trimmed().isEmpty())
            a.ABSCHREIBART = QStringLiteral("L");
        if (save.drawAssetNumber && drawAssetNumber)
            a.ANLNR = drawAssetNumber();
    }
    // The bookings of an asset carry its number; with 0 they would belong to no asset, and the
    // acquisition's input tax would be booked twice (once as for any booking without one).
    if (a.ANLNR <= 0)
        throw Error(QStringLiteral("Bitte eine Anlagennr. größer 0 eingeben."));
    // A number typed by hand that another asset of the year has is refused at once; a drawn
    // one meets the unique key only when another seat wrote it meanwhile (then drawn anew).
    if (!(save.isNew && save.drawAssetNumber)) {
        db::Statement taken(t, QStringLiteral("select first 1 ID_ANL from T_ANLAGEN where ANLNR = ? and JAHR = ? and ID_ANL <> ?"));
        db::ResultSet rows = taken.open({a.ANLNR, a.JAHR, a.ID_ANL});
        const bool exists = rows.next();
        rows.close();
        if (exists)
            throw Error(QStringLiteral("Fehler beim Speichern! Evtl. Anlagenr. doppelt"));
    }
    WriteAsset(t, a);
    return a;
}

} // namespace qel
