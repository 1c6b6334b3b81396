/*
 * Spells out the columns of the member table once as shared string constants, plus the list All of
 * every column in table order. Each constant is an inline variable, so every translation unit that
 * includes this header uses the same object.
 */
#pragma once

#include <QString>
#include <QStringList>

// The columns of the member table T_MITGL (schema/main/400_members.sql), spelled once: logic and
// forms name a member's fields through these constants. A test checks them against the table.
namespace qel::MemberFields {

// Member key: MemberListData draws it with NextMemberId as soon as a row is inserted, before the
// first save.
inline const QString ID_MG = QStringLiteral("ID_MG");
// Set on insert to the current club when that club's id is greater than 0; before a save, a new or
// changed value is checked for an existing club.
inline const QString ID_VE = QStringLiteral("ID_VE");
// Filled at save only for new rows left empty while automatic numbering is on; a number typed in
// stays as typed.
inline const QString MNR = QStringLiteral("MNR");
inline const QString ANREDE = QStringLiteral("ANREDE");
inline const QString NAME = QStringLiteral("NAME");
inline const QString VORNAME = QStringLiteral("VORNAME");
inline const QString STRASSE = QStringLiteral("STRASSE");
inline const QString PLZ = QStringLiteral("PLZ");
inline const QString ORT = QStringLiteral("ORT");
inline const QString LKZ = QStringLiteral("LKZ");
inline const QString TEL_P = QStringLiteral("TEL_P");
inline const QString TEL_D = QStringLiteral("TEL_D");
inline const QString FAX = QStringLiteral("FAX");
inline const QString TEL_FUNK = QStringLiteral("TEL_FUNK");
inline const QString EMAIL = QStringLiteral("EMAIL");
inline const QString BERUF = QStringLiteral("BERUF");
inline const QString GEBDATUM = QStringLiteral("GEBDATUM");
// Stored upper-case and trimmed, blank as null; new members start with "A", and "V" may be held by
// one member of a club only.
inline const QString STATUS = QStringLiteral("STATUS");
// "J" marks an archived member, compared without regard to case or surrounding blanks; new members
// get "N", and the first delete sets "J".
inline const QString ARCHIVSATZ = QStringLiteral("ARCHIVSATZ");
inline const QString ZAHLART = QStringLiteral("ZAHLART");
// Only the first character of the configured mode is stored for a new member.
inline const QString ZAHLUNGSMODUS = QStringLiteral("ZAHLUNGSMODUS");
inline const QString BEMERKUNG = QStringLiteral("BEMERKUNG");
inline const QString SEPA_DATUM = QStringLiteral("SEPA_DATUM");
inline const QString MANDATS_REF = QStringLiteral("MANDATS_REF");
inline const QString KTO_INHABER = QStringLiteral("KTO_INHABER");
inline const QString BANK = QStringLiteral("BANK");
// Together with KTO, the input from which the IBAN of a marked member is computed; rows missing
// either are skipped.
inline const QString BLZ = QStringLiteral("BLZ");
inline const QString KTO = QStringLiteral("KTO");
// When empty, it is looked up from BLZ and stored only if the resulting IBAN passes the check.
inline const QString BIC = QStringLiteral("BIC");
// Stored normalized without blanks; the bulk computation overwrites it only with an IBAN that
// passes the check.
inline const QString IBAN = QStringLiteral("IBAN");
// These three insurance columns take the configured defaults when a member is inserted.
inline const QString HAFTPFLICHTV = QStringLiteral("HAFTPFLICHTV");
inline const QString UNFALLV = QStringLiteral("UNFALLV");
inline const QString RECHTSSCHUTZV = QStringLiteral("RECHTSSCHUTZV");
inline const QString UGRUPPE = QStringLiteral("UGRUPPE");
inline const QString AUSTRITT = QStringLiteral("AUSTRITT");
inline const QString AUSTRITTSGRUND = QStringLiteral("AUSTRITTSGRUND");
inline const QString AUFNANTRAG = QStringLiteral("AUFNANTRAG");
inline const QString EINTRITT = QStringLiteral("EINTRITT");
inline const QString GARTANTRAG = QStringLiteral("GARTANTRAG");
inline const QString PACHTVERTRAG = QStringLiteral("PACHTVERTRAG");
inline const QString GORDNUNGERHALTEN = QStringLiteral("GORDNUNGERHALTEN");
inline const QString SATZUNGERHALTEN = QStringLiteral("SATZUNGERHALTEN");
inline const QString SOZIALLAGE = QStringLiteral("SOZIALLAGE");
inline const QString HANDWERKE = QStringLiteral("HANDWERKE");
inline const QString INTERESSENT = QStringLiteral("INTERESSENT");
inline const QString HOBBY = QStringLiteral("HOBBY");
inline const QString KREISVORSTND = QStringLiteral("KREISVORSTND");
// New members get "N".
inline const QString BBEFREIT = QStringLiteral("BBEFREIT");
inline const QString F1 = QStringLiteral("F1");
inline const QString F2 = QStringLiteral("F2");
inline const QString F3 = QStringLiteral("F3");
inline const QString F4 = QStringLiteral("F4");
inline const QString VERHEIRATET = QStringLiteral("VERHEIRATET");
inline const QString P_ANREDE = QStringLiteral("P_ANREDE");
inline const QString P_NAME = QStringLiteral("P_NAME");
inline const QString P_VORNAME = QStringLiteral("P_VORNAME");
inline const QString P_GEBDATUM = QStringLiteral("P_GEBDATUM");
inline const QString P_HANDY = QStringLiteral("P_HANDY");
inline const QString P_EMAIL = QStringLiteral("P_EMAIL");
inline const QString H_DATUM = QStringLiteral("H_DATUM");
inline const QString P_MITPACHT = QStringLiteral("P_MITPACHT");
inline const QString PID_MG = QStringLiteral("PID_MG");
inline const QString ZBNR3 = QStringLiteral("ZBNR3");
inline const QString ZBEFREIT = QStringLiteral("ZBEFREIT");
inline const QString ARBBEFREIT = QStringLiteral("ARBBEFREIT");
inline const QString ARBBEFR_TEXT = QStringLiteral("ARBBEFR_TEXT");
// Adding a column means adding both a constant here and an entry in All, at its place in the
// table's order.
inline const QString MNR_AUTO = QStringLiteral("MNR_AUTO");

// Every column above, in the table's order.
inline const QStringList All = {
    ID_MG, ID_VE, MNR, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, LKZ, TEL_P, TEL_D, FAX, TEL_FUNK, EMAIL, BERUF,
    GEBDATUM, STATUS, ARCHIVSATZ, ZAHLART, ZAHLUNGSMODUS, BEMERKUNG, SEPA_DATUM, MANDATS_REF, KTO_INHABER,
    BANK, BLZ, KTO, BIC, IBAN, HAFTPFLICHTV, UNFALLV, RECHTSSCHUTZV, UGRUPPE, AUSTRITT, AUSTRITTSGRUND,
    AUFNANTRAG, EINTRITT, GARTANTRAG, PACHTVERTRAG, GORDNUNGERHALTEN, SATZUNGERHALTEN, SOZIALLAGE,
    HANDWERKE, INTERESSENT, HOBBY, KREISVORSTND, BBEFREIT, F1, F2, F3, F4, VERHEIRATET, P_ANREDE, P_NAME,
    P_VORNAME, P_GEBDATUM, P_HANDY, P_EMAIL, H_DATUM, P_MITPACHT, PID_MG, ZBNR3, ZBEFREIT, ARBBEFREIT,
    ARBBEFR_TEXT, MNR_AUTO,
};

} // namespace qel::MemberFields
