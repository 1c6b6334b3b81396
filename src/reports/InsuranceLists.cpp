#include "reports/InsuranceLists.h"

#include "foundation/config/AppState.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

const char* const NotArchived = " (coalesce(M.ARCHIVSATZ, 'N') <> 'J') ";

// The columns a variant of the garden-house insurance fills with 0 for a member that has only
// the accident insurance, and the contribution a row's accident price adds to.
struct GardenHouseVariant {
    const char* clubProcedure;
    const char* allProcedure;
    QStringList zeroColumns;
    const char* total;
    const char* memberReport;
    const char* clubReport;
    const char* clubSums;
};

const GardenHouseVariant& standardVariant()
{
    static const GardenHouseVariant v{
        "P_GET_TAB_LV_VE", "P_GET_TAB_LV_ALL",
        {QStringLiteral("GRUNDBEITRAG"), QStringLiteral("HVBEITRAG"), QStringLiteral("HVINVBEITRAG"), QStringLiteral("GWBEITRAG"),
         QStringLiteral("GLASBEITRAG"), QStringLiteral("GESBEITRAG")},
        "GESBEITRAG", "LV_UV", "LV_UV_VE",
        "sum(GRUNDBEITRAG) as GRUNDBEITRAG, sum(HVBEITRAG) as HVBEITRAG, sum(HVINVBEITRAG) as HVINVBEITRAG, "
        "sum(GWBEITRAG) as GWBEITRAG, sum(GLASBEITRAG) as GLASBEITRAG, sum(PREIS_MG_UNFALL) as UNFALL, "
        "sum(GESBEITRAG) as GESBEITRAG"};
    return v;
}

const GardenHouseVariant& simpleVariant()
{
    static const GardenHouseVariant v{
        "P_GET_TAB_LV_VE_E", "P_GET_TAB_LV_ALL_E",
        {QStringLiteral("VSSUMME"), QStringLiteral("VSUMME"), QStringLiteral("BEITRAG")},
        "BEITRAG", "LV_UV_E", "LV_UV_VE_E",
        "sum(VSUMME) as VSSUMME, sum(PREIS_MG_UNFALL) as UNFALL, sum(BEITRAG) as BEITRAG"};
    return v;
}

// The edition's reference of the club's prices: "V" in the federation edition, "M" in a club's.
QString priceReference(const TQELR& reports)
{
    return reports.state().vVerband ? QStringLiteral("V") : QStringLiteral("M");
}

// The club's price of a cost type in the year, in cents (0 when it has none).
QString clubPrice()
{
    return QStringLiteral("cast(round(coalesce((select first 1 S.EBETRAG from T_VE_SOLL S where S.ID_VE = M.ID_VE and "
                          "S.ID_KA = ? and S.JAHR = ? and S.BEZUG = ? order by S.ID_SOLL), 0), 2) as numeric(18,2))");
}

