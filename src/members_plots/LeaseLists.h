#pragma once

#include <QString>

namespace qel {

namespace db { class Database; }
class TADBs;

// The data of the lease and lessor lists, filled into tables of the temporary database for
// the report module (and for the lease transfers, which read the monthly list).

enum class LeaseListOrder {
    Club,       // by club number ("V")
    FirstDate,  // by the first payment date ("Z")
};

// The lease payments of a month (1..12) into TEMP: one row per land parcel with a payment
// date in that month, with the lessor's VPNR, ANREDE, NAME, ZUSATZ, VORNAME, STRASSE, PLZ,
// ORT, TEL, MIETERNR, VERWENDUNG, BIC, IBAN, M1, BANK, BLZ, KTO, M2, BGEBUEHR, every parcel
// column (ZUSATZ of the parcel as ZUSATZ_1), the yearly lease BETRAG (YearlyLease), what of it
// is paid in the month ZAHLBETRAG (LeaseInstalment) and the club's VEREIN and VNR; M1 and M2 are the months of the parcel's two payment dates
// (PaymentMonth). With `lessorsOfClub` above 0 only lessors who lease a parcel to that club
// (with all their parcels). Ordered by M1, VPNR, VEREIN. Returns the number of rows.
int FillMonthlyLeaseList(TADBs& temp, db::Database& database, int month, int lessorsOfClub,
                         LeaseListOrder order = LeaseListOrder::Club);

// The lessees of a lessor into TEMP: every plot on the lessor's parcels with its club and
// leaseholder (VEREIN, VNR, NAME, VORNAME, STRASSE, PLZ, ORT, FLURSTUECK, TEILSTUECK, GARTEN,
// ATT, ID_VE, ID_MG, NAMEV, VORNAMEV), ordered by club, plot and plot suffix.
int FillLesseeList(TADBs& temp, db::Database& database, qint64 idVp);

// The lessee list of TEMP as a table to read (TEMP1): VERPAECHTER, VEREIN, GARTEN, PAECHTER,
// ANSCHRIFT and FLURSTUECK, each joined from its parts with blanks.
int BuildLesseeTable(TADBs& temp);

} // namespace qel
