#include "reports/ChosenLists.h"

#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/config/AppState.h"
#include "reports/InsuranceLists.h"
#include "reports/ListPrint.h"
#include "reports/MasterSheets.h"
#include "reports/TQELR.h"

namespace qel {

bool Print_Funktion_Auswahl(TQELR& reports, int idVe, const QString& function)
{
    Create_Funktionstabelle_VE(reports, idVe);
    ListPrint list(reports);
    TADBs& temp = reports.tempTables();
    // The temporary database's upper() knows ASCII letters only: "Gerätewart" is compared here.
    const RecordData table = temp.readQuery(QStringLiteral("select * from TEMP"));
    int column = -1;
    for (size_t i = 0; i < table.fields.size(); ++i)
        if (table.fields[i].name.compare(QLatin1String("FUNKTION"), Qt::CaseInsensitive) == 0)
            column = int(i);
    const QString wanted = function.trimmed().toUpper();
    std::vector<VarArray> kept;
    for (const VarArray& row : table.rows)
        if (column >= 0 && row[size_t(column)].toString().trimmed().toUpper() == wanted)
            kept.push_back(row);
    list.write(QStringLiteral("TEMP"), temp.tableFields(QStringLiteral("TEMP")), kept);
    return list.show(QStringLiteral("VEREINSFUNKTIONAERE"), [&] {
        SetListHeader(reports, idVe);
        reports.SetMemoText(QStringLiteral("mTitel"), QStringLiteral("Mitglieder mit der Funktion ") + function.trimmed());
    }, true);
}

bool Print_Auszeichnung_Auswahl(TQELR& reports, int idVe, const QString& award)
{
    ListPrint list(reports);
    db::Params params{award.trimmed()};
    QString sql = QStringLiteral("select M.*,V.*,A.* from T_MITGL_AUSZEICHN A left join T_MITGL M on M.ID_MG=A.ID_MG "
                                 "left join T_VEREINE V on V.ID_VE=M.ID_VE where upper(trim(A.AUSZEICHNUNG))=upper(?) ");
    if (idVe > 0) {
        sql += QStringLiteral(" and M.ID_VE = ? ");
        params.push_back(idVe);
    }
    list.fill(sql + QStringLiteral(" order by V.VEREIN collate UNICODE, M.NAME collate UNICODE, M.VORNAME collate UNICODE"), params);
    return list.show(QStringLiteral("AUSZEICHNUNGEN"), [&] {
        SetListHeader(reports, idVe);
        reports.SetMemoText(QStringLiteral("mTitel"), QStringLiteral("Auszeichnung ") + award.trimmed());
    }, true);
}

void Fill_Laubenversicherungen_Serienbrief(TQELR& reports, int year, const QString& table)
{
    reports.tempTables().CreateIBSQLResult(
        reports.database(), table,
        QStringLiteral("select M.MNR,IIF((UPPER(M.ANREDE) like '%HERR%'),'Sehr geehrter','Sehr geehrte') as BANREDE, "
                       "M.ANREDE,M.NAME,M.VORNAME,M.STRASSE,M.PLZ,M.ORT,V.VNR,V.VEREIN,P.* from P_GET_TAB_LV_ALL(?) P "
                       "join T_MITGL M on (P.ID_MG=M.ID_MG) left join T_VEREINE V on (V.ID_VE=M.ID_VE) "
                       "order by V.ID_VE, M.NAME collate UNICODE, M.VORNAME collate UNICODE"),
        {year});
}

QString InsuranceBillingMode(TQELR& reports, bool federation, int idVe, int year)
{
    const Value mode = federation
        ? GetIBSQLResult(reports.database(), QStringLiteral("ABRMODUS_LV"),
                         QStringLiteral("select ABRMODUS_LV from T_ABRVORG_VB where ID_VB = 1 and JAHR = ?"), {year})
        : GetIBSQLResult(reports.database(), QStringLiteral("ABRMODUS_LV"),
                         QStringLiteral("select ABRMODUS_LV from T_ABRVORG_VE where ID_VE = ? and JAHR = ?"), {idVe, year});
    return mode.toString().trimmed();
}

bool Print_LaubenUnfallVersListe_Modus(TQELR& reports, bool federation, const QString& typ, const QString& quelle)
{
    const QString mode = InsuranceBillingMode(reports, federation, CurrentClub(reports), reports.state().gjahr);
    if (mode.isEmpty() || mode == QLatin1String("D"))
        return Print_LaubenUnfallVersListe(reports, typ, quelle);
    return Print_LaubenUnfallVersListe_E(reports, typ, quelle);
}

} // namespace qel
