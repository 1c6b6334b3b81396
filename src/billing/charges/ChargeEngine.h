#pragma once

#include "billing/ChargeRunRecords.h"
#include "billing/charges/ChargeContext.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>

namespace qel::db { class Database; class Transaction; }

namespace qel::charges {

// The member charge computation (CalcMGSoll): recomputes a member's target charges
// (T_MG_SOLL) from the club's prices and billing settings and the member's data, plots,
// parcels, insurances, work hours and meter readings.
//
// Entry points for the windows (member form, club form):
//   RecomputeMemberCharges     the given charge rows of one member;
//   RecomputeClubCharges       every row of the year of every member of the club that is not
//                              archived, or only the open rows of chosen cost types;
//   RecomputeOpenMemberCharges every open row of a member, earlier years included.
// Each member's rows are computed and written in one transaction of their own. Invoiced rows
// (RENR set) are never recomputed or changed; running twice gives the same rows. The
// explanation of every amount goes to the protocol (ChargeRunOptions::protocol); the caller
// resets the protocol file before a run when it wants to.
//
// A run stops at an error the user must mend first (no billing settings for the club and
// year, a cost type that cannot be computed): ChargeRunResult::message holds the German text
// and the member's rows computed so far are not written. A database error while one member is
// written rolls back that member's rows, is listed in `failures` with the member, and the run
// goes on with the next member. Consumption that an invoiced row keeps out of the member's rows
// is listed in `notices`.
//
// A club's run commits its members as it goes; it is recorded while it runs (ChargeRunMark,
// kind Members), so that a run cut off halfway is told and its club is not invoiced until a
// complete run has cleared it. A second seat starting the same club and year meanwhile is
// refused with qel::Error ("Die Sollstellungen von ... werden gerade an ... berechnet.").

// Electricity (8000..8600) and water (9000..9600): computed by the consumption computation,
// which the program sets here. Without one these cost types stop the run with a message.
class MediaChargeCalculator {
public:
    virtual ~MediaChargeCalculator() = default;
    // Computes the row of the context in the member's transaction and writes its charges
    // through the context's writer.
    virtual RowOutcome calculate(ChargeContext& context, db::Transaction& transaction) = 0;
    // Asks the question of an outcome (RowOutcome::question); true: "Ja", the member is
    // computed again. Called while the run holds no transaction open.
    virtual bool ask(const QString& question) = 0;
    // Shows the warnings the computation collected since the last call. Called while the run
    // holds no transaction open, so that no one waits on the user's reading.
    virtual void showWarnings() {}
};

struct ChargeRunOptions {
    // One line per step (TfMain.WriteProtokoll); may be empty.
    std::function<void(const QString&)> protocol;
    // Progress over the members of a run: (members done, members in all).
    std::function<void(int done, int total)> progress;
    // Asked between members; true ends the run after the member being computed.
    std::function<bool()> cancelled;
    // Answers a yes/no question of the computation (the consumption computation's negative
    // loss); unset counts as "Nein".
    std::function<bool(const QString& question)> confirm;
    // The currency setting ACTCURR ("EUR" divides computed property tax by 1.95583).
    QString currency = QStringLiteral("EUR");
    MediaChargeCalculator* media = nullptr;
    // Who runs a club's computation, as its record names the seat (ChargeRunMark).
    RunSeat seat = ThisSeat();
};

struct ChargeRunResult {
    int members = 0;          // members whose rows were written
    int rows = 0;             // charge rows written
    bool cancelled = false;   // ended by ChargeRunOptions::cancelled
    QString message;          // set: the run stopped at an error the user must mend
    QStringList failures;     // "Fehler bei ID_MG: <key>: <reason>" per member rolled back
    // What the user must see of written members: consumption an invoiced row kept out (a
    // reading entered after the invoice), a reminder fee left out (once per cost type); also
    // in the protocol.
    QStringList notices;

    bool ok() const { return message.isEmpty() && failures.isEmpty() && !cancelled; }
    // All problems and notices as one German text for the user; empty when there were none.
    QString report() const;
};

ChargeRunResult RecomputeMemberCharges(db::Database& database, const ChargeRunOptions& options,
                                       int idVe, int idMg, const QList<int>& idSoll);
ChargeRunResult RecomputeClubCharges(db::Database& database, const ChargeRunOptions& options,
                                     int idVe, int year, const QList<int>& costTypes = {});
ChargeRunResult RecomputeOpenMemberCharges(db::Database& database, const ChargeRunOptions& options,
                                           int idVe, int idMg);

// The computation of one member's rows over any data source and store: the rows are computed
// in order (each cost type of a year once: the first open row of it stands for the others).
// Used by the entry points above and by tests with a fixture. Stops at the first row whose
// outcome is not ok and returns it.
class ChargeEngine {
public:
    ChargeEngine(ChargeDataSource& data, const ChargeRunOptions& options);

    RowOutcome computeRows(int idVe, const std::vector<ChargeRow>& rows, ChargeStore& store,
                           db::Transaction* transaction = nullptr);
    // CalcMGSoll for one row.
    RowOutcome computeRow(int idVe, const ChargeRow& row, ChargeStore& store,
                          db::Transaction* transaction = nullptr);

    int rowsWritten() const { return m_written; }
    // The reminder fees (6200, 6210) that computeRows left out.
    const std::set<int>& feesLeftOut() const { return m_feesLeftOut; }

private:
    ChargeDataSource& m_data;
    const ChargeRunOptions& m_options;
    int m_written = 0;
    std::set<int> m_feesLeftOut;
};

// The reminder fees (6200, 6210) are charged by a reminder, with the fee of the club's preset:
// a member row of one (made before the assignments left them out) is no yearly charge, and the
// computation leaves it out with this notice instead of refusing the id.
bool IsReminderFee(int idKa);
QString ReminderFeeLeftOutNotice(int idKa);

// The settings signature written with every row.
QString SettingsSignature(const ClubBillingSettings& settings, const MemberFacts& member,
                          const QString& berechnungsart);
// The row text without what a computation appended: cut before " für Parzelle ", then the
// year (", 2024" or " 2024"), " GSA vom FA < Summe GSA Parz.", ": (Vergütet)",
// ": (Gutschrift)" and "/Halbjahr" taken off its end.
QString BaseText(const QString& text, int year);

} // namespace qel::charges
