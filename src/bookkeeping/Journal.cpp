#include "bookkeeping/Journal.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

namespace {

const QString AssetRefusal = QStringLiteral("Anlagenbuchungen bitte im Anlagenverzeichnis löschen");

} // namespace

BookingDeletion CheckBookingDeletion(int idHbuch, int idRe, const QString& invoiceNumber)
{
    if (idHbuch > 0)
        return {AssetRefusal, {}};
    if (idRe > 0)
        return {{}, QStringLiteral("Diese Buchung gehört zur Zahlung der Rechnung %1. Die Rechnung bleibt als bezahlt "
                                   "markiert. Trotzdem löschen?").arg(invoiceNumber)};
    return {};
}

void DeleteBooking(db::Transaction& t, int idBuch)
{
    db::Statement read(t, QStringLiteral("select coalesce(ID_HBUCH, 0) from T_BUCHUNG where ID_BUCH = ?"));
    db::ResultSet rows = read.open({idBuch});
    if (!rows.next())
        return; // deleted meanwhile
    const int idHbuch = rows.value(0).toInt();
    rows.close();
    if (idHbuch > 0)
        throw Error(AssetRefusal);
    db::Statement remove(t, QStringLiteral("delete from T_BUCHUNG where ID_BUCH = ?"));
    remove.execute({idBuch});
}

QString InvoiceNumberOf(db::Transaction& t, bool federation, int idRe)
{
    db::Statement read(t, federation ? QStringLiteral("select RENR from T_VB_REKOPF where ID_RE = ?")
                                     : QStringLiteral("select RENR from T_VE_REKOPF where ID_RE = ?"));
    db::ResultSet rows = read.open({idRe});
    const QString number = rows.next() ? rows.value(0).toString().trimmed() : QString();
    rows.close();
    return number;
}

} // namespace qel
