#include "reports/PlotLists.h"

#include "foundation/config/AppState.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

#include <QLocale>

namespace qel {

namespace {

const char* const FreePlot = " ((P.ID_MG is null) or (P.ID_MG = 0)) and (coalesce(P.KL, '') <> 'V') ";

// The plots of a select by club and plot number.
QString byClubAndPlot(const char* club, const char* plot)
{
    const QString table = QString::fromLatin1(plot);
    return QStringLiteral(" order by %1, ").arg(QLatin1String(club)) + PlotNumberOrder(table + QStringLiteral(".GARTEN")) + QStringLiteral(", ")
        + table + QStringLiteral(".ATT");
}

} // namespace

bool Print_ParzellenListe(TQELR& reports, const QString& sort, const QString& selection)
{
    const QString order = SortClause(sort, {{"", "G"}, {"GARTEN,ATT", "G"}, {"NAME,VORNAME", "N"}}) == QLatin1String("N")
        ? QStringLiteral("M.NAME collate UNICODE, M.VORNAME collate UNICODE")
        : PlotNumberOrder(QStringLiteral("P.GARTEN")) + QStringLiteral(", P.ATT");
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    const QString where = AndClubCondition(club, params, "V.ID_VE");
    list.fill(QStringLiteral("select P.*, V.VEREIN, V.VNR, M.MNR, M.NAME, M.VORNAME, M.PLZ, M.ORT, M.STRASSE, M.TEL_P, F.*, "
                             "M.P_MITPACHT, M.P_NAME, M.P_VORNAME from T_PARZ P join T_VEREINE V on (P.ID_VE=V.ID_VE) "
                             "left join T_FLURST F on P.ID_FL=F.ID_FL left join T_MITGL M on (P.ID_MG=M.ID_MG) "
                             "where (1 = 1) %1 order by P.ID_FL, ").arg(where)
                  + order,
              params);
    list.select(selection, QStringLiteral("ID_PZ"));
    return list.show(QStringLiteral("PARZELLEN_LISTE_VE"), [&] { SetListHeader(reports, club); });
}

bool Print_Parzellenbelegung(TQELR& reports, const QString& order)
{
    // The select is distinct: it is ordered as a whole (its columns named by the alias G).
    const QString clause = SortClause(order, {{"", ""}, {"P", ""}, {"B", "B"}}).isEmpty()
        ? byClubAndPlot("G.VNR", "G")
        : byClubAndPlot("G.VNR, G.BEREICH collate UNICODE", "G");
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    const QString where = AndClubCondition(club, params, "G.ID_VE");
    // Free plots give rows with empty member columns.
    list.fill(QStringLiteral("select * from (select distinct V.VNR, V.VEREIN, G.GARTEN, G.ATT, G.BEREICH, G.FLAECHE, G.LFLAECHE, M.MNR, M.NAME, "
                             "M.VORNAME, M.STRASSE, M.PLZ, M.ORT, M.GEBDATUM, M.TEL_P, M.TEL_D, M.TEL_FUNK, G.ID_MG, M.P_MITPACHT, "
                             "M.P_NAME, M.P_VORNAME, M.P_GEBDATUM from T_PARZ G left join T_VEREINE V on V.ID_VE=G.ID_VE "
                             "left join T_MITGL M on M.ID_MG=G.ID_MG where (1 = 1) %1) G").arg(where)
                  + clause,
              params);
    return list.show(QStringLiteral("PARZELLENBELEGUNG"), [&] { SetListHeader(reports, club); }, true);
}

bool Print_FreieParzellen_List(TQELR& reports, const QString& type)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    const QString where = AndClubCondition(club, params, "V.ID_VE");
    const bool dated = type == QLatin1String("D");
    if (dated)
        list.fill(QStringLiteral("select P.GARTEN, P.ATT, P.LAGE, P.FLAECHE, P.LFLAECHE, V.VEREIN, V.VNR, M.NAME, M.VORNAME, M.PLZ, "
                                 "M.ORT, M.STRASSE, M.TEL_P, max(J.ENDE) as SEIT from T_PARZ P join T_VEREINE V on (P.ID_VE=V.ID_VE) "
                                 "left join T_MITGL M on (V.ID_MG1=M.ID_MG) left join T_PARZ_PACHT J on (J.ID_PZ=P.ID_PZ) "
                                 "where %1 %2 group by P.ID_PZ, P.GARTEN, P.ATT, P.LAGE, P.FLAECHE, P.LFLAECHE, V.VEREIN, V.VNR, "
                                 "M.NAME, M.VORNAME, M.PLZ, M.ORT, M.STRASSE, M.TEL_P")
                          .arg(QLatin1String(FreePlot), where)
                      + byClubAndPlot("V.VNR, max(J.ENDE)", "P"),
                  params);
    else
        list.fill(QStringLiteral("select P.*, V.VEREIN, V.VNR, M.NAME, M.VORNAME, M.PLZ, M.ORT, M.STRASSE, M.TEL_P from T_PARZ P "
                                 "join T_VEREINE V on (P.ID_VE=V.ID_VE) left join T_MITGL M on (V.ID_MG1=M.ID_MG) "
                                 "where %1 %2").arg(QLatin1String(FreePlot), where)
                      + byClubAndPlot("V.VNR", "P"),
                  params);
    return list.show(dated ? QStringLiteral("PARZELLEN_FREI_LISTE_D") : QStringLiteral("PARZELLEN_FREI_LISTE"),
                     [&] { SetListHeader(reports, club); }, true);
}

