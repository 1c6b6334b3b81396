#include "reports/MeterLists.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Money.h"
#include "foundation/interaction/Prompter.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

// The tables of one kind of meter.
struct MeterKind {
    const char* plotMeters;
    const char* plotReadings;
    const char* mainMeters;
    const char* mainReadings;
    const char* position; // the plot's place on the reading round
    const char* name;     // "Wasser" / "Strom"
    const char* meter;    // "Wasserzähler" / "Stromzähler"
};

const MeterKind Water{"T_PARZ_WZ", "T_PARZ_WZ_ABL", "T_HAUPT_WZ", "T_HAUPT_WZ_ABL", "POS_ZABL_W", "Wasser", "Wasserzähler"};
const MeterKind Electricity{"T_PARZ_EZ", "T_PARZ_EZ_ABL", "T_HAUPT_EZ", "T_HAUPT_EZ_ABL", "POS_ZABL_E", "Strom", "Stromzähler"};

const MeterKind& kindOf(const QString& code)
{
    return code == QLatin1String("E") ? Electricity : Water;
}

// What a consumption list reads: the procedure, the cost type of its price and its layouts.
struct ConsumptionKind {
    const char* procedure;
    int costType;
    const char* byPlot;
    const char* byName;
};

const ConsumptionKind ElectricityUse{"P_GET_TAB_ENERGIE_ABL", 8300, "VE_STROMVERBRAUCH_GA", "VE_STROMVERBRAUCH_MNR"};
const ConsumptionKind WaterUse{"P_GET_TAB_WASSER_ABL", 9300, "VE_WASSERVERBRAUCH_GA", "VE_WASSERVERBRAUCH_MNR"};

bool printConsumption(TQELR& reports, const ConsumptionKind& kind, const QString& typ, const PeriodChooser& choosePeriod)
{
    QDate from, to;
    const bool period = typ == QLatin1String("V");
    if (period && !(choosePeriod && choosePeriod(from, to)))
        return false;
    const bool byPlot = prompter().askYesNo(QStringLiteral("Nach Gartennr. sortieren?")) == Prompter::Answer::Yes;

    ListPrint list(reports);
    const int club = CurrentClub(reports);
    const int year = reports.state().gjahr;
    // The member price of the year; none, or not above 0, leaves price and amount at 0.
    const RecordData rate = ReadRows(reports, QStringLiteral("select EPREIS from P_GET_KOSTENSATZ_M(?, ?, ?)"),
                                     {club, kind.costType, year});
    Money price;
    if (!rate.rows.empty() && !rate.rows.front()[0].isEmpty() && rate.rows.front()[0].toMoney() > Money())
        price = rate.rows.front()[0].toMoney();

    db::Params params{price, price};
    QStringList conditions;
    if (club > 0)
        conditions << ClubCondition(club, params, "A.ID_VE");
    if (period) {
        conditions << QStringLiteral(" (A.DATUM between ? and ?) ");
        params.push_back(from);
        params.push_back(to);
    } else if (typ == QLatin1String("N")) {
        conditions << QStringLiteral(" ((A.RENR is null) or (trim(A.RENR) = '')) and (A.VERBRAUCH <> 0) ");
    }
    // The plot, its tenant and the club of each reading; the amount is the consumption times
    // the price, rounded to cents.
    QString sql = QStringLiteral(
        "select V.VNR, V.VEREIN, M.MNR, A.*, G.GARTEN, G.ATT, G.ID_MG, M.NAME, M.VORNAME, "
        "cast(? as numeric(18,4)) as EPREIS, cast(round(cast(? as numeric(18,4)) * coalesce(A.VERBRAUCH, 0), 2) as numeric(18,2)) as PREIS "
        "from %1 A left join T_PARZ G on G.ID_PZ = A.ID_PZ left join T_VEREINE V on V.ID_VE = A.ID_VE "
        "left join T_MITGL M on M.ID_MG = G.ID_MG").arg(QLatin1String(kind.procedure));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += byPlot ? QStringLiteral(" order by V.VNR, ") + PlotNumberOrder(QStringLiteral("G.GARTEN")) + QStringLiteral(", G.ATT, A.DATUM")
                  : QStringLiteral(" order by V.VNR, M.NAME collate UNICODE, M.VORNAME collate UNICODE, A.DATUM");
    list.fill(sql, params);
    const QString subtitle = period ? QStringLiteral("Verbräuche vom %1 bis %2")
                                          .arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")))
                                    : QStringLiteral("Nicht abgerechnete Verbräuche");
    return list.show(QString::fromLatin1(byPlot ? kind.byPlot : kind.byName), [&] {
        SetListHeader(reports, club, year);
        reports.SetMemoText(QStringLiteral("mSubtitel"), subtitle);
    }, true);
}

} // namespace

