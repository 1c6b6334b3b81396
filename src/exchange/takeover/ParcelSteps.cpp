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
                          row.number(QStringLiteral("BGEBUEHR")), text("ZAHLTAG1"), text("ZAHLTAG2"),
                          text("BANK"), row.compact(QStringLiteral("BLZ")), text("KTO"), text("TEXT"), text("F1"),
                          text("F2"), text("F3"), text("F4"), row.number(QStringLiteral("GFLAECHE")), text("VERWENDUNG"),
                          text("MIETERNR")};
    };
    sending.written = CollectKeys(written);
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_VERPAECHTER"), 26), sending);

    const QList<qint64> absent = KeysNotWritten(
        context,
        QStringLiteral("select V.ID_VP from T_VERPACHT V where not exists (select 1 from T_FLURST F "
                       "where F.ID_VP = V.ID_VP) and not exists (select 1 from T_PARZ P where "
                       "P.ID_VP = V.ID_VP) order by V.ID_VP"),
        written);
    for (const qint64 lessor : absent)
        context.execute(QStringLiteral("delete from T_VERPACHT where ID_VP = ?"), {lessor});
}

// The parcels replace those there were. The plots stay (their meters, leases and charges hang
// on them): each is given the new parcel of its club with the number and district its old
// parcel had.
void TakeOverParcels(TakeoverContext& context)
{
    const RecordData rows = context.select(
        {QStringLiteral("FLURSTCK")},
        QStringLiteral("select GEMARKUNG,FLURSTNR,VNR,GBUCHNR,FLAECHE,PACHTDATUM,PACHTZINS,KLASSE,VPNR,TEXT,VZWECK,"
                       "GSBPFLICHTIG,PKN,") + kReadFailureColumn + QStringLiteral(" from FLURSTCK"));
    std::vector<VarArray> plotsOnParcels;
    {
        db::Statement plots(context.transaction(),
                            QStringLiteral("select P.ID_PZ, F.ID_VE, F.FLURSTUECK, F.GEMARKUNG from T_PARZ P "
                                           "join T_FLURST F on F.ID_FL = P.ID_FL order by P.ID_PZ"));
        db::ResultSet found = plots.open();
        while (found.next())
            plotsOnParcels.push_back(found.row());
    }
    context.execute(QStringLiteral("update T_PARZ set ID_FL = null where ID_FL is not null"));
    context.execute(QStringLiteral("delete from T_FLURST_PACHT"));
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

    db::Statement relink(context.transaction(),
                         QStringLiteral("update T_PARZ set ID_FL = (select first 1 F.ID_FL from T_FLURST F where F.ID_VE = ? "
                                        "and F.FLURSTUECK is not distinct from ? and F.GEMARKUNG is not distinct from ? "
                                        "order by F.ID_FL) where ID_PZ = ?"));
    for (const VarArray& plot : plotsOnParcels)
        relink.execute({plot[1], plot[2], plot[3], plot[0]});
}

} // namespace qel::exchange
