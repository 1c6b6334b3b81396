#include "reports/ParcelLists.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

// The yearly lease of a parcel in cents, exact (round rounds half away from zero).
const char* const ParcelLease = "cast(round(F.EPACHT*F.FLAECHE, 2) as numeric(18,2))";

// The currency of the charge computation (ACTCURR); none stored: "EUR".
QString currency(TQELR& reports)
{
    try {
        const QString text = reports.settings().ReadItem(Settings::ACTCURR).toString().trimmed();
        if (!text.isEmpty())
            return text;
    } catch (const Error&) {
        // no stored currency: the default holds
    }
    return QStringLiteral("EUR");
}

bool printPropertyTax(TQELR& reports, const char* column, const char* report)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    const int year = reports.state().gjahr;
    const QString tax = QString::fromLatin1(column);
    const QString plots = PlotNumberOrder(QStringLiteral("P.GARTEN")) + QStringLiteral(", P.ATT");
    if (club > 0)
        list.fill(QStringLiteral("select P.*, M.NAME, M.VORNAME, M.MNR, V.VNR, V.VEREIN, V.ID_VE "
                                 "from P_GET_TAB_%1(?, ?, 'N', ?) P left join T_MITGL M on (M.ID_MG=P.ID_MG) "
                                 "left join T_VEREINE V on (V.ID_VE = ?) order by ").arg(tax)
                      + plots,
                  {club, year, currency(reports), club});
    else
        list.fill(QStringLiteral("select P.*, M.NAME, M.VORNAME, M.MNR, V.VNR, V.VEREIN from P_GET_TAB_%1_ALL(?, 'N', ?) P "
                                 "left join T_MITGL M on (M.ID_MG=P.ID_MG) left join T_VEREINE V on (V.ID_VE=P.ID_VE) "
                                 "order by V.VNR, ").arg(tax)
                      + plots,
                  {year, currency(reports)});
    // One amount column for both lists, so that one layout serves them.
    list.refill(QStringLiteral("select T.*, T.%1 as GSX from TEMP T").arg(tax));
    return list.show(QString::fromLatin1(report), [&] { SetListHeader(reports, club, year); }, true);
}

} // namespace

bool Print_Flurstuecke(TQELR& reports, const QString& selection)
{
    ListPrint list(reports);
    // The lessor's name is NAME, as in the parcel window's rows that print with the same layout.
    list.fill(QStringLiteral("select F.*, V.VNR, V.VEREIN, E.VPNR, E.NAME, E.VORNAME, E.STRASSE as STRASSE, E.PLZ, E.ORT "
                             "from T_FLURST F left join T_VEREINE V on (V.ID_VE=F.ID_VE) "
                             "left join T_VERPACHT E on (E.ID_VP=F.ID_VP) order by V.VNR, F.GEMARKUNG collate UNICODE, F.FLURSTUECK"));
    list.select(selection, QStringLiteral("ID_VE"));
    return list.show(QStringLiteral("FLURSTUECKE"), [&] { SetListHeader(reports, 0); }, true);
}

bool Print_Flurst_pro_Verein(TQELR& reports)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    const QString where = ClubCondition(club, params, "V.ID_VE");
    list.fill(QStringLiteral("select V.VNR, V.VEREIN, V.ID_VE, sum(F.FLAECHE) as FLAECHE, count(*) as ANZ, sum(%1) as PACHT "
                             "from T_FLURST F left join T_VEREINE V on F.ID_VE=V.ID_VE %2 "
                             "group by V.VNR, V.VEREIN, V.ID_VE order by V.VNR")
                  .arg(QLatin1String(ParcelLease), where.isEmpty() ? QString() : QStringLiteral("where") + where),
              params);
    return list.show(QStringLiteral("FLURST_PRO_VEREIN"), [&] { SetListHeader(reports, club); });
}

bool Print_Flurst_pro_Klasse(TQELR& reports, const QString& type, const ClassChooser& chooseClasses)
{
    const std::optional<QStringList> chosen = chooseClasses ? chooseClasses() : std::nullopt;
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    QStringList conditions;
    // Cancelled or nothing chosen: all classes. Each class is a value of its own.
    QStringList classes;
    for (const QString& c : chosen.value_or(QStringList()))
        if (!c.trimmed().isEmpty())
            classes << c.trimmed().toUpper();
    if (!classes.isEmpty()) {
        QStringList marks;
        for (const QString& c : std::as_const(classes)) {
            marks << QStringLiteral("?");
            params.push_back(c);
        }
        conditions << QStringLiteral(" (upper(F.KLASSE) in (%1)) ").arg(marks.join(u','));
    }
    const QString clubPart = ClubCondition(club, params, "V.ID_VE");
    if (!clubPart.isEmpty())
        conditions << clubPart;
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    const bool single = type == QLatin1String("1");
    if (single)
        list.fill(QStringLiteral("select F.KLASSE, P.NAME, P.VPNR, F.FLURSTUECK, V.VNR, V.VEREIN, V.ID_VE, F.FLAECHE, F.EPACHT, "
                                 "%1 as PACHT from T_FLURST F left join T_VEREINE V on F.ID_VE=V.ID_VE "
                                 "left join T_VERPACHT P on P.ID_VP=F.ID_VP %2 order by F.KLASSE, V.VEREIN collate UNICODE, P.VPNR, F.FLURSTUECK")
                      .arg(QLatin1String(ParcelLease), where),
                  params);
    else
        list.fill(QStringLiteral("select F.KLASSE, V.VNR, V.VEREIN, V.ID_VE, sum(F.FLAECHE) as FLAECHE, count(*) as ANZ, "
                                 "sum(%1) as PACHT from T_FLURST F left join T_VEREINE V on F.ID_VE=V.ID_VE %2 "
                                 "group by F.KLASSE, V.VNR, V.VEREIN, V.ID_VE order by F.KLASSE, V.VEREIN collate UNICODE")
                      .arg(QLatin1String(ParcelLease), where),
                  params);
    return list.show(single ? QStringLiteral("FLURST_PRO_KLASSE_E") : QStringLiteral("FLURST_PRO_KLASSE"), [&] {
        SetListHeader(reports, club);
        reports.SetMemoText(QStringLiteral("mKlassen"),
                            classes.isEmpty() ? QStringLiteral("alle Klassen") : QStringLiteral("Klassen: ") + classes.join(QStringLiteral(", ")));
    });
}

