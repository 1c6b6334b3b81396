#include "billing/InvoiceWriter.h"

#include "billing/ChargeRunRecords.h"

#include "billing/ChargeRules.h"
#include "billing/InvoiceRunNotices.h"
#include "billing/InvoiceStates.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementOnUse.h"
#include "foundation/db/Transaction.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <tuple>

namespace qel {

namespace {

// How often a number that another seat took at the same moment is followed by the next one.
constexpr int MaxNumberAttempts = 100;
// How often one invoice is planned anew after another seat billed one of its charges meanwhile.
constexpr int MaxReplans = 3;
// How often an invoice that met a row another seat holds is tried again, and the pause between.
constexpr int MaxConflictAttempts = 40;
constexpr unsigned long ConflictPauseMs = 50;
// A run commits what it has written at least this often (milliseconds), so that another seat
// waits no longer than this for a row the run holds. A commit writes every page its slice
// changed, one at a time (forced writes), and takes about as long as a slice's work whatever
// the slice's length: longer slices would save commits, shorter ones would not shorten them.
constexpr qint64 SliceMs = 250;
// While a run reads or commits, its progress is reported at least this often (milliseconds).
constexpr qint64 TickMs = 200;
// The longest list of charge keys one call of the position procedure takes: its parameter is
// declared longer, but through the UTF8 connection no text parameter takes more than 8,191
// characters (32,765 bytes at four bytes a character).
constexpr qsizetype MaxKeysText = 8191;

// An invoice that cannot be finished: it is rolled back and the result says why.
struct InvoiceStop {
    InvoiceFailure failure;
    QString message;
};

QString headerFailureMessage(const QString& number)
{
    return number.isEmpty() ? QStringLiteral("Rechnung konnte nicht angelegt werden")
                            : QStringLiteral("Rechnung %1 konnte nicht angelegt werden").arg(number);
}

QString deadInvoiceMessage(const QString& number, const QString& state)
{
    return QStringLiteral("Die Rechnung %1 ist %2: ihr können keine Sollpositionen hinzugefügt werden.")
        .arg(number.trimmed(), state == QLatin1String("S") ? QStringLiteral("storniert (S)")
                                                            : QStringLiteral("zurückgesetzt (Z)"));
}

QString positionFailureMessage(qint64 idSoll)
{
    return QStringLiteral("Position %1 konnte nicht angelegt werden").arg(idSoll);
}

InvoiceResult failedResult(int recipient, InvoiceFailure failure, const QString& message)
{
    InvoiceResult result;
    result.outcome = InvoiceResult::Outcome::Failed;
    result.recipient = recipient;
    result.failure = failure;
    result.message = message;
    return result;
}

// The statements of a run, each prepared when it is first used and moved to each transaction
// in turn.
class Session {
public:
    Session(InvoiceLevel level, InvoiceNumbering numbering)
        : m_level(level), m_tables(invoiceTables(level)), m_numbers(level, numbering)
    {
    }

    InvoiceLevel level() const { return m_level; }

    QList<InvoiceCharge> openCharges(db::Transaction& t, int recipient, int year, ChargeScope scope)
    {
        db::StatementOnUse& statement = scope == ChargeScope::Year ? m_chargesOfYear : m_chargesUpToYear;
        return readCharges(statement.in(t), {recipient, year});
    }

    QList<InvoiceCharge> chargesByKey(db::Transaction& t, const QList<qint64>& keys)
    {
        QList<InvoiceCharge> charges;
        for (qint64 key : keys)
            charges << readCharges(m_charge.in(t), {key});
        return charges;
    }

    // What an invoice writes from here on can be undone alone.
    void beginInvoice(db::Transaction& t)
    {
        m_savepoint.in(t).execute();
    }
    void undoInvoice(db::Transaction& t)
    {
        m_undo.in(t).execute();
    }

    // The number, the recipient and the state of an existing invoice.
    struct ExistingInvoice {
        QString number;
        int recipient = 0;
        QString state;
    };
    std::optional<ExistingInvoice> invoice(db::Transaction& t, int idRe)
    {
        db::ResultSet rows = m_invoice.in(t).open({idRe});
        if (!rows.next())
            return std::nullopt;
        return ExistingInvoice{rows.value(0).toString(), rows.value(1).toInt(), rows.value(2).toString().trimmed()};
    }