int fillGardenHouseAndAccident(ListPrint& list, const GardenHouseVariant& variant, const QString& typ, const QString& quelle)
{
    TQELR& reports = list.reports();
    const int year = reports.state().gjahr;
    const bool perClub = typ == QLatin1String("V");
    const int club = perClub ? 0 : CurrentClub(reports);
    const QString member = QStringLiteral("M.NAME, M.VORNAME, M.ID_MG, M.MNR, M.ID_VE, V.VNR, V.VEREIN");

    // 1. The garden-house rows.
    if (club > 0)
        list.fill(QStringLiteral("select %1, cast(? as integer) as JAHR, P.*, G.GARTEN, G.ATT, cast(0 as integer) as ANZ_MG_UNFALL, "
                                 "cast(0 as numeric(18,2)) as PREIS_MG_UNFALL from %2(?, ?) P join T_MITGL M on (P.ID_MG=M.ID_MG) "
                                 "left join T_PARZ G on (G.ID_PZ=P.ID_PZ) left join T_VEREINE V on (V.ID_VE=M.ID_VE) "
                                 "where (M.ID_VE = ?)").arg(member, QLatin1String(variant.clubProcedure)),
                  {year, club, year, club}, QStringLiteral("TEMP_LAUBE"));
    else
        list.fill(QStringLiteral("select %1, cast(? as integer) as JAHR, P.*, G.GARTEN, G.ATT, cast(0 as integer) as ANZ_MG_UNFALL, "
                                 "cast(0 as numeric(18,2)) as PREIS_MG_UNFALL from %2(?) P join T_MITGL M on (P.ID_MG=M.ID_MG) "
                                 "left join T_PARZ G on (G.ID_PZ=P.ID_PZ) left join T_VEREINE V on (V.ID_VE=M.ID_VE)")
                      .arg(member, QLatin1String(variant.allProcedure)),
                  {year, year}, QStringLiteral("TEMP_LAUBE"));

    // 2. The accident insurance of each member: count and amount.
    db::Params params;
    QString accident;
    if (quelle == QLatin1String("S")) {
        accident = QStringLiteral("select %1, cast(sum(S.BMENGE) as numeric(18,4)) as UNFALLVERS, "
                                  "cast(sum(round(S.BMENGE * S.EBETRAG, 2)) as numeric(18,2)) as PREIS_MG_UNFALL "
                                  "from T_MG_SOLL S join T_MITGL M on M.ID_MG = S.ID_MG left join T_VEREINE V on V.ID_VE = M.ID_VE "
                                  "where (S.ID_KA = 2000) and (S.JAHR = ?) and (S.BMENGE > 0) and %2").arg(member, QLatin1String(NotArchived));
        params = {year};
    } else {
        accident = QStringLiteral("select %1, cast(1 as numeric(18,4)) as UNFALLVERS, %2 as PREIS_MG_UNFALL from T_MITGL M "
                                  "left join T_VEREINE V on V.ID_VE = M.ID_VE where (M.UNFALLV = 'J') and %3")
                       .arg(member, clubPrice(), QLatin1String(NotArchived));
        params = {2000, year, priceReference(reports)};
    }
    accident += AndClubCondition(club, params, "M.ID_VE");
    if (quelle == QLatin1String("S"))
        accident += QStringLiteral(" group by ") + member;
    list.fill(accident, params, QStringLiteral("TEMP_UNFALL"));
    // The steps below look members up in both tables.
    list.execute(QStringLiteral("create index IX_TEMP_UNFALL_MG on TEMP_UNFALL (ID_MG)"));
    list.execute(QStringLiteral("create index IX_TEMP_LAUBE_MG on TEMP_LAUBE (ID_MG)"));

    // 3. Members with accident insurance but no garden-house row get a row of zero contributions.
    list.refill(QStringLiteral("select U.* from TEMP_UNFALL U where not exists (select 1 from TEMP_LAUBE L where L.ID_MG = U.ID_MG)"),
                {}, QStringLiteral("TEMP_FEHL"));
    QStringList zeros;
    for (int i = 0; i < variant.zeroColumns.size(); ++i)
        zeros << QStringLiteral("0");
    list.execute(QStringLiteral("insert into TEMP_LAUBE (NAME, VORNAME, ID_MG, MNR, ID_VE, VNR, VEREIN, JAHR, %1) "
                                "select NAME, VORNAME, ID_MG, MNR, ID_VE, VNR, VEREIN, ?, %2 from TEMP_FEHL")
                     .arg(variant.zeroColumns.join(u','), zeros.join(u',')),
                 {year});

    // 4. Every row gets its member's accident insurance ...
    const QString ofMember = QStringLiteral("from TEMP_UNFALL U where U.ID_MG = TEMP_LAUBE.ID_MG and U.ID_VE = TEMP_LAUBE.ID_VE");
    list.execute(QStringLiteral("update TEMP_LAUBE set ANZ_MG_UNFALL = coalesce((select U.UNFALLVERS %1), 0), "
                                "PREIS_MG_UNFALL = coalesce((select U.PREIS_MG_UNFALL %1), 0)").arg(ofMember));
    // 5. ... which counts once, on the member's first row; rows without any contribution go.
    const QString total = QString::fromLatin1(variant.total);
    list.refill(QStringLiteral("select * from TEMP_LAUBE order by ID_VE, NAME collate UNICODE, VORNAME collate UNICODE, ID_MG, ")
                + TempPlotNumberOrder(QStringLiteral("GARTEN")) + QStringLiteral(", ATT"));
    list.execute(QStringLiteral("create index IX_TEMP_MG on TEMP (ID_MG)"));
    list.execute(QStringLiteral("update TEMP set ANZ_MG_UNFALL = 0 where rowid > (select min(T2.rowid) from TEMP T2 where T2.ID_MG = TEMP.ID_MG)"));
    list.execute(QStringLiteral("update TEMP set PREIS_MG_UNFALL = 0 where coalesce(ANZ_MG_UNFALL, 0) = 0"));
    list.execute(QStringLiteral("update TEMP set %1 = coalesce(%1, 0) + coalesce(PREIS_MG_UNFALL, 0)").arg(total));
    list.execute(QStringLiteral("delete from TEMP where coalesce(%1, 0) = 0").arg(total));

    // 6. One sum row per club.
    if (perClub) {
        const QString sums = QString::fromLatin1(variant.clubSums);
        QStringList amounts;
        for (const QString& part : sums.split(u','))
            amounts << part.section(QStringLiteral(" as "), 1).trimmed();
        list.refillAmounts(QStringLiteral("select ID_VE, VNR, VEREIN, JAHR, %1 from TEMP group by ID_VE, VNR, VEREIN, JAHR order by VNR")
                               .arg(sums),
                           amounts);
    }
    return club;
}

