#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace qel::charges {

// What the member charge computation reads, as plain values. The Firebird implementation
// (FirebirdChargeDataSource) reads them with bound statements and the database's procedures;
// tests drive the computation with a fixture of their own.

// A club's billing settings of a year (T_ABRVORG_VE). Flags are true for "J".
struct ClubBillingSettings {
    bool lvAlsSumme = false;          // LV_ALS_SUMME
    Money sollPflichtstunden;         // SOLL_PFLICHTSTUNDEN
    QString modusPachtzins;           // MODUS_PACHTZINS: F per parcel, P flat price
    Money delp100;                    // DELP100 (read, not used)
    Money limFlaecheLaube;            // LIM_FLAECHE_LAUBE
    bool appendJahr = false;          // APPEND_JAHR
    bool calcGsa = false;             // CALC_GSA
    bool calcGsb = false;             // CALC_GSB
    bool hzWasser = false;            // HZ_WASSER
    bool hzEnergie = false;           // HZ_ENERGIE
    QDate azWasserVon, azWasserBis;   // AZ_WASSER_VON/BIS
    QDate azEnergieVon, azEnergieBis; // AZ_ENERGIE_VON/BIS
    int vorschWasser = 0;             // VORSCH_WASSER (percent)
    int vorschEnergie = 0;            // VORSCH_ENERGIE
    QString vorschModeWasser;         // VORSCH_MODE_WASSER, empty read as "O"
    QString vorschModeEnergie;        // VORSCH_MODE_ENERGIE, empty read as "O"
    QDate azPfstundenVon, azPfstundenBis; // AZ_PFSTUNDEN_VON/BIS
    Money gsaGes;                     // GSA_GES
    QString modusPachtzinsOeff;       // MODUS_PACHTZINS_OEFF: G, P or M
    QString abrmodusLv;               // ABRMODUS_LV, empty read as "D"
};

// The member's data the computation reads (T_MITGL). Flags are true for "J".
struct MemberFacts {
    int idMg = 0;
    QString status;       // A, P, E, V
    bool bbefreit = false;
    bool zbefreit = false;
    bool arbbefreit = false;
    bool unfallv = false;
    bool haftpflichtv = false;
    bool rechtsschutzv = false;
    QString zahlart;
    QString email;
};

// One plot of the member with its land parcel and the plot's arbour insurance of the year.
struct PlotFacts {
    int idPz = 0;
    int idFl = 0;
    int idVp = 0;
    int idVe = 0;
    QString garten;
    QString att;
    QString kl;             // "V": a virtual plot; NULL or anything else: physical
    Money flaeche;          // plot area
    Money lflaeche;         // arbour area
    Money gsa;              // property tax A given by hand
    Money gsb;              // property tax B given by hand
    bool elt = false;
    bool wasser = false;
    QString flurstueck;
    QString teilstueck;
    Money epacht;           // lease per m² of the parcel
    bool gsbPflichtig = false;
    QString gemarkung;      // the parcel's district, empty without parcel
    QString versnr;         // arbour insurance of the year: number and contract date
    QDate abschlussdatum;

    bool isVirtual() const { return kl == QLatin1String("V"); }
};

// Property-tax rates of a district and year; without a row 0, 0, 0, 1, 1.
struct DistrictRates {
    bool found = false;
    Money bodenwert;
    Money hebesatzA;
    Money hebesatzB;
    Money korrekturA = Money::fromInt(1);
    Money korrekturB = Money::fromInt(1);
};

// The detailed arbour-insurance premiums of a plot (P_GET_TAB_LV_VE); all 0 without a row.
struct InsurancePremiums {
    QString hjBeitrag;
    int anzHv = 0;
    int anzHvInv = 0;
    int anzGwHaus = 0;
    Money grundbeitrag, hvBeitrag, hvInvBeitrag, gwBeitrag, glasBeitrag, gesBeitrag;
    int anzZv[4] = {0, 0, 0, 0};
    Money beitragZv[4];
};

// The simple premium of a plot (P_GET_TAB_LV_VE_E); 0 without a row.
struct SimplePremium {
    Money vssumme;
    Money beitrag;
};

// Club-wide sums of a year, computed once per club run.
struct ClubFacts {
    Money parcelArea;         // SUM(FLAECHE) of the club's land parcels
    Money parcelLease;        // SUM(EPACHT*FLAECHE) of the club's land parcels, exact
    Money occupiedArea;       // SUM(FLAECHE) of the occupied physical plots
    Money occupiedLease;      // SUM(P.FLAECHE*F.EPACHT) of the occupied physical plots, exact
    int occupiedPlots = 0;    // occupied physical plots
    int membersWithPlots = 0; // members holding a physical plot
    Money gsaOccupiedSum;     // computed tax A of the occupied plots (P_GET_TAB_GSA)
};

// Work hours of a member in a period.
struct WorkHours {
    Money done;     // all hours of the period
    Money open;     // hours of the period not yet billed
};

class ChargeDataSource {
public:
    virtual ~ChargeDataSource() = default;

    virtual std::optional<ClubBillingSettings> clubSettings(int idVe, int year) = 0;
    virtual MemberFacts member(int idMg) = 0;
    // Every plot of the member, virtual ones included, in the plots' order.
    virtual std::vector<PlotFacts> plots(int idMg, int year) = 0;
    // EBETRAG of the member's row of the cost type and year without plot; empty without one.
    virtual std::optional<Money> memberPrice(int idMg, int ka, int year) = 0;
    // DA of the member's first row of the cost type and year, else the club preset's; may be empty.
    virtual QString memberDa(int idMg, int ka, int year) = 0;
    virtual QString presetDa(int idVe, int ka, int year) = 0;
    virtual QString presetText(int idVe, int ka, int year) = 0;
    // The unit of a cost type of the member level (T_KOST_ART, BEZUG M).
    virtual QString costTypeUnit(int ka) = 0;
    // P_GET_ANZ_ZEITUNGEN(club, year, member, 'J').
    virtual int newspaperCount(int idVe, int year, int idMg) = 0;
    // The open amount of the member's earlier invoices (P_GET_TAB_OPOS_VE).
    virtual Money openAmount(int idVe, int year, int idMg) = 0;
    virtual ClubFacts clubFacts(int idVe, int year, const ClubBillingSettings& settings) = 0;
    virtual DistrictRates districtRates(const QString& gemarkung, int year) = 0;
    virtual InsurancePremiums insurancePremiums(int idVe, int year, int idPz) = 0;
    virtual SimplePremium simplePremium(int idVe, int year, int idPz) = 0;
    // Work hours of the period from..to (both valid), or of the year when they are not.
    virtual WorkHours workHours(int idMg, const QDate& from, const QDate& to, int year) = 0;
};

} // namespace qel::charges
