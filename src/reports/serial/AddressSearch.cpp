#include "reports/serial/AddressSearch.h"

#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/db/Database.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/util/StringUtils.h"
#include "reports/ListPrint.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <optional>

namespace qel {

namespace {

const QString kTemp = QStringLiteral("TEMP");
const QString kPrevious = QStringLiteral("TEMPA");
const QString kFunctions = QStringLiteral("FTEMP");
const QString kActive = QStringLiteral("TEMP_AKTIV");
const QString kClubFields = QStringLiteral("FFTEMP_V");
const QString kMemberFields = QStringLiteral("FFTEMP_M");
const QString kJoined = QStringLiteral("TEMP1");
const QString kInvoiceSums = QStringLiteral("TEMP_RES");
const QStringList kSumColumns = {QStringLiteral("RESUMME"), QStringLiteral("LASTSCHRIFT"), QStringLiteral("OSUMME")};

// A bound select: the text from code, the user's values as parameters.
struct SearchQuery {
    QString sql;
    db::Params params;
};

int searchColumn(const RecordData& data, const QString& name)
{
    for (size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw Error(QStringLiteral("Die Spalte %1 fehlt im Suchergebnis.").arg(name));
}

// A whole number typed into a field; std::nullopt when empty. Dots (thousands) and blanks
// are dropped as the fields show them.
std::optional<qint64> wholeNumber(const QString& typed, const QString& caption)
{
    QString text = typed;
    text.remove(QLatin1Char('.'));
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("Bitte geben Sie bei \"%1\" eine ganze Zahl ein.").arg(caption));
    return value;
}

QPair<QString, QString> clubBounds(const AddressSearch& search)
{
    const QString from = search.clubFrom.trimmed();
    const QString to = search.clubTo.trimmed();
    return {from.isEmpty() ? QStringLiteral("0") : from, to.isEmpty() ? QStringLiteral("999999") : to};
}

SearchQuery memberQuery(const AddressSearch& search)
{
    const std::optional<qint64> water = wholeNumber(search.waterMeterYear, QStringLiteral("WZ:"));
    const std::optional<qint64> electricity = wholeNumber(search.electricityMeterYear, QStringLiteral("EZ:"));
    const std::optional<qint64> number = wholeNumber(search.memberNumber, QStringLiteral("MNR:"));
    SearchQuery q;
    q.sql = QStringLiteral(
        "select V.VNR, A.BANREDE, coalesce(A.ANREDE, T.ANREDE) as ANREDE, T.MNR, T.NAME, T.VORNAME, T.STRASSE, T.PLZ, T.ORT, T.EMAIL, T.ID_MG, "
        "T.ID_VE, T.IBAN, T.BIC, V.GLAEUBIGER_ID, T.ZAHLUNGSMODUS, T.ZAHLART, P.BEREICH, "
        "cast(P.GARTEN as varchar(30)) as GARTEN, P.ATT "
        "from T_MITGL T left join T_ANREDEN A on A.ANREDE = T.ANREDE "
        "left join T_VEREINE V on V.ID_VE = T.ID_VE left join T_PARZ P on P.ID_MG = T.ID_MG ");
    const bool byElectricity = electricity && *electricity > 0;
    const bool byWater = water && *water > 0;
    if (byElectricity)
        q.sql += QStringLiteral("left join T_PARZ_EZ EZ on EZ.ID_PZ = P.ID_PZ ");
    if (byWater)
        q.sql += QStringLiteral("left join T_PARZ_WZ WZ on WZ.ID_PZ = P.ID_PZ ");
    // A member without the archive flag is no archived member.
    q.sql += QStringLiteral("where coalesce(T.ARCHIVSATZ, 'N') <> 'J'");
    const QString status = search.status.trimmed();
    if (!status.isEmpty()) {
        q.sql += QStringLiteral(" and T.STATUS = ?");
        q.params.push_back(status);
    }
    if (search.directDebitOnly)
        q.sql += QStringLiteral(" and (T.ZAHLUNGSMODUS = 'J' or T.ZAHLUNGSMODUS = 'H')"
                                " and substring(T.ZAHLART from 1 for 1) = 'L'");
    if (number) {
        q.sql += QStringLiteral(" and T.MNR = ?");
        q.params.push_back(*number);
    }
    if (byElectricity) {
        q.sql += QStringLiteral(" and EZ.AKTIV = 'J' and EZ.GUELTIG_BIS = ?");
        q.params.push_back(*electricity);
    }
    if (byWater) {
        q.sql += QStringLiteral(" and WZ.AKTIV = 'J' and WZ.GUELTIG_BIS = ?");
        q.params.push_back(*water);
    }
    if (search.clubRange) {
        const auto [from, to] = clubBounds(search);
        q.sql += QStringLiteral(" and V.VNR between ? and ?");
        q.params.push_back(from);
        q.params.push_back(to);
    }
    // A member's plots in the order of their numbers (9 before 12, 2a before 10).
    q.sql += QStringLiteral(" order by T.ID_MG, ") + PlotNumberOrder(QStringLiteral("P.GARTEN")) + QStringLiteral(", P.ATT");
    return q;
}

SearchQuery lessorQuery(const AddressSearch& search)
{
    SearchQuery q;
    q.sql = QStringLiteral(
        "select T.VPNR as VNR, A.BANREDE, coalesce(A.ANREDE, T.ANREDE) as ANREDE, T.VPNR as MNR, cast(null as char(1)) as ZAHLUNGSMODUS, "
        "cast(null as varchar(20)) as ZAHLART, T.NAME, T.VORNAME, T.STRASSE, T.PLZ, T.ORT, T.EMAIL, "
        "T.ID_VP as ID_MG, cast(null as integer) as ID_VE, T.BIC, T.IBAN, cast(' ' as varchar(40)) as BEREICH, "
        "cast(' ' as varchar(30)) as GARTEN, cast(' ' as varchar(10)) as ATT "
        "from T_VERPACHT T left join T_ANREDEN A on A.ANREDE = T.ANREDE");
    if (search.clubRange) {
        // The lessors of the land parcels of the clubs in the range.
        const auto [from, to] = clubBounds(search);
        q.sql += QStringLiteral(" where T.ID_VP in (select F.ID_VP from T_FLURST F where F.ID_VE in "
                                "(select V.ID_VE from T_VEREINE V where V.VNR between ? and ?))");
        q.params.push_back(from);
        q.params.push_back(to);
    }
    q.sql += QStringLiteral(" order by T.ID_VP");
    return q;
}

SearchQuery contactQuery(const AddressSearch& search)
{
    SearchQuery q;
    q.sql = QStringLiteral(
        "select T.VNR, A.BANREDE, coalesce(A.ANREDE, T.RANREDE) as ANREDE, M.MNR, T.RNAME as NAME, T.RVORNAME as VORNAME, T.RSTRASSE as STRASSE, "
        "T.REMAIL as EMAIL, cast(' ' as varchar(40)) as BEREICH, cast(' ' as varchar(30)) as GARTEN, "
        "cast(' ' as varchar(10)) as ATT, T.RPLZ as PLZ, T.RORT as ORT, T.BIC, T.IBAN, "
        "(select first 1 B.GLAEUBIGER_ID from T_VERBAND B where B.ID_VB = 1) as GLAEUBIGER_ID, "
        "T.ID_MG1 as ID_MG, T.ID_VE, T.ZAHLUNGSMODUS, T.ZAHLART "
        "from T_VEREINE T left join T_ANREDEN A on A.ANREDE = T.RANREDE left join T_MITGL M on M.ID_MG = T.RID_MG");
    if (search.clubRange) {
        const auto [from, to] = clubBounds(search);
        q.sql += QStringLiteral(" where T.VNR between ? and ?");
        q.params.push_back(from);
        q.params.push_back(to);
    }
    q.sql += QStringLiteral(" order by T.ID_MG1, T.VNR");
    return q;
}

SearchQuery baseQuery(const AddressSearch& search)
{
    switch (search.mode) {
    case AddressMode::Members: return memberQuery(search);
    case AddressMode::Lessors: return lessorQuery(search);
    case AddressMode::Contacts: return contactQuery(search);
    }
    return {};
}

// The typed filters the database cannot compare as a user means them (umlauts regardless of
// case, "%" and "_" as plain characters): applied to the rows read.
bool passesTypedFilters(const RecordData& data, const VarArray& row, const AddressSearch& search)
{
    if (search.mode == AddressMode::Contacts)
        return true;
    const auto text = [&](const char* column) { return row[size_t(searchColumn(data, QString::fromLatin1(column)))].toString(); };
    if (!MatchesPrefix(text("NAME"), search.name) || !MatchesPrefix(text("VORNAME"), search.firstName))
        return false;
    if (search.mode != AddressMode::Members)
        return true;
    if (!MatchesPrefix(text("PLZ"), search.postCode) || !MatchesPrefix(text("ORT"), search.place))
        return false;
    const QString area = TrimBlanksRight(search.area);
    return area.isEmpty() || TrimBlanksRight(text("BEREICH")).compare(area, Qt::CaseInsensitive) == 0;
}

// The members holding the function (board functions included); only active ones on request.
QSet<qint64> membersWithFunction(db::Database& database, TADBs& temp, const AddressSearch& search)
{
    const QString active = search.activeFunctionOnly ? QStringLiteral(" and F.AKTIV = 'J'") : QString();
    const QString activeBoard = search.activeFunctionOnly ? QStringLiteral(" and V.AKTIV = 'J'") : QString();
    temp.CreateIBSQLResult(
        database, kFunctions,
        QStringLiteral("select F.FUNKTION, F.ID_MG from T_MITGL_FUNKTION F left join T_MITGL M on M.ID_MG = F.ID_MG "
                       "where F.FUNKTION = ? and coalesce(M.ARCHIVSATZ, 'N') <> 'J'%1 "
                       "union all select cast(V.FUNKTION as varchar(40)) as FUNKTION, V.ID_MG from T_VE_VORSTAND V "
                       "left join T_MITGL M1 on M1.ID_MG = V.ID_MG "
                       "where V.FUNKTION = ? and coalesce(M1.ARCHIVSATZ, 'N') <> 'J'%2")
            .arg(active, activeBoard),
        {search.function, search.function});
    QSet<qint64> members;
    for (const VarArray& row : temp.readQuery(QStringLiteral("select ID_MG from FTEMP where ID_MG is not null")).rows)
        members.insert(row[0].toInt64());
    return members;
}

// Active members per club.
QHash<qint64, qint64> activeMembersPerClub(db::Database& database, TADBs& temp)
{
    temp.CreateIBSQLResult(database, kActive,
                           QStringLiteral("select ID_VE, count(*) as AKTIV from T_MITGL where STATUS = 'A' "
                                          "and coalesce(ARCHIVSATZ, 'N') <> 'J' group by ID_VE"));
    QHash<qint64, qint64> active;
    for (const VarArray& row : temp.readQuery(QStringLiteral("select ID_VE, AKTIV from TEMP_AKTIV")).rows)
        if (!row[0].isEmpty())
            active.insert(row[0].toInt64(), row[1].toInt64());
    return active;
}

// Mode M: the rows of a member (one per plot) become the member's first row with all plots
// in GARTEN. With `dropRepeated` a row whose member is the one of the row before goes too.
void mergeMemberRows(RecordData& data, bool merge, bool dropRepeated)
{
    const size_t idMg = size_t(searchColumn(data, QStringLiteral("ID_MG")));
    const size_t idVe = size_t(searchColumn(data, QStringLiteral("ID_VE")));
    const size_t garden = size_t(searchColumn(data, QStringLiteral("GARTEN")));
    const size_t addition = size_t(searchColumn(data, QStringLiteral("ATT")));
    std::vector<VarArray> kept;
    std::vector<std::pair<QString, QString>> plots;
    const auto closeMember = [&] {
        if (merge && !kept.empty())
            kept.back()[garden] = JoinedPlots(plots);
        plots.clear();
    };
    for (VarArray& row : data.rows) {
        const bool sameMember = !kept.empty() && !row[idMg].isEmpty() && row[idMg] == kept.back()[idMg];
        const bool sameClub = sameMember && row[idVe] == kept.back()[idVe];
        if (merge && sameClub) {
            plots.emplace_back(row[garden].toString(), row[addition].toString());
            continue;
        }
        if (dropRepeated && sameMember)
            continue;
        closeMember();
        plots.emplace_back(row[garden].toString(), row[addition].toString());
        kept.push_back(std::move(row));
    }
    closeMember();
    data.rows = std::move(kept);
}

void addDelegates(RecordData& data, const QHash<qint64, qint64>& active, Money quota)
{
    const size_t idVe = size_t(searchColumn(data, QStringLiteral("ID_VE")));
    FieldDef count;
    count.name = QStringLiteral("AKTIV");
    count.type = Value::Type::Int;
    FieldDef delegates;
    delegates.name = QStringLiteral("DELEGIERTE");
    delegates.type = Value::Type::Money;
    delegates.precision = 18;
    delegates.scale = 4;
    data.fields.push_back(count);
    data.fields.push_back(delegates);
    for (VarArray& row : data.rows) {
        const auto found = row[idVe].isEmpty() ? active.end() : active.find(row[idVe].toInt64());
        const Value members = found == active.end() ? Value() : Value(found.value());
        row.push_back(members);
        row.push_back(quota.times(StartedHundreds(members.toInt64())));
    }
}

void writeTable(TADBs& temp, const QString& table, const RecordData& data)
{
    temp.createTable(table, data.fields);
    temp.insertRows(table, data.rows);
}

FieldDef moneyField(const QString& name)
{
    FieldDef f;
    f.name = name;
    f.type = Value::Type::Money;
    f.precision = 18;
    f.scale = 4;
    return f;
}

// RESUMME and OSUMME of the open invoices of each row's member (M) or club (A); LASTSCHRIFT
// is what a debit draws: the sum, half of it (to the cent) for a half-yearly payer.
void addInvoiceSums(db::Database& database, TADBs& temp, RecordData& data, AddressMode mode)
{
    const bool members = mode == AddressMode::Members;
    temp.CreateIBSQLResult(database, kInvoiceSums,
                           members ? QStringLiteral("select ID_MG, sum(SUMME) as RESUMME, sum(OSUMME) as OSUMME "
                                                    "from T_VE_REKOPF where STATUS = 'O' group by ID_MG")
                                   : QStringLiteral("select ID_VE, sum(SUMME) as RESUMME, sum(OSUMME) as OSUMME "
                                                    "from T_VB_REKOPF where STATUS = 'O' group by ID_VE"));
    QHash<qint64, std::pair<Money, Money>> sums;
    for (const VarArray& row : temp.readQuery(QStringLiteral("select * from TEMP_RES")).rows)
        if (!row[0].isEmpty())
            sums.insert(row[0].toInt64(), {row[1].toMoney(), row[2].toMoney()});
    const size_t key = size_t(searchColumn(data, members ? QStringLiteral("ID_MG") : QStringLiteral("ID_VE")));
    const size_t paymentMode = size_t(searchColumn(data, QStringLiteral("ZAHLUNGSMODUS")));
    for (const QString& column : kSumColumns)
        data.fields.push_back(moneyField(column));
    for (VarArray& row : data.rows) {
        const auto found = row[key].isEmpty() ? sums.end() : sums.find(row[key].toInt64());
        const Money total = found == sums.end() ? Money() : found->first;
        const Money open = found == sums.end() ? Money() : found->second;
        const bool halfYearly = row[paymentMode].toString().trimmed() == QLatin1String("H");
        row.push_back(total);
        row.push_back(halfYearly ? total.dividedBy(2).roundedToCents() : total);
        row.push_back(open);
    }
}

QString rowIdentity(const VarArray& row)
{
    QString key;
    for (const Value& v : row)
        key += QString::number(int(v.type())) + QLatin1Char('|') + v.toString() + QChar(0x1f);
    return key;
}

// "Neue Recherche an vorherige anhängen": the previous list and this one as one, each row
// once. A column only one of them has stays empty in the other's rows (sums 0); a column
// whose type differs between them becomes text.
RecordData unite(const RecordData& previous, const RecordData& current)
{
    RecordData united;
    united.fields = current.fields;
    for (const FieldDef& f : previous.fields) {
        if (f.name == QLatin1String("SEL"))
            continue;
        const auto same = std::find_if(united.fields.begin(), united.fields.end(),
                                       [&](const FieldDef& u) { return u.name.compare(f.name, Qt::CaseInsensitive) == 0; });
        if (same == united.fields.end())
            united.fields.push_back(f);
        else if (same->type != f.type && f.type != Value::Type::Empty && same->type != Value::Type::Empty)
            *same = FieldDef{.name = same->name};
    }
    const auto valueFor = [&](const RecordData& source, const VarArray& row, const FieldDef& field) -> Value {
        for (size_t i = 0; i < source.fields.size(); ++i) {
            if (source.fields[i].name.compare(field.name, Qt::CaseInsensitive) != 0)
                continue;
            return field.type == Value::Type::Text && source.fields[i].type != Value::Type::Text && !row[i].isEmpty()
                       ? Value(row[i].toString())
                       : row[i];
        }
        return kSumColumns.contains(field.name) ? Value(Money()) : Value();
    };
    QSet<QString> seen;
    for (const RecordData* source : {&previous, &current}) {
        for (const VarArray& row : source->rows) {
            VarArray values;
            for (const FieldDef& f : united.fields)
                values.push_back(valueFor(*source, row, f));
            if (!seen.contains(rowIdentity(values))) {
                seen.insert(rowIdentity(values));
                united.rows.push_back(std::move(values));
            }
        }
    }
    return united;
}

} // namespace

QString AddressModeLetter(AddressMode mode)
{
    switch (mode) {
    case AddressMode::Members: return QStringLiteral("M");
    case AddressMode::Lessors: return QStringLiteral("V");
    case AddressMode::Contacts: return QStringLiteral("A");
    }
    return {};
}

QString JoinedPlots(const std::vector<std::pair<QString, QString>>& plots)
{
    QStringList parts;
    QSet<QString> listed;
    for (const auto& [garden, addition] : plots) {
        QString part = TrimBlanksRight(garden);
        if (!addition.trimmed().isEmpty())
            part += QStringLiteral(", ") + addition.trimmed();
        // A plot reached twice (two meters valid that year) is named once.
        if (part.isEmpty() || listed.contains(part))
            continue;
        listed.insert(part);
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

bool MatchesPrefix(const QString& value, const QString& typed)
{
    return typed.isEmpty() || value.startsWith(typed, Qt::CaseInsensitive);
}

qint64 StartedHundreds(qint64 activeMembers)
{
    return activeMembers > 0 ? (activeMembers + 99) / 100 : 0;
}

int SearchAddresses(db::Database& database, TADBs& temp, const AddressSearch& search, int businessYear)
{
    const QString list = QString::fromLatin1(AddressListTable);
    if (search.appendToPrevious && temp.tableExists(list))
        temp.CreateAbsSQLResult(kPrevious, QStringLiteral("select * from TRECH"));
    else
        temp.dropTable(kPrevious);
    temp.dropTable(list);

    const SearchQuery base = baseQuery(search);
    temp.CreateIBSQLResult(database, kTemp, base.sql, base.params);
    RecordData rows = temp.readQuery(QStringLiteral("select * from TEMP"));
    std::erase_if(rows.rows, [&](const VarArray& row) { return !passesTypedFilters(rows, row, search); });
    mergeMemberRows(rows, search.mode == AddressMode::Members, search.removeDuplicates);

    const Money quota = GetIBSQLResult(database, QStringLiteral("DELP100"),
                                       QStringLiteral("select DELP100 from T_ABRVORG_VB where JAHR = ? order by ID_VB"),
                                       {qint64(businessYear)})
                            .toMoney();
    if (search.mode == AddressMode::Members && !search.function.trimmed().isEmpty()) {
        const QSet<qint64> holders = membersWithFunction(database, temp, search);
        const size_t idMg = size_t(searchColumn(rows, QStringLiteral("ID_MG")));
        std::erase_if(rows.rows, [&](const VarArray& row) { return row[idMg].isEmpty() || !holders.contains(row[idMg].toInt64()); });
    }
    addDelegates(rows, activeMembersPerClub(database, temp), quota);
    writeTable(temp, kTemp, rows);

    temp.CreateIBSQLResult(database, kClubFields,
                           QStringLiteral("select ID_VE, F1 as VF1, F2 as VF2, F3 as VF3, F4 as VF4, GLAEUBIGER_ID "
                                          "from T_VEREINE"));
    temp.CreateIBSQLResult(database, kMemberFields,
                           QStringLiteral("select ID_MG, F1 as MF1, F2 as MF2, F3 as MF3, F4 as MF4 from T_MITGL"));
    // A lessor's key is no member's: lessors get no member's free fields.
    const QString memberJoin = search.mode == AddressMode::Lessors ? QStringLiteral("0 = 1") : QStringLiteral("T.ID_MG = M.ID_MG");
    temp.CreateAbsSQLResult(
        kJoined,
        QStringLiteral("select T.VNR, T.BANREDE, T.ANREDE, T.MNR, T.NAME, T.VORNAME, T.STRASSE, T.PLZ, T.ORT, T.EMAIL, "
                       "T.ID_MG, T.ID_VE, T.DELEGIERTE, T.ZAHLUNGSMODUS, T.ZAHLART, T.BEREICH, T.GARTEN, T.ATT, "
                       "F.ID_VE as ID_VE_1, F.VF1, F.VF2, F.VF3, F.VF4, M.MF1, M.MF2, M.MF3, M.MF4, T.BIC, T.IBAN, "
                       "F.GLAEUBIGER_ID from TEMP T left join FFTEMP_V F on T.ID_VE = F.ID_VE "
                       "left join FFTEMP_M M on %1 order by T.rowid")
            .arg(memberJoin));

    RecordData result = temp.readQuery(QStringLiteral("select * from TEMP1"));
    if (search.includeInvoiceSums && search.mode != AddressMode::Lessors)
        addInvoiceSums(database, temp, result, search.mode);
    if (search.appendToPrevious && temp.tableExists(kPrevious))
        result = unite(temp.readQuery(QStringLiteral("select * from TEMPA")), result);
    FieldDef sel;
    sel.name = QStringLiteral("SEL");
    sel.type = Value::Type::Int;
    result.fields.push_back(sel);
    for (VarArray& row : result.rows)
        row.push_back(qint64(0));
    writeTable(temp, list, result);
    return int(result.rows.size());
}

} // namespace qel
