/*
 * Draws per-member row numbers for a member's detail tables and writes the changed rows with them,
 * repeating the write when a concurrent one clashes. lfdNumbering and workHourNumbering build
 * callbacks that seed each counter from the database's current maximum (NextLfd, NextWorkHourPos)
 * and then count on in memory. NumberedRowsProvider runs such a callback and then the resolver
 * inside one unit of work, and merges the change log only after that succeeds. useNumbering swaps
 * a set's plain SqlProvider for this provider. The remaining functions normalize AKTIV, parse and
 * store newspaper input, and read work-hour sums and periods in their own read-only transactions.
 */
#include "members_plots/MemberDetails.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/WaitCursor.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QThread>

namespace qel {

namespace {

// How often a write is repeated when another seat took a number meanwhile.
constexpr int kAttempts = 12;

// Returns the first column of the first row, or an empty Value when the query yields no row; the
// callers use it for single max, count and sum results.
Value firstValue(db::Transaction& transaction, const QString& sql, const db::Params& params)
{
    db::Statement statement(transaction, sql);
    db::ResultSet rows = statement.open(params);
    return rows.next() ? rows.value(0) : Value();
}

// Sets a field of a logged row of the set (post included) and returns to the row that was current.
void setRowValue(RecordSet& set, RecordSet::RowId id, const QString& field, const Value& value)
{
    // An unchanged value is left alone, so the row does not go through edit and post for nothing.
    if (set.valueOf(id, set.fieldIndex(field)) == value)
        return;
    // The caller's current row is restored afterwards, except when there was none (id 0) or it was
    // the row just changed.
    const RecordSet::RowId current = set.currentId();
    set.gotoId(id);
    set.edit();
    set.setValue(field, value);
    set.post();
    if (current && current != id)
        set.gotoId(current);
}

} // namespace

// A value outside the three enumerators gives an empty name.
QString memberDetailTable(MemberDetail detail)
{
    switch (detail) {
    case MemberDetail::Kinder: return QStringLiteral("T_MITGL_KINDER");
    case MemberDetail::Auszeichnungen: return QStringLiteral("T_MITGL_AUSZEICHN");
    case MemberDetail::Funktionen: return QStringLiteral("T_MITGL_FUNKTION");
    }
    return {};
}

int NextLfd(db::Transaction& transaction, MemberDetail detail, qint64 idMg)
{
    // The table name comes from the fixed list above, never from input.
    const Value max = firstValue(
        transaction, QStringLiteral("select max(LFD) from %1 where ID_MG = ?").arg(memberDetailTable(detail)), {idMg});
    // An empty maximum (the member has no rows yet) gives 1; rows with LFD 1, 2 and 5 give 6.
    return max.isEmpty() ? 1 : max.toInt() + 1;
}

int NextWorkHourPos(db::Transaction& transaction, qint64 idMg, const QDate& date)
{
    // The maximum is taken per member and date, so POS starts again at 1 on each date.
    const Value max = firstValue(transaction, QStringLiteral("select max(POS) from T_MITGL_ARBL where ID_MG = ? and DATUM = ?"),
                                 {idMg, date});
    return max.isEmpty() ? 1 : max.toInt() + 1;
}

RowNumbering lfdNumbering(MemberDetail detail)
{
    return [detail](db::Transaction& transaction, RecordSet& set) {
        const int idField = set.fieldIndex(QStringLiteral("ID_MG"));
        QHash<qint64, int> next;  // per member, counted on within this write
        for (const RecordSet::Change& change : set.changes()) {
            if (change.status != RecordSet::RowStatus::Inserted)
                continue;
            const qint64 idMg = change.values.at(size_t(idField)).toInt64();
            // Only inserted rows get an LFD, and modified rows keep theirs. The database maximum
            // is read once per member and then counted on here: two new rows for a member whose
            // highest LFD is 3 get 4 and 5.
            if (!next.contains(idMg))
                next.insert(idMg, NextLfd(transaction, detail, idMg));
            // The post-increment hands out the current number and leaves the next one for the
            // member's following new row.
            setRowValue(set, change.id, QStringLiteral("LFD"), next[idMg]++);
        }
    };
}

RowNumbering workHourNumbering()
{
    return [](db::Transaction& transaction, RecordSet& set) {
        const int idField = set.fieldIndex(QStringLiteral("ID_MG"));
        const int dateField = set.fieldIndex(QStringLiteral("DATUM"));
        const int posField = set.fieldIndex(QStringLiteral("POS"));
        QHash<QString, int> next;  // "member|date" → next POS within this write
        const auto draw = [&](qint64 idMg, const QDate& date) {
            // Member and ISO date together form the key, so the same member counts separately on
            // each date.
            const QString key = QString::number(idMg) + u'|' + date.toString(Qt::ISODate);
            if (!next.contains(key))
                next.insert(key, NextWorkHourPos(transaction, idMg, date));
            return next[key]++;
        };
        for (const RecordSet::Change& change : set.changes()) {
            const qint64 idMg = change.values.at(size_t(idField)).toInt64();
            const QDate date = change.values.at(size_t(dateField)).toDate();
            // Every change in the set is checked here, and a row without a valid date stops the
            // whole write.
            if (!date.isValid())
                throw Error(QStringLiteral("Arbeitsstunden ohne Datum können nicht gespeichert werden."));
            if (change.status == RecordSet::RowStatus::Inserted) {
                setRowValue(set, change.id, QStringLiteral("POS"), draw(idMg, date));
            } else if (change.status == RecordSet::RowStatus::Modified
                       && change.original.at(size_t(dateField)).toDate() != date) {
                // A new date: the entry keeps its number there unless that number is taken.
                const int pos = change.values.at(size_t(posField)).toInt();
                const Value taken = firstValue(
                    transaction,
                    QStringLiteral("select count(*) from T_MITGL_ARBL where ID_MG = ? and DATUM = ? and POS = ?"),
                    {idMg, date, pos});
                // For example, a row with POS 2 moved to a date that already holds POS 1 to 3
                // finds 2 taken and draws 4 there.
                if (taken.toInt() > 0)
                    setRowValue(set, change.id, QStringLiteral("POS"), draw(idMg, date));
            }
        }
    };
}

NumberedRowsProvider::NumberedRowsProvider(db::Database& database, QString sql, db::Params params, QString table,
                                           RowNumbering numbering)
    : SqlProvider(database, std::move(sql), std::move(params), std::move(table)), m_numbering(std::move(numbering))
{
}

void NumberedRowsProvider::applyUpdates(RecordSet& set)
{
    // Setting a drawn number posts the row, and a host that writes after each post calls back here.
    if (m_applying)
        return;
    // The flag returns to false however the function is left, including by an exception.
    QScopedValueRollback guard(m_applying, true);
    const QString base = table();
    // A provider without a base table cannot write.
    if (base.isEmpty())
        throw Error(QStringLiteral("Diese Daten dienen nur der Ansicht; Änderungen können nicht gespeichert werden."));
    WaitCursor wait;
    // Each attempt starts a new transaction, so the numbering reads the maxima again and draws
    // fresh numbers. The pause grows by 10 ms per attempt (10, 20, 30 ms …), and the twelfth
    // failure passes the ResolveError on to the caller.
    for (int attempt = 1;; ++attempt) {
        try {
            UnitOfWork::run(database(), [&](db::Transaction& transaction) {
                m_numbering(transaction, set);
                Resolver::applyUpdates(transaction, base, set);
            });
            // The change log is merged only after a successful run, so a failed attempt leaves the
            // changes in place for the next one.
            set.mergeChangeLog();
            return;
        } catch (const ResolveError&) {
            // Most likely another seat wrote the same number between our read and our write.
            if (attempt >= kAttempts)
                throw;
            QThread::msleep(unsigned(10 * attempt));
        }
    }
}

void useNumbering(RecordSet& set, RowNumbering numbering)
{
    // The current provider must be an SqlProvider; NumberedRowsProvider is one, so a set that
    // already numbers can be wrapped again.
    auto* plain = dynamic_cast<SqlProvider*>(set.provider());
    if (!plain)
        throw Error(QStringLiteral("Die Daten der Seite sind nicht aus der Datenbank gelesen."));
    // All arguments are read from the old provider before setProvider replaces it.
    set.setProvider(std::make_unique<NumberedRowsProvider>(plain->database(), plain->sql(), plain->params(),
                                                           plain->table(), std::move(numbering)));
}

QString normalizedAktiv(const QString& value)
{
    // " n " gives "N"; "", "j" and "x" all give "J".
    const QString upper = value.trimmed().toUpper();
    return upper == QLatin1String("N") ? upper : QStringLiteral("J");
}

std::optional<NewspaperInput> ParseNewspaperInput(const QString& text, QString* error)
{
    // Examples after trimming: "5" is a count of 5; "13" is refused as more than 12; "012" is
    // refused because it has three digits but not twelve; "001001001001" becomes a pattern with
    // count 0.
    const QString input = text.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const auto fail = [&](const QString& message) -> std::optional<NewspaperInput> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!digits.match(input).hasMatch())
        return fail(QStringLiteral("\"%1\" ist weder eine Anzahl (0 bis 12) noch eine Monatsaufzählung aus 12 Ziffern.")
                        .arg(input));
    if (input.size() < 3) {
        const int count = input.toInt();
        if (count > 12)
            return fail(QStringLiteral("Es sind max. 12 Zeitungen möglich!"));
        return NewspaperInput{count, {}};
    }
    if (input.size() != 12)
        return fail(QStringLiteral("Eine Monatsaufzählung hat genau 12 Ziffern, eine für jeden Monat (z.B. 001001001001); "
                                   "eingegeben wurden %1.")
                        .arg(input.size()));
    return NewspaperInput{0, input};
}

