/*
 * Fills the temporary table TEMP in TADBs with one plot's data. fillTemp reads a select under a
 * read-only transaction and makes its column names unique and writable. It then creates TEMP with
 * those columns and inserts the rows. FillPlotSheet uses it for the plot with its club, parcel and
 * lessor. FillTakeoverData uses it for the last ended lease and then adds the handover date and
 * the meter readings.
 */
#include "members_plots/PlotSheets.h"

#include "foundation/core/Money.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QSet>

namespace qel {

namespace {

const QString Temp = QStringLiteral("TEMP");

// The select's rows into TEMP, duplicate column names made unique.
int fillTemp(db::Database& database, TADBs& temp, const QString& sql, const db::Params& params)
{
    RecordData data;
    {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        data = readQuery(transaction, sql, params);
        transaction.commit();
    }
    QSet<QString> seen;
    // Names are uppercased first, so a repeat in any case clashes and gets _1, _2, and so on:
    // ID_FL from P.* and from F.* become ID_FL and ID_FL_1.
    for (FieldDef& field : data.fields) {
        const QString base = field.name.toUpper();
        QString name = base;
        for (int n = 1; seen.contains(name); ++n)
            name = base + u'_' + QString::number(n);
        seen.insert(name);
        field.name = name;
        // The columns lose their source table and column and are marked writable, since TEMP is a
        // table of its own.
        field.readOnly = false;
        field.originTable.clear();
        field.originColumn.clear();
    }
    temp.Delete_ATAB();
    temp.createTable(Temp, data.fields);
    temp.insertRows(Temp, data.rows);
    // The row count is what the callers test to learn whether the plot was found.
    return int(data.rows.size());
}

} // namespace

bool FillPlotSheet(db::Database& database, TADBs& temp, qint64 idPz)
{
    // True when the select finds the plot.
    return fillTemp(database, temp,
                    QStringLiteral("select P.*,VE.VEREIN,VE.VNR,F.*,V.* from T_PARZ P left join T_FLURST F on F.ID_FL=P.ID_FL "
                                   "left join T_VERPACHT V on V.ID_VP=F.ID_VP left join T_VEREINE VE on VE.ID_VE=P.ID_VE "
                                   "where P.ID_PZ=?"),
                    {idPz})
         > 0;
}

bool FillTakeoverData(db::Database& database, TADBs& temp, qint64 idPz)
{
    // Takes the lease that ended last (latest ENDE, then highest ID_PACHT), with its tenant in the
    // V_ columns, next to the plot's current tenant. UDATUM, WSTAND and ESTAND start empty or 0
    // and are set below.
    const int rows = fillTemp(
        database, temp,
        QStringLiteral(
            "select P.ID_PZ,P.GARTEN,P.ATT,P.BEREICH,P.FLAECHE,P.F1 as PF1,P.F2 as PF2,P.F3 as PF3,P.F4 as PF4,"
            "M.ID_MG,M.MNR,M.ANREDE,M.NAME,M.VORNAME,M.STRASSE,M.PLZ,M.ORT,M.GEBDATUM,"
            "M.F1 as MF1,M.F2 as MF2,M.F3 as MF3,M.F4 as MF4,V.NAME as VNAME,V.VEREIN,V.STRASSE as VSTRASSE,"
            "V.PLZ as VPLZ,V.ORT as VORT,V.F1 as VF1,V.F2 as VF2,V.F3 as VF3,V.F4 as VF4,"
            "F.FLURSTUECK,F.TEILSTUECK,cast(F.EPACHT as NUMERIC(12,4)) as EPACHT,"
            "cast(P.FLAECHE*F.EPACHT as NUMERIC(15,2)) as GPACHT,PJ.*,cast('' as VARCHAR(12)) as UDATUM,"
            "cast(0 as NUMERIC(18,4)) as WSTAND,cast(0 as NUMERIC(18,4)) as ESTAND,"
            "M1.ID_MG as V_ID_MG,M1.MNR as V_MNR,M1.ANREDE as V_ANREDE,M1.NAME as V_NAME,M1.VORNAME as V_VORNAME,"
            "M1.STRASSE as V_STRASSE,M1.PLZ as V_PLZ,M1.ORT as V_ORT "
            "from T_PARZ P left join T_PARZ_PACHT PJ on P.ID_PZ=PJ.ID_PZ left join T_MITGL M on M.ID_MG=P.ID_MG "
            "left join T_MITGL M1 on M1.ID_MG=PJ.ID_MG left join T_VEREINE V on V.ID_VE=P.ID_VE "
            "left join T_FLURST F on P.ID_FL=F.ID_FL "
            "where PJ.ENDE is not null and P.ID_PZ=? order by PJ.ENDE desc, PJ.ID_PACHT desc rows 1"),
        {idPz});
    // A plot without an ended lease gives no data.
    if (rows == 0)
        return false;
    // The handover day is the BEGINN of the newest lease without an ENDE.
    const QDate handover = GetIBSQLResult(database, QStringLiteral("BEGINN"),
                                          QStringLiteral("select first 1 BEGINN from T_PARZ_PACHT where ENDE is null and "
                                                         "ID_PZ=? order by BEGINN desc"),
                                          {idPz})
                               .toDate();
    auto reading = [&](const QString& sql) -> Value {
        // Without a handover day both readings are 0.
        if (!handover.isValid())
            return Money();
        // The last end reading on or before the handover day, with the highest ID_ABL on a tie;
        // having no reading also gives 0.
        const Value value = GetIBSQLResult(database, QStringLiteral("ENDSTAND"), sql, {idPz, handover});
        return value.isEmpty() ? Value(Money()) : value;
    };
    const Value water = reading(QStringLiteral(
        "select first 1 ENDSTAND from T_PARZ_WZ_ABL where ID_PZ=? and DATUM<=? order by DATUM desc, ID_ABL desc"));
    const Value power = reading(QStringLiteral(
        "select first 1 ENDSTAND from T_PARZ_EZ_ABL where ID_PZ=? and DATUM<=? order by DATUM desc, ID_ABL desc"));
    // TEMP holds the one row the select returned. The date goes in as dd.MM.yyyy text, or as an
    // empty text when there is no handover day.
    temp.ExecuteAbsSQL(QStringLiteral("update TEMP set UDATUM=?, WSTAND=?, ESTAND=?"),
                       {handover.isValid() ? Value(handover.toString(QStringLiteral("dd.MM.yyyy"))) : Value(QString()),
                        water, power});
    return true;
}

} // namespace qel
