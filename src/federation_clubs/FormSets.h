#pragma once

#include "foundation/core/Value.h"

#include <QString>

namespace qel {

class RecordSet;
namespace db { class Transaction; }

// Invoice form sets: the texts, terms and logo of one kind of document (R invoice, M1 first
// reminder, M2 second reminder) of the federation (T_VB_REFORM) or of a club (T_VE_REFORM).
enum class FormSetLevel { Federation, Club };

// The sets table and its sender column.
QString FormSetTable(FormSetLevel level);
QString FormSetOwnerField(FormSetLevel level);
// The grid's select of one sender's sets (bound value: the sender key).
QString FormSetSql(FormSetLevel level);
// The set names a current-form box offers (bound value: the sender key): invoices or reminders,
// each name once.
QString CurrentFormSql(FormSetLevel level, bool reminders);

// The report definition that prints a set of the type: "VB_Rechnung"/"VE_Rechnung" for
// invoices (R), "VB_Mahnung"/"VE_Mahnung" for every other type.
QString FormFileOfType(FormSetLevel level, const QString& typ);

// The footer as printed: split into lines; with more than one line the empty lines at the end
// go; with more than five lines then the empty lines at the start too. A footer of empty lines
// only becomes empty.
QString TrimFooterLines(const QString& footer);

// The name of a copied set: the name with "-Kopie" appended, the name shortened so that the
// result fits into `maxLength` characters (0: no limit).
QString CopiedFormSetName(const QString& name, int maxLength = 0);

// Due date as days after the invoice date (ZZTAGE) and a fixed due date (ZZIELDATUM) exclude
// each other: the message when both are set, else an empty text.
QString PaymentTermConflict(const Value& days, const Value& date);

// A logo above this size asks before it is taken.
inline constexpr qint64 kLogoQuestionSize = 150000;
// The question for a logo file of the size (thousands separated by points).
QString LogoSizeQuestion(qint64 size);
// The picture dialog's filter.
QString LogoFileFilter();

// The name of the delivered form sets (invoice R, reminders M1 and M2) of the federation and
// of every new club.
inline const QString StandardFormSetName = QStringLiteral("Standard");

// P_SET_VE_STANDARD_REFORM: the club gets the delivered sets it has none of, and they become its
// current invoice and reminder form where none is chosen. In the caller's transaction.
void GiveClubStandardFormSets(db::Transaction& transaction, int idVe);

// Appends a new row to the set (its new-row defaults do not run) with every value of the
// current row, the name of the copy as CopiedFormSetName says. The new row is in Insert.
void AppendFormSetCopy(RecordSet& sets);

} // namespace qel
