#include "reports/MemberLists.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "reports/TQELR.h"

#include <QDate>
#include <QRegularExpression>

#include <unordered_map>

namespace qel {

namespace {

const char* const NotArchivedMember = "(coalesce(M.ARCHIVSATZ, 'N') <> 'J')";

// The member condition of the wide list: archived or current members, the current club,
// status A for type "A".
QString wideMemberCondition(TQELR& reports, const QString& typ, const QString& arc, db::Params& params)
{
    QString where = arc == QLatin1String("A") ? QStringLiteral("(M.ARCHIVSATZ = 'J')") : QLatin1String(NotArchivedMember);
    if (const int club = CurrentClub(reports); club > 0) {
        where += QStringLiteral(" and (M.ID_VE = ?)");
        params.push_back(club);
    }
    if (typ == QLatin1String("A"))
        where += QStringLiteral(" and (M.STATUS = 'A')");
    return where;
}

// The table beside TEMP that holds each member's first plot, by which the wide list orders.
const char* const FirstPlots = "TEMP_ERSTE_PARZ";

// The computed columns of one member of the wide list, from the member's plots in the order read.
struct WidePlots {
    QString parz;
    qint64 parznr = 0;
    QString att;
    Money flaeche;
    QString bereich;
    // The member's first plot in the order of plot numbers, then suffixes: the list's place.
    bool anyPlot = false;
    Value firstGarten, firstAtt;

