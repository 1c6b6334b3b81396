#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/InvoiceRunPlan.h"
#include "foundation/app/RunLock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }

// The charge runs that commit what they computed as they go, member by member or club by
// club: a run cut off halfway (the program killed, the connection lost) leaves some rows
// computed and the rest as they were. Each such run records that it runs (table
// T_SOLL_LAEUFE), with its seat, and removes the record once it has gone through. While it
// runs its seat holds the run's lock row (T_SOLL_LAUF_SPERREN) in a transaction of its own,
// which the server lets go of when the seat ends, however it ends; the others try the lock
// without waiting, so that every login sees alike whether the run goes on. A record whose
// lock is free tells of a run cut off, which the start and the club form report and which
// invoicing the same charges refuses until a complete run has cleared it.
enum class ChargeRunKind {
    Members, // the member charges of one club (T_MG_SOLL)
    Clubs,   // the federation's charges of its clubs (T_VE_SOLL, BEZUG 'V'), all clubs at once
};

// Who runs: this computer and the program's user.
struct RunSeat {
    QString computer;
    QString user;
};
// This computer (its host name) with the given user; the login name when none is given.
RunSeat ThisSeat(const QString& user = {});

struct ChargeRunRecord {
    qint64 id = 0;
    ChargeRunKind kind = ChargeRunKind::Members;
    int idVe = 0;         // the club; 0 for the federation's run over all clubs
    int year = 0;
    QList<int> costTypes; // empty: all cost types
    QString computer;
    QString user;
    QDateTime started;    // server time
    QDateTime lastCommit; // when it last committed what it computed (server time)
    bool running = false; // its seat holds its lock: the run goes on (at this seat too)
    QString clubName;
};

// "Die Sollstellungen von <Verein> <Jahr> werden gerade an <Rechner> (<Benutzer>, seit <Uhrzeit>) berechnet."
QString RunningRunMessage(const ChargeRunRecord& run);
// "Die Sollstellungsberechnung für <Verein> <Jahr> wurde am <Datum> um <Uhrzeit> abgebrochen; bitte erst wiederholen."
QString CutOffRunMessage(const ChargeRunRecord& run);

// The recorded runs (going on or cut off) of a kind, optionally of one club, ordered by club,
// year and start. A run that ends while it is asked about is left out.
QList<ChargeRunRecord> ReadChargeRuns(db::Database& database, std::optional<ChargeRunKind> kind = std::nullopt,
                                      std::optional<int> idVe = std::nullopt);
// The messages of the runs that were cut off (CutOffRunMessage), of one club (its member charge
// runs; 0: the federation's runs over its clubs) or of all.
QStringList CutOffRunMessages(db::Database& database, std::optional<int> idVe = std::nullopt);

// Before an invoice run: the charges it would invoice (the members' of club `idVe`, or with
// InvoiceLevel::Club the clubs', of the year or up to it) must not be half computed. Throws
// qel::Error with RunningRunMessage when a run over them goes on at another seat, and with
// CutOffRunMessage when one was cut off.
void CheckChargesComputedWhole(db::Database& database, InvoiceLevel level, int idVe, int year, ChargeScope scope);
// The same before the given charges (ID_SOLL of T_MG_SOLL, or of T_VE_SOLL with InvoiceLevel::Club)
// are invoiced by key, as the member and club forms' commands do: the open ones among them must
// not belong to a club and year whose charges are half computed.
void CheckChargesComputedWhole(db::Database& database, InvoiceLevel level, const QList<qint64>& charges);

// A run being recorded: the constructor takes the run's lock and records it (committed at once,
// so that other seats see it) and refuses with qel::Error (RunningRunMessage) when the same run
// (kind, club, year) goes on at another seat, recording nothing then; of two seats starting it
// at the same moment one runs. A record cut off before is no hindrance: the new run is what
// makes it good. noteCommit() is called in each transaction that commits the run's work (none
// of them touches the lock); complete() when it went through, which removes its record and
// those of the cut-off runs over the same club and year whose cost types it computed too, in
// the commit that lets go of the lock. A run that ends otherwise (cancelled, stopped, a
// failure) stays recorded as cut off at that moment and lets go of the lock.
class ChargeRunMark {
public:
    ChargeRunMark(db::Database& database, ChargeRunKind kind, int idVe, int year, const QList<int>& costTypes,
                  const RunSeat& seat);
    ~ChargeRunMark();
    ChargeRunMark(const ChargeRunMark&) = delete;
    ChargeRunMark& operator=(const ChargeRunMark&) = delete;

    void noteCommit(db::Transaction& transaction);
    void complete();
    qint64 id() const { return m_id; }

private:
    // Records the run under its claim on kind, club and year (see the constructor).
    void claim(const RunSeat& seat);

    db::Database& m_database;
    ChargeRunKind m_kind;
    int m_idVe;
    int m_year;
    QList<int> m_costTypes;
    HeldRunLock m_lock; // holds the lock row while the run goes on
    qint64 m_id = 0;
    bool m_ended = false;
};

} // namespace qel
