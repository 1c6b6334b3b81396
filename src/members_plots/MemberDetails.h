#pragma once

#include "foundation/core/Money.h"
#include "foundation/dataset/ClientDataSet.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }

// The tables of a member's form pages that number their rows per member (LFD from 1).
enum class MemberDetail { Kinder, Auszeichnungen, Funktionen };
QString memberDetailTable(MemberDetail detail);

// The highest LFD of the member in the table plus one (1 for the first row).
int NextLfd(db::Transaction& transaction, MemberDetail detail, qint64 idMg);
// The highest POS of the member's work hours of that date plus one (1 for the first).
int NextWorkHourPos(db::Transaction& transaction, qint64 idMg, const QDate& date);

// How the rows of a set get their numbers when they are written (inside the writing
// transaction, before the resolver writes them).
using RowNumbering = std::function<void(db::Transaction& transaction, RecordSet& set)>;

// New rows of children, awards or functions: LFD := the member's highest LFD + 1, counted on
// within one write.
RowNumbering lfdNumbering(MemberDetail detail);
// Work hours: a new row gets the next POS of its member and date; a row whose date changed
// keeps its POS unless the new date has that POS already, then it gets the next one there.
RowNumbering workHourNumbering();

// The rows of a member's detail table as the form's grids read them. Changes are written in
// one transaction, in which the numbering draws the numbers of the new rows first; when
// another seat wrote the same number meanwhile (the key refuses it), the write is repeated
// with numbers drawn anew.
class NumberedRowsProvider : public SqlProvider {
public:
    NumberedRowsProvider(db::Database& database, QString sql, db::Params params, QString table,
                         RowNumbering numbering);
    void applyUpdates(RecordSet& set) override;

private:
    RowNumbering m_numbering;
    bool m_applying = false;
};

// Replaces the set's provider with a numbering one over the same select (the grid frame
// opened it with a plain one). The set keeps its rows.
void useNumbering(RecordSet& set, RowNumbering numbering);

// A function's AKTIV as it is stored: "J" or "N"; anything else (also empty) counts as "J".
QString normalizedAktiv(const QString& value);

// The newspaper input of the bulk operation: a count of 0 to 12, or a pattern of exactly
// twelve digits (one per month). `error` gets the German message when it is neither.
struct NewspaperInput {
    int count = 0;
    QString pattern;  // empty for a count
};
std::optional<NewspaperInput> ParseNewspaperInput(const QString& text, QString* error = nullptr);

// P_SET_MITGL_ZEITUNG for one member in the caller's transaction.
void SetMemberNewspaper(db::Transaction& transaction, qint64 idMg, const NewspaperInput& input, int year);

// Work hours of a member in a period: all rows, or only those not yet charged (RENR empty).
Money WorkHourSum(db::Database& database, qint64 idMg, const QDate& from, const QDate& to, bool onlyUncharged);
// The evaluation period of the club's billing settings of the year; the business year
// (1 January to 31 December) when the club has no settings row or no period there.
std::pair<QDate, QDate> WorkHourPeriod(db::Database& database, int idVe, int year);

} // namespace qel