bool Print_Eichamtsliste(TQELR& reports, const QString& mode)
{
    const MeterKind& kind = mode == QLatin1String("W") ? Water : Electricity;
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    QString sql = QStringLiteral("select P.GARTEN || coalesce(P.ATT, '') as PARZELLE, Z.*, V.VNR, V.VEREIN from %1 Z "
                                 "left join T_PARZ P on Z.ID_PZ=P.ID_PZ left join T_VEREINE V on V.ID_VE=P.ID_VE "
                                 "where Z.AKTIV='J' ").arg(QLatin1String(kind.plotMeters));
    sql += AndClubCondition(club, params, "P.ID_VE");
    list.fill(sql + QStringLiteral(" order by V.VEREIN collate UNICODE, ") + PlotNumberOrder(QStringLiteral("P.GARTEN"))
                  + QStringLiteral(", P.ATT"),
              params);
    return list.show(QStringLiteral("VE_EICHAMTSLISTE"), [&] {
        SetListHeader(reports, club);
        reports.SetMemoText(QStringLiteral("sZTyp"), QString::fromUtf8(kind.meter));
    }, true);
}

bool Print_Ablauffrist(TQELR& reports, const QString& typ, const QString& mode, const YearRangeChooser& chooseYears)
{
    const MeterKind& kind = kindOf(typ);
    const bool range = mode == QLatin1String("Z");
    int from = 0, to = 0;
    if (range && !(chooseYears && chooseYears(from, to)))
        return false;
    ListPrint list(reports);
    db::Params params;
    QString sql = QStringLiteral(
        "select V.ID_VE, V.VNR, V.VEREIN, Z.ID_PZ, P.GARTEN, P.ATT, P.ID_MG, M.NAME, M.VORNAME, Z.ZNUMMER, Z.HERSTELLER, "
        "Z.TYPENBEZ, Z.EICHJAHR, Z.GUELTIG_BIS from %1 Z left join T_PARZ P on P.ID_PZ=Z.ID_PZ "
        "left join T_MITGL M on M.ID_MG=P.ID_MG left join T_VEREINE V on V.ID_VE=P.ID_VE where Z.AKTIV='J' ")
        .arg(QLatin1String(kind.plotMeters));
    if (range) {
        sql += QStringLiteral(" and (Z.GUELTIG_BIS >= ?) and (Z.GUELTIG_BIS <= ?) ");
        params = {from, to};
    } else {
        sql += QStringLiteral(" and ((Z.GUELTIG_BIS = 0) or (Z.GUELTIG_BIS is null)) ");
    }
    list.fill(sql + QStringLiteral(" order by P.ID_VE, Z.GUELTIG_BIS, ") + PlotNumberOrder(QStringLiteral("P.GARTEN"))
                  + QStringLiteral(", P.ATT"),
              params);
    // The chosen years are those of the column "gültig bis": the line names them once.
    const QString years = range ? QStringLiteral("Gültigkeitsjahr %1 bis %2").arg(from).arg(to) : QStringLiteral("ohne Gültigkeitsjahr");
    return list.show(QStringLiteral("VE_ZAEHLERABLAUF_LISTE"), [&] {
        SetListHeader(reports, 0);
        reports.SetMemoText(QStringLiteral("sZTyp"), QString::fromUtf8(kind.meter));
        reports.SetMemoText(QStringLiteral("mZeitraum"), years);
    }, true);
}

