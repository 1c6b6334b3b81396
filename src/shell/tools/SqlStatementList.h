#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Database; }
class RecordSet;

// Which stored statements the list shows: by edition ("A" all, "VE" club edition, "VB"
// federation edition) and by database ("S" main, "F" bookkeeping).
enum class StatementEdition { All, Club, Federation };
enum class StatementDatabase { None, Main, Bookkeeping };

// The list's select: "select * from T_SQL_STATEMENTS" with the filter of the pressed buttons.
QString SqlStatementListSql(StatementEdition edition, StatementDatabase database);

// "VB" in the federation edition, else "VE".
QString EditionCode(bool federation);

// The defaults of a new statement: a key from P_GETNEXT_ID_SQL, the edition, kind "U",
// type "S", database "S", today's date. The set must be in Insert.
void SetNewStatementDefaults(RecordSet& set, db::Database& main, bool federation, const QDate& today = QDate::currentDate());

// The report names of REPNAMES: split at commas, blanks trimmed, empty ones dropped.
QStringList ReportNames(const QString& repnames);

// The database a statement reads, by the first letter of DB: 'S' main, 'F' bookkeeping,
// 'O' objects (anything else is the main database).
enum class StatementTarget { Main, Bookkeeping, Objects };
StatementTarget StatementTargetOf(const QString& db);

// The texts of the edition and database choices and the codes they store.
struct CodedChoice {
    QString code;
    QString text;
};
QList<CodedChoice> EditionChoices();   // VE, VB, BE
QList<CodedChoice> DatabaseChoices();  // S, F, O

} // namespace qel