bool Print_Klassenfl(TQELR& reports)
{
    ListPrint list(reports);
    list.fill(QStringLiteral("select F.ID_VE, V.VNR, V.VEREIN, F.KLASSE, sum(F.FLAECHE) as FLAECHE from T_FLURST F "
                             "left join T_VEREINE V on V.ID_VE=F.ID_VE group by F.ID_VE, V.VNR, V.VEREIN, F.KLASSE "
                             "order by V.VNR, F.KLASSE"));
    list.refillAmounts(QStringLiteral("select KLASSE, sum(FLAECHE) as FLAECHE from TEMP group by KLASSE order by KLASSE"),
                       {QStringLiteral("FLAECHE")}, {}, QStringLiteral("TEMPGES"));
    return list.show(QStringLiteral("VB_FL_KLASSEN"), [&] { SetListHeader(reports, 0); }, true, QStringLiteral("TEMPGES"));
}

bool Print_Verpaechter(TQELR& reports, const QString& selection)
{
    ListPrint list(reports);
    list.fill(QStringLiteral("select P.*, V.ID_VE, V.VNR, V.VEREIN, F.FLURSTUECK, F.FLAECHE as FL_FLAECHE from T_VERPACHT P "
                             "left join T_FLURST F on F.ID_VP=P.ID_VP left join T_VEREINE V on V.ID_VE=F.ID_VE "
                             "order by P.NAME collate UNICODE, P.VORNAME collate UNICODE, P.ID_VP, V.VNR, F.FLURSTUECK"));
    list.select(selection, QStringLiteral("ID_VE"));
    return list.show(QStringLiteral("VB_VERPAECHTER"), [&] { SetListHeader(reports, 0); });
}

bool Print_Pachtzinsueberweisung_1(TQELR& reports)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    const QString where = ClubCondition(club, params, "F.ID_VE");
    list.fill(QStringLiteral("select F.*, V.*, E.*, %1 as BETRAG from T_FLURST F left join T_VERPACHT V on (F.ID_VP=V.ID_VP) "
                             "left join T_VEREINE E on E.ID_VE=F.ID_VE %2")
                  .arg(QLatin1String(ParcelLease), where.isEmpty() ? QString() : QStringLiteral("where") + where),
              params);
    list.refill(QStringLiteral("select * from TEMP order by ID_VE, ID_VP, FLURSTUECK"));
    return list.show(QStringLiteral("VE_PACHTZINS_UW_1"), [&] { SetListHeader(reports, club); });
}

bool Print_GSA(TQELR& reports)
{
    return printPropertyTax(reports, "GSA", "VE_GRUNDSTEUER_A");
}

bool Print_GSB(TQELR& reports)
{
    return printPropertyTax(reports, "GSB", "VE_GRUNDSTEUER_B");
}

bool Print_Leerstand(TQELR& reports, const QString& selection)
{
    ListPrint list(reports);
    // A plot without class counts as a physical plot (not "V").
    const QString physical = QStringLiteral(" (coalesce(P.KL, '') <> 'V') ");
    const QString free = QStringLiteral(" ((P.ID_MG = 0) or (P.ID_MG is null)) ");
    list.fill(QStringLiteral("select V.ID_VE, V.VNR, V.VEREIN, count(*) as ANZ from T_VEREINE V join T_PARZ P on P.ID_VE=V.ID_VE "
                             "where not (upper(coalesce(V.VEREIN, '')) like 'VEREINSLOSE %') and %1 "
                             "group by V.ID_VE, V.VNR, V.VEREIN").arg(physical),
              {}, QStringLiteral("TEMPGES"));
    list.fill(QStringLiteral("select P.ID_VE, count(*) as LEER from T_PARZ P where %1 and %2 group by P.ID_VE").arg(free, physical),
              {}, QStringLiteral("TEMPLEER"));
    list.fill(QStringLiteral("select P.ID_VE, count(*) as BERAEUMT from T_PARZ P where %1 and (P.BERAEUMT = 'J') and %2 "
                             "group by P.ID_VE").arg(free, physical),
              {}, QStringLiteral("TEMPBER"));
    list.refill(QStringLiteral("select T.*, L.LEER, coalesce(B.BERAEUMT, 0) as BERAEUMT from TEMPGES T "
                               "left join TEMPLEER L on L.ID_VE=T.ID_VE left join TEMPBER B on B.ID_VE=T.ID_VE order by T.VNR"));
    list.select(selection, QStringLiteral("ID_VE"));
    return list.show(QStringLiteral("VB_LEERSTAND"), [&] { SetListHeader(reports, 0); });
}

} // namespace qel
