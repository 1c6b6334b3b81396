// The lessors and the land parcels of the clubs.

#include "exchange/takeover/TakeoverContext.h"
#include "exchange/takeover/TakeoverRows.h"
#include "exchange/takeover/TakeoverSteps.h"

#include "foundation/db/ResultSet.h"

#include <QSet>

namespace qel::exchange {

// Each lessor is written over the lessor of its number, which keeps its key (the parcels name
// it); lessors the source does not name are deleted when no parcel or plot names them.
void TakeOverLessors(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("VPACHT")}, QStringLiteral("select * from VPACHT"));
    context.resetGenerator(QStringLiteral("G_ID_VP"), QStringLiteral("T_VERPACHT"), QStringLiteral("ID_VP"));
    QSet<qint64> written;
    RowSending sending;
    sending.progressOnly = true;
    sending.arguments = [](const SourceRow& row) {
        const auto text = [&](const char* column) { return row.text(QString::fromLatin1(column)); };
        return db::Params{text("VPNR"), text("NAME"), text("VORNAME"), text("ZUSATZ"), text("STRASSE"), text("PLZ"),
                          text("ORT"), text("ANREDE"), text("TEL"), text("FAX"), QString(), QString(),
                          row.number(QStringLiteral("BGEBUEHR")).toMoney().toDouble(), text("ZAHLTAG1"), text("ZAHLTAG2"),
                          text("BANK"), row.compact(QStringLiteral("BLZ")), text("KTO"), text("TEXT"), text("F1"),
                          text("F2"), text("F3"), text("F4"), row.number(QStringLiteral("GFLAECHE")), text("VERWENDUNG"),
                          text("MIETERNR")};
    };
    sending.written = [&](const SourceRow&, const VarArray& result) {
        if (!result.empty())
            written.insert(result.front().toInt64());
    };
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_VERPAECHTER"), 26), sending);

    QList<qint64> absent;
    {
        db::Statement lessors(context.transaction(),
                              QStringLiteral("select V.ID_VP from T_VERPACHT V where not exists (select 1 from T_FLURST F "
                                             "where F.ID_VP = V.ID_VP) and not exists (select 1 from T_PARZ P where "
                                             "P.ID_VP = V.ID_VP) order by V.ID_VP"));
        db::ResultSet found = lessors.open();
        while (found.next()) {
            if (!written.contains(found.value(0).toInt64()))
                absent << found.value(0).toInt64();
        }
    }
    for (const qint64 lessor : absent)
        context.execute(QStringLiteral("delete from T_VERPACHT where ID_VP = ?"), {lessor});
}

// The parcels replace those there were, and the plots on them go with them.
void TakeOverParcels(TakeoverContext& context)
{
    const RecordData rows = context.select(
        {QStringLiteral("FLURSTCK")},
        QStringLiteral("select GEMARKUNG,FLURSTNR,VNR,GBUCHNR,FLAECHE,PACHTDATUM,PACHTZINS,KLASSE,VPNR,TEXT,VZWECK,"
                       "GSBPFLICHTIG,PKN,") + kReadFailureColumn + QStringLiteral(" from FLURSTCK"));
    context.execute(QStringLiteral("delete from T_FLURST_PACHT"));
    context.execute(QStringLiteral("delete from T_PARZ"));
    context.execute(QStringLiteral("delete from T_FLURST"));
    context.resetGenerator(QStringLiteral("G_ID_FLST"), QStringLiteral("T_FLURST"), QStringLiteral("ID_FL"));
    RowSending sending;
    sending.counting = true;
    sending.arguments = [](const SourceRow& row) {
        return db::Params{row.text(QStringLiteral("VPNR")), row.text(QStringLiteral("VNR")), row.text(QStringLiteral("FLURSTNR")),
                          QString(), row.text(QStringLiteral("GEMARKUNG")), row.number(QStringLiteral("FLAECHE")), Value(),
                          Value(), row.date(QStringLiteral("PACHTDATUM")), row.text(QStringLiteral("KLASSE")),
                          row.text(QStringLiteral("VZWECK")), row.yesNo(QStringLiteral("GSBPFLICHTIG")),
                          row.text(QStringLiteral("PKN")), row.number(QStringLiteral("PACHTZINS"))};
    };
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_FLURST"), 14), sending);
}

} // namespace qel::exchange
