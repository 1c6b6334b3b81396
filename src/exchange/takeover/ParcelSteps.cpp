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

// The plots go where nothing hangs on them (the "Parzellen" step writes them anew), the others
// stay and are named. The parcels are written over the club's parcels of the same district,
// number and part, which keep their keys (the plots and lease charges on them name them); a
// parcel the source does not name goes when nothing hangs on it, else it stays and is named.
// So the step can run again once charges name the parcels, and reaches the same end.
void TakeOverParcels(TakeoverContext& context)
{
    const RecordData rows = context.select(
        {QStringLiteral("FLURSTCK")},
        QStringLiteral("select GEMARKUNG,FLURSTNR,VNR,GBUCHNR,FLAECHE,PACHTDATUM,PACHTZINS,KLASSE,VPNR,TEXT,VZWECK,"
                       "GSBPFLICHTIG,PKN,") + kReadFailureColumn + QStringLiteral(" from FLURSTCK"));
    const auto named = [&context](const QString& sql) {
        db::Statement statement(context.transaction(), sql);
        db::ResultSet found = statement.open();
        std::vector<VarArray> list;
        while (found.next())
            list.push_back(found.row());
        return list;
    };
    for (const VarArray& plot : named(QStringLiteral("select P.ID_PZ, V.VNR, trim(coalesce(P.GARTEN, '') || ' ' || "
                                                     "coalesce(P.ATT, '')) from T_PARZ P left join T_VEREINE V on "
                                                     "V.ID_VE = P.ID_VE order by P.ID_PZ")))
        context.removeUnlessKept({QStringLiteral("delete from T_PARZ where ID_PZ = ?")}, {plot[0]},
                                 QStringLiteral("Verein %1, Parzelle %2").arg(plot[1].toString().trimmed(), plot[2].toString()));
    context.resetGenerator(QStringLiteral("G_ID_FLST"), QStringLiteral("T_FLURST"), QStringLiteral("ID_FL"));
    QSet<qint64> written;
    RowSending sending;
    sending.counting = true;
    sending.arguments = [](const SourceRow& row) {
        return db::Params{row.text(QStringLiteral("VPNR")), row.text(QStringLiteral("VNR")), row.text(QStringLiteral("FLURSTNR")),
                          QString(), row.text(QStringLiteral("GEMARKUNG")), row.number(QStringLiteral("FLAECHE")), Value(),
                          Value(), row.date(QStringLiteral("PACHTDATUM")), row.text(QStringLiteral("KLASSE")),
                          row.text(QStringLiteral("VZWECK")), row.yesNo(QStringLiteral("GSBPFLICHTIG")),
                          row.text(QStringLiteral("PKN")), row.number(QStringLiteral("PACHTZINS"))};
    };
    sending.written = CollectKeys(written);
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_FLURST"), 14), sending);

    for (const VarArray& parcel : named(QStringLiteral("select F.ID_FL, V.VNR, trim(coalesce(F.GEMARKUNG, '') || ' ' || "
                                                       "coalesce(F.FLURSTUECK, '') || ' ' || coalesce(F.TEILSTUECK, '')) "
                                                       "from T_FLURST F left join T_VEREINE V on V.ID_VE = F.ID_VE "
                                                       "order by F.ID_FL"))) {
        if (written.contains(parcel[0].toInt64()))
            continue;
        context.removeUnlessKept({QStringLiteral("delete from T_FLURST_PACHT where ID_FL = ?"),
                                  QStringLiteral("delete from T_FLURST where ID_FL = ?")},
                                 {parcel[0]},
                                 QStringLiteral("Verein %1, Flurstück %2").arg(parcel[1].toString().trimmed(), parcel[2].toString()));
    }
}

} // namespace qel::exchange
