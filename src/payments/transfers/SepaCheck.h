#pragma once

#include "foundation/db/Statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qel {

class Prompter;
class RecordSet;

// What a row of the transfer list (the current row of `row`) lacks for a SEPA file, in the
// order the user is told: "Betrag" (amount zero; negative amounts pass), "Verwendungszweck",
// "Zahlungspflichtiger", "IBAN Zahlungspfl.", for a direct debit (`typ` "L") "Mandanten-ID",
// "Währung", and for a direct debit also "SEPA-Datum" and "BIC Zahlungspfl.". A credit
// transfer needs no mandate: its form has no field for one. Only an empty text counts as
// missing; blanks are content. Empty for a closed set.
QStringList MissingSepaData(const RecordSet& row, const QString& typ);

// TDM.CheckSEPAData: true when the row is complete. Otherwise shows "Für SEPA-Erzeugung fehlen
// folgende Angaben:" with the list and returns false. A closed (or absent) set: false without
// a message.
bool CheckSEPAData(const RecordSet* row, const QString& typ, Prompter& prompter);

// A SEPA mandate is signed today or before: a later signature date (SEPA_DATUM of a member, a
// club or a row of the transfer list) is refused with the message naming it; empty when the
// date is empty or not after `today`.
QString FutureMandateDateProblem(const QDate& signedOn, const QDate& today);

// A mandate reference goes into the bank file exactly as the debtor signed it: why `reference`
// cannot, naming the first character outside the SEPA character set, a length over 35 or a
// blank at its start or end; empty when it can (and when it is empty).
QString MandateReferenceProblem(const QString& reference);

// The mandate reference a member or club holds: its own (MANDATS_REF), else its member number
// (MNR) or club number (VNR).
enum class MandateHolder { Member, Club };

// One line for each member or club whose mandate reference would be refused by the SEPA export
// (MandateReferenceProblem), among the rows `where` selects (" where ..." on the plain table
// T_MITGL or T_VEREINE, or empty for all); archived members are left out. Read in the caller's
// transaction; the references stay as they are.
QStringList UnfitMandateReferences(db::Transaction& transaction, MandateHolder holder, const QString& where = {},
                                   const db::Params& params = {});

} // namespace qel
