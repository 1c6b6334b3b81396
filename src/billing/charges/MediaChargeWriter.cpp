/*
 * Stores a member's computed electricity or water rows for one cost type inside the caller's
 * transaction. WriteMediaCharges first deletes the open, non-zero charges on each replaced plot,
 * then passes each row to P_SET_MG_SOLL with its plot-suffixed text and combined attachment, and
 * finally marks the listed meters' open zero readings as settled. LockedAttachment derives the
 * attachment prefix that ChargeBase carries into every row.
 */
#include "billing/charges/MediaChargeWriter.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <set>

namespace qel::charges {

namespace {

// Written into RENR of closed readings; openReadings only selects readings without an invoice
// number, so these drop out of later runs.
const QString kSettled = QStringLiteral("ABGERECHNET");

// For example text "Strom", year 2023 with appendYear, garden "12" and addition "a" give "Strom,
// 2023 für Parzelle 12 a"; an empty garden and addition leave "Strom, 2023 für Parzelle"; the
// result is cut to 80 characters.
QString rowText(const ChargeBase& base, const MediaChargeRow& row)
{
    QString text = base.text;
    const QString year = QString::number(base.year);
    if (base.appendYear && !text.endsWith(year))
        text += QStringLiteral(", ") + year;
    text += (QStringLiteral(" für Parzelle ") + row.garden + QLatin1Char(' ') + row.addition).trimmed().prepend(QLatin1Char(' '));
    return text.left(80);
}

// The locked part comes first, then a line break and the computed text; without a locked part the
// computed text is used as it is.
QString rowAttachment(const ChargeBase& base, const MediaChargeRow& row)
{
    if (base.lockedAttachment.isEmpty())
        return row.attachment;
    return row.attachment.isEmpty() ? base.lockedAttachment : base.lockedAttachment + QLatin1Char('\n') + row.attachment;
}

// The garden number as the charge keeps it: a number, 0 when it is empty or not a number.
int gardenNumber(const QString& garden)
{
    bool ok = false;
    const int number = garden.trimmed().toInt(&ok);
    return ok ? number : 0;
}

} // namespace

// For example "Zähler alt   *** Rest" gives "Zähler alt ***", while "*** Rest" and text without
// "***" both give an empty string.
QString LockedAttachment(const QString& attachment)
{
    const qsizetype at = attachment.indexOf(QStringLiteral("***"));
    if (at < 0)
        return {};
    QString kept = attachment.left(at);
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    return kept.isEmpty() ? QString() : kept + QStringLiteral(" ***");
}

void WriteMediaCharges(db::Transaction& transaction, const ChargeBase& base, const MediaChargeResult& result,
                       QStringList& protocol)
{
    // Picks the readings table for closing the zero readings.
    const bool electricity = MediaChargeComputation::mediumOf(base.idKa) == Medium::Electricity;

    db::Statement remove(transaction, QStringLiteral("delete from T_MG_SOLL where ID_KA = ? and ID_MG = ? "
                                                     "and (RENR is null or RENR = '') and GBETRAG <> 0 and ID_PZ = ?"));
    // A plot listed twice in replacedPlots is deleted once; only charges without an invoice number
    // and with a non-zero amount are removed.
    std::set<int> removed;
    for (int idPz : result.replacedPlots) {
        if (removed.insert(idPz).second)
            remove.execute({base.idKa, base.idMg, idPz});
    }

    db::Statement store(transaction, QStringLiteral("execute procedure P_SET_MG_SOLL(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                    "?, ?, ?, ?, ?, ?)"));
    for (const MediaChargeRow& row : result.rows) {
        // A zero quantity is logged but the row is still stored.
        if (row.quantity.isZero())
            protocol << QStringLiteral("Bezugsmenge f. Mitglied ID %1 und Kostenart %2 ist 0").arg(base.idMg).arg(base.idKa);
        // The amount is quantity × unit price rounded to four decimals.
        store.execute({base.idMg, base.year, base.today, base.idKa, gardenNumber(row.garden), row.addition,
                       row.quantity, base.unit, row.unitPrice, row.quantity.timesRounded(row.unitPrice, 4),
                       rowText(base, row), QString(), rowAttachment(base, row), row.idPz, row.meter,
                       base.printAttachment, row.garden + row.addition, base.signature});
    }

    // No statement is prepared when no meter needs its readings closed.
    if (result.closedReadings.empty())
        return;
    db::Statement close(transaction,
                        QStringLiteral("update %1 set RENR = ? where ID_PZ = ? and ZNUMMER = ? "
                                       "and (RENR is null or RENR = '') and (VERBRAUCH is null or VERBRAUCH = 0)")
                            .arg(electricity ? QStringLiteral("T_PARZ_EZ_ABL") : QStringLiteral("T_PARZ_WZ_ABL")));
    for (const ReadingsToClose& meter : result.closedReadings)
        close.execute({kSettled, meter.idPz, meter.meter});
}

} // namespace qel::charges
