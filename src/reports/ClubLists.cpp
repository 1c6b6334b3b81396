#include "reports/ClubLists.h"

#include "foundation/config/AppState.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

// A member row counts as current unless it is archived; a NULL mark is not archived.
const char* const NotArchived = " (coalesce(M.ARCHIVSATZ, 'N') <> 'J') ";

QString memberClubCondition(int idVe, db::Params& params, const char* column = "M.ID_VE")
{
    return AndClubCondition(idVe, params, column);
}

} // namespace

bool Print_Vereinsliste(TQELR& reports, const QString& format, const QString& klasse, const QString& selection)
{
    ListPrint list(reports);
    QString sql = QStringLiteral(
        "select V.VNR,V.VEREIN,V.ID_VE,V.STRASSE,V.PLZ,V.ORT,V.STANDORT,V.TEL1,V.FAX,V.EMAIL,M.NAME,M.VORNAME,M.PLZ,"
        "M.STRASSE,M.ORT,M.TEL_D,M.TEL_P,M.TEL_FUNK,M.FAX,M.EMAIL,F.FUNKTION from T_VEREINE V "
        "left join T_VE_VORSTAND F on F.ID_VE=V.ID_VE and ((F.FUNKTION like '1. Vorsitzender') or (F.VPOS='1')) "
        "and (F.AKTIV='J') left join T_MITGL M on (F.ID_MG=M.ID_MG) and (V.ID_VE=M.ID_VE) ");
    if (klasse == QLatin1String("V"))
        sql += QStringLiteral("where V.KL='V' ");
    else if (klasse == QLatin1String("A"))
        sql += QStringLiteral("where ((V.KL<>'V') or (V.KL is NULL)) ");
    sql += QStringLiteral("order by V.VNR");
    list.fill(sql);
    list.select(selection, QStringLiteral("ID_VE"));
    return list.show(format == QLatin1String("S") ? QStringLiteral("VB_VE_LISTE_SCHMAL") : QStringLiteral("VB_VE_LISTE_BREIT"),
                     [&] { SetListHeader(reports, 0); });
}

bool Print_Vereinsvorsitzende(TQELR& reports, const QString& type, const QString& selection)
{
    ListPrint list(reports);
    const QString chair = type == QLatin1String("1")
        ? QStringLiteral("(((upper(S.FUNKTION) like '%VORSITZENDE%') and (S.FUNKTION like '%1.%')) or (S.VPOS='1'))")
        : QStringLiteral("((upper(S.FUNKTION) like '%VORSITZENDE%') or (S.VPOS in ('1','2')))");
    list.fill(QStringLiteral(
        "select V.ID_VE,V.VNR,V.VEREIN,V.STANDORT, S.FUNKTION, M.NAME,M.VORNAME,M.STRASSE,M.PLZ,M.ORT,M.TEL_P,M.TEL_D,"
        "M.TEL_FUNK,M.FAX,M.EMAIL from T_VEREINE V left join T_VE_VORSTAND S on (S.ID_VE=V.ID_VE) "
        "left join T_MITGL M on M.ID_MG=S.ID_MG where (S.AKTIV='J') and %1 order by V.VNR,S.FUNKTION ").arg(chair));
    list.select(selection, QStringLiteral("ID_VE"));
    return list.show(QStringLiteral("VEREINSVORSITZENDE"), [&] { SetListHeader(reports, 0); }, true);
}

bool Print_Vereine_Mitgl_Parz(TQELR& reports, const QString& selection)
{
    ListPrint list(reports);
    list.fill(QStringLiteral("select * from P_GET_TAB_VE_MG_PZ"));
    list.select(selection, QStringLiteral("ID_VE"));
    return list.show(QStringLiteral("VE_ANZ_MG_PARZ"), [&] { SetListHeader(reports, 0); });
}

bool Print_Vereine_SteuerGM(TQELR& reports, const QString& order)
{
    const QString clause = SortClause(order, {{"V", " order by VEREIN collate UNICODE "},
                                              {"DS", " order by LA_STEUER_GEM"},
                                              {"DK", " order by LA_KG_GEM "}});
    ListPrint list(reports);
    list.fill(QStringLiteral("select ID_VE,VNR,VEREIN,NAME,STRASSE,PLZ,ORT,LA_STEUER_GEM,LA_KG_GEM from T_VEREINE ") + clause);
    return list.show(QStringLiteral("VE_ANTRAG_GEM"), [&] { SetListHeader(reports, 0); });
}

bool Print_Anwesenheit_VE(TQELR& reports, int idVe, int lines, const QString& sort)
{
    const QString clause = SortClause(sort, {{"", " order by VEREIN collate UNICODE"}, {"VNR", " order by VNR"}});
    const QString title = AskAttendanceTitle();
    ListPrint list(reports);
    db::Params params;
    QString sql = QStringLiteral("select * from T_VEREINE");
    if (idVe > 0) {
        sql += QStringLiteral(" where ID_VE = ?");
        params.push_back(idVe);
    }
    list.fill(sql + clause, params);
    return list.show(lines == 2 ? QStringLiteral("VB_ANWESENHEITSLISTE_2") : QStringLiteral("VB_ANWESENHEITSLISTE_1"), [&] {
        SetListHeader(reports, idVe);
        reports.SetMemoText(QStringLiteral("mTitel"), title);
    });
}

