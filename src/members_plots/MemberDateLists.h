#pragma once

#include <QDate>
#include <QString>

namespace qel {

class TADBs;
namespace db {
class Database;
}

// The birthday, wedding anniversary, age structure and jubilee lists, each computed into
// temporary tables for the table window and the report module. `idVe` > 0 limits a list to
// that club's members, otherwise all clubs count; archived members never count.

// --- Birthdays (TEMP: VNR, MNR, NAME, VORNAME, GEBDATUM, STRASSE, PLZ, ORT, STATUS, TEL_P, ALT,
// VEREIN, MONAT, DA) ----------------------------------------------------------------------------
struct BirthdayListOptions {
    enum class Period { CurrentMonth, Today, CurrentYear, Range };
    enum class Selection { All, Round5, FromAge, UpToAge, Round10 };

    Period period = Period::CurrentMonth;
    // The range: an empty end takes the other; by months (the months of the two dates) or by
    // day (the birthdays from the first date's day to the second's, across the year's end
    // when the second comes first in the year).
    QDate from;
    QDate to;
    bool dayExact = false;
    bool withoutBirthDate = false;   // "Leere Geburtsdaten mit anzeigen"
    bool spouses = false;
    bool children = false;
    Selection selection = Selection::All;
    int roundFrom = 0;               // bounds of Round5, both included
    int roundTo = 0;
    int age = 0;                     // FromAge / UpToAge
    bool byAge = false;              // sort by club, age, month, day; else club, month, day
};
// Returns the rows listed. The age is the one reached in the business year. Spouses and
// children are listed beside their member (same member number).
int BuildBirthdayList(TADBs& temp, db::Database& database, const BirthdayListOptions& options, int idVe,
                      int businessYear, const QDate& today);

// --- Wedding anniversaries (TEMP: VNR, MNR, NAME, VORNAME, STRASSE, PLZ, ORT, P_NAME, P_VORNAME,
// H_DATUM, P_ANREDE, VEREIN, JAHRE) -------------------------------------------------------------
enum class JubileeChoice { From25Or50In5s, Every5, All, Exactly };
// `choice` From25Or50In5s means 25 years and above in steps of five. Years are counted in the
// calendar year of `today`.
int BuildWeddingList(TADBs& temp, db::Database& database, JubileeChoice choice, int idVe, const QDate& today);

// --- Age structure ------------------------------------------------------------------------------
// TEMP1 (VNR, VEREIN, BEREICH, ANZAHL) per club and age band, TEMPS (BEREICH, ANZAHL, PROZENT)
// over all. A limit 0 is unused; the limits used must ascend, otherwise qel::Error "Die
// Grenzwerte müssen aufsteigend angeordnet sein!". Bands: 0 to the first limit − 1, each limit
// to the next − 1, the last limit and above ("80- ", with a trailing blank).
enum class MemberStatusFilter { All, Active, Passive };
struct AgeStructureResult {
    int members = 0;
};
AgeStructureResult BuildAgeStructure(TADBs& temp, db::Database& database, const int (&limits)[4],
                                     MemberStatusFilter status, int idVe, int businessYear, const QDate& today);
// The band names for the limits, in order (for the dialog and the tests).
QStringList AgeBands(const int (&limits)[4]);

// --- Jubilees (TEMP) ------------------------------------------------------------------------------
// Clubs (VNR, VEREIN, STANDORT, GEGRUENDET, JAHRE; all clubs) by their founding, or members
// (VNR, ID_VE, VEREIN, MNR, NAME, VORNAME, EINTRITT, STATUS, STRASSE, PLZ, ORT, JAHRE) by their
// joining. From25Or50In5s here means 50 years and above in steps of five; Exactly lists
// `years` only.
int BuildJubileeList(TADBs& temp, db::Database& database, bool clubs, JubileeChoice choice, int years, int idVe,
                     const QDate& today);

} // namespace qel
