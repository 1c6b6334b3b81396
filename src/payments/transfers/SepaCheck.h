#pragma once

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

} // namespace qel