void SetMemberNewspaper(db::Transaction& transaction, qint64 idMg, const NewspaperInput& input, int year)
{
    // Count and pattern are both passed each time; for a count the pattern is empty.
    db::Statement call(transaction, QStringLiteral("execute procedure P_SET_MITGL_ZEITUNG(?, ?, ?, ?)"));
    call.execute({idMg, input.count, input.pattern, year});
}

Money WorkHourSum(db::Database& database, qint64 idMg, const QDate& from, const QDate& to, bool onlyUncharged)
{
    // BETWEEN includes both ends of the period; a sum without matching rows gives an empty Money.
    QString sql = QStringLiteral("select sum(STUNDEN) from T_MITGL_ARBL where ID_MG = ?");
    if (onlyUncharged)
        sql += QStringLiteral(" and ((RENR is NULL) or (trim(RENR)=''))");
    sql += QStringLiteral(" and DATUM between ? and ?");
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    const Value sum = firstValue(transaction, sql, {idMg, from, to});
    transaction.commit();
    return sum.isEmpty() ? Money() : sum.toMoney();
}

std::pair<QDate, QDate> WorkHourPeriod(db::Database& database, int idVe, int year)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(transaction, QStringLiteral("select AZ_PFSTUNDEN_VON, AZ_PFSTUNDEN_BIS from T_ABRVORG_VE "
                                                        "where ID_VE = ? and JAHR = ?"));
    db::ResultSet rows = statement.open({idVe, year});
    // Each bound is replaced only when the settings row holds a valid date, so a row with only a
    // start date runs from that date to 31 December.
    std::pair<QDate, QDate> period{QDate(year, 1, 1), QDate(year, 12, 31)};
    if (rows.next()) {
        if (const QDate from = rows.value(0).toDate(); from.isValid())
            period.first = from;
        if (const QDate to = rows.value(1).toDate(); to.isValid())
            period.second = to;
    }
    transaction.commit();
    return period;
}

} // namespace qel
