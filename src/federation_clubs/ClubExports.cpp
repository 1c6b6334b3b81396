/*
 * Builds and runs the club's spreadsheet exports. Each export kind maps to a file name and a
 * select whose only parameter is the club key, and RunClubExport hands both to the spreadsheet
 * writer, marking the members file as holding bank data. The meter reading export goes through the
 * temporary table TEMP: BuildReadingExport fills it in three steps, RunReadingExport then writes
 * it to a file or shows it, and dropTemp removes it afterwards. Water and electricity differ only
 * in the plot's order column and the meter and reading tables, which meterTables picks together.
 */
#include "federation_clubs/ClubExports.h"

#include "federation_clubs/SpreadsheetExport.h"
#include "reports/TableExports.h"
#include "foundation/app/AppContext.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"

namespace qel {

namespace {

// The build steps, the file or window output and dropTemp must all name this same table.
const QString kTemp = QStringLiteral("TEMP");

// The meter select; %1 the plot's reading-order column, %2 the meter table.
QString meterSql(const QString& orderColumn, const QString& meterTable)
{
    // Rows are sorted by the first three output columns: the reading-order column, GARTEN and ATT.
    // The condition on P.ID_VE also drops meters whose plot row is missing, because P's columns
    // are then null.
    return QStringLiteral(
               "select P.%1,P.GARTEN,P.ATT,P.BEREICH,M.VORNAME,M.NAME,('z_'||Z.ZNUMMER) as ZNUMMER,Z.AKTIV, "
               "Z.ANGELEGT AS DATUM,cast(Z.ASTAND as NUMERIC(12,2)) AS ANFSTAND,Z.INFO,"
               "cast(Z.GUTHABEN  as NUMERIC(12,2)) AS GUTHABEN,Z.EICHJAHR,Z.HERSTELLER,Z.TYPENBEZ,Z.GUELTIG_BIS,P.ID_PZ "
               "from %2 Z left join T_PARZ P on P.ID_PZ=Z.ID_PZ left join T_MITGL M on M.ID_MG=P.ID_MG "
               "where P.ID_VE= ? order by 1,2,3")
        .arg(orderColumn, meterTable);
}

// The plot's reading-order column, the meter table and the reading table, always taken as one set.
struct MeterTables {
    QString orderColumn;
    QString meters;
    QString readings;
};

MeterTables meterTables(ClubMeter kind)
{
    // Every kind other than Electricity gets the water tables.
    if (kind == ClubMeter::Electricity)
        return {QStringLiteral("POS_ZABL_E"), QStringLiteral("T_PARZ_EZ"), QStringLiteral("T_PARZ_EZ_ABL")};
    return {QStringLiteral("POS_ZABL_W"), QStringLiteral("T_PARZ_WZ"), QStringLiteral("T_PARZ_WZ_ABL")};
}

void dropTemp(TADBs& temp)
{
    // Any qel::Error from the drop is swallowed, so calling this when TEMP was never built shows
    // nothing to the user.
    try {
        temp.dropTable(kTemp);
    } catch (const Error&) {
        // Nothing to remove.
    }
}

} // namespace

QString ClubExportFileName(ClubExport which)
{
    // Values outside the enum fall through to the empty name.
    switch (which) {
    case ClubExport::Members: return QStringLiteral("Mitglieder.csv");
    case ClubExport::Plots: return QStringLiteral("Parzellen.csv");
    case ClubExport::WaterMeters: return QStringLiteral("WASSERZAEHLERDATEN.csv");
    case ClubExport::ElectricityMeters: return QStringLiteral("STROMZAEHLERDATEN.csv");
    case ClubExport::WorkHours: return QStringLiteral("Pflichtstunden.csv");
    }
    return {};
}

bool ClubExportHoldsBankData(ClubExport which)
{
    // Only the members select carries bank columns (BANK, BLZ, KTO, BIC, IBAN, KTO_INHABER).
    return which == ClubExport::Members;
}

QString ClubDataExportSql(ClubExport which)
{
    switch (which) {
    // Archived members are left out, and a NULL archive flag counts as not archived through
    // coalesce; SEIT and ZEITUNG are constant columns.
    case ClubExport::Members:
        // A member with several plots gives one row per plot.
        return QStringLiteral(
            "select  V.VNR,M.MNR,M.ANREDE,M.NAME,M.VORNAME,P.GARTEN AS GARTEN_NEU,P.ATT as ATT_NEU,'-' as SEIT,  "
            "M.STRASSE,M.PLZ,M.ORT, M.GEBDATUM,M.EINTRITT,M.TEL_P,M.TEL_D,M.TEL_FUNK,M.FAX,M.EMAIL, "
            "M.BERUF,M.BANK,M.BLZ,M.KTO,M.ZAHLART,M.STATUS,M.ARCHIVSATZ,M.VERHEIRATET,M.P_ANREDE,M.P_NAME,"
            "M.P_VORNAME,M.P_GEBDATUM,M.H_DATUM,M.P_HANDY, M.HAFTPFLICHTV,M.UNFALLV,M.RECHTSSCHUTZV,M.ZBNR3,"
            "M.ZBEFREIT,0 as ZEITUNG,M.KREISVORSTND, M.SOZIALLAGE,M.AUFNANTRAG,M.PACHTVERTRAG, P.ID_PZ,M.ID_MG,"
            "M.ID_VE,M.UGRUPPE,M.BIC,M.IBAN,M.AUSTRITT,M.AUSTRITTSGRUND, M.MANDATS_REF ,M.BBEFREIT,M.P_MITPACHT,"
            "M.P_EMAIL,M.KTO_INHABER,M.PID_MG,M.F1,M.F2,M.F3,M.F4,ARBBEFREIT,ARBBEFR_TEXT "
            "from T_MITGL M left join T_PARZ P on P.ID_MG=M.ID_MG left join T_VEREINE V on V.ID_VE=M.ID_VE "
            "where M.ID_VE=? and coalesce(M.archivsatz,'N')<>'J'");
    case ClubExport::Plots:
        // Unlike the member exports, this has no archive filter; FLAECHE is rounded to two
        // decimals.
        return QStringLiteral(
            "select V.VNR,P.ID_VE,P.ID_PZ,P.GARTEN,P.ATT,P.ID_FL,P.ID_MG,M.MNR,P.ID_VP,P.KL,P.BEREICH, "
            "P.POS_ZABL_W,P.POS_ZABL_E, cast(P.FLAECHE as NUMERIC(12,2)) as FLAECHE ,P.LAGE,P.BEMERKUNG,P.ELT,"
            "P.WASSER,P.LFLAECHE,P.GSA,P.GSB,P.F1,P.F2,P.F3,P.F4 "
            "from T_PARZ P left join T_MITGL M on M.ID_MG=P.ID_MG left join T_VEREINE V on V.ID_VE=P.ID_VE "
            "where P.ID_VE= ? order by garten,att");
    case ClubExport::WaterMeters: return meterSql(QStringLiteral("POS_ZABL_W"), QStringLiteral("T_PARZ_WZ"));
    case ClubExport::ElectricityMeters: return meterSql(QStringLiteral("POS_ZABL_E"), QStringLiteral("T_PARZ_EZ"));
    // DATUM, STUNDEN and BEMERKUNG are typed placeholders (a null date, 0 hours and a null text)
    // for the form to be filled in.
    case ClubExport::WorkHours:
        // A form to fill in: date, hours and remark per member.
        return QStringLiteral(
            "select  M.MNR,M.NAME,M.VORNAME,M.STATUS, (select first 1 P.GARTEN from T_PARZ P where P.ID_MG=M.ID_MG),"
            "(select first 1 P.ATT from T_PARZ P where P.ID_MG=M.ID_MG),(cast(NULL as DATE)) as DATUM, "
            "cast(0 as FLOAT) as STUNDEN,cast(null as varchar(80)) as BEMERKUNG,M.ID_MG,M.ID_VE  "
            "from T_MITGL M  where M.ID_VE=? and coalesce(M.archivsatz,'N')<>'J' ");
    }
    return {};
}

void RunClubExport(AppContext& context, ClubExport which, int idVe)
{
    SpezTabOptions options;
    // A single bound value fits the single "?" that every export select holds.
    options.params = {Value(idVe)};
    options.holdsBankData = ClubExportHoldsBankData(which);
    ExcelExport_SpezTab(context, ClubDataExportSql(which), ClubExportFileName(which), options);
}

QString ReadingExportFileName(ClubMeter kind)
{
    return kind == ClubMeter::Electricity ? QStringLiteral("STROMABLESUNGEN.csv") : QStringLiteral("WASSERABLESUNGEN.csv");
}

int BuildReadingExport(TADBs& temp, db::Database& database, ClubMeter kind, int idVe)
{
    // First TEMP takes each active meter joined to the reading with the meter's latest date, or to
    // no reading at all when A.DATUM is null; then empty ENDSTAND values are filled from ASTAND.
    const MeterTables t = meterTables(kind);
    // Every active meter of the club's plots with its last reading and that reading's remark.
    temp.CreateIBSQLResult(
        database, kTemp,
        QStringLiteral("select P.GARTEN,P.ATT,P.%1,P.BEREICH,M.VORNAME,M.NAME, ('z_'||Z.ZNUMMER) as ZNUMMER,"
                       "cast(Z.ASTAND as NUMERIC(12,2)) as ASTAND, P.ID_PZ, cast(A.ENDSTAND as NUMERIC(12,2)) as ENDSTAND,"
                       "Z.INFO,A.DATUM,A.BEM from %2 Z  left join %3 A on A.ZNUMMER=Z.ZNUMMER and A.ID_PZ=Z.ID_PZ "
                       "left join T_PARZ P on P.ID_PZ=Z.ID_PZ  left join T_MITGL M on M.ID_MG=P.ID_MG  "
                       "where (A.DATUM=(select max(A1.DATUM) from %3 A1 where A1.ZNUMMER=A.ZNUMMER and A1.ID_PZ=Z.ID_PZ) "
                       "or (A.DATUM is NULL)) and Z.AKTIV='J' and P.ID_VE=? order by 1,2,3")
            .arg(t.orderColumn, t.meters, t.readings),
        {Value(idVe)});
    // A meter without reading starts from its start reading.
    temp.ExecuteAbsSQL(QStringLiteral("update TEMP set ENDSTAND=ASTAND where ENDSTAND is NULL"));
    // TEMP is read back into TEMP under the exchange column names. Example: a meter with start
    // reading 123.40 and no reading gets ALT_STAND 123.40, a null ALT_DATUM, NEU_STAND 0 and blank
    // NEU_DATUM.
    temp.CreateAbsSQLResult(kTemp,
                            QStringLiteral("select %1,GARTEN,ATT,BEREICH,VORNAME,NAME,ZNUMMER,INFO,DATUM as ALT_DATUM,"
                                           "ENDSTAND AS ALT_STAND,0 as NEU_STAND,'          ' as NEU_DATUM,ID_PZ,BEM "
                                           "from TEMP order by %1,GARTEN,ATT")
                                .arg(t.orderColumn));
    // The count is read from column N; zero makes the caller report "Nichts gefunden" instead of
    // writing a file.
    return temp.GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt();
}

void RunReadingExport(AppContext& context, ClubMeter kind, int idVe)
{
    TADBs& temp = context.tempTables();
    Prompter& prompter = context.prompter();
    try {
        int rows = 0;
        {
            // The wait cursor is scoped to the build only, so it is gone before any prompt
            // appears.
            WaitCursor wait;
            rows = BuildReadingExport(temp, context.mainDatabase(), kind, idVe);
        }
        if (rows == 0) {
            prompter.information(QStringLiteral("Nichts gefunden"));
        } else if (prompter.confirm(SpreadsheetOrTableQuestion())) {
            context.showDocument(WriteTempTableFile(context, kTemp, ReadingExportFileName(kind), false));
        } else {
            context.showTempTable(kTemp, QStringLiteral("Export: %1").arg(ReadingExportFileName(kind)));
        }
    } catch (const Error& e) {
        // An Error from the build or the output becomes a message, and control still reaches the
        // drop below.
        prompter.error(e.message());
    }
    dropTemp(temp);
}

} // namespace qel