bool Print_FreieParzellen(TQELR& reports)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    const QString where = AndClubCondition(club, params, "V.ID_VE");
    // The contact is the club's active board member whose function is exactly "1. Vorsitzender".
    list.fill(QStringLiteral("select P.*, V.VEREIN, V.VNR, M.NAME, M.VORNAME, M.PLZ, M.ORT, M.STRASSE, M.TEL_P from T_PARZ P "
                             "join T_VEREINE V on (P.ID_VE=V.ID_VE) left join T_VE_VORSTAND VO on (VO.ID_VE=P.ID_VE) "
                             "and (VO.AKTIV='J') and (VO.FUNKTION='1. Vorsitzender') left join T_MITGL M on (VO.ID_MG=M.ID_MG) "
                             "where %1 %2").arg(QLatin1String(FreePlot), where)
                  + byClubAndPlot("V.VNR", "P"),
              params);
    const qint64 count = reports.tempTables().GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt64();
    return list.show(QStringLiteral("PARZELLEN_FREI_DETAIL"), [&] {
        SetListHeader(reports, club);
        reports.SetMemoText(QStringLiteral("mAnzahl"), QLocale(QLocale::German).toString(count));
    });
}

bool Print_Propanliste(TQELR& reports)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    const QString where = AndClubCondition(club, params, "G.ID_VE");
    // The select is distinct: it is ordered as a whole (its columns named by the alias G).
    list.fill(QStringLiteral("select * from (select distinct V.VNR, V.VEREIN, G.GARTEN, G.ATT, G.BEREICH, M.MNR, M.NAME, M.VORNAME, "
                             "M.STRASSE, M.PLZ, M.ORT, G.ID_MG, M.TEL_P, M.TEL_FUNK, G.PROPAN from T_PARZ G "
                             "left join T_VEREINE V on V.ID_VE=G.ID_VE left join T_MITGL M on M.ID_MG=G.ID_MG "
                             "where (G.PROPAN = 'J') %1) G").arg(where)
                  + byClubAndPlot("G.VNR", "G"),
              params);
    return list.show(QStringLiteral("PARZELLEN_GASANSCHLUSS"), [&] { SetListHeader(reports, club); }, true);
}

} // namespace qel