bool printGardenHouseAndAccident(TQELR& reports, const GardenHouseVariant& variant, const QString& typ, const QString& quelle)
{
    ListPrint list(reports);
    const int club = fillGardenHouseAndAccident(list, variant, typ, quelle);
    const int year = reports.state().gjahr;
    const bool perClub = typ == QLatin1String("V");
    return list.show(QString::fromLatin1(perClub ? variant.clubReport : variant.memberReport), [&] {
        SetListHeader(reports, club, year);
        reports.SetMemoText(QStringLiteral("sJahr"), QString::number(year));
    }, !perClub);
}

// The members with one kind of insurance: count and contribution, named after the insurance.
struct MemberInsurance {
    const char* table;
    const char* flag;
    int costType;
    const char* count;
    const char* contribution;
    const char* total;
};

const MemberInsurance MemberInsurances[] = {
    {"TEMP_U", "UNFALLV", 2000, "UNFALLVERS", "UNFALLBEITRAG", "UVGES"},
    {"TEMP_H", "HAFTPFLICHTV", 2200, "HAFTPFLICHTVERS", "HAFTPFLICHTBEITRAG", "HVGES"},
    {"TEMP_R", "RECHTSSCHUTZV", 2400, "RECHTSSCHUTZVERS", "RECHTSSCHUTZBEITRAG", "RVGES"},
};

bool printMemberInsurances(TQELR& reports, bool fromCharges)
{
    ListPrint list(reports);
    const int year = reports.state().gjahr;
    const int club = CurrentClub(reports);
    const QString member = QStringLiteral("M.ID_MG, V.VNR, V.VEREIN, M.MNR, M.NAME, M.VORNAME");
    for (const MemberInsurance& insurance : MemberInsurances) {
        db::Params params;
        QString sql;
        if (fromCharges) {
            sql = QStringLiteral("select %1, cast(sum(S.BMENGE) as numeric(18,4)) as %2, "
                                 "cast(sum(round(S.EBETRAG * S.BMENGE, 2)) as numeric(18,2)) as %3 from T_MG_SOLL S "
                                 "join T_MITGL M on M.ID_MG = S.ID_MG left join T_VEREINE V on V.ID_VE = M.ID_VE "
                                 "where (S.ID_KA = ?) and (S.JAHR = ?) and %4")
                      .arg(member, QLatin1String(insurance.count), QLatin1String(insurance.contribution), QLatin1String(NotArchived));
            params = {insurance.costType, year};
        } else {
            sql = QStringLiteral("select %1, cast(1 as numeric(18,4)) as %2, %3 as %4 from T_MITGL M "
                                 "left join T_VEREINE V on V.ID_VE = M.ID_VE where (M.%5 = 'J') and %6")
                      .arg(member, QLatin1String(insurance.count), clubPrice(), QLatin1String(insurance.contribution),
                           QLatin1String(insurance.flag), QLatin1String(NotArchived));
            params = {insurance.costType, year, priceReference(reports)};
        }
        sql += AndClubCondition(club, params, "M.ID_VE");
        if (fromCharges)
            sql += QStringLiteral(" group by ") + member;
        list.fill(sql, params, QString::fromLatin1(insurance.table));
        // Joined with every member below.
        list.execute(QStringLiteral("create index IX_%1_MG on %1 (ID_MG)").arg(QLatin1String(insurance.table)));
    }
    list.refill(QStringLiteral("select ID_MG, VNR, VEREIN, MNR, NAME, VORNAME from TEMP_U union select ID_MG, VNR, VEREIN, MNR, NAME, "
                               "VORNAME from TEMP_H union select ID_MG, VNR, VEREIN, MNR, NAME, VORNAME from TEMP_R"),
                {}, QStringLiteral("TEMP_M"));
    // The contribution of a member's insurance is count × price from the flags, the charged
    // amount from the charges; a missing insurance counts 0.
    QStringList columns;
    QStringList joins;
    QStringList totals;
    QStringList counts;
    QStringList amounts{QStringLiteral("GBEITRAG")};
    for (const MemberInsurance& insurance : MemberInsurances) {
        const QString alias = QString::fromLatin1(insurance.table).right(1);
        const QString count = alias + u'.' + QLatin1String(insurance.count);
        const QString contribution = alias + u'.' + QLatin1String(insurance.contribution);
        const QString total = fromCharges ? QStringLiteral("coalesce(%1, 0)").arg(contribution)
                                          : QStringLiteral("coalesce(%1 * %2, 0)").arg(count, contribution);
        columns << QStringLiteral("coalesce(%1, 0) as %2, coalesce(%3, 0) as %4, %5 as %6")
                       .arg(count, QLatin1String(insurance.count), contribution, QLatin1String(insurance.contribution), total,
                            QLatin1String(insurance.total));
        joins << QStringLiteral("left join %1 %2 on %2.ID_MG = X.ID_MG").arg(QLatin1String(insurance.table), alias);
        totals << total;
        counts << QStringLiteral("(coalesce(%1, 0) > 0)").arg(count);
        amounts << QString::fromLatin1(insurance.count) << QString::fromLatin1(insurance.contribution)
                << QString::fromLatin1(insurance.total);
    }
    list.refillAmounts(QStringLiteral("select X.*, %1, %2 as GBEITRAG from TEMP_M X %3 where %4 order by X.VNR, X.NAME collate UNICODE, "
                                      "X.VORNAME collate UNICODE")
                           .arg(columns.join(QStringLiteral(", ")), totals.join(QStringLiteral(" + ")), joins.join(u' '),
                                counts.join(QStringLiteral(" or "))),
                       amounts);
    return list.show(QStringLiteral("VE_VERSICHERUNGEN_MG"), [&] {
        SetListHeader(reports, club, year);
        reports.SetMemoText(QStringLiteral("sJAHR"), QString::number(year));
        reports.SetMemoText(QStringLiteral("mQuelle"), fromCharges ? QStringLiteral("aus den Sollstellungen")
                                                                   : QStringLiteral("aus den Mitgliederdaten"));
    }, true);
}

} // namespace

