#pragma once

namespace qel {

class TADBs;
class TQELR;

// "Serienmail": the recipients of the address list (TRECH) without an e-mail address, copied
// into TEMPD to be shown; their number.
int CollectRecipientsWithoutEmail(TADBs& temp);
// Removes them from the address list.
void RemoveRecipientsWithoutEmail(TADBs& temp);

// Print_Mailempfaenger: the recipient list ("MAIL_EMPFAENGER") over TEMP, each name, club
// number and address once, by club number and name.
void Print_Mailempfaenger(TQELR& reports, TADBs& temp);

} // namespace qel
