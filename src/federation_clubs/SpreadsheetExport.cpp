#include "federation_clubs/SpreadsheetExport.h"

#include "foundation/app/AppContext.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/TableExport.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QDir>

namespace qel {

namespace {

const QString kTemp = QStringLiteral("TEMP");

QString layoutNotice(const QString& fileName)
{
    QString text = QStringLiteral("ACHTUNG!\nDie erzeugte Exporttabelle darf in ihrem Aufbau nicht geändert werden,\n"
                                  "wenn später die Daten wieder importiert werden sollen!\n"
                                  "Die Reihenfolge, Anzahl und Titel der Spalten darf also nicht geändert werden,\n"
                                  "ansonsten ist kein Import mehr möglich.");
    if (fileName.toUpper().contains(QLatin1String("ZAEHLER")))
        text += QStringLiteral("\n\nBitte beachten Sie, wenn Sie Zähler über diesen Weg deaktivieren, "
                               "sind diese Zähler danach nicht mehr in Ableselisten verfügbar!");
    return text;
}

// The rows as the spreadsheet gets them: a title row, ";" between the values.
QString writeFile(AppContext& context, const RecordData& data, const QString& fileName, bool holdsBankData)
{
    RecordSet rows;
    rows.open(data);
    ExportSource source;
    source.set = &rows;
    for (int i = 0; i < rows.fieldCount(); ++i) {
        ExportColumn column;
        column.fieldName = rows.field(i).name;
        column.title = column.fieldName;
        column.field = i;
        column.type = rows.field(i).type;
        source.columns.push_back(column);
    }
    const QString path = QDir(context.exportDir()).filePath(fileName);
    exportToFile(source, ExportFormat::TextSemicolon, path, holdsBankData ? FileAccess::OwnerOnly : FileAccess::Shared);
    return path;
}

void tellBankFile(AppContext& context, const QString& path)
{
    context.prompter().information(QStringLiteral("Die Datei enthält Bankdaten und ist nur für Sie lesbar gespeichert "
                                                  "unter:\n%1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

QString WriteTempTableFile(AppContext& context, const QString& table, const QString& fileName, bool holdsBankData)
{
    const RecordData data = context.tempTables().readQuery(QStringLiteral("select * from ") + table);
    const QString path = writeFile(context, data, fileName, holdsBankData);
    if (holdsBankData)
        tellBankFile(context, path);
    return path;
}

QString ExportSelectAsSpreadsheet(AppContext& context, const QString& sql, const QString& fileName,
                                  const SpreadsheetExportOptions& options)
{
    TADBs& temp = context.tempTables();
    Prompter& prompter = context.prompter();
    QString written;
    try {
        temp.CreateIBSQLResult(context.mainDatabase(), kTemp, sql, options.params);
        const RecordData data = temp.readQuery(QStringLiteral("select * from TEMP"));
        const bool hasRows = !data.rows.empty();
        if (hasRows)
            prompter.information(layoutNotice(fileName));
        else
            prompter.information(QStringLiteral("Nichts gefunden"));
        if (prompter.confirm(QStringLiteral("Daten als Tabelle anzeigen und exportieren (kein Excel erforderlich)\n"
                                            "oder direkt an Excel übergeben (erfordert installiertes Excel!)?\n"
                                            "Direkt an Excel übergeben ?"))) {
            if (hasRows) {
                written = writeFile(context, data, fileName, options.holdsBankData);
                if (options.holdsBankData)
                    tellBankFile(context, written);
                context.showDocument(written);
            }
        } else {
            context.showTempTable(kTemp);
        }
    } catch (const Error& e) {
        prompter.error(e.message());
    }
    try {
        temp.ExecuteAbsSQL(QStringLiteral("drop table if exists TEMP"));
    } catch (const Error&) {
        // Nothing to remove.
    }
    return written;
}

QString ClubExportSql()
{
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