bool Print_LaubenUnfallVersListe(TQELR& reports, const QString& typ, const QString& quelle)
{
    return printGardenHouseAndAccident(reports, standardVariant(), typ, quelle);
}

int Fill_LaubenUnfallVersListe(ListPrint& list, const QString& typ, const QString& quelle)
{
    return fillGardenHouseAndAccident(list, standardVariant(), typ, quelle);
}

bool Print_LaubenUnfallVersListe_E(TQELR& reports, const QString& typ, const QString& quelle)
{
    return printGardenHouseAndAccident(reports, simpleVariant(), typ, quelle);
}

bool Print_LaubenVersListe(TQELR& reports, const QString& mode, const QString& rep)
{
    const bool simple = mode == QLatin1String("E");
    const QString report = simple ? QStringLiteral("VE_LV_E") : rep.trimmed().isEmpty() ? QStringLiteral("VE_LV_D") : rep.trimmed();
    ListPrint list(reports);
    const int year = reports.state().gjahr;
    const int club = CurrentClub(reports);
    const QString plotAndMember = QStringLiteral("left join T_PARZ G on (G.ID_PZ=P.ID_PZ) left join T_MITGL M on (M.ID_MG=P.ID_MG) ");
    const QString order = QStringLiteral(" order by P.VNR, ") + PlotNumberOrder(QStringLiteral("G.GARTEN")) + QStringLiteral(", G.ATT");
    if (club > 0)
        list.fill(QStringLiteral("select P.*, G.GARTEN, G.ATT, M.NAME, M.VORNAME, M.MNR, V.VEREIN, G.ID_VE from %1(?, ?) P %2"
                                 "left join T_VEREINE V on (V.ID_VE=G.ID_VE)")
                          .arg(simple ? QStringLiteral("P_GET_TAB_LV_VE_E") : QStringLiteral("P_GET_TAB_LV_VE"), plotAndMember)
                      + order,
                  {club, year});
    else
        list.fill(QStringLiteral("select P.*, G.GARTEN, G.ATT, M.NAME, M.VORNAME, M.MNR, V.VEREIN from %1(?) P %2"
                                 "left join T_VEREINE V on (V.ID_VE=P.ID_VE)")
                          .arg(simple ? QStringLiteral("P_GET_TAB_LV_ALL_E") : QStringLiteral("P_GET_TAB_LV_ALL"), plotAndMember)
                      + order,
                  {year});
    return list.show(report, [&] {
        SetListHeader(reports, club, year);
        reports.SetMemoText(QStringLiteral("sJAHR"), QString::number(year));
    }, true);
}

bool Print_MitgliederVersicherungenStamm(TQELR& reports)
{
    return printMemberInsurances(reports, false);
}

bool Print_MitgliederVersicherungenSollSt(TQELR& reports)
{
    return printMemberInsurances(reports, true);
}

} // namespace qel
