#pragma once

#include "billing/ChargeRunRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qel {

namespace db { class Database; class Transaction; }

// The club's charges towards the federation (T_VE_SOLL, BEZUG "V"): one row per cost type and
// year, computed from the federation's billing settings and prices and from the club's members,
// plots, land parcels and garden-house insurances. The lease (5000) becomes one row per land
// parcel of the club.

// A line of the calculation protocol.
using ProtocolWriter = std::function<void(const QString& line)>;

// What computing one row gave.
struct ClubChargeOutcome {
    bool ok = true;       // false: the run must stop (missing settings, a refused cost type)
    bool written = false; // the row (or its lease rows) was written
    bool amounted = false;  // what was written comes to an amount other than 0
    QStringList errors;   // German messages for the user
    QStringList notes;    // information for the user (the flat-lease note once per parcel)
};

// The attachment lock: text the user ended with "***" stays, everything after it goes; an
// attachment without "***" becomes empty.
QString LockedAttachment(const QString& anhang);

// What a run whose rows all came to 0 tells the user: the clubs' member counts belong in the
// rows through the clubs' billing basis instead.
QString AllZeroNotice(int rows, int clubs);

// CalcVESoll: computes the club charge row `idSoll` with the prices of federation `idVb` and
// writes it in the caller's transaction. A row that carries an invoice number is never changed
// (ok, nothing written). Missing billing settings leave the row untouched and stop the run; a
// cost type the computation does not know is written with the preset values and stops the run.
// `currency` is the currency setting (ACTCURR): with "EUR" the computed property tax of the
// plots (4000, 4100) is divided by 1.95583, as in the member charges.
ClubChargeOutcome CalcVESoll(db::Transaction& transaction, qint64 idSoll, int idVb,
                             const ProtocolWriter& protocol = {}, const QString& currency = QStringLiteral("EUR"));

// What a run over many rows or clubs gave.
struct ClubChargeRunResult {
    int clubs = 0;       // clubs worked
    int rows = 0;        // rows written
    int amounted = 0;    // rows written with an amount other than 0
    bool stopped = false;   // a row stopped the run (its messages are in errors)
    bool cancelled = false; // the user cancelled between clubs
    QStringList errors;
    QStringList notes;
    QString summary() const;
    // Every row written came to 0: the clubs' members and plots are not kept in this database
    // (a federation office keeps member counts), so the run computed nothing to bill.
    bool allZero() const { return rows > 0 && amounted == 0; }
};

// Called after each club with the clubs done and their number; false cancels after the club.
using ClubRunProgress = std::function<bool(int done, int total)>;

// The federation's recomputation over all clubs of the year: every row of each club (also
// invoiced ones are offered; CalcVESoll leaves them), or with `costTypes` given only the open
// rows of those cost types, cost type by cost type. Each club is written in a transaction of its
// own; a stop keeps what was computed before it, a database error keeps the clubs before it.
// The run is recorded while it runs (ChargeRunMark, kind Clubs, as `seat`): one that does not
// get through all clubs stays recorded as cut off, and the federation's invoice run of the year
// refuses until a complete run has cleared it; while it runs another seat cannot start it.
ClubChargeRunResult RecomputeAllClubs(db::Database& database, int year, const QList<int>& costTypes,
                                      const ProtocolWriter& protocol = {}, const ClubRunProgress& progress = {},
                                      const QString& currency = QStringLiteral("EUR"), const RunSeat& seat = ThisSeat());

// The club form's recomputation of the given rows (marked or shown), in the order given, in one
// transaction; a stop keeps the rows computed before it.
ClubChargeRunResult RecomputeClubRows(db::Database& database, const QList<qint64>& idSolls,
                                      const ProtocolWriter& protocol = {}, const QString& currency = QStringLiteral("EUR"));

// Deletes the uninvoiced club rows (every BEZUG) of the year and cost types at all clubs, or
// with `levyGroup` given only at the clubs whose comma-separated UGRUPPE holds that group as an
// item (P_LIST_HAS_ITEM). Returns the rows deleted.
int DeleteOpenClubCharges(db::Transaction& transaction, int year, const QList<int>& costTypes,
                          const QString& levyGroup = {});

} // namespace qel