bool Print_VerbrauchsErfassung(TQELR& reports, const QString& mode)
{
    const MeterKind& kind = kindOf(mode);
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    const QString position = QString::fromLatin1(kind.position);
    // Without a current club the form stays empty. The place on the reading round is POS for
    // both kinds, so that one layout serves them.
    list.fill(QStringLiteral(
        "select V.VEREIN, trim(coalesce(M.VORNAME, '') || ' ' || coalesce(M.NAME, '')) as NAME, P.%3 as POS, P.GARTEN, P.ATT, "
        "P.BEREICH, Z.ZNUMMER, Z.ASTAND, Z.EICHJAHR, max(A.DATUM) as DATUM, max(A.ENDSTAND) as ENDSTAND from %1 Z "
        "left join %2 A on (A.ZNUMMER=Z.ZNUMMER) and (A.ID_PZ=Z.ID_PZ) left join T_PARZ P on P.ID_PZ=Z.ID_PZ "
        "left join T_MITGL M on M.ID_MG=P.ID_MG left join T_VEREINE V on P.ID_VE=V.ID_VE "
        "where V.ID_VE = ? and Z.AKTIV='J' "
        "group by V.VEREIN, M.VORNAME, M.NAME, P.%3, P.GARTEN, P.ATT, P.BEREICH, Z.ZNUMMER, Z.ASTAND, Z.EICHJAHR "
        "order by P.BEREICH collate UNICODE, P.%3, ")
                      .arg(QLatin1String(kind.plotMeters), QLatin1String(kind.plotReadings), position)
                  + PlotNumberOrder(QStringLiteral("P.GARTEN")) + QStringLiteral(", P.ATT"),
              {club});
    // A meter without readings shows its start reading.
    list.execute(QStringLiteral("update TEMP set ENDSTAND = ASTAND where ENDSTAND is null"));
    return list.show(QStringLiteral("VORDRUCK_VERBRAUCH"), [&] {
        SetListHeader(reports, club);
        reports.SetMemoText(QStringLiteral("sTitel"), QStringLiteral("Vordruck für Zählerablesungen (%1):").arg(QLatin1String(kind.name)));
    });
}

bool Print_VerbrauchsErfassung_HZ(TQELR& reports, const QString& mode)
{
    const MeterKind& kind = kindOf(mode);
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    list.fill(QStringLiteral(
        "select V.VEREIN, Z.ZNUMMER, Z.ASTAND, max(A.DATUM) as DATUM, max(A.ENDSTAND) as ENDSTAND from %1 Z "
        "left join %2 A on (A.ZNUMMER=Z.ZNUMMER) and (A.ID_VE=Z.ID_VE) left join T_VEREINE V on Z.ID_VE=V.ID_VE "
        "where V.ID_VE = ? and Z.AKTIV='J' group by V.VEREIN, Z.ZNUMMER, Z.ASTAND order by Z.ZNUMMER")
                  .arg(QLatin1String(kind.mainMeters), QLatin1String(kind.mainReadings)),
              {club});
    list.execute(QStringLiteral("update TEMP set ENDSTAND = ASTAND where ENDSTAND is null"));
    return list.show(QStringLiteral("VORDRUCK_VERBRAUCH_HZ"), [&] {
        SetListHeader(reports, club);
        reports.SetMemoText(QStringLiteral("sTitel"),
                            QStringLiteral("Vordruck für Hauptzählerablesungen (%1):").arg(QLatin1String(kind.name)));
    });
}

bool Print_StromListe(TQELR& reports, const QString& typ, const PeriodChooser& choosePeriod)
{
    return printConsumption(reports, ElectricityUse, typ, choosePeriod);
}

bool Print_WasserListe(TQELR& reports, const QString& typ, const PeriodChooser& choosePeriod)
{
    return printConsumption(reports, WaterUse, typ, choosePeriod);
}

} // namespace qel