    // Draws the recipient's next number and writes the header with it; a number that another
    // seat took meanwhile is followed by the next one. The stem is read unless given.
    std::pair<int, QString> writeHeader(db::Transaction& t, int recipient, const QDate& date, int billingYear,
                                        const std::optional<InvoiceNumberStem>& known)
    {
        InvoiceNumberStem stem;
        try {
            stem = known ? *known : m_numbers.stem(t, recipient, date);
        } catch (const DbError&) {
            throw;
        } catch (const Error& e) {
            throw InvoiceStop{InvoiceFailure::Header, headerFailureMessage({}) + QStringLiteral(":\n") + e.message()};
        }
        if (!stem.sender)
            throw InvoiceStop{InvoiceFailure::Header,
                              headerFailureMessage({}) + QStringLiteral(":\nDas Mitglied gehört keinem Verein an.")};

        int counter = 0;
        QString number;
        for (int attempt = 0; attempt < MaxNumberAttempts; ++attempt) {
            try {
                counter = std::max(counter + 1, m_numbers.nextCounter(t, stem));
            } catch (const DbError&) {
                throw;
            } catch (const Error& e) {
                throw InvoiceStop{InvoiceFailure::Number, e.message()};
            }
            number = InvoiceNumberText(stem.text, counter);
            int idRe = -1;
            try {
                db::ResultSet rows = m_header.in(t).open({recipient, date, number});
                idRe = rows.next() ? rows.value(0).toInt() : -1;
                rows.close();
            } catch (const DbError& e) {
                if (!e.isTakenMeanwhile())
                    throw;
                continue;
            }
            if (idRe <= 0)
                throw InvoiceStop{InvoiceFailure::Header, headerFailureMessage(number)};
            // Kept with the invoice: its number stays drawn even when the invoice is deleted.
            m_numbers.recordDrawn(t, stem, counter);
            // The year the invoice bills, for its head and the mail's "[JAHR]": the run's
            // business year, also where it bills open charges of earlier years.
            m_billingYear.in(t).execute({QString::number(billingYear), idRe});
            return {idRe, number};
        }
        throw InvoiceStop{InvoiceFailure::Header, headerFailureMessage(number)
                                                      + QStringLiteral(":\nDie Rechnungsnummer ist an einem anderen "
                                                                       "Arbeitsplatz vergeben worden.")};
    }

    // Marks charges with a text in RENR; a charge that another seat marked meanwhile is left.
    void mark(db::Transaction& t, const QList<qint64>& charges, const QString& text)
    {
        if (charges.isEmpty())
            return;
        db::Statement& mark = m_mark.in(t);
        for (qint64 key : charges)
            mark.execute({text, key});
    }

    // The charges become the invoice's next positions in their order; the first one refused
    // stops the invoice. Where the level has it, one call writes a run of positions and the
    // invoice's totals: then the totals are returned, else the caller computes them.
    std::optional<Money> writePositions(db::Transaction& t, int idRe, const QList<qint64>& charges,
                                        bool reportStatement)
    {
        if (m_tables.newPositions.isEmpty() || charges.isEmpty()) {
            for (qint64 idSoll : charges)
                writePosition(t, idRe, idSoll, reportStatement);
            return std::nullopt;
        }
        db::Statement& positions = m_positions.in(t);
        // Keys given once each need no look-up among the positions of an invoice without any.
        const bool distinct = QSet<qint64>(charges.begin(), charges.end()).size() == charges.size();
        Money total;
        bool totalled = true; // false once a run of charges was written one at a time
        qsizetype next = 0;
        while (next < charges.size()) {
            // The keys of one call, as long as its text parameter takes.
            QString keys;
            qsizetype end = next;
            for (; end < charges.size(); ++end) {
                const QString key = QString::number(charges[end]);
                if (!keys.isEmpty() && keys.size() + 1 + key.size() > MaxKeysText)
                    break;
                if (!keys.isEmpty())
                    keys += u',';
                keys += key;
            }
            VarArray row;
            try {
                row = positions.execute({idRe, keys, distinct});
            } catch (const DbError& e) {
                // A charge another seat holds is tried again by the caller.
                if (e.isTakenMeanwhile() || !reportStatement)
                    throw;
                // The failed call wrote nothing: the charges one at a time name the one that
                // fails, in the statement that is reported.
                for (; next < end; ++next)
                    writePosition(t, idRe, charges[next], reportStatement);
                // The single calls leave the totals to the caller (the error may have been theirs).
                totalled = false;
                continue;
            }
            const qsizetype written = row.empty() ? 0 : row.at(0).toInt();
            if (row.size() < 3 || !row.at(1).isEmpty() || written != end - next) {
                // The charge refused; a call that stopped short without naming it stopped at the next.
                const qint64 refused = row.size() > 1 && !row.at(1).isEmpty()
                                           ? row.at(1).toInt64()
                                           : charges[std::min(next + written, end - 1)];
                throw InvoiceStop{InvoiceFailure::Position, positionFailureMessage(refused)};
            }
            total = row.at(2).toMoney();
            next = end;
        }
        return totalled ? std::optional<Money>(total) : std::nullopt;
    }

