/*
 * Produces the inputs for CSV exports. A temporary table is read into a RecordSet and handed to
 * WriteExportFile, which also receives the bank-data flag. The two SQL builders give fixed column
 * lists for the club and parcel exports, and their column order becomes the file's column order.
 */
#include "federation_clubs/SpreadsheetExport.h"

#include "foundation/app/AppContext.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/TableExports.h"

namespace qel {

QString WriteTempTableFile(AppContext& context, const QString& table, const QString& fileName, bool holdsBankData)
{
    RecordSet rows;
    // The table name is appended straight into the select, and the query runs against the
    // context's temporary-table database, not the main database.
    rows.open(context.tempTables().readQuery(QStringLiteral("select * from ") + table));
    return WriteExportFile(context, rows, fileName, holdsBankData);
}

QString ClubExportSql()
{
    // The list is explicit rather than "*", so the file's columns stay in this order whatever
    // order the table columns have.
    return QStringLiteral(
        "select VNR,ID_VE,VEREIN,NAME,ZUSATZ,STRASSE,PLZ,ORT,TEL1,TEL2,FAX,EMAIL,INET,BANK,BLZ,BIC,KTO,IBAN,"
        "GARTENHEIME,PLAETZE,GEGRUENDET,STANDORT,FLAECHE_OEFF,FLAECHE_KG,FLAECHE_GES,FLAECHE_A,FLAECHE_B,FLAECHE_C,"
        "FLAECHE_S,PARZELLEN,LEERSTEHEND,FLAECHE_BELEGT,FLAECHE_LEER,VIRTUELL,VREGISTER,REGNR,REGDATUM,RVN_ZEILE1,"
        "RANREDE,RNAME,RZUSATZ,RVORNAME,RSTRASSE,RPLZ,RORT,REMAIL,RID_MG,STEUERNR,FINANZAMT,FSTRASSE,FPLZ,FORT,"
        "STPFLICHT,TEXT,F1,F2,F3,F4,F5,F6,ANLNR,KARTNR,ID_MG1,ZBNR2,RECHTSSCHUTZVERS,VHAFTPFLICHTVERS,KOLLUNFALLVERS,"
        "REFORMULAR,MAHNFORMULAR,ZAHLART,MITFIBU,LA_STEUER_GEM,LA_KG_GEM,WAHLPERIODE,N_WAHLTERMIN,ZAHLUNGSMODUS,"
        "GEWERBLICHGENUTZT,SEPA_DATUM,GLAEUBIGER_ID,MANDATS_REF,UGRUPPE,KL,PREFIX_RE,TX_STEUER_GEM,TX_KG_GEM "
        "from T_VEREINE V");
}

QString ParcelExportSql()
{
    return QStringLiteral("select FLURSTUECK,TEILSTUECK,ID_FL,ID_VP,ID_VE,ZUSATZ,GEMARKUNG,GRUNDBUCHNR,FLAECHE,"
                          "ZAHLTERMIN1,ZAHLTERMIN2,PACHTDATUM,KLASSE,VZWECK,GSBPFLICHTIG,PKN,BEMERKUNG,EPACHT "
                          "from T_FLURST F");
}

} // namespace qel
