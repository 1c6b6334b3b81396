#include "federation_clubs/ClubListPrints.h"

#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"


namespace qel {

namespace {

// The cost type whose member price is the contribution of a status.
constexpr std::pair<char16_t, int> StatusCostTypes[] = {{u'A', 1010}, {u'P', 1110}, {u'E', 1210}};

Money memberPrice(TQELR& reports, int idVe, int costType, int year)
{
    const Value price = GetIBSQLResult(reports.database(), QStringLiteral("EPREIS"),
                                       QStringLiteral("select EPREIS from P_GET_KOSTENSATZ_M(?, ?, ?)"), {idVe, costType, year});
    return price.isEmpty() ? Money() : price.toMoney();
}

int countMembers(TQELR& reports, const QString& where, const db::Params& params)
{
    return GetIBSQLResult(reports.database(), QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from T_MITGL where ") + where, params)
        .toInt();
}

QString movementSelect(const char* dateColumn)
{
    return QStringLiteral(
        "select M.ID_MG,M.MNR,M.NAME,M.VORNAME,M.GEBDATUM,M.STRASSE,M.PLZ,M.ORT,M.EINTRITT,M.AUSTRITT,"
        "cast(iif(M.EINTRITT is not null and M.AUSTRITT is not null and M.AUSTRITT > M.EINTRITT,"
        "extract(year from M.AUSTRITT) - extract(year from M.EINTRITT), 0) as integer) as MJAHRE,"
        "cast(M.AUSTRITTSGRUND as varchar(60)) as GRUND,V.VNR,V.VEREIN from T_MITGL M "
        "left join T_VEREINE V on V.ID_VE=M.ID_VE where (M.%1 between ? and ?) and M.ID_VE = ?").arg(QLatin1String(dateColumn));
}

} // namespace

ClubListResult PrintContributionList(TQELR& reports, int idVe, int year, const QString& letters, const QString& order)
{
    const QString orderBy = SortClause(order, {{"MNR", " order by M.MNR"}, {"NAME,VORNAME", " order by M.NAME collate UNICODE,M.VORNAME collate UNICODE"}});
    db::Params params{idVe};
    QStringList marks;
    for (const QChar letter : letters.trimmed()) {
        marks << QStringLiteral("?");
        params.push_back(QString(letter));
    }
    if (marks.isEmpty())
        return ClubListResult::NothingFound;
    ListPrint list(reports);
    list.fill(QStringLiteral("select M.*,V.VNR,V.VEREIN,cast(0 as numeric(18,4)) as BEITRAG from T_MITGL M "
                             "left join T_VEREINE V on V.ID_VE=M.ID_VE where M.ID_VE = ? and M.STATUS in (%1) "
                             "and coalesce(M.ARCHIVSATZ, 'N') <> 'J'").arg(marks.join(u',')) + orderBy,
              params);
    TADBs& temp = reports.tempTables();
    if (temp.GetAbsSQLResult(QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from TEMP")).toInt() == 0)
        return ClubListResult::NothingFound;
    for (const auto& [status, costType] : StatusCostTypes) {
        if (!letters.contains(QChar(status)))
            continue;
        list.execute(QStringLiteral("update TEMP set BEITRAG = ? where STATUS = ?"),
                     {memberPrice(reports, idVe, costType, year), QString(QChar(status))});
    }
    const bool shown = list.show(QStringLiteral("MITGLIEDER_SCHMAL_BEITRAG"), [&] {
        SetListHeader(reports, idVe, year);
        reports.SetMemoText(QStringLiteral("mStatus"), QStringLiteral("Status: ") + letters);
    });
    return shown ? ClubListResult::Shown : ClubListResult::NotLoaded;
}

MemberMovementCounts CountMemberMovement(TQELR& reports, int idVe, const QDate& from, const QDate& to)
{
    const db::Params period{from, to, idVe};
    const QString exits = QStringLiteral("AUSTRITT between ? and ? and ID_VE = ?");
    MemberMovementCounts counts;
    counts.entries = countMembers(reports, QStringLiteral("EINTRITT between ? and ? and ID_VE = ?"), period);
    counts.exits = countMembers(reports, exits, period);
    counts.deceased = countMembers(reports, exits + QStringLiteral(" and AUSTRITTSGRUND = 'verstorben'"), period);
    counts.ownNotice = countMembers(reports, exits + QStringLiteral(" and AUSTRITTSGRUND = 'Eigenkündigung'"), period);
    counts.clubNotice = countMembers(reports, exits + QStringLiteral(" and AUSTRITTSGRUND = 'Vereinskündigung'"), period);
    counts.current = countMembers(reports, QStringLiteral("STATUS <> 'G' and coalesce(ARCHIVSATZ, 'N') <> 'J' "
                                                          "and AUSTRITT is null and ID_VE = ?"), {idVe});
    return counts;
}

bool PrintMemberMovement(TQELR& reports, int idVe, const QDate& from, const QDate& to)
{
    ListPrint list(reports);
    const db::Params period{from, to, idVe};
    list.fill(movementSelect("EINTRITT"), period, QStringLiteral("TEMPE"));
    list.execute(QStringLiteral("update TEMPE set GRUND = 'Eintritt'"));
    list.fill(movementSelect("AUSTRITT"), period, QStringLiteral("TEMPA"));
    list.refill(QStringLiteral("select * from TEMPE union select * from TEMPA order by VNR, GRUND, EINTRITT"));
    const MemberMovementCounts counts = CountMemberMovement(reports, idVe, from, to);
    return list.show(QStringLiteral("MITGLIEDER_BEWEGUNG"), [&] {
        SetListHeader(reports, idVe);
        auto number = [](int n) { return QString::number(n); };
        reports.SetMemoText(QStringLiteral("mZeitraum"), QStringLiteral("Zeitraum von %1 bis %2")
                                                             .arg(from.toString(QStringLiteral("dd.MM.yyyy")),
                                                                  to.toString(QStringLiteral("dd.MM.yyyy"))));
        reports.SetMemoText(QStringLiteral("mNeu"), number(counts.entries));
        reports.SetMemoText(QStringLiteral("mZu"), number(counts.entries));
        reports.SetMemoText(QStringLiteral("mAb"), number(counts.exits));
        reports.SetMemoText(QStringLiteral("mBil"), number(counts.entries - counts.exits));
        reports.SetMemoText(QStringLiteral("mVerst"), number(counts.deceased));
        reports.SetMemoText(QStringLiteral("mEGek"), number(counts.ownNotice));
        reports.SetMemoText(QStringLiteral("mAusg"), number(counts.clubNotice));
        reports.SetMemoText(QStringLiteral("mJetzt"), number(counts.current));
    });
}

} // namespace qel
