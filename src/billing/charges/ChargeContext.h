#pragma once

#include "billing/charges/ChargeDataSource.h"
#include "billing/charges/ChargeRecord.h"
#include "billing/charges/ChargeWriter.h"

#include <QString>

#include <functional>

namespace qel::charges {

// The stored charge row a computation starts from (T_MG_SOLL with the cost type's kind).
struct ChargeRow {
    int idSoll = 0;
    int idMg = 0;
    int idKa = 0;
    int jahr = 0;
    int idPz = 0;
    QString me;
    QString anhang;         // as read by a run: only an attachment with a locked part ("***")
    QString typ;            // "P" computed by id, "U" the club's own cost type
    QString berechnungsart; // calculation kind of a club's own cost type
    Money ebetrag;
    Money bmenge;
    QString text;
    QString renr;           // invoice number; set: the row is invoiced
    QString da;             // print the attachment: "J"/"N"
    QString znummer;        // meter of a consumption row, code of a work-hour row

    bool isOpen() const { return renr.trimmed().isEmpty(); }
};

// The result of computing one row.
struct RowOutcome {
    bool ok = true;       // false: the run stops
    QString message;      // why it stops (German, for the user)
    // Set (with ok false): a question the computation needs answered before it can go on. The
    // run takes the member's rows back, asks it through MediaChargeCalculator::ask while it
    // holds no transaction open, and on "Ja" computes the member again.
    QString question;
};

// What every kind of charge works with while one row is computed.
struct ChargeContext {
    ChargeDataSource& data;
    ChargeWriter& writer;
    std::function<void(const QString&)> protocol;
    const ClubBillingSettings& settings;
    const MemberFacts& member;
    const ChargeRow& row;
    ChargeRecord& record;
    int idVe = 0;
    QString currency;           // ACTCURR: "EUR" divides computed property tax by 1.95583
    QString energyUnit;         // " kWh" or the unit of cost type 8300, with a leading blank
    QString waterUnit;          // " m³" or the unit of cost type 9300, with a leading blank

    void log(const QString& line) const { if (protocol) protocol(line); }
    // GetMGSollPreis: the member's price of the cost type and year, 0 with a protocol line
    // when it is missing or 0.
    Money memberPrice(int ka) const;
};

// The German number texts of the protocol and the attachments: "0.00" gives 2 decimals
// without grouping, ",0.00" with grouping; the decimal comma as the user reads it.
QString fmt(Money value, int decimals);
QString fmtGrouped(Money value, int decimals);

// Kinds of charges, each ending in its writes.
RowOutcome computeContribution(ChargeContext& c);        // 1000..1220
RowOutcome computePersonalInsurance(ChargeContext& c);   // 1300, 2300, 2000, 2200, 2400
RowOutcome computeAreaLevy(ChargeContext& c);            // 6000
RowOutcome computeNewspapers(ChargeContext& c);          // 6100
RowOutcome computeOpenItems(ChargeContext& c);           // 7000
RowOutcome computeOwnCostType(ChargeContext& c);         // the club's own cost types
RowOutcome computeLease(ChargeContext& c);               // 5000
RowOutcome computePublicAreaLease(ChargeContext& c);     // 5200
RowOutcome computePropertyTax(ChargeContext& c);         // 4000, 4050, 4100
RowOutcome computeArbourInsurance(ChargeContext& c);     // 2500..2573
RowOutcome computeWorkHours(ChargeContext& c);           // 6300, 6400

// Property tax of one plot as the computation and P_GET_TAB_GSA/B compute it, before the
// currency divisor: A = Int(area × 0.54) × 6 / 1000 × rate A / 100 × factor A;
// B = Int(area × land value / 100) × rate B / 100 × factor B. With `euro` the result is
// divided by 1.95583. Kept to four decimals.
Money ComputedTaxA(Money area, const DistrictRates& rates, bool euro);
Money ComputedTaxB(Money area, const DistrictRates& rates, bool euro);

} // namespace qel::charges
