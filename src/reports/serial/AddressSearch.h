#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace qel {

namespace db { class Database; }
class TADBs;

// Whose addresses a serial letter goes to: members, lessors or the clubs' contact persons.
enum class AddressMode { Members, Lessors, Contacts };

// The mode's letter ("M", "V", "A"): the layout name of the address grid.
QString AddressModeLetter(AddressMode mode);

// The criteria of "Adressen suchen" as the user typed them. Empty fields do not restrict.
struct AddressSearch {
    AddressMode mode = AddressMode::Members;
    // Prefix filters, regardless of case: members all four, lessors name and first name.
    QString name;
    QString firstName;
    QString postCode;
    QString place;
    // Members only.
    QString memberNumber;        // "MNR:", a whole number
    QString function;            // "Funktion:"
    bool activeFunctionOnly = false;
    QString status;              // "Mitgl.-Status:", one letter
    QString area;                // "Bereich (Parzellen):", the plot's area regardless of case
    QString waterMeterYear;      // "WZ:": an active water meter valid until that year
    QString electricityMeterYear; // "EZ:"
    bool directDebitOnly = false;
    // Members and contact persons.
    bool includeInvoiceSums = false;
    // "Vereinsbezogen" with "von VNR:" / "bis VNR:" (empty: from "0", to "999999").
    bool clubRange = false;
    QString clubFrom;
    QString clubTo;
    bool appendToPrevious = false;
    bool removeDuplicates = false;
};

// The temporary tables of the search: TRECH is the address list shown and exported; TEMP,
// TEMPA, FTEMP, TEMP_AKTIV, FFTEMP_V, FFTEMP_M, TEMP1 and TEMP_RES hold the steps on the way.
inline constexpr char AddressListTable[] = "TRECH";

// Runs the search into TRECH and returns its row count. TRECH's columns: VNR, BANREDE,
// ANREDE, MNR, NAME, VORNAME, STRASSE, PLZ, ORT, EMAIL, ID_MG, ID_VE, DELEGIERTE,
// ZAHLUNGSMODUS, ZAHLART, BEREICH, GARTEN, ATT, ID_VE_1 (the club of the free fields),
// VF1-VF4, MF1-MF4, BIC, IBAN, GLAEUBIGER_ID, with invoice sums RESUMME, LASTSCHRIFT,
// OSUMME, and last SEL (0). Every criterion reaches the statements as a bound value.
// Throws qel::Error (member number or year no number) and the database's errors; a failed
// search leaves no TRECH.
int SearchAddresses(db::Database& database, TADBs& temp, const AddressSearch& search, int businessYear);

// A member's plots as GARTEN shows them: each garden number without trailing blanks, its
// addition after ", " when there is one, joined by ", " ({12, ""}, {13, "a"}: "12, 13, a").
QString JoinedPlots(const std::vector<std::pair<QString, QString>>& plots);

// The name fields' prefix match: the value begins with the typed text regardless of case
// (umlauts included); "%", "_" and quotes are plain characters. An empty text matches all.
bool MatchesPrefix(const QString& value, const QString& typed);

// DELEGIERTE: the quota per started hundred of active members ("DELP100" 2, 250 active: 6).
qint64 StartedHundreds(qint64 activeMembers);

} // namespace qel
