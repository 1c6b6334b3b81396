#include "members_plots/MemberBulk.h"

#include "members_plots/MemberDetails.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QHash>

#include <algorithm>

namespace qel {

namespace {

QSet<qint64> keysOf(db::Database& database, const QString& sql, const db::Params& params = {})
{
    QSet<qint64> keys;
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(transaction, sql);
    db::ResultSet rows = statement.open(params);
    while (rows.next())
        if (!rows.value(0).isEmpty())
            keys.insert(rows.value(0).toInt64());
    transaction.commit();
    return keys;
}

// Rewrites UGRUPPE of each member with `change`; counts and reports the members whose list changed.
int rewriteGroups(db::Transaction& transaction, const QList<qint64>& members,
                  const std::function<QString(const QString&)>& change, QHash<qint64, QString>* changed)
{
    db::Statement read(transaction, QStringLiteral("select UGRUPPE from T_MITGL where ID_MG = ?"));
    db::Statement write(transaction, QStringLiteral("update T_MITGL set UGRUPPE = ? where ID_MG = ?"));
    int count = 0;
    for (qint64 idMg : members) {
        db::ResultSet row = read.open({idMg});
        if (!row.next())
            continue;
        const QString before = row.value(0).toString();
        row.close();
        const QString after = change(before);
        if (after == before)
            continue;
        if (after.size() > 200)
            throw Error(QStringLiteral("Die Mitgliedergruppen von Mitglied %1 werden zu lang (höchstens 200 Zeichen).")
                            .arg(idMg));
        write.execute({after.isEmpty() ? Value() : Value(after), idMg});
        ++count;
        if (changed)
            changed->insert(idMg, after);
    }
    return count;
}

} // namespace

QSet<qint64> MembersOnBoard(db::Database& database)
{
    return keysOf(database, QStringLiteral("select distinct ID_MG from T_VE_VORSTAND"));
}

QSet<qint64> MembersWithFunction(db::Database& database, const QString& function)
{
    const QString name = function.trimmed().toUpper();
    if (name.isEmpty())
        return {};
    return keysOf(database,
                  QStringLiteral("select ID_MG from T_MITGL_FUNKTION where upper(FUNKTION) = ? "
                                 "union select ID_MG from T_VE_VORSTAND where upper(FUNKTION) = ?"),
                  {name, name});
}

QSet<qint64> MembersInArea(db::Database& database, const QString& area)
{
    const QString name = area.trimmed().toUpper();
    if (name.isEmpty())
        return {};
    return keysOf(database, QStringLiteral("select distinct ID_MG from T_PARZ where upper(BEREICH) = ?"), {name});
}

QSet<qint64> MembersWithNewspaper(db::Database& database, int year)
{
    return keysOf(database,
                  QStringLiteral("select ID_MG from T_MITGL_ZEITUNG Z where Z.JAHR = ? and "
                                 "(coalesce(Z.M1,0)+coalesce(Z.M2,0)+coalesce(Z.M3,0)+coalesce(Z.M4,0)+coalesce(Z.M5,0)"
                                 "+coalesce(Z.M6,0)+coalesce(Z.M7,0)+coalesce(Z.M8,0)+coalesce(Z.M9,0)+coalesce(Z.M10,0)"
                                 "+coalesce(Z.M11,0)+coalesce(Z.M12,0)) > 0"),
                  {year});
}

QSet<qint64> MembersWithOpenInvoice(db::Database& database)
{
    return keysOf(database, QStringLiteral("select distinct ID_MG from T_VE_REKOPF where OSUMME > 0 "
                                           "and coalesce(STATUS, 'E') not in ('S', 'Z')"));
}

QStringList GroupTokens(const QString& groups)
{
    QStringList tokens;
    for (const QString& part : groups.split(u',', Qt::SkipEmptyParts)) {
        const QString token = part.trimmed();
        if (!token.isEmpty())
            tokens << token;
    }
    return tokens;
}

bool HasGroup(const QString& groups, const QString& group)
{
    const QString wanted = group.trimmed();
    return !wanted.isEmpty() && GroupTokens(groups).contains(wanted);
}

QString WithGroup(const QString& groups, const QString& group)
{
    QStringList tokens = GroupTokens(groups);
    if (!group.trimmed().isEmpty())
        tokens << group.trimmed();
    std::sort(tokens.begin(), tokens.end());
    tokens.removeDuplicates();
    QString list;
    for (const QString& token : tokens)
        list += token + u',';
    return list;
}

QString WithoutGroup(const QString& groups, const QString& group)
{
    const QString wanted = group.trimmed();
    QStringList tokens = GroupTokens(groups);
    if (wanted.isEmpty() || !tokens.contains(wanted))
        return groups;
    tokens.removeAll(wanted);
    QString list;
    for (const QString& token : tokens)
        list += token + u',';
    return list;
}

bool BornInMonth(const Value& birthday, int month)
{
    if (birthday.isEmpty())
        return false;
    const QDate date = birthday.toDate();
    return date.isValid() && date.month() == month;
}

int MarkRows(RecordSet& set, const std::function<bool(RecordSet::RowId)>& matches)
{
    set.clearMarks();
    int marked = 0;
    for (int row = 0; row < set.rowCount(); ++row) {
        const RecordSet::RowId id = set.idAt(row);
        if (matches(id)) {
            set.setMarked(id, true);
            ++marked;
        }
    }
    set.first();
    return marked;
}

QList<qint64> MarkedMembers(const RecordSet& set)
{
    const int field = set.fieldIndex(QStringLiteral("ID_MG"));
    QList<qint64> keys;
    for (RecordSet::RowId id : set.marks())
        keys << set.valueOf(id, field).toInt64();
    return keys;
}

QString MarkedEmails(const RecordSet& set)
{
    const int field = set.fieldIndex(QStringLiteral("EMAIL"));
    QStringList addresses;
    for (RecordSet::RowId id : set.marks()) {
        const QString address = set.valueOf(id, field).toString().trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    return addresses.join(u';');
}

int AddGroupToMembers(db::Transaction& transaction, const QList<qint64>& members, const QString& group,
                      QHash<qint64, QString>* changed)
{
    return rewriteGroups(transaction, members, [&](const QString& list) { return WithGroup(list, group); }, changed);
}

int RemoveGroupFromMembers(db::Transaction& transaction, const QList<qint64>& members, const QString& group,
                           QHash<qint64, QString>* changed)
{
    return rewriteGroups(transaction, members, [&](const QString& list) { return WithoutGroup(list, group); },
                         changed);
}

int SetNewspaperOfMembers(db::Transaction& transaction, const QList<qint64>& members, const NewspaperInput& input,
                          int year)
{
    int count = 0;
    for (qint64 idMg : members) {
        SetMemberNewspaper(transaction, idMg, input, year);
        ++count;
    }
    return count;
}

int SetMandateReferencesFromNumbers(db::Transaction& transaction, int idVe, QHash<qint64, QString>* changed)
{
    // Archived members keep their mandate: the bank may still know it. A member without a
    // number keeps the reference it has.
    db::Statement read(transaction, QStringLiteral("select ID_MG, MNR from T_MITGL where ID_VE = ? "
                                                   "and coalesce(ARCHIVSATZ, 'N') <> 'J' and MNR is not null "
                                                   "and MANDATS_REF is distinct from cast(MNR as varchar(35))"));
    db::ResultSet rows = read.open({idVe});
    QHash<qint64, QString> refs;
    while (rows.next())
        refs.insert(rows.value(0).toInt64(), rows.value(1).toString());
    rows.close();
    db::Statement write(transaction, QStringLiteral("update T_MITGL set MANDATS_REF = ? where ID_MG = ?"));
    for (auto it = refs.cbegin(); it != refs.cend(); ++it)
        write.execute({it.value(), it.key()});
    if (changed)
        *changed = refs;
    return int(refs.size());
}

void TakeWrittenValue(RecordSet& set, qint64 idMg, const QString& field, const Value& value)
{
    const int keyField = set.fieldIndex(QStringLiteral("ID_MG"));
    const int valueField = set.fieldIndex(field);
    if (keyField < 0 || valueField < 0)
        return;
    for (int row = 0; row < set.rowCount(); ++row) {
        const RecordSet::RowId id = set.idAt(row);
        if (set.valueOf(id, keyField).toInt64() != idMg)
            continue;
        VarArray values;
        for (int f = 0; f < set.fieldCount(); ++f)
            values.push_back(f == valueField ? value : set.valueOf(id, f));
        set.reloadRow(id, std::move(values));
        return;
    }
}

} // namespace qel