    void writePosition(db::Transaction& t, int idRe, qint64 idSoll, bool reportStatement)
    {
        db::Statement& statement = m_position.in(t);
        try {
            db::ResultSet rows = statement.open({idRe, idSoll});
            const int position = rows.next() ? rows.value(0).toInt() : -1;
            rows.close();
            if (position <= 0)
                throw InvoiceStop{InvoiceFailure::Position, positionFailureMessage(idSoll)};
        } catch (const DbError& e) {
            positionFailed(e, idRe, idSoll, reportStatement);
        }
    }

    // A database error while writing the position of `idSoll`.
    [[noreturn]] void positionFailed(const DbError& e, int idRe, qint64 idSoll, bool reportStatement)
    {
        // A charge another seat holds is tried again by the caller.
        if (e.isTakenMeanwhile() || !reportStatement)
            throw; // called while the error is handled
        throw InvoiceStop{InvoiceFailure::Database, QStringLiteral("Fehler bei:\nselect RPOS from %1(%2,%3)\n\n%4")
                                                        .arg(m_tables.newPosition)
                                                        .arg(idRe)
                                                        .arg(idSoll)
                                                        .arg(userMessage(e))};
    }

    Money totals(db::Transaction& t, int idRe)
    {
        const VarArray row = m_totals.in(t).execute({idRe});
        return row.empty() ? Money() : row.front().toMoney();
    }

private:
    QList<InvoiceCharge> readCharges(db::Statement& statement, const db::Params& params)
    {
        QList<InvoiceCharge> charges;
        db::ResultSet rows = statement.open(params);
        while (rows.next())
            charges << ReadInvoiceCharge(rows, 0);
        return charges;
    }

    InvoiceLevel m_level;
    const InvoiceTables& m_tables;
    // The charge columns of the level from its charge table, before the condition.
    QString chargeSelect() const
    {
        return QStringLiteral("select ") + InvoiceChargeColumns(m_level) + QStringLiteral(" from ") + m_tables.charges
               + QStringLiteral(" S where ");
    }
    QString recipientsOpenCharges(ChargeScope scope) const
    {
        return chargeSelect()
               + (m_level == InvoiceLevel::Member ? QStringLiteral("S.ID_MG = ? and ")
                                                  : QStringLiteral("S.ID_VE = ? and S.BEZUG = 'V' and "))
               + OpenChargeCondition(scope) + QStringLiteral(" order by S.JAHR, S.ID_SOLL");
    }

