#pragma once

#include "foundation/dataset/RecordSet.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace qel {

namespace db { class Database; class Transaction; }
struct NewspaperInput;

// The criteria of the member list's marking operations: each reads, in one select with bound
// values, the keys of the members that meet it. The marking itself keeps to the rows shown.

// Members holding a post in a club board.
QSet<qint64> MembersOnBoard(db::Database& database);
// Members holding the function (case-insensitive) as a member function or on a club board.
QSet<qint64> MembersWithFunction(db::Database& database, const QString& function);
// Members leasing a plot in the area (case-insensitive).
QSet<qint64> MembersInArea(db::Database& database, const QString& area);
// Members with at least one newspaper in a month of the year.
QSet<qint64> MembersWithNewspaper(db::Database& database, int year);
// Members owing money on an invoice: a positive open amount on an invoice that is neither
// cancelled nor reset (credits, with their negative amounts, owe nothing).
QSet<qint64> MembersWithOpenInvoice(db::Database& database);

// Member groups are kept as tokens each followed by a comma ("GARTEN,WASSER,").
QStringList GroupTokens(const QString& groups);
// True when the group is one of the tokens (whole tokens only: "A" is not in "AB,").
bool HasGroup(const QString& groups, const QString& group);
// The list with the group added: tokens sorted, each once, each followed by a comma.
QString WithGroup(const QString& groups, const QString& group);
// The list without the group (the whole token); unchanged when it is not there.
QString WithoutGroup(const QString& groups, const QString& group);

// A date of birth in the month; never for an empty or unreadable value.
bool BornInMonth(const Value& birthday, int month);

// Removes every mark of the set and marks the rows of the view that match, in view order;
// ends on the first row. Returns the number marked.
int MarkRows(RecordSet& set, const std::function<bool(RecordSet::RowId)>& matches);
// The keys (field ID_MG) of the marked rows in marking order.
QList<qint64> MarkedMembers(const RecordSet& set);
// The non-empty e-mail addresses of the marked rows in marking order, joined by ";".
QString MarkedEmails(const RecordSet& set);

// The bulk writes: each in the caller's transaction, with bound values; the result is the
// number of members changed.
// The group added to / removed from UGRUPPE of the members; `changed` gets their new lists.
int AddGroupToMembers(db::Transaction& transaction, const QList<qint64>& members, const QString& group,
                      QHash<qint64, QString>* changed = nullptr);
int RemoveGroupFromMembers(db::Transaction& transaction, const QList<qint64>& members, const QString& group,
                           QHash<qint64, QString>* changed = nullptr);
// The newspaper subscription of the year set for each member.
int SetNewspaperOfMembers(db::Transaction& transaction, const QList<qint64>& members, const NewspaperInput& input,
                          int year);
// MANDATS_REF := MNR for the current (not archived) members of the club that have a number;
// `changed` gets their new references.
int SetMandateReferencesFromNumbers(db::Transaction& transaction, int idVe, QHash<qint64, QString>* changed = nullptr);

// Takes a new value of one field into the set's row of a member without logging a change (the
// database holds it already). Rows with pending changes of their own are left as they are.
void TakeWrittenValue(RecordSet& set, qint64 idMg, const QString& field, const Value& value);

} // namespace qel
