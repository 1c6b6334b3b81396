#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/RowView.h"

#include <QDate>
#include <QString>

#include <optional>

namespace qel {

// The member form's rules on the member row it edits (a view of the row, so that the form's
// editors and the host's rules see every change; no rule shows a message itself).

// The partner's salutation from the member's: one containing "Herr" gives "Frau", one
// containing "Frau" gives "Herr", any other is taken as it is.
QString PartnerSalutation(const QString& anrede);
// The salutation the check box "verheiratet/zusammenlebend" proposes: "Frau" for a member
// "HERR", "Herr" for "FRAU" (ignoring case), otherwise none.
QString ProposedPartnerSalutation(const QString& anrede);

// TfMitgliedMask.ClearPartnerLink: the partner is no member of its own any more: PID_MG
// empty, the partner's name the member's, first name, mobile, e-mail, date of birth and
// wedding date empty, the salutation proposed from the member's.
void ClearPartnerLink(RowView member);
// The partner box chose a member: PID_MG and the partner's data taken from that member.
struct PartnerRow {
    qint64 idMg = 0;
    Value name, vorname, handy, anrede, email, gebdatum;
};
void LinkPartner(RowView member, const PartnerRow& partner);
// On closing: a member not married keeps no partner data.
void ClearPartnerWhenSingle(RowView member);

// The status protocol: a new line "Am <date> Status auf <status text> geändert".
QString StatusProtocolLine(const QDate& today, const QString& statusText);
// Whether the payment-mode choice is open: only for direct debit.
bool IsDirectDebit(const QString& zahlart);

// The OK rule of the payment data: a member paying by direct debit needs an IBAN. When it
// is missing the payment kind becomes "Ü" (transfer) and the message for the user is
// returned (the form shows it and stays open); nothing when the rule holds.
std::optional<QString> CheckDirectDebitIban(RowView member);

} // namespace qel
