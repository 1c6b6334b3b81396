#pragma once

#include "foundation/core/Value.h"

#include <QDate>
#include <QString>

#include <functional>

namespace qel {

class FormBinding;

// The member form's rules on the member row it edits (through the form's binding, so that
// every value goes in as the user's input would and the host's rules see it).

// The partner's salutation from the member's: one containing "Herr" gives "Frau", one
// containing "Frau" gives "Herr", any other is taken as it is.
QString PartnerSalutation(const QString& anrede);
// The salutation the check box "verheiratet/zusammenlebend" proposes: "Frau" for a member
// "HERR", "Herr" for "FRAU" (ignoring case), otherwise none.
QString ProposedPartnerSalutation(const QString& anrede);

// TfMitgliedMask.ClearPartnerLink: the partner is no member of its own any more: PID_MG
// empty, the partner's name the member's, first name, mobile, e-mail, date of birth and
// wedding date empty, the salutation proposed from the member's.
void ClearPartnerLink(FormBinding& binding);
// The partner box chose a member: PID_MG and the partner's data taken from that member.
struct PartnerRow {
    qint64 idMg = 0;
    Value name, vorname, handy, anrede, email, gebdatum;
};
void LinkPartner(FormBinding& binding, const PartnerRow& partner);
// On closing: a member not married keeps no partner data.
void ClearPartnerWhenSingle(FormBinding& binding);

// The status protocol: a new line "Am <date> Status auf <status text> geändert".
QString StatusProtocolLine(const QDate& today, const QString& statusText);
// Whether the payment-mode choice is open: only for direct debit.
bool IsDirectDebit(const QString& zahlart);

// The OK rule of the payment data: a member paying by direct debit needs an IBAN. When it
// is missing the message is shown, the payment kind becomes "Ü" (transfer) and the result
// is false (the form stays open).
bool CheckDirectDebitIban(FormBinding& binding);

// TfMitgliedMask.SyncListRow: saves the member the form edits and goes on editing it: posts
// the row (the host's rules run), writes the host's pending changes (`apply`), puts the row
// into edit again. The host's row must be the member `idMg`. False when the post or the
// writing failed (messages shown); the user's input is still in the row then.
bool SyncListRow(FormBinding& binding, qint64 idMg, const std::function<bool()>& apply);

} // namespace qel