bool Print_Vereinsfunktionaere(TQELR& reports, const QString& mode)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    QString sql = QStringLiteral(
        "select VE.VNR,M.MNR,FUNKTION,M.NAME,M.VORNAME,M.ANREDE,M.STRASSE,M.PLZ,M.ORT,M.KREISVORSTND,VE.VEREIN,M.TEL_P "
        "from T_VE_VORSTAND V,T_MITGL M, T_VEREINE VE where (V.ID_MG=M.ID_MG) and (VE.ID_VE=M.ID_VE) and V.AKTIV='J' and")
        + QLatin1String(NotArchived) + memberClubCondition(club, params);
    if (mode == QLatin1String("A")) {
        // The members' other functions that are not marked inactive: an empty mark counts as active.
        sql += QStringLiteral(
            " UNION select VE.VNR,M.MNR,F.FUNKTION,M.NAME,M.VORNAME,M.ANREDE,M.STRASSE,M.PLZ,M.ORT,M.KREISVORSTND,VE.VEREIN,"
            "M.TEL_P from T_MITGL_FUNKTION F,T_MITGL M, T_VEREINE VE where (F.ID_MG=M.ID_MG) and (VE.ID_VE=M.ID_VE) and")
            + QLatin1String(NotArchived) + QStringLiteral(" and coalesce(F.AKTIV, 'J')<>'N' ") + memberClubCondition(club, params);
    }
    list.fill(sql, params);
    list.execute(QStringLiteral("update TEMP set KREISVORSTND='N' where KREISVORSTND is NULL or trim(KREISVORSTND) = ''"));
    list.refill(QStringLiteral(" select * from TEMP order by VNR,FUNKTION"));
    return list.show(QStringLiteral("VEREINSFUNKTIONAERE"), [&] { SetListHeader(reports, club); }, true);
}

bool Print_Sonderfunktionen(TQELR& reports)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    const QString sql = QStringLiteral(
        "select VE.VNR,M.MNR,FUNKTION,M.NAME,M.VORNAME,M.ANREDE,M.STRASSE,M.PLZ,M.ORT,VE.VEREIN,M.TEL_P "
        "from T_MITGL_FUNKTION V, T_MITGL M, T_VEREINE VE where (V.ID_MG=M.ID_MG) and (VE.ID_VE=M.ID_VE) and V.AKTIV='J' and")
        + QLatin1String(NotArchived) + memberClubCondition(club, params);
    list.fill(sql, params);
    list.refill(QStringLiteral(" select * from TEMP order by VNR,FUNKTION"));
    return list.show(QStringLiteral("SONDERFUNKTIONEN"), [&] { SetListHeader(reports, club); }, true);
}

bool Print_VorstandsGeburtstage(TQELR& reports, const QString& type)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    const int year = reports.state().gjahr;
    db::Params params;
    auto boardSelect = [&](const char* table) {
        return QStringLiteral(
            "select M.ID_MG,VE.VNR,M.MNR,FUNKTION,M.NAME,M.VORNAME,M.ANREDE,M.STRASSE,M.PLZ,M.ORT,M.KREISVORSTND,M.GEBDATUM,"
            "VE.VEREIN,M.TEL_P,V.VON,extract(month from M.GEBDATUM) as MONAT, extract(day from M.GEBDATUM) as TAG,0 as ALT,"
            "V.AKTIV from %1 V left join T_MITGL M on (V.ID_MG=M.ID_MG) left join T_VEREINE VE on (VE.ID_VE=M.ID_VE) "
            "where (M.ID_MG is not null) and").arg(QLatin1String(table))
            + QLatin1String(NotArchived) + memberClubCondition(club, params);
    };
    const QString clubBoard = boardSelect("T_VE_VORSTAND");
    const QString federationBoard = boardSelect("T_VB_VORSTAND");
    list.fill(clubBoard + QStringLiteral(" UNION ") + federationBoard, params);
    list.execute(QStringLiteral("update TEMP set KREISVORSTND='N' where KREISVORSTND is NULL or trim(KREISVORSTND) = ''"));
    // One row per member (member numbers may repeat across clubs): the entry with the latest
    // start; a member without a member number is left out.
    list.refill(QStringLiteral(
        "select T.* from TEMP T where (T.MNR is not null) and T.rowid = (select T2.rowid from TEMP T2 "
        "where T2.ID_MG = T.ID_MG order by T2.VON desc, T2.AKTIV limit 1) order by MONAT,TAG"));
    list.execute(QStringLiteral("update TEMP set ALT = ? - cast(substr(GEBDATUM, 1, 4) as integer) where GEBDATUM is not null"),
                 {year});
    if (type == QLatin1String("R"))
        list.refill(QStringLiteral("select T.* from TEMP T where ((ALT % 5) = 0) and (ALT > 0) order by MONAT,TAG"));
    return list.show(QStringLiteral("GEBURTSTAGE_V"), [&] { SetListHeader(reports, club, year); }, true);
}

} // namespace qel
