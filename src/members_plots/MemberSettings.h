#pragma once

#include <QString>

namespace qel {

class TStorage;

// The settings the member list and form read when they are created (section QEL). A setting
// the store does not hold (not registered, no store) has its registered default.
struct MemberSettings {
    bool history = false;          // MPJOURNALE: write the change journal
    QString unfallJa = QStringLiteral("N");        // UNFALL_JA as "J"/"N": new member's accident insurance
    QString haftpflichtJa = QStringLiteral("N");   // HAFTPFLICHT_JA
    QString rechtsschutzJa = QStringLiteral("N");  // RECHTSSCHUTZ_JA
    QString zahlart;                                // ZAHLART: payment kind of new members
    QString zahlmodus = QStringLiteral("J");       // ZAHLMODUS
    bool autoMnr = true;           // AUTOMNR: new members get the next member number
    bool checkMnr = false;         // CHECK_MNR: warn about a member number taken in the club
    bool statusProto = false;      // STATUSPROTO: a click into the status box notes the date
    bool ohneReKopf = false;       // OHNEREKOPF: invoices without header

    static MemberSettings read(const TStorage* vars);
};

} // namespace qel
