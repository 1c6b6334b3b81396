/*
 * Works out which club the rows of a main-database table belong to and carries that knowledge in a
 * package's origin entry. clubLinkOf reads a table's columns into a ClubLink. expressionOf follows
 * such links through the tables they lead to, nesting subselects that end at a club key. namedBy
 * follows a resolved select's conditions the same way to find the club keys they restrict it to.
 * packageOriginData and readPackageOrigin turn a PackageOrigin into rows of kind B, V and M and
 * back. The comparison helpers treat an empty name or number as matching anything.
 */
#include "exchange/packages/PackageClubs.h"

#include "exchange/packages/PackageDatabases.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QRegularExpression>

#include <algorithm>

namespace qel {

namespace {

// Row kinds of the origin entry: the federation row, one row per club, and one for the bookkeeping
// client; readPackageOrigin skips rows of any other kind.
const QString OriginFederation = QStringLiteral("B");
const QString OriginClub = QStringLiteral("V");
const QString OriginBooksClient = QStringLiteral("M");

// Tables that name a member or an invoice without being a club's rows: the federation's
// board and office, each user's invoice marks, the transfer list (of either level).
bool rowsOfNoClub(const QString& table)
{
    static const QStringList tables = {QStringLiteral("T_VB_VORSTAND"), QStringLiteral("T_VB_GSTELLE"),
                                       QStringLiteral("T_RE_MARK"), QStringLiteral("T_UEBWLIST")};
    return tables.contains(table);
}

// An Int literal is taken as it is; any other is read as trimmed text, so "12 " gives 12, while
// "12a" or an empty text gives nothing and the condition names no club.
std::optional<qint64> wholeLiteral(const Value& literal)
{
    if (literal.type() == Value::Type::Int)
        return literal.toInt64();
    bool ok = false;
    const qint64 value = literal.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QSet<qint64>> namedBy(db::Transaction& transaction, const QString& table,
                                    const std::vector<PackageCondition>& conditions, int depth)
{
    if (depth > 8)
        return std::nullopt;
    const std::optional<ClubLink> link = clubLinkOf(readTableInfo(transaction, table));
    if (!link)
        return std::nullopt;
    std::optional<QSet<qint64>> named;
    for (const PackageCondition& c : conditions) {
        std::optional<QSet<qint64>> here;
        if (c.column != link->column)
            continue;
        // A plain equality names a club only on the club key itself: ID_VE = 5 gives {5}, while
        // ID_MG = 7 names a member and gives nothing.
        if (c.kind == PackageCondition::Kind::Compare && c.op == QLatin1String("=") && link->through.isEmpty()) {
            if (const std::optional<qint64> key = wholeLiteral(c.literal))
                here = QSet<qint64>{*key};
        } else if (c.kind == PackageCondition::Kind::InSelect && c.subColumn == link->column) {
            // The subselect must read the rows the column leads to (or, for the club's key, any
            // table that carries it as its own club).
            bool leadsThere = c.subTable == link->through;
            // On the club key a subselect such as ID_VE in (select ID_VE from T_MITGL where ...)
            // counts only if T_MITGL itself links by ID_VE; a table linked through members does
            // not.
            if (link->through.isEmpty()) {
                const std::optional<ClubLink> sub = clubLinkOf(readTableInfo(transaction, c.subTable));
                leadsThere = sub && sub->through.isEmpty();
            }
            // The subselect's own conditions decide: ID_MG in (select ID_MG from T_MITGL where
            // ID_VE = 5) gives {5} when T_MITGL links by ID_VE.
            if (leadsThere)
                here = namedBy(transaction, c.subTable, c.subConditions, depth + 1);
        }
        // The first naming condition sets the clubs and each further one narrows them. ID_VE = 5
        // together with ID_VE = 6 gives an empty set, which still counts as named, unlike
        // std::nullopt.
        if (here)
            named = named ? named->intersect(*here) : *here;
    }
    return named;
}

// Builds the club key of the alias's row. Take a table linked by ID_MG to T_MITGL, and T_MITGL
// linked by ID_VE: alias X gives (select K1.ID_VE from T_MITGL K1 where K1.ID_MG = X.ID_MG), with
// names as quotedIdentifier writes them. Each level gets its own alias K<depth+1>, the same column
// name is matched in the table led to, and the result is NULL when no row matches.
QString expressionOf(db::Transaction& transaction, const QString& table, const QString& alias, int depth)
{
    if (depth > 8)
        return QString();
    const std::optional<ClubLink> link = clubLinkOf(readTableInfo(transaction, table));
    if (!link)
        return QString();
    const QString column = alias + u'.' + quotedIdentifier(link->column);
    if (link->through.isEmpty())
        return column;
    const QString inner = QStringLiteral("K%1").arg(depth + 1);
    const QString key = expressionOf(transaction, link->through, inner, depth + 1);
    if (key.isEmpty())
        return QString();
    return QStringLiteral("(select %1 from %2 %3 where %3.%4 = %5)")
        .arg(key, quotedIdentifier(link->through), inner, quotedIdentifier(link->column), column);
}

QString simplified(const QString& text)
{
    // Collapses runs of blanks, trims and folds case, so " Stadtverband  Süd" and "stadtverband
    // süd" compare equal.
    return text.simplified().toCaseFolded();
}

} // namespace

const PackageClub* PackageOrigin::club(qint64 key) const
{
    for (const PackageClub& c : clubs) {
        if (c.key == key)
            return &c;
    }
    return nullptr;
}

QString packageOriginEntry(const QString& key)
{
    return key + QStringLiteral("_PAKETINFO.xml");
}

RecordData packageOriginData(const PackageOrigin& origin)
{
    RecordData data;
    data.fields = {FieldDef{QStringLiteral("ART"), Value::Type::Text, 1}, FieldDef{QStringLiteral("ID_VE"), Value::Type::Int},
                   FieldDef{QStringLiteral("VNR"), Value::Type::Text, 20}, FieldDef{QStringLiteral("NAME"), Value::Type::Text, 200}};
    data.rows.push_back({Value(OriginFederation), Value(), Value(), Value(origin.federation)});
    for (const PackageClub& club : origin.clubs)
        data.rows.push_back({Value(OriginClub), Value(club.key), Value(club.number), Value(club.name)});
    if (origin.books)
        data.rows.push_back({Value(OriginBooksClient), Value(origin.books->key), Value(origin.books->number),
                             Value(origin.books->name)});
    return data;
}

PackageOrigin readPackageOrigin(const RecordData& data)
{
    // Finds a column by name, so the entry's field order may differ from the order
    // packageOriginData writes; a missing field throws, naming it.
    const auto field = [&data](const char* name) {
        for (size_t i = 0; i < data.fields.size(); ++i) {
            if (data.fields[i].name == QLatin1String(name))
                return int(i);
        }
        throw Error(QStringLiteral("Die Paketangaben haben kein Feld %1.").arg(QLatin1String(name)));
    };
    const int kind = field("ART");
    const int key = field("ID_VE");
    const int number = field("VNR");
    const int name = field("NAME");
    PackageOrigin origin;
    origin.known = true;
    for (const VarArray& row : data.rows) {
        const QString what = row[size_t(kind)].toString().trimmed();
        if (what == OriginFederation) {
            // With several federation rows the last name stays; the same holds for several client
            // rows.
            origin.federation = row[size_t(name)].toString().trimmed();
        } else if (what == OriginClub) {
            if (row[size_t(key)].isEmpty())
                throw Error(QStringLiteral("Die Paketangaben nennen einen Verein ohne Schlüssel."));
            origin.clubs.push_back({row[size_t(key)].toInt64(), row[size_t(number)].toString().trimmed(),
                                    row[size_t(name)].toString().trimmed()});
        } else if (what == OriginBooksClient) {
            if (row[size_t(key)].isEmpty())
                throw Error(QStringLiteral("Die Paketangaben nennen einen Mandanten ohne Schlüssel."));
            origin.books = PackageClub{row[size_t(key)].toInt64(), row[size_t(number)].toString().trimmed(),
                                       row[size_t(name)].toString().trimmed()};
        }
    }
    return origin;
}

std::optional<ClubLink> clubLinkOf(const TableInfo& table)
{
    // The order of the checks decides. A table with both ID_VE and ID_MG links directly by ID_VE,
    // and the tables rowsOfNoClub lists belong to no club whatever columns they have.
    const QString name = table.name.toUpper();
    if (rowsOfNoClub(name))
        return std::nullopt;
    if (table.column(QStringLiteral("ID_VE")))
        return ClubLink{QStringLiteral("ID_VE"), {}};
    if (table.column(QStringLiteral("ID_MG")))
        return ClubLink{QStringLiteral("ID_MG"), QStringLiteral("T_MITGL")};
    if (table.column(QStringLiteral("ID_PZ")))
        return ClubLink{QStringLiteral("ID_PZ"), QStringLiteral("T_PARZ")};
    if (table.column(QStringLiteral("ID_FL")))
        return ClubLink{QStringLiteral("ID_FL"), QStringLiteral("T_FLURST")};
    // ID_RE links only for tables whose name starts with T_VE_ or T_VB_; a table with ID_RE under
    // any other name belongs to no club.
    if (table.column(QStringLiteral("ID_RE"))) {
        // An invoice of the club to its members, or of the federation to the club.
        if (name.startsWith(QLatin1String("T_VE_")))
            return ClubLink{QStringLiteral("ID_RE"), QStringLiteral("T_VE_REKOPF")};
        if (name.startsWith(QLatin1String("T_VB_")))
            return ClubLink{QStringLiteral("ID_RE"), QStringLiteral("T_VB_REKOPF")};
    }
    return std::nullopt;
}

QString clubKeyExpression(db::Transaction& transaction, const QString& table, const QString& alias)
{
    return expressionOf(transaction, table, alias, 0);
}

std::optional<QSet<qint64>> clubsNamedBy(db::Transaction& transaction, const PackageSelect& resolved)
{
    return namedBy(transaction, resolved.table, resolved.conditions, 0);
}

std::map<qint64, qint64> selectedRowsPerClub(db::Transaction& transaction, const PackageSelect& resolved)
{
    std::map<qint64, qint64> rows;
    // Each selected row of the table, aliased X, yields its club key K, and the outer query counts
    // the rows per K.
    const QString key = clubKeyExpression(transaction, resolved.table, QStringLiteral("X"));
    if (key.isEmpty())
        return rows;
    const BuiltCondition where = buildPackageWhere(resolved);
    db::Statement count(transaction, QStringLiteral("select D.K, count(*) from (select %1 as K from %2 X%3) D group by D.K")
                                         .arg(key, quotedIdentifier(resolved.table), where.sql));
    db::ResultSet result = count.open(where.params);
    while (result.next()) {
        // Rows whose key is NULL, those that lead to no club, are left out of the counts.
        if (!result.value(0).isEmpty())
            rows[result.value(0).toInt64()] = result.value(1).toInt64();
    }
    return rows;
}

QString federationName(db::Transaction& transaction)
{
    // Only the first federation by ID_VB is read.
    db::Statement select(transaction, QStringLiteral("select first 1 VERBAND, NAME from T_VERBAND order by ID_VB"));
    db::ResultSet rows = select.open();
    if (!rows.next())
        return {};
    const QString fullName = rows.value(1).toString().trimmed();
    return fullName.isEmpty() ? rows.value(0).toString().trimmed() : fullName;
}

bool sameFederation(const QString& a, const QString& b)
{
    return a.trimmed().isEmpty() || b.trimmed().isEmpty() || simplified(a) == simplified(b);
}

std::vector<PackageClub> clubsOf(db::Transaction& transaction, const QSet<qint64>& keys)
{
    // Sorted so the origin entry lists clubs in ascending key order, whatever the set's order; one
    // prepared statement serves every key.
    QList<qint64> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    db::Statement select(transaction, QStringLiteral("select VNR, VEREIN from T_VEREINE where ID_VE = ?"));
    std::vector<PackageClub> clubs;
    for (const qint64 key : sorted) {
        PackageClub club;
        club.key = key;
        db::ResultSet row = select.open({key});
        if (row.next()) {
            club.number = row.value(0).toString().trimmed();
            club.name = row.value(1).toString().trimmed();
        }
        row.close();
        clubs.push_back(club);
    }
    return clubs;
}

bool sameClubNumber(const QString& a, const QString& b)
{
    const QString x = a.trimmed();
    const QString y = b.trimmed();
    if (x.isEmpty() || y.isEmpty() || x == y)
        return true;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(x).hasMatch() || !digits.match(y).hasMatch())
        return false;
    QString p = x;
    QString q = y;
    // Leading zeros go, but one digit stays: "007" and "7" both become "7", and "000" becomes "0"
    // and matches "0". "A1" and "a1" fail the digit test above and do not match.
    while (p.size() > 1 && p.startsWith(u'0'))
        p.remove(0, 1);
    while (q.size() > 1 && q.startsWith(u'0'))
        q.remove(0, 1);
    return p == q;
}

QString clubTitle(const PackageClub& club)
{
    // Key 12 with no number gives "mit dem Schlüssel 12", or "Gartenfreunde (Schlüssel 12)" with a
    // name; number "001" with no name gives just "001".
    if (club.number.isEmpty())
        return club.name.isEmpty() ? QStringLiteral("mit dem Schlüssel %1").arg(club.key)
                                   : QStringLiteral("%1 (Schlüssel %2)").arg(club.name).arg(club.key);
    return club.name.isEmpty() ? club.number : QStringLiteral("%1 (%2)").arg(club.number, club.name);
}

std::optional<PackageClub> booksClientOf(db::Transaction& main, int client)
{
    if (client < 0)
        return std::nullopt;
    if (client == 0)
        return PackageClub{0, QString(), federationName(main)};
    // One key always yields one element from clubsOf, so front exists even when T_VEREINE lacks
    // the club.
    return clubsOf(main, {client}).front();
}

std::optional<PackageClub> currentBooksClient(PackageDatabases& databases, db::Transaction& main)
{
    // Connects the bookkeeping database first, throwing when it cannot be reached, so
    // bookkeepingClient reports the client of a connected database. An unset callback gives -1,
    // and so no client.
    databases.get(PackageDatabase::Bookkeeping);
    return booksClientOf(main, databases.bookkeepingClient ? databases.bookkeepingClient() : -1);
}

bool sameBooksClient(const PackageClub& a, const PackageClub& b)
{
    // If either is the federation, both must be: key 0 and a club of key 3 differ, and two
    // federation entries match when their names do or one name is blank.
    if (a.key == 0 || b.key == 0)
        return a.key == b.key && sameFederation(a.name, b.name);
    return a.key == b.key && sameClubNumber(a.number, b.number);
}

QString booksClientTitle(const PackageClub& client)
{
    if (client.key != 0)
        return QStringLiteral("Verein ") + clubTitle(client);
    return client.name.isEmpty() ? QStringLiteral("Verband") : QStringLiteral("Verband \"%1\"").arg(client.name);
}

} // namespace qel