    void add(const Value& gardenValue, const Value& suffixValue, const Value& area, const QString& grounds)
    {
        const QString garten = gardenValue.toString();
        const QString suffix = suffixValue.toString();
        QString plot = garten;
        const QString trimmedSuffix = QString(suffix).remove(QRegularExpression(QStringLiteral("\\s+$")));
        if (!trimmedSuffix.isEmpty())
            plot += u' ' + trimmedSuffix;
        parz += (parz.isEmpty() ? QString() : QStringLiteral(",")) + plot;
        bool number = false;
        const qint64 n = garten.trimmed().toLongLong(&number);
        // A plot number that is not a number gives 0; the suffix stays that of the last numbered plot.
        parznr = number ? n : 0;
        if (number)
            att = trimmedSuffix;
        flaeche += area.toMoney();
        bereich += (bereich.isEmpty() ? QString() : QStringLiteral(",")) + grounds;
        const int order = ComparePlotNumbers(gardenValue, firstGarten);
        if (!anyPlot || order < 0 || (order == 0 && suffixValue.toString() < firstAtt.toString())) {
            firstGarten = gardenValue;
            firstAtt = suffixValue;
        }
        anyPlot = true;
    }
};

} // namespace

void Fill_Mitglieder_Breit(ListPrint& list, const QString& typ, const QString& arc, const ListProgress& progress)
{
    TQELR& reports = list.reports();
    db::Params memberParams;
    const QString where = wideMemberCondition(reports, typ, arc, memberParams);
    RecordData members = ReadRows(reports, QStringLiteral(
        "select M.*,V.VNR,V.VEREIN from T_MITGL M left join T_VEREINE V on V.ID_VE=M.ID_VE where ") + where
        + QStringLiteral(" order by V.VNR,M.NAME collate UNICODE,M.VORNAME collate UNICODE"), memberParams);
    // All plots of these members in one read, in the order they were entered.
    const RecordData plots = ReadRows(reports, QStringLiteral(
        "select G.ID_MG,G.GARTEN,G.ATT,G.FLAECHE,G.BEREICH from T_PARZ G join T_MITGL M on M.ID_MG=G.ID_MG where ")
        + where + QStringLiteral(" order by G.ID_MG,G.ID_PZ"), memberParams);
    std::unordered_map<qint64, WidePlots> byMember;
    for (const VarArray& p : plots.rows)
        byMember[p[0].toInt64()].add(p[1], p[2], p[3], p[4].toString());

    int idColumn = -1, birthColumn = -1;
    for (int i = 0; i < int(members.fields.size()); ++i) {
        if (members.fields[size_t(i)].name == QLatin1String("ID_MG"))
            idColumn = i;
        else if (members.fields[size_t(i)].name == QLatin1String("GEBDATUM"))
            birthColumn = i;
    }
    FieldDefs fields = members.fields;
    for (FieldDef& f : fields)
        f.readOnly = false;
    fields.push_back(ListField(QStringLiteral("PARZ"), Value::Type::Text));
    fields.push_back(ListField(QStringLiteral("PARZNR"), Value::Type::Int));
    fields.push_back(ListField(QStringLiteral("ATT"), Value::Type::Text));
    fields.push_back(ListField(QStringLiteral("FLAECHE"), Value::Type::Money));
    fields.push_back(ListField(QStringLiteral("BEREICH"), Value::Type::Text));
    fields.push_back(ListField(QStringLiteral("ALT"), Value::Type::Text));

    // The age is the current calendar year minus the year of birth, whatever the business year.
    const int thisYear = QDate::currentDate().year();
    const qint64 total = qint64(members.rows.size());
    if (progress)
        progress(0, total);
    std::vector<VarArray> rows;
    rows.reserve(members.rows.size());
    for (size_t n = 0; n < members.rows.size(); ++n) {
        VarArray row = std::move(members.rows[n]);
        const auto found = byMember.find(row[size_t(idColumn)].toInt64());
        const WidePlots computed = found == byMember.end() ? WidePlots() : found->second;
        const QDate born = row[size_t(birthColumn)].isEmpty() ? QDate() : row[size_t(birthColumn)].toDate();
        row.push_back(computed.parz);
        row.push_back(computed.parznr);
        row.push_back(computed.att);
        row.push_back(computed.flaeche);
        row.push_back(computed.bereich);
        row.push_back(born.isValid() ? QString::number(thisYear - born.year()) : QString());
        rows.push_back(std::move(row));
        if (progress && (n % 256 == 0 || n + 1 == members.rows.size()))
            progress(qint64(n + 1), total);
    }
    list.write(QStringLiteral("TEMP"), fields, rows);
    std::vector<VarArray> firstPlots;
    firstPlots.reserve(byMember.size());
    for (const auto& [idMg, computed] : byMember)
        firstPlots.push_back({idMg, computed.firstGarten, computed.firstAtt});
    list.write(QLatin1String(FirstPlots), {ListField(QStringLiteral("ID_MG"), Value::Type::Int),
                                           ListField(QStringLiteral("GARTEN"), Value::Type::Text, 20),
                                           ListField(QStringLiteral("ATT"), Value::Type::Text, 10)}, firstPlots);
    if (progress)
        progress(0, 100);
}

bool Print_Mitglieder_Breit(TQELR& reports, const QString& typ, const QString& ord, const QString& part,
                            const QString& selection, const QString& arc, const ListProgress& progress)
{
    // By plot: by each member's first plot, members without a plot last, by name.
    const QString names = QStringLiteral("T.NAME collate UNICODE,T.VORNAME collate UNICODE");
    const QString byPlot = TempPlotNumberOrder(QStringLiteral("P.GARTEN")) + QStringLiteral(",P.ATT,") + names;
    QString order = SortClause(ord, {{"", ""},
                                     {"N", " order by T.VNR,"},
                                     {"G", " order by T.VNR,"},
                                     {"M", " order by T.VNR,T.MNR"},
                                     {"BN", " order by T.VNR,T.BEREICH collate UNICODE,"},
                                     {"BG", " order by T.VNR,T.BEREICH collate UNICODE,"},
                                     {"BM", " order by T.VNR,T.BEREICH collate UNICODE,T.MNR"}});
    if (ord == QLatin1String("N") || ord == QLatin1String("BN"))
        order += names;
    else if (ord == QLatin1String("G") || ord == QLatin1String("BG"))
        order += byPlot;
    ListPrint list(reports);
    Fill_Mitglieder_Breit(list, typ, arc, progress);
    if (!order.isEmpty())
        list.refill(QStringLiteral("select T.* from TEMP T left join %1 P on P.ID_MG = T.ID_MG").arg(QLatin1String(FirstPlots))
                    + order);
    list.select(selection, QStringLiteral("ID_MG"));
    const int club = CurrentClub(reports);
    return list.show(part == QLatin1String("P") ? QStringLiteral("MITGLIEDER_BREIT_MIT_PARTNER") : QStringLiteral("MITGLIEDER_BREIT"),
                     [&] { SetListHeader(reports, club); }, true);
}

bool Print_Mitglieder_Schmal(TQELR& reports)
{
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    QString sql = QStringLiteral(
        "select M.*,V.VNR,V.VEREIN,cast('' as varchar(200)) as PARZ,cast(0 as numeric(18,4)) as FLAECHE,"
        "cast('' as varchar(200)) as BEREICH,cast('' as varchar(3)) as ALT from T_MITGL M "
        "left join T_VEREINE V on V.ID_VE=M.ID_VE where ") + QLatin1String(NotArchivedMember);
    if (club > 0) {
        sql += QStringLiteral(" and (M.ID_VE = ?)");
        params.push_back(club);
    }
    list.fill(sql + QStringLiteral(" order by V.VNR,M.NAME collate UNICODE,M.VORNAME collate UNICODE"), params);
    return list.show(QStringLiteral("MITGLIEDER_SCHMAL"), [&] { SetListHeader(reports, club); });
}

bool Print_Mitglieder_Kurzform(TQELR& reports, const QString& order)
{
    // The select is distinct: it is ordered as a whole (its columns named by the alias G).
    const QString clause = QStringLiteral(" order by G.VNR,")
        + SortClause(order, {{"", ""}, {"B", "G.BEREICH collate UNICODE,"}})
        + PlotNumberOrder(QStringLiteral("G.GARTEN")) + QStringLiteral(",G.ATT");
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    QString sql = QStringLiteral(
        "select * from (select distinct V.VNR,V.VEREIN,G.GARTEN,G.ATT,trim(G.GARTEN)||' '||coalesce(trim(G.ATT), '') as PARZNR,G.BEREICH,"
        "G.FLAECHE,G.LFLAECHE,M.MNR,M.NAME,M.VORNAME,M.STRASSE,M.PLZ,M.ORT,M.GEBDATUM,M.STATUS,M.P_NAME,M.P_VORNAME,"
        "M.VERHEIRATET,G.ID_MG from T_PARZ G left join T_VEREINE V on V.ID_VE=G.ID_VE "
        "left join T_MITGL M on M.ID_MG=G.ID_MG ");
    if (club > 0) {
        sql += QStringLiteral(" where (G.ID_VE = ?)");
        params.push_back(club);
    }
    list.fill(sql + QStringLiteral(") G") + clause, params);
    return list.show(QStringLiteral("MITGLIEDER_SCHMAL_ONE_PAGE"), [&] { SetListHeader(reports, club); });
}

bool Print_Anwesenheit_MG(TQELR& reports, int idVe, const QString& status, const QString& plotFlag, const QString& sort)
{
    const QString plots = PlotNumberOrder(QStringLiteral("P.GARTEN")) + QStringLiteral(",P.ATT ");
    const QString byArea = plotFlag == QLatin1String("G") ? QStringLiteral(" order by P.BEREICH collate UNICODE,") + plots
                                                          : QStringLiteral(" order by P.BEREICH collate UNICODE,M.MNR ");
    QString clause = SortClause(sort, {{"", " order by M.MNR"},
                                       {"B", ""},
                                       {"NAME,VORNAME", " order by M.NAME collate UNICODE,M.VORNAME collate UNICODE"},
                                       {"GARTEN,ATT", "P"}});
    if (clause == QLatin1String("P"))
        clause = QStringLiteral(" order by ") + plots;
    if (sort == QLatin1String("B"))
        clause = byArea;
    QString report;
    if (sort == QLatin1String("B"))
        report = QStringLiteral("VE_ANWESENHEITSLISTE_B");
    else if (plotFlag == QLatin1String("G"))
        report = QStringLiteral("VE_ANWESENHEITSLISTE_G");
    else if (plotFlag.isEmpty())
        report = QStringLiteral("VE_ANWESENHEITSLISTE");
    else
        return false; // an unknown layout prints nothing
    const QString title = AskAttendanceTitle();
    ListPrint list(reports);
    db::Params params;
    QString sql = QStringLiteral(
        "select M.*, P.GARTEN,P.ATT,P.BEREICH from T_MITGL M left join T_PARZ P on P.ID_MG=M.ID_MG where ")
        + QLatin1String(NotArchivedMember);
    if (idVe > 0) {
        sql += QStringLiteral(" and (M.ID_VE = ?)");
        params.push_back(idVe);
    }
    if (!status.isEmpty()) {
        // Members whose status letter occurs in the letters.
        sql += QStringLiteral(" and (position(M.STATUS, cast(? as varchar(40))) > 0)");
        params.push_back(status);
    }
    list.fill(sql + clause, params);
    return list.show(report, [&] {
        SetListHeader(reports, idVe);
        reports.SetMemoText(QStringLiteral("mTitel"), title);
        reports.SetMemoText(QStringLiteral("mStatus"), QStringLiteral("Status: ") + status);
    });
}

bool Print_Durchschnittsalter(TQELR& reports)
{
    ListPrint list(reports);
    const int year = QDate::currentDate().year();
    list.fill(QStringLiteral(
        "select V.VNR,M.MNR,M.GEBDATUM,cast(? as integer) - extract(year from M.GEBDATUM) as ALT,V.VEREIN,"
        "extract(month from M.GEBDATUM) as MONAT,extract(day from M.GEBDATUM) as TAG "
        "from T_MITGL M, T_VEREINE V where (V.ID_VE=M.ID_VE) and (M.GEBDATUM is not null) and ")
        + QLatin1String(NotArchivedMember), {year}, QStringLiteral("TEMPV"));
    list.refill(QStringLiteral(
        "select VNR,VEREIN,sum(ALT) as ALT,count(*) as ANZ,cast((sum(ALT)*1.0/count(*)) as float) as DALT "
        "from TEMPV group by VNR,VEREIN order by VNR,VEREIN collate UNICODE"));
    return list.show(QStringLiteral("AW_DURCHSCHNITTS_ALTER"), [&] { SetListHeader(reports, 0); });
}

bool Print_Auszeichnungen(TQELR& reports, const QString& sort)
{
    const QString clause = SortClause(sort, {{"", " order by V.VNR,M.NAME collate UNICODE,A.DATUM"},
                                             {"NAME", " order by V.VNR,M.NAME collate UNICODE,A.DATUM"},
                                             {"MNR", " order by V.VNR,A.DATUM,M.NAME collate UNICODE,M.VORNAME collate UNICODE"}});
    ListPrint list(reports);
    const int club = CurrentClub(reports);
    db::Params params;
    QString sql = QStringLiteral(
        "select V.VNR,M.MNR,M.NAME,M.VORNAME,A.DATUM,A.AUSZEICHNUNG,M.PLZ,M.ORT,M.STRASSE,M.TEL_P,V.VEREIN,"
        "cast(0 as integer) as LFD from T_MITGL M, T_VEREINE V, T_MITGL_AUSZEICHN A "
        "where (V.ID_VE=M.ID_VE) and (M.ID_MG=A.ID_MG) ");
    if (club > 0) {
        sql += QStringLiteral(" and (M.ID_VE = ?)");
        params.push_back(club);
    }
    list.fill(sql + clause, params);
    return list.show(QStringLiteral("AUSZEICHNUNGEN"), [&] { SetListHeader(reports, club); }, true);
}

} // namespace qel