    db::StatementOnUse m_chargesOfYear{recipientsOpenCharges(ChargeScope::Year)};
    db::StatementOnUse m_chargesUpToYear{recipientsOpenCharges(ChargeScope::UpToYear)};
    db::StatementOnUse m_charge{chargeSelect() + QStringLiteral("S.ID_SOLL = ?")};
    db::StatementOnUse m_invoice{QStringLiteral("select RENR, ") + m_tables.recipientColumn
                                 + QStringLiteral(", STATUS from ") + m_tables.header + QStringLiteral(" where ID_RE = ?")};
    db::StatementOnUse m_header{QStringLiteral("select IDR from ") + m_tables.newHeader + QStringLiteral("(?, ?, ?)")};
    db::StatementOnUse m_billingYear{QStringLiteral("update ") + m_tables.header
                                     + QStringLiteral(" set ABR_JAHR = ? where ID_RE = ?")};
    db::StatementOnUse m_mark{QStringLiteral("update ") + m_tables.charges
                              + QStringLiteral(" set RENR = ? where ID_SOLL = ? and (RENR is null or RENR = '')")};
    db::StatementOnUse m_position{QStringLiteral("select RPOS from ") + m_tables.newPosition + QStringLiteral("(?, ?)")};
    db::StatementOnUse m_positions{QStringLiteral("execute procedure ") + m_tables.newPositions
                                   + QStringLiteral("(?, ?, ?)")};
    db::StatementOnUse m_totals{QStringLiteral("execute procedure ") + m_tables.totals + QStringLiteral("(?)")};
    // One savepoint name for every invoice: setting it again releases the one before.
    db::StatementOnUse m_savepoint{QStringLiteral("savepoint INVOICE")};
    db::StatementOnUse m_undo{QStringLiteral("rollback to savepoint INVOICE")};
    InvoiceNumberReader m_numbers;
};

// What one invoice is written from: either a new header for the recipient, or an existing one.
struct InvoiceTarget {
    int recipient = 0;
    QDate date;              // new invoice
    int billingYear = 0;     // new invoice: the business year it bills (ABR_JAHR)
    std::optional<int> idRe; // existing invoice
    std::optional<InvoiceNumberStem> stem; // known already (a run read it); else read with the header
    bool emptyOnPurpose = false;
    bool reportPositionStatement = false; // the run over all open charges names the failing call
};

// How one attempt at an invoice ended. When it can be tried again, `result` holds the failure
// to report once the attempts are used up.
struct Attempt {
    enum class Retry {
        None,
        Replan,   // a charge was billed meanwhile: read the charges again and plan anew
        Conflict, // another seat holds a row: let go of every row held, wait, try again
    };
    InvoiceResult result;
    Retry retry = Retry::None;
};

// Writes one invoice from `charges` in the transaction given, behind a savepoint: on a
// failure everything of this invoice is undone and the transaction goes on.
Attempt writeInvoice(Session& session, db::Transaction& t, const InvoiceTarget& target,
                     const QList<InvoiceCharge>& charges)
{
    Attempt attempt;
    InvoiceResult& result = attempt.result;
    result.recipient = target.recipient;
    session.beginInvoice(t);
    try {
        const InvoicePlan plan = PlanInvoice(session.level(), charges);
        result.alreadyInvoiced = plan.alreadyInvoiced;
        result.zeroAmount = int(plan.zeroAmount.size());

        QString number;
        int idRe = 0;
        if (target.idRe) {
            const auto invoice = session.invoice(t, *target.idRe);
            if (!invoice || invoice->number.trimmed().isEmpty())
                throw InvoiceStop{InvoiceFailure::Header, QStringLiteral("Die Rechnung gibt es nicht mehr.")};
            // A cancelled or reset invoice is dead: charges marked with its number would be
            // billed nowhere.
            if (!InvoiceTakesCharges(invoice->state))
                throw InvoiceStop{InvoiceFailure::Header, deadInvoiceMessage(invoice->number, invoice->state)};
            idRe = *target.idRe;
            number = invoice->number;
            result.recipient = invoice->recipient;
        } else if (plan.needsInvoice() || target.emptyOnPurpose) {
            std::tie(idRe, number) = session.writeHeader(t, target.recipient, target.date, target.billingYear, target.stem);
        }

        // Carried-over work hours are marked also when nothing else is billed.
        session.mark(t, plan.carryOvers, carryOverMark());
        result.carriedOver = int(plan.carryOvers.size());
        if (idRe == 0) {
            result.outcome = InvoiceResult::Outcome::NothingToInvoice;
            return attempt;
        }

        session.mark(t, plan.workHourMarks, number);
        const std::optional<Money> total =
            session.writePositions(t, idRe, plan.positions, target.reportPositionStatement);
        result.total = total ? *total : session.totals(t, idRe);
        result.outcome = InvoiceResult::Outcome::Written;
        result.idRe = idRe;
        result.renr = number;
        result.positions = int(plan.positions.size());
        return attempt;
    } catch (const InvoiceStop& stop) {
        session.undoInvoice(t);
        attempt.result = failedResult(result.recipient, stop.failure, stop.message);
        if (stop.failure == InvoiceFailure::Position && !target.idRe)
            attempt.retry = Attempt::Retry::Replan;
    } catch (const DbError& e) {
        session.undoInvoice(t);
        attempt.result = failedResult(result.recipient, InvoiceFailure::Database, userMessage(e));
        if (e.isTakenMeanwhile())
            attempt.retry = Attempt::Retry::Conflict;
    } catch (const Error& e) {
        session.undoInvoice(t);
        attempt.result = failedResult(result.recipient, InvoiceFailure::Database, userMessage(e));
    }
    return attempt;
}

// Counts the attempts at one invoice and says whether another is allowed.
class Attempts {
public:
    bool again(Attempt::Retry retry)
    {
        switch (retry) {
        case Attempt::Retry::None:
            return false;
        case Attempt::Retry::Replan:
            return ++m_replans < MaxReplans;
        case Attempt::Retry::Conflict:
            return ++m_conflicts < MaxConflictAttempts;
        }
        return false;
    }

private:
    int m_replans = 0;
    int m_conflicts = 0;
};

// A single invoice in a transaction of its own, from the charges `read` returns in it.
InvoiceResult writeSingle(db::Database& database, Session& session, const InvoiceTarget& target,
                          const std::function<QList<InvoiceCharge>(db::Transaction&)>& read)
{
    Attempts attempts;
    for (;;) {
        Attempt attempt;
        try {
            UnitOfWork::run(database, [&](db::Transaction& t) { attempt = writeInvoice(session, t, target, read(t)); });
        } catch (const std::exception& e) {
            // The transaction could not be begun or committed: nothing of the invoice stays.
            attempt = Attempt{failedResult(target.recipient, InvoiceFailure::Database, userMessage(e))};
            if (const auto* db = dynamic_cast<const DbError*>(&e); db && db->isTakenMeanwhile())
                attempt.retry = Attempt::Retry::Conflict;
        }
        if (!attempts.again(attempt.retry))
            return attempt.result;
        if (attempt.retry == Attempt::Retry::Conflict)
            QThread::msleep(ConflictPauseMs);
    }
}

// Reports a run's progress: after each recipient, and while the run reads at least every
// TickMs. Remembers a cancel.
class ProgressReports {
public:
    explicit ProgressReports(const InvoiceProgress& progress) : m_progress(progress) { m_sinceReport.start(); }

