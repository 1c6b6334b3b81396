#include "reports/ContributionLists.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "reports/TQELR.h"

#include <array>
#include <unordered_map>

namespace qel {

namespace {

// The amount columns of the contribution list, in the order of TEMP.
enum AmountColumn { ColVB, ColVE, ColUNFALL, ColHAFT, ColLV, ColLVH, ColLIH, ColGLAS, ColGEW, ColGSA, ColGSB, ColZEITUNG,
                    ColMAHNGEB, ColARBEIT, ColREST, ColSTROM, ColWASSER, AmountColumns };
const char* const AmountNames[AmountColumns] = {"VB", "VE", "UNFALL", "HAFT", "LV", "LVH", "LIH", "GLAS", "GEW",
                                                "GSA", "GSB", "ZEITUNG", "MAHNGEB", "ARBEIT", "REST", "STROM", "WASSER"};

// How a cost type enters its column: the amount of the row (the last one read), added, or
// taken off.
enum class Entry { Row, Add, Subtract };
struct CostTypeEntry {
    AmountColumn column;
    Entry entry;
};

const std::unordered_map<int, CostTypeEntry>& costTypeEntries()
{
    static const std::unordered_map<int, CostTypeEntry> entries = {
        {1000, {ColVB, Entry::Row}},       {1010, {ColVE, Entry::Row}},       {2000, {ColUNFALL, Entry::Row}},
        {2200, {ColHAFT, Entry::Row}},     {2500, {ColLV, Entry::Add}},       {2510, {ColLV, Entry::Add}},
        {2520, {ColLVH, Entry::Row}},      {2530, {ColLIH, Entry::Row}},      {2540, {ColGLAS, Entry::Row}},
        {2550, {ColGEW, Entry::Row}},      {4000, {ColGSA, Entry::Add}},      {4050, {ColGSA, Entry::Add}},
        {4100, {ColGSB, Entry::Row}},      {6100, {ColZEITUNG, Entry::Row}},  {6200, {ColMAHNGEB, Entry::Add}},
        {6210, {ColMAHNGEB, Entry::Add}},  {6300, {ColARBEIT, Entry::Add}},   {6400, {ColARBEIT, Entry::Subtract}},
        {7000, {ColREST, Entry::Row}},     {8000, {ColSTROM, Entry::Add}},    {8200, {ColSTROM, Entry::Add}},
        {8300, {ColSTROM, Entry::Add}},    {8500, {ColSTROM, Entry::Add}},    {8400, {ColSTROM, Entry::Subtract}},
        {8600, {ColSTROM, Entry::Subtract}}, {9000, {ColWASSER, Entry::Add}}, {9200, {ColWASSER, Entry::Add}},
        {9300, {ColWASSER, Entry::Add}},   {9500, {ColWASSER, Entry::Add}},   {9400, {ColWASSER, Entry::Subtract}},
        {9600, {ColWASSER, Entry::Subtract}},
    };
    return entries;
}

// The plots of one member of the contribution list.
struct ContributionPlots {
    QString parz;
    QString pacht;
    Money flaeche;
    __int128 leaseExact = 0; // lease per m² times area, exact (units × units)

    void add(const QString& garten, const QString& suffix, const Value& area, const Value& leasePerMetre)
    {
        const QString separator = parz.isNull() ? QString() : QStringLiteral("|");
        parz = parz.isNull() ? garten + u' ' + suffix : parz + separator + garten + u' ' + suffix;
        const Money lease = leasePerMetre.isEmpty() ? Money() : leasePerMetre.toMoney();
        const QString leaseText = lease.toString(4, QLatin1Char(','));
        pacht = pacht.isNull() ? leaseText : pacht + separator + leaseText;
        const Money metres = area.isEmpty() ? Money() : area.toMoney();
        flaeche += metres;
        leaseExact += __int128(lease.units()) * metres.units();
    }

