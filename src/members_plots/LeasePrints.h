#pragma once

#include <QString>

#include <functional>

namespace qel {

class TQELR;

// The lease lists of the payment dates: they read the dates as the lease transfers do
// (ReadPaymentDate, PaymentMonth) and print through the report module. The lease of a parcel
// is YearlyLease; sums add the leases shown.

// Asks for the month of a monthly list: 1..12, 0 when cancelled (TfMonatsdlg in the program).
using LeaseMonthChooser = std::function<int()>;

// "PACHTTERMINLISTE": one row per first payment date and lessor of the current club's parcels
// (all clubs when none), with the sum of their leases, by month and day.
bool Print_PachtzinsTerminliste(TQELR& reports);
// "VE_PACHTZINS_UW": the parcels with lessor and club, by the month and day of the first
// payment date (as numbers), club, lessor and parcel.
bool Print_Pachtzinsueberweisung(TQELR& reports);
// "PACHT_PRO_MONAT": the lease payments due in the month asked (FillMonthlyLeaseList); scope
// "V" only the lessors of the current club's parcels, order "V" (also empty) by club number,
// "Z" by the first payment date. TEMP keeps the rows for the lease transfers; a cancelled
// month leaves TEMP empty and shows nothing.
bool Print_Pachtzinsueberweisung_Monat(TQELR& reports, const QString& scope, const QString& order,
                                       const LeaseMonthChooser& chooseMonth = {});
// "UWLISTE_PACHT": the same rows as the transfer list of the month, by month and lessor.
bool Print_Pacht_UW_Liste(TQELR& reports, const QString& scope, const LeaseMonthChooser& chooseMonth = {});

} // namespace qel