    bool report(int done, int total)
    {
        m_sinceReport.restart();
        if (m_progress && !m_progress(done, total))
            m_cancelled = true;
        return !m_cancelled;
    }
    // Called often while reading and after each commit: reports again when it is time.
    bool tick(int done, int total)
    {
        if (m_sinceReport.elapsed() < TickMs)
            return !m_cancelled;
        return report(done, total);
    }
    bool cancelled() const { return m_cancelled; }

private:
    const InvoiceProgress& m_progress;
    QElapsedTimer m_sinceReport;
    bool m_cancelled = false;
};

} // namespace

QString PositionsText(int count)
{
    return count == 1 ? QStringLiteral("1 Position") : QStringLiteral("%1 Positionen").arg(count);
}

int InvoiceRunResult::invoices() const
{
    int n = 0;
    for (const InvoiceResult& r : results)
        n += r.written() ? 1 : 0;
    return n;
}

int InvoiceRunResult::positions() const
{
    int n = 0;
    for (const InvoiceResult& r : results)
        n += r.written() ? r.positions : 0;
    return n;
}

QList<const InvoiceResult*> InvoiceRunResult::failures() const
{
    QList<const InvoiceResult*> failed;
    for (const InvoiceResult& r : results)
        if (r.outcome == InvoiceResult::Outcome::Failed)
            failed << &r;
    return failed;
}

int InvoiceRunResult::zeroAmountCharges() const
{
    int n = 0;
    for (const InvoiceResult& r : results)
        n += r.zeroAmount;
    return n;
}

QString InvoiceRunResult::summary() const
{
    QStringList lines;
    const int n = invoices();
    lines << QStringLiteral("%1 mit %2 erstellt.")
                 .arg(n == 1 ? QStringLiteral("1 Rechnung") : QStringLiteral("%1 Rechnungen").arg(n), PositionsText(positions()));
    if (const int zero = zeroAmountCharges(); zero > 0)
        lines << ZeroAmountChargesNotice(level, zero);
    const auto failed = failures();
    if (!failed.isEmpty()) {
        lines << QStringLiteral("Nicht erstellt (%1):").arg(failed.size());
        for (const InvoiceResult* r : failed)
            lines << QStringLiteral("ID %1: %2").arg(r->recipient).arg(r->message);
    }
    if (stopped)
        lines << QStringLiteral("Der Lauf wurde wegen des Fehlers abgebrochen; %1 von %2 Empfängern bearbeitet.")
                     .arg(results.size())
                     .arg(recipients);
    else if (cancelled)
        lines << QStringLiteral("Der Lauf wurde abgebrochen; %1 von %2 Empfängern bearbeitet.")
                     .arg(results.size())
                     .arg(recipients);
    return lines.join(QLatin1Char('\n'));
}

bool FailureStopsRun(InvoiceLevel level, ChargeScope scope, InvoiceFailure failure)
{
    switch (failure) {
    case InvoiceFailure::None:
    case InvoiceFailure::Number:
        return false;
    case InvoiceFailure::Header:
    case InvoiceFailure::Position:
        return true;
    case InvoiceFailure::Database:
        return !(level == InvoiceLevel::Member && scope == ChargeScope::UpToYear);
    }
    return true;
}

InvoiceWriter::InvoiceWriter(db::Database& database, const TStorage& settings)
    : m_db(database), m_numbering(InvoiceNumberingFromSettings(settings))
{
}

InvoiceRunResult InvoiceWriter::invoiceMembers(int idVe, int year, ChargeScope scope, const QDate& date,
                                               const InvoiceProgress& progress)
{
    return run(InvoiceRunScope{InvoiceLevel::Member, idVe, year, scope}, date, progress);
}

InvoiceRunResult InvoiceWriter::invoiceClubs(int year, ChargeScope scope, const QDate& date,
                                             const InvoiceProgress& progress)
{
    return run(InvoiceRunScope{InvoiceLevel::Club, 0, year, scope}, date, progress);
}

InvoiceRunResult InvoiceWriter::run(const InvoiceRunScope& scope, const QDate& date, const InvoiceProgress& progress)
{
    // Charges half computed (a run cut off, or one going on at another seat) are not invoiced.
    CheckChargesComputedWhole(m_db, scope.level, scope.idVe, scope.year, scope.charges);
    InvoiceRunResult all;
    all.level = scope.level;
    ProgressReports reporter(progress);

    // The plan: the recipients and all their open charges, read at once.
    QList<RecipientPlan> recipients;
    const bool planned = UnitOfWork::read(m_db, [&](db::Transaction& t) {
        recipients = ReadRunRecipients(t, scope, date, m_numbering);
        all.recipients = int(recipients.size());
        if (!reporter.report(0, all.recipients))
            return false;
        return ReadRunCharges(t, scope, recipients, [&] { return reporter.tick(0, all.recipients); });
    });
    if (!planned) {
        all.cancelled = true;
        return all;
    }

    Session session(scope.level, m_numbering);
    if (!reporter.tick(0, all.recipients)) {
        all.cancelled = true;
        return all;
    }
    const auto targetOf = [&](const RecipientPlan& plan) {
        InvoiceTarget target;
        target.recipient = plan.recipient;
        target.date = date;
        target.billingYear = scope.year;
        target.stem = plan.stem;
        target.reportPositionStatement = scope.level == InvoiceLevel::Member && scope.charges == ChargeScope::UpToYear;
        return target;
    };

    // The recipients in the order they are written: in key order, and at the end those that
    // another seat was writing when their turn came (once each; the seats then share the work
    // instead of one waiting for the other member by member).
    QList<int> queue(all.recipients);
    std::iota(queue.begin(), queue.end(), 0);
    QSet<int> deferred;
    qsizetype next = 0;      // the place in the queue to write next
    Attempts attempts;       // of that recipient
    bool readAgain = false;  // its planned charges are stale: read them in the transaction
    bool conflict = false;   // the slice ended on a row another seat holds
    while (next < queue.size() && !all.stopped && !all.cancelled) {
        if (conflict)
            QThread::msleep(ConflictPauseMs);
        conflict = false;
        const qsizetype sliceStart = all.results.size();
        try {
            // The window is told the run is alive while the commit writes.
            const auto whileCommitting = [&] { reporter.tick(int(all.results.size()), all.recipients); };
            UnitOfWork::runCommittingAside(m_db, [&](db::Transaction& t) {
                QElapsedTimer slice;
                slice.start();
                while (next < queue.size()) {
                    const int index = queue[next];
                    const RecipientPlan& plan = recipients[index];
                    const InvoiceTarget target = targetOf(plan);
                    Attempt attempt = writeInvoice(session, t, target,
                                                   readAgain || deferred.contains(index)
                                                       ? session.openCharges(t, plan.recipient, scope.year, scope.charges)
                                                       : plan.charges);
                    if (attempt.retry == Attempt::Retry::Conflict && next + 1 < queue.size()
                        && !deferred.contains(index)) {
                        deferred.insert(index);
                        queue.append(index);
                        ++next;
                        readAgain = false;
                        attempts = Attempts();
                        continue;
                    }
                    if (attempts.again(attempt.retry)) {
                        readAgain = true;
                        if (attempt.retry == Attempt::Retry::Conflict) {
                            // Commit what is written, so that the other seat can go on.
                            conflict = true;
                            return;
                        }
                        continue;
                    }
                    readAgain = false;
                    attempts = Attempts();
                    ++next;
                    const InvoiceResult& result = all.results.emplace_back(std::move(attempt.result));
                    if (result.outcome == InvoiceResult::Outcome::Failed
                        && FailureStopsRun(scope.level, scope.charges, result.failure)) {
                        all.stopped = true;
                        return;
                    }
                    if (!reporter.report(int(all.results.size()), all.recipients)) {
                        all.cancelled = next < queue.size();
                        return;
                    }
                    if (slice.elapsed() >= SliceMs)
                        return;
                }
            }, whileCommitting);
        } catch (const std::exception& e) {
            // The slice could not be committed: none of its invoices was written.
            const QString message = QStringLiteral("Die Rechnungen konnten nicht gespeichert werden:\n") + userMessage(e);
            for (qsizetype i = sliceStart; i < all.results.size(); ++i) {
                InvoiceResult& r = all.results[i];
                if (r.outcome != InvoiceResult::Outcome::Failed)
                    r = failedResult(r.recipient, InvoiceFailure::Database, message);
            }
            if (all.results.size() == sliceStart && next < queue.size())
                all.results << failedResult(recipients[queue[next]].recipient, InvoiceFailure::Database, message);
            all.stopped = true;
        }
        // A cancel while the commit wrote stops the run here.
        if (!all.stopped && !all.cancelled && !reporter.tick(int(all.results.size()), all.recipients))
            all.cancelled = next < queue.size();
    }
    return all;
}

InvoiceResult InvoiceWriter::invoiceCharges(InvoiceLevel level, int recipient, const QList<qint64>& charges,
                                            const QDate& date, int year)
{
    CheckChargesComputedWhole(m_db, level, charges);
    Session session(level, m_numbering);
    InvoiceTarget target;
    target.recipient = recipient;
    target.date = date;
    target.billingYear = year > 0 ? year : date.year();
    return writeSingle(m_db, session, target, [&](db::Transaction& t) { return session.chargesByKey(t, charges); });
}

InvoiceResult InvoiceWriter::addToInvoice(InvoiceLevel level, int idRe, const QList<qint64>& charges)
{
    CheckChargesComputedWhole(m_db, level, charges);
    Session session(level, m_numbering);
    InvoiceTarget target;
    target.idRe = idRe;
    return writeSingle(m_db, session, target, [&](db::Transaction& t) { return session.chargesByKey(t, charges); });
}

InvoiceResult InvoiceWriter::writeEmptyInvoice(InvoiceLevel level, int recipient, const QDate& date, int year)
{
    Session session(level, m_numbering);
    InvoiceTarget target;
    target.recipient = recipient;
    target.date = date;
    target.billingYear = year > 0 ? year : date.year();
    target.emptyOnPurpose = true;
    return writeSingle(m_db, session, target, [](db::Transaction&) { return QList<InvoiceCharge>(); });
}

} // namespace qel
