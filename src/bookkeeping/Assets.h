#pragma once

#include "bookkeeping/Depreciation.h"
#include "foundation/core/Money.h"

#include <QDate>
#include <QString>

#include <functional>

namespace qel {

namespace db { class Database; class Transaction; }
class TStorage;
struct BookingEnvironment;

// One row of the fixed-asset register T_ANLAGEN (one asset in one register year).
struct Asset {
    int ID_ANL = 0;
    int JAHR = 0;
    int ANLNR = 0;
    QString INVENTARNR;
    QString TEXT;
    QString BELEG;
    QDate DATUM;
    QString TYP = QStringLiteral("H");
    Money BETRAG;
    QString STCODE;
    QString KONTO;
    QString GELDKONTO;
    Money SALDO;
    Money AWERT;
    QDate ADATUM;
    QString ABSCHREIBART = QStringLiteral("L");
    int NUTZDAUER = 1;
    Money PROZENT;
    Money EWERT;
    bool DNACHZ = false;
    int RESTDAUER = 0;
    int ANJAHR = 0;
    int ID_BUCH = 0;
    QString BEREICH = QStringLiteral("I");
    QString AART;
    QString HJREGEL;
};

// The bookkeeping settings the register books with (section FIBU).
struct AssetSettings {
    QString neutral = QStringLiteral("1400");             // FKNEUT: counter account of asset bookings
    QString depreciationIdeal = QStringLiteral("2500");   // FKABS
    QString depreciationAssets = QStringLiteral("4800");  // FKABSV
    QString residualIdeal = QStringLiteral("2510");       // FKRBUCH
    QString residualAssets = QStringLiteral("4810");      // FKRBUCHV
    QString previousYears = QStringLiteral("1900");       // FKDVJ: items of previous years
    Money gwg = Money::fromInt(800);                      // GWG: net limit of low-value assets
    Money gwgVatPercent = Money::fromInt(19);             // GWGMWSTPROZ
    bool grossOn = true;                                  // BRUTTOON

    static AssetSettings read(const TStorage& settings);
    // FKABS for the ideal sphere ("I"), FKABSV otherwise.
    QString depreciationAccount(const Asset& asset) const;
    // FKRBUCH for the ideal sphere, FKRBUCHV otherwise.
    QString residualAccount(const Asset& asset) const;
    // The low-value limit the acquisition value is compared with (gross when amounts are).
    Money gwgLimit() const;
};

// Derived states of a row.
bool AnlageGebucht(const Asset& asset);
bool AfAGebucht(const Asset& asset);
bool ImAnschaffungsjahr(const Asset& asset, int businessYear);
bool AnlageVerkauft(const Asset& asset);

// The schedule basis of a row.
DepreciationBasis BasisOf(const Asset& asset);

// --- Rows -------------------------------------------------------------------------------------
int NextAssetKey(db::Transaction& transaction);
// Throws when the row is gone ("Die Anlage ist nicht mehr vorhanden.").
Asset ReadAsset(db::Transaction& transaction, int idAnl);
// Writes the row: an update by ID_ANL, an insert when there is none.
void WriteAsset(db::Transaction& transaction, const Asset& asset);

// --- Asset numbers (main database) ------------------------------------------------------------
// The number the counter of the federation or of the club gives next (a proposal).
int GetNextANLNR(db::Transaction& mainTransaction, bool federation, int club);
// Raises the counter and returns the new number, in the caller's transaction.
int IncANLNR(db::Transaction& mainTransaction, bool federation, int club);

// --- Bookings ---------------------------------------------------------------------------------
// Deletes every booking of asset number `nr` that involves the neutral account.
void DelAfaByLfd(db::Transaction& transaction, int nr, const QString& neutral);
// True when a booking of the asset lies in a locked year.
bool HasBookingsInLockedYear(db::Transaction& transaction, int anlnr);

// The initial booking of the row in `year`, in the caller's transaction: an earlier initial
// booking of the row is deleted first; the net value is booked on the asset account against
// its money account (the account of previous-year items for an asset that existed before),
// with VAT liability and a tax code the input tax as a second booking of the same voucher;
// the row gets ANJAHR and SALDO. With `asLowValue` the row becomes a one-year asset at memo
// value 0 and its whole value is written off in the same transaction.
void BookAcquisition(db::Transaction& transaction, Asset& asset, int year, const BookingEnvironment& environment,
                     const AssetSettings& settings, bool asLowValue);

// Why a depreciation cannot be booked (the message), empty when it can.
QString DepreciationRefusal(const Asset& asset, const AssetSettings& settings);
// The largest depreciation the asset takes: its book value down to the memo value (0 when it
// is there already).
Money LargestDepreciation(const Asset& asset);
// Why `amount` cannot be booked as the asset's depreciation (0,00, which books nothing; below
// 0,01 or above the largest, which the message names), empty when it can.
QString DepreciationAmountRefusal(const Asset& asset, Money amount);
// The depreciation of `year` the schedule proposes: the book value minus the value on
// 1 January of the next year; the whole book value for a low-value asset. Never below 0 nor
// above LargestDepreciation.
Money ProposedDepreciation(const Asset& asset, int year, bool lowValue);
// Throws "Konto … existiert in … nicht." for the asset account, the neutral account and the
// depreciation account, in that order.
void CheckDepreciationAccounts(db::Transaction& transaction, const Asset& asset, int year, const AssetSettings& settings);
// The depreciation pair of `year` (asset account and depreciation account, both against the
// neutral account, dated 31 December) and the row's ID_BUCH, SALDO and RESTDAUER, together.
// An amount DepreciationAmountRefusal refuses is refused with its message.
void BookDepreciation(db::Transaction& transaction, Asset& asset, int year, Money amount,
                      const BookingEnvironment& environment, const AssetSettings& settings);
// Removes the depreciation of `year` and gives SALDO and RESTDAUER back exactly what it removed.
// Refused while a later year holds depreciation of the asset. False when there was none.
bool DeleteDepreciation(db::Transaction& transaction, Asset& asset, int year);

// One booking row of a disposal: `amount` on `account` against `counterAccount`.
struct DisposalRow {
    QString account;
    QString text;
    Money amount;
    QString counterAccount;
};
struct Disposal {
    QDate date;
    DisposalRow writeOff; // the book value off the asset account
    DisposalRow proRata;  // the depreciation up to the date
    DisposalRow residual; // the value at the date to the residual-value account
};
// The three rows as the disposal dialog first shows them for a date.
Disposal ProposeDisposal(const Asset& asset, const QDate& date, const AssetSettings& settings);
// Recomputes the amounts for another date; accounts and texts stay.
void SetDisposalDate(Disposal& disposal, const Asset& asset, const QDate& date);
// Books the three rows in one transaction; the row gets SALDO 0 and TYP "V". A date before
// the acquisition is refused ("Verkaufsdatum vor Anschaffungsdatum!").
void BookDisposal(db::Transaction& transaction, Asset& asset, int year, const Disposal& disposal,
                  const BookingEnvironment& environment);

// Deletes the row with all its bookings.
void DeleteAsset(db::Transaction& transaction, const Asset& asset, const AssetSettings& settings);

} // namespace qel
