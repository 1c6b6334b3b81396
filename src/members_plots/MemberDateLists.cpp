#include "members_plots/MemberDateLists.h"

#include "foundation/core/Error.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"

#include <QStringList>

#include <vector>

namespace qel {

namespace {

const QString kTemp = QStringLiteral("TEMP");

// Members that count: not archived, of the club when one is chosen.
QString memberScope(int idVe, db::Params& params)
{
    QString where = QStringLiteral(" and coalesce(M.ARCHIVSATZ,'N')<>'J' ");
    if (idVe > 0) {
        where += QStringLiteral(" and (M.ID_VE=?) ");
        params.push_back(Value(idVe));
    }
    return where;
}

int monthDay(const QDate& date)
{
    return date.month() * 100 + date.day();
}

// The period condition on a date column; dates without value never match a period.
QString periodCondition(const BirthdayListOptions& o, const QString& date, const QDate& today, db::Params& params)
{
    using Period = BirthdayListOptions::Period;
    const QString month = QStringLiteral("extract(MONTH from %1)").arg(date);
    const QString day = QStringLiteral("extract(DAY from %1)").arg(date);
    switch (o.period) {
    case Period::Today:
        params.push_back(Value(today.day()));
        params.push_back(Value(today.month()));
        return QStringLiteral(" and %1=? and %2=? ").arg(day, month);
    case Period::CurrentMonth:
        params.push_back(Value(today.month()));
        return QStringLiteral(" and %1=? ").arg(month);
    case Period::CurrentYear: return {};
    case Period::Range: {
        const QDate from = o.from.isValid() ? o.from : o.to;
        const QDate to = o.to.isValid() ? o.to : o.from;
        if (!from.isValid())
            return {};
        // Birthdays are compared by month (and day) in the year, so that a period across the
        // year's end wraps round.
        const QString key = o.dayExact ? QStringLiteral("(%1*100+%2)").arg(month, day) : month;
        const int first = o.dayExact ? monthDay(from) : from.month();
        const int last = o.dayExact ? monthDay(to) : to.month();
        params.push_back(Value(first));
        params.push_back(Value(last));
        if (first <= last)
            return QStringLiteral(" and %1 between ? and ? ").arg(key);
        return QStringLiteral(" and (%1>=? or %1<=?) ").arg(key);
    }
    }
    return {};
}

struct PersonColumns {
    QString name;
    QString firstName;
    QString date;
    QString from;
    QString condition;
};

QString birthdaySelect(const PersonColumns& p, const BirthdayListOptions& o, int idVe, int businessYear,
                       const QDate& today, db::Params& params)
{
    params.push_back(Value(businessYear));
    QString sql = QStringLiteral("select V.VNR,M.MNR,%1 as NAME,%2 as VORNAME,%3 as GEBDATUM,M.STRASSE,M.PLZ,M.ORT,"
                                 "M.STATUS,M.TEL_P, cast(? as integer)-(extract(YEAR from %3)) AS ALT, V.VEREIN,"
                                 "extract(MONTH from %3) as MONAT,extract(DAY from %3) as DA "
                                 "from %4 where (V.ID_VE=M.ID_VE) %5")
                      .arg(p.name, p.firstName, p.date, p.from, p.condition);
    if (!o.withoutBirthDate)
        sql += QStringLiteral(" and not (%1 is Null) ").arg(p.date);
    sql += memberScope(idVe, params);
    sql += periodCondition(o, p.date, today, params);
    return sql;
}

void dropQuietly(TADBs& temp, const QString& table)
{
    try {
        temp.dropTable(table);
    } catch (const Error&) {
        // Nothing to remove.
    }
}

int rowCount(TADBs& temp, const QString& table)
{
    return temp.GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from ") + table).toInt();
}

// Years 0 for the rows a jubilee choice leaves out; then only years above 0 remain.
void keepJubilees(TADBs& temp, JubileeChoice choice, int from, int years)
{
    switch (choice) {
    case JubileeChoice::From25Or50In5s:
        temp.ExecuteAbsSQL(QStringLiteral("update TEMP set JAHRE=0 where JAHRE<? or JAHRE%5<>0"), {Value(from)});
        break;
    case JubileeChoice::Every5: temp.ExecuteAbsSQL(QStringLiteral("update TEMP set JAHRE=0 where JAHRE%5<>0")); break;
    case JubileeChoice::All: break;
    case JubileeChoice::Exactly:
        temp.ExecuteAbsSQL(QStringLiteral("update TEMP set JAHRE=0 where JAHRE<>?"), {Value(years)});
        break;
    }
}

} // namespace

int BuildBirthdayList(TADBs& temp, db::Database& database, const BirthdayListOptions& o, int idVe, int businessYear,
                      const QDate& today)
{
    db::Params params;
    const QString members = QStringLiteral("T_mitgl M, t_vereine V");
    QString sql = birthdaySelect({QStringLiteral("M.NAME"), QStringLiteral("M.VORNAME"), QStringLiteral("M.GEBDATUM"),
                                  members, {}},
                                 o, idVe, businessYear, today, params);
    if (o.spouses)
        sql += QStringLiteral(" union all ") +
               birthdaySelect({QStringLiteral("M.P_NAME"), QStringLiteral("M.P_VORNAME"), QStringLiteral("M.P_GEBDATUM"),
                               members, QStringLiteral(" and (M.Verheiratet='J') ")},
                              o, idVe, businessYear, today, params);
    if (o.children)
        sql += QStringLiteral(" union all ") +
               birthdaySelect({QStringLiteral("M.NAME"), QStringLiteral("K.NAME"), QStringLiteral("K.GDATUM"),
                               QStringLiteral("T_mitgl M, t_vereine V, t_mitgl_kinder K"),
                               QStringLiteral(" and (K.ID_MG=M.ID_MG) ")},
                              o, idVe, businessYear, today, params);
    temp.CreateIBSQLResult(database, kTemp, sql, params);

    using Selection = BirthdayListOptions::Selection;
    switch (o.selection) {
    case Selection::All: break;
    case Selection::Round5:
        temp.ExecuteAbsSQL(QStringLiteral("delete from TEMP where ALT is null or ALT<=0 or ALT%5<>0 or ALT<? or ALT>?"),
                           {Value(o.roundFrom), Value(o.roundTo)});
        break;
    case Selection::FromAge:
        temp.ExecuteAbsSQL(QStringLiteral("delete from TEMP where ALT is null or ALT<?"), {Value(o.age)});
        break;
    case Selection::UpToAge:
        temp.ExecuteAbsSQL(QStringLiteral("delete from TEMP where ALT is null or ALT>?"), {Value(o.age)});
        break;
    case Selection::Round10:
        temp.ExecuteAbsSQL(QStringLiteral("delete from TEMP where ALT is null or ALT<=0 or ALT%10<>0"));
        break;
    }
    UseListOrders(temp);
    temp.CreateAbsSQLResult(kTemp, o.byAge ? QStringLiteral("select * from TEMP order by VNR,ALT,MONAT,DA,NAME collate UNICODE,VORNAME collate UNICODE")
                                           : QStringLiteral("select * from TEMP order by VNR,MONAT,DA,NAME collate UNICODE,VORNAME collate UNICODE"));
    return rowCount(temp, kTemp);
}

int BuildWeddingList(TADBs& temp, db::Database& database, JubileeChoice choice, int idVe, const QDate& today)
{
    db::Params params{Value(today.year())};
    QString sql = QStringLiteral(
        "SELECT  V.VNR, M.MNR, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT, M.P_NAME, M.P_VORNAME, M.H_DATUM, "
        "M.P_ANREDE,V.VEREIN, (cast(? as integer)-EXTRACT(Year from M.H_DATUM)) as JAHRE "
        "FROM T_MITGL M, T_VEREINE V WHERE  not(H_DATUM is NULL) and (V.ID_VE=M.ID_VE) ");
    sql += memberScope(idVe, params);
    temp.CreateIBSQLResult(database, kTemp, sql, params);
    keepJubilees(temp, choice, 25, 0);
    UseListOrders(temp);
    temp.CreateAbsSQLResult(kTemp, QStringLiteral("select * from TEMP where JAHRE>0 ORDER BY JAHRE,MNR,NAME collate UNICODE,VORNAME collate UNICODE"));
    return rowCount(temp, kTemp);
}

int BuildJubileeList(TADBs& temp, db::Database& database, bool clubs, JubileeChoice choice, int years, int idVe,
                     const QDate& today)
{
    db::Params params{Value(today.year())};
    QString sql;
    if (clubs) {
        sql = QStringLiteral("SELECT VNR,VEREIN,STANDORT,GEGRUENDET,(cast(? as integer)-EXTRACT(Year from GEGRUENDET)) "
                             "as JAHRE FROM  T_Vereine");
    } else {
        sql = QStringLiteral("SELECT V.VNR,V.ID_VE,V.VEREIN,M.MNR,M.NAME,M.VORNAME,M.EINTRITT,M.STATUS,M.STRASSE,M.PLZ,"
                             "M.ORT, (cast(? as integer)-EXTRACT(Year from M.EINTRITT)) as JAHRE "
                             "FROM  T_Vereine V, T_MITGL M where (M.ID_VE=V.ID_VE) and not (EINTRITT IS NULL) ");
        sql += memberScope(idVe, params);
    }
    temp.CreateIBSQLResult(database, kTemp, sql, params);
    keepJubilees(temp, choice, 50, years);
    temp.CreateAbsSQLResult(kTemp, QStringLiteral("select * from TEMP where JAHRE>0 ORDER BY JAHRE,VNR"));
    return rowCount(temp, kTemp);
}

namespace {

struct Band {
    int from;
    int to;
    QString name;
};

std::vector<Band> bands(const int (&limits)[4])
{
    std::vector<int> used;
    for (int limit : limits) {
        if (limit == 0)
            continue;
        if (!used.empty() && limit <= used.back())
            throw Error(QStringLiteral("Die Grenzwerte müssen aufsteigend angeordnet sein!"));
        used.push_back(limit);
    }
    std::vector<Band> result;
    int start = 0;
    for (int limit : used) {
        result.push_back({start, limit - 1, QStringLiteral("%1-%2").arg(start).arg(limit - 1)});
        start = limit;
    }
    result.push_back({start, 120, QStringLiteral("%1- ").arg(start)});
    return result;
}

} // namespace

QStringList AgeBands(const int (&limits)[4])
{
    QStringList names;
    for (const Band& b : bands(limits))
        names << b.name;
    return names;
}

AgeStructureResult BuildAgeStructure(TADBs& temp, db::Database& database, const int (&limits)[4],
                                     MemberStatusFilter status, int idVe, int businessYear, const QDate& today)
{
    const std::vector<Band> ageBands = bands(limits);
    db::Params params{Value(businessYear)};
    QString sql = QStringLiteral(" select V.VNR,M.MNR,M.GEBDATUM, cast(? as integer) -(extract(YEAR from M.GEBDATUM)) AS ALT, "
                                 "V.VEREIN,  extract(MONTH from M.GEBDATUM) as MONAT,  extract(DAY from M.GEBDATUM) as DA "
                                 " From T_MITGL M,T_VEREINE V  where (V.ID_VE=M.ID_VE) and not (M.GEBDATUM is Null) ");
    sql += memberScope(idVe, params);
    if (status == MemberStatusFilter::Active)
        sql += QStringLiteral(" and  M.STATUS='A' ");
    else if (status == MemberStatusFilter::Passive)
        sql += QStringLiteral(" and  M.STATUS='P' ");
    sql += QStringLiteral(" order by V.VNR,extract(MONTH from M.GEBDATUM),extract(DAY from M.GEBDATUM)");
    temp.CreateIBSQLResult(database, kTemp, sql, params);
    // Whose birthday of this year is still to come is one year younger.
    temp.ExecuteAbsSQL(QStringLiteral("update TEMP set ALT=ALT-1 where (MONAT>?) or ((MONAT=?) and (DA>?))"),
                       {Value(today.month()), Value(today.month()), Value(today.day())});

    AgeStructureResult result;
    result.members = rowCount(temp, kTemp);
    temp.CreateAbsSQLResult(QStringLiteral("TEMP1"),
                            QStringLiteral("select VNR,VEREIN,ALT,count(ALT) as ANZAHL,'      ' AS BEREICH from TEMP "
                                           "group by VNR,VEREIN,ALT order by VNR,VEREIN,ALT"));
    for (const Band& b : ageBands)
        temp.ExecuteAbsSQL(QStringLiteral("update TEMP1 set BEREICH=? where ALT between ? and ?"),
                           {Value(b.name), Value(b.from), Value(b.to)});
    temp.CreateAbsSQLResult(QStringLiteral("TEMP1"),
                            QStringLiteral("select VNR,VEREIN,BEREICH,sum(ANZAHL) as ANZAHL from TEMP1 "
                                           "group by VNR,VEREIN,BEREICH order by VNR,VEREIN,BEREICH"));
    const int total =
        temp.GetAbsSQLResult(QStringLiteral("ANZAHL"), QStringLiteral("select sum(ANZAHL) as ANZAHL from TEMP1")).toInt();
    temp.CreateAbsSQLResult(QStringLiteral("TEMPS"),
                            QStringLiteral("select BEREICH, sum(ANZAHL) as ANZAHL from TEMP1 group by BEREICH "
                                           "order by BEREICH"));
    if (total > 0)
        temp.CreateAbsSQLResult(QStringLiteral("TEMPS"),
                                QStringLiteral("select BEREICH, ANZAHL, cast(ANZAHL*100.0/? as real) as PROZENT from TEMPS"),
                                {Value(total)});
    else
        temp.CreateAbsSQLResult(QStringLiteral("TEMPS"),
                                QStringLiteral("select BEREICH, ANZAHL, 0.0 as PROZENT from TEMPS"));
    dropQuietly(temp, kTemp);
    return result;
}

} // namespace qel