    // The lease total rounded to cents once.
    Money leaseTotal() const
    {
        constexpr __int128 PerCent = __int128(Money::UnitsPerOne) * Money::UnitsPerOne / 100;
        __int128 cents = leaseExact / PerCent;
        const __int128 rest = leaseExact % PerCent;
        if (rest * 2 >= PerCent)
            ++cents;
        else if (rest * 2 <= -PerCent)
            --cents;
        return Money::fromCents(qint64(cents));
    }
};

const char* const CurrentMember = "(coalesce(M.ARCHIVSATZ, 'N') <> 'J') and (M.STATUS = 'A') and (M.ID_VE = ?)";

} // namespace

void Fill_Beitragsliste(ListPrint& list, int idVe, int year, const ListProgress& progress)
{
    TQELR& reports = list.reports();
    RecordData members = ReadRows(reports, QStringLiteral(
        "select M.*,V.VNR,V.VEREIN from T_MITGL M left join T_VEREINE V on V.ID_VE=M.ID_VE where ")
        + QLatin1String(CurrentMember) + QStringLiteral(" order by M.NAME collate UNICODE,M.VORNAME collate UNICODE,M.ID_MG"), {idVe});
    // The plots and the year's charges of all these members, one read each.
    const RecordData plots = ReadRows(reports, QStringLiteral(
        "select G.ID_MG,G.GARTEN,G.ATT,G.FLAECHE,F.EPACHT from T_PARZ G join T_MITGL M on M.ID_MG=G.ID_MG "
        "left join T_FLURST F on F.ID_FL=G.ID_FL where ") + QLatin1String(CurrentMember)
        + QStringLiteral(" order by G.ID_MG,G.ID_PZ"), {idVe});
    const RecordData charges = ReadRows(reports, QStringLiteral(
        "select S.ID_MG,S.ID_KA,S.GBETRAG from T_MG_SOLL S join T_MITGL M on M.ID_MG=S.ID_MG where (S.JAHR = ?) and ")
        + QLatin1String(CurrentMember) + QStringLiteral(" order by S.ID_MG,S.ID_SOLL"), {year, idVe});

    std::unordered_map<qint64, ContributionPlots> plotsOf;
    for (const VarArray& p : plots.rows)
        plotsOf[p[0].toInt64()].add(p[1].toString(), p[2].toString(), p[3], p[4]);
    std::unordered_map<qint64, std::array<Money, AmountColumns>> amountsOf;
    for (const VarArray& c : charges.rows) {
        const auto entry = costTypeEntries().find(c[1].toInt());
        if (entry == costTypeEntries().end())
            continue; // charges of other cost types are not shown
        Money& cell = amountsOf[c[0].toInt64()][entry->second.column];
        const Money amount = c[2].isEmpty() ? Money() : c[2].toMoney();
        switch (entry->second.entry) {
        case Entry::Row: cell = amount; break;
        case Entry::Add: cell += amount; break;
        case Entry::Subtract: cell -= amount; break;
        }
    }

    int idColumn = 0;
    for (int i = 0; i < int(members.fields.size()); ++i)
        if (members.fields[size_t(i)].name == QLatin1String("ID_MG"))
            idColumn = i;
    FieldDefs fields = members.fields;
    for (FieldDef& f : fields)
        f.readOnly = false;
    fields.push_back(ListField(QStringLiteral("PARZ"), Value::Type::Text));
    fields.push_back(ListField(QStringLiteral("FLAECHE"), Value::Type::Money));
    fields.push_back(ListField(QStringLiteral("PACHT"), Value::Type::Text));
    fields.push_back(ListField(QStringLiteral("PACHTGES"), Value::Type::Money));
    for (const char* name : AmountNames)
        fields.push_back(ListField(QString::fromLatin1(name), Value::Type::Money));

    const qint64 total = qint64(members.rows.size());
    if (progress)
        progress(0, total);
    std::vector<VarArray> rows;
    rows.reserve(members.rows.size());
    for (size_t n = 0; n < members.rows.size(); ++n) {
        VarArray row = std::move(members.rows[n]);
        const qint64 idMg = row[size_t(idColumn)].toInt64();
        const auto p = plotsOf.find(idMg);
        const ContributionPlots plot = p == plotsOf.end() ? ContributionPlots() : p->second;
        row.push_back(plot.parz.isNull() ? QString() : plot.parz);
        row.push_back(plot.flaeche);
        row.push_back(plot.pacht.isNull() ? QString() : plot.pacht);
        row.push_back(plot.leaseTotal());
        const auto a = amountsOf.find(idMg);
        for (int c = 0; c < AmountColumns; ++c)
            row.push_back(a == amountsOf.end() ? Money() : a->second[size_t(c)]);
        rows.push_back(std::move(row));
        if (progress && (n % 256 == 0 || n + 1 == members.rows.size()))
            progress(qint64(n + 1), total);
    }
    list.write(QStringLiteral("TEMP"), fields, rows);
    if (progress)
        progress(0, 100);
}

bool Print_Beitragsliste(TQELR& reports, int idVe, int year, const ListProgress& progress)
{
    ListPrint list(reports);
    Fill_Beitragsliste(list, idVe, year, progress);
    return list.show(QStringLiteral("BEITRAGSLISTE_VE"), [&] { SetListHeader(reports, idVe, year); });
}

bool Print_OP_VE(TQELR& reports, int idVe, int year)
{
    ListPrint list(reports);
    list.fill(QStringLiteral("select * from P_GET_TAB_OPOS_VB(?) where ID_VE = ?"), {year, idVe});
    list.refill(QStringLiteral("select * from TEMP order by NAME collate UNICODE,VORNAME collate UNICODE"));
    return list.show(QStringLiteral("VE_OFFENEPOSTEN"), [&] { SetListHeader(reports, idVe, year); });
}

bool Print_Pflichtstunden(TQELR& reports, const QString& mode, const QString& sort, const QString& status)
{
    // By plot: by the member's first plot, members without a plot last, by name.
    QString order = SortClause(sort, {{"P", ""}, {"M", "NAME collate UNICODE,VORNAME collate UNICODE"}});
    if (sort == QLatin1String("P"))
        order = TempPlotNumberOrder(QStringLiteral("GARTEN")) + QStringLiteral(",ATT,NAME collate UNICODE,VORNAME collate UNICODE");
    const QString letters = status.trimmed().isEmpty() ? QStringLiteral("A") : status;
    const int club = reports.state().pID_VE > 0 ? reports.state().pID_VE : 0;
    const int year = reports.state().gjahr;
    ListPrint list(reports);
    QStringList conditions;
    db::Params params{year, letters};
    if (club > 0) {
        conditions << QStringLiteral(" (A.ID_VE = ?) ");
        params.push_back(club);
    }
    if (mode == QLatin1String("F"))
        conditions << QStringLiteral(" ((A.ARBBEFREIT<>'J') or (A.ARBBEFREIT is NULL)) ");
    // The member's first plot in the order of plot numbers, as every list picks it.
    QString sql = QStringLiteral("select A.ID_MG, A.ID_VE, A.MNR, A.NAME, A.VORNAME, A.MSTATUS, %1 as GARTEN, %2 as ATT, "
                                 "A.ARBBEFREIT, A.SOLL, A.GELEISTET, A.UEBERHANG, A.BERECHNET, A.FEHLSTUNDEN, A.MEHRSTUNDEN "
                                 "from P_GET_TAB_MITGL_SUM_ARBLEIST(?, ?) A ")
                      .arg(FirstPlotColumn(QStringLiteral("A.ID_MG"), QStringLiteral("GARTEN")),
                           FirstPlotColumn(QStringLiteral("A.ID_MG"), QStringLiteral("ATT")));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    list.fill(sql, params);
    if (mode == QLatin1String("G")) {
        list.refill(QStringLiteral("select * from TEMP where (UEBERHANG+GELEISTET)>0"));
    } else if (mode == QLatin1String("F")) {
        list.refill(QStringLiteral("select * from TEMP where FEHLSTUNDEN>0"));
        // The column of surplus hours shows the hours charged.
        list.execute(QStringLiteral("update TEMP set MEHRSTUNDEN=BERECHNET"));
    }
    list.refill(QStringLiteral("select * from TEMP order by ") + order);
    const bool worked = mode == QLatin1String("G");
    return list.show(QStringLiteral("VE_PFLICHTSTUNDEN"), [&] {
        SetListHeader(reports, club, year);
        reports.SetMemoText(QStringLiteral("mPFSTDMode"), worked ? QStringLiteral(" geleistete Pflichtstunden")
                                                                 : QStringLiteral(" fehlende Pflichtstunden"));
        reports.SetMemoText(QStringLiteral("mPFSTLSpalte"), worked ? QStringLiteral("Überst.") : QStringLiteral("Berechn."));
        reports.SetMemoText(QStringLiteral("mStatus"), QStringLiteral("Status: ") + letters);
    });
}

bool Print_Zeitungsbezug(TQELR& reports, const QString& mode, const QString& sort, const std::function<int()>& chooseMonth)
{
    const QString order = SortClause(sort, {{"", ""}, {"MNR", ""}, {"NAME", "select * from TEMP order by VNR,NAME collate UNICODE"}});
    const bool oneMonth = mode == QLatin1String("M");
    QString copies, condition;
    if (oneMonth) {
        const int month = chooseMonth ? chooseMonth() : 0;
        if (month < 1 || month > 12)
            return false; // not confirmed: nothing printed, TEMP untouched
        const QString column = QStringLiteral("Z.M%1").arg(month);
        copies = QStringLiteral("(%1) as ANZ, ").arg(column);
        condition = QStringLiteral(" (%1>0) ").arg(column);
    } else {
        const QString sum = QStringLiteral("(Z.M1+Z.M2+Z.M3+Z.M4+Z.M5+Z.M6+Z.M7+Z.M8+Z.M9+Z.M10+Z.M11+Z.M12)");
        copies = sum + QStringLiteral(" as ANZ, ");
        condition = QStringLiteral(" (%1>0) ").arg(sum);
    }
    const int club = CurrentClub(reports);
    const int year = reports.state().gjahr;
    ListPrint list(reports);
    db::Params params{year};
    QString sql = QStringLiteral("select M.ZBNR3,M.NAME,M.VORNAME,M.STRASSE,M.LKZ,M.PLZ,M.ORT,") + copies
        + QStringLiteral("V.VEREIN,V.ZBNR2,V.VNR,0 as ABO from T_MITGL_ZEITUNG Z left join T_MITGL M on (Z.ID_MG=M.ID_MG) "
                         "left join T_VEREINE V on (V.ID_VE=M.ID_VE) where ")
        + condition + QStringLiteral(" and (Z.JAHR = ?) and (coalesce(M.ARCHIVSATZ, 'N') <> 'J')");
    if (club > 0) {
        sql += QStringLiteral(" and (V.ID_VE = ?) ");
        params.push_back(club);
    }
    list.fill(sql + QStringLiteral(" order by V.VNR,V.VEREIN collate UNICODE,V.ZBNR2,M.ZBNR3"), params);
    if (!order.isEmpty())
        list.refill(order);
    // The number of subscriptions: the copies of the month, or of the year divided by 12 rounded up.
    list.execute(oneMonth ? QStringLiteral("update TEMP set ABO = ANZ") : QStringLiteral("update TEMP set ABO = (ANZ + 11) / 12"));
    return list.show(QStringLiteral("VE_ZEITUNGSBEZUG"), [&] {
        SetListHeader(reports, club, year);
        reports.SetMemoText(QStringLiteral("sJAHR"), QString::number(year));
    }, true);
}

} // namespace qel
