#include "members_plots/LandParcels.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

namespace qel {

namespace {

qint64 nextKey(db::Database& database, const QString& procedure)
{
    // Procedure names come from this file only.
    const Value id = GetIBSQLResult(database, QStringLiteral("ID"), QStringLiteral("select ID from ") + procedure);
    if (id.isEmpty())
        throw Error(QStringLiteral("Kein neuer Schlüssel von ") + procedure);
    return id.toInt64();
}

} // namespace

ListQuery ParcelListQuery(int idVe, bool all)
{
    ListQuery q;
    q.sql = QStringLiteral("select F.*, P.*, V.VNR, V.VEREIN from T_FLURST F "
                           "left join T_VERPACHT P on P.ID_VP = F.ID_VP "
                           "left join T_VEREINE V on V.ID_VE = F.ID_VE");
    if (idVe > 0 && !all) {
        q.sql += QStringLiteral(" where F.ID_VE = ?");
        q.params = {idVe};
    }
    return q;
}

ListQuery ClubParcelsQuery(int idVe)
{
    return {QStringLiteral("select F.*, P.NAME, P.VORNAME, P.ORT, P.ZAHLTERMIN1, P.ZAHLTERMIN2 from T_FLURST F "
                           "left join T_VERPACHT P on P.ID_VP = F.ID_VP where F.ID_VE = ?"),
            {idVe}};
}

ListQuery LessorParcelsQuery(qint64 idVp)
{
    return {QStringLiteral("select F.*, P.NAME, P.VORNAME, P.ORT, P.ZAHLTERMIN1, P.ZAHLTERMIN2 from T_FLURST F "
                           "left join T_VERPACHT P on P.ID_VP = F.ID_VP where F.ID_VP = ?"),
            {idVp}};
}

ListQuery ParcelLeasesQuery(qint64 idFl)
{
    return {QStringLiteral("select P.* from T_FLURST_PACHT P where P.ID_FL = ?"), {idFl}};
}

ListQuery ParcelPlotsQuery(qint64 idFl)
{
    return {QStringLiteral("select P.*, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT from T_PARZ P "
                           "left join T_MITGL M on M.ID_MG = P.ID_MG where P.ID_FL = ?"),
            {idFl}};
}

ListQuery AllLessorsQuery()
{
    return {QStringLiteral("select P.* from T_VERPACHT P"), {}};
}

ListQuery LessorListQuery(db::Database& database, int idVe, bool all)
{
    ListQuery q{QStringLiteral("select * from T_VERPACHT"), {}};
    if (idVe <= 0 || all)
        return q;
    const int parcels =
        GetIBSQLResult(database, QStringLiteral("ANZ"),
                       QStringLiteral("select count(*) as ANZ from T_FLURST F where F.ID_VE = ?"), {idVe})
            .toInt();
    // A club without parcels shows every lessor.
    if (parcels > 0) {
        q.sql += QStringLiteral(" where ID_VP in (select distinct ID_VP from T_FLURST F where F.ID_VE = ?)");
        q.params = {idVe};
    }
    return q;
}

ListQuery ParcelListRowQuery(qint64 idFl)
{
    ListQuery q = ParcelListQuery(0, true);
    q.sql += QStringLiteral(" where F.ID_FL = ?");
    q.params = {idFl};
    return q;
}

ListQuery ParcelWithLessorRowQuery(qint64 idFl)
{
    return {QStringLiteral("select F.*, P.NAME, P.VORNAME, P.ORT, P.ZAHLTERMIN1, P.ZAHLTERMIN2 from T_FLURST F "
                           "left join T_VERPACHT P on P.ID_VP = F.ID_VP where F.ID_FL = ?"),
            {idFl}};
}

ListQuery LessorRowQuery(qint64 idVp)
{
    return {QStringLiteral("select * from T_VERPACHT where ID_VP = ?"), {idVp}};
}

qint64 NextParcelId(db::Database& database)
{
    return nextKey(database, QStringLiteral("P_GETNEXT_ID_FLST"));
}

qint64 NextLessorId(db::Database& database)
{
    return nextKey(database, QStringLiteral("P_GETNEXT_ID_VP"));
}

int LessorParcelCount(db::Database& database, qint64 idVp)
{
    return GetIBSQLResult(database, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from T_FLURST where ID_VP = ?"), {idVp})
        .toInt();
}

Money LessorParcelArea(db::Database& database, qint64 idVp)
{
    return GetIBSQLResult(database, QStringLiteral("F"),
                          QStringLiteral("select sum(FLAECHE) as F from T_FLURST where ID_VP = ?"), {idVp})
        .toMoney();
}

QString LessorHasParcelsMessage(int count)
{
    const QString parcels = count == 1 ? QStringLiteral("ist noch 1 Flurstück")
                                       : QStringLiteral("sind noch %1 Flurstücke").arg(count);
    return QStringLiteral("Dem Verpächter %1 zugeordnet; er kann nicht gelöscht werden.\n"
                          "Weisen Sie die Flurstücke erst einem anderen Verpächter zu.")
        .arg(parcels);
}

void DeleteLessor(db::Transaction& transaction, qint64 idVp)
{
    {
        db::Statement count(transaction, QStringLiteral("select count(*) from T_FLURST where ID_VP = ?"));
        db::ResultSet rows = count.open({idVp});
        const int parcels = rows.next() ? rows.value(0).toInt() : 0;
        if (parcels > 0)
            throw Error(LessorHasParcelsMessage(parcels));
    }
    db::Statement remove(transaction, QStringLiteral("delete from T_VERPACHT where ID_VP = ?"));
    remove.execute({idVp});
}

int SetLessorPaymentDate(db::Transaction& transaction, qint64 idVp, int idVe, int which, const QString& date)
{
    // The column comes from this choice, never from input.
    const QString column = which == 2 ? QStringLiteral("ZAHLTERMIN2") : QStringLiteral("ZAHLTERMIN1");
    db::Statement update(transaction, QStringLiteral("update T_FLURST set %1 = ? where ID_VP = ? and ID_VE = ?").arg(column));
    update.execute({date.isEmpty() ? Value() : Value(date), idVp, idVe});
    return int(update.rowsAffected());
}

bool DistrictKnown(db::Database& database, const QString& district)
{
    return GetIBSQLResult(database, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from T_GEMARKUNG where GEMARKUNG = ?"), {district})
               .toInt()
        > 0;
}

bool AddDistrict(db::Transaction& transaction, const QString& district)
{
    if (district.trimmed().isEmpty())
        return false;
    db::Statement insert(transaction, QStringLiteral("update or insert into T_GEMARKUNG (GEMARKUNG) values (?) "
                                                     "matching (GEMARKUNG)"));
    insert.execute({district});
    return true;
}

} // namespace qel
