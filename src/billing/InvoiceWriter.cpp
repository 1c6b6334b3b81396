#include "billing/InvoiceWriter.h"

#include "billing/ChargeRules.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>
#include <QThread>

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

namespace qel {

namespace {

// How often a number or a position that another seat took at the same moment is tried again.
constexpr int MaxNumberAttempts = 100;
constexpr int MaxPositionAttempts = 20;
constexpr unsigned long PositionRetryPauseMs = 50;
// How often one invoice is planned and written anew after another seat took one of its charges.
constexpr int MaxInvoiceAttempts = 3;

// Another seat holds or took the same key (an invoice number, a position) at this moment.
bool isTakenMeanwhile(const DbError& e)
{
    return e.hasCode(isc_unique_key_violation) || e.hasCode(isc_no_dup) || e.hasCode(isc_lock_conflict)
           || e.hasCode(isc_update_conflict) || e.hasCode(isc_deadlock);
}

// An invoice that cannot be finished: its transaction is rolled back and the result says why.
struct InvoiceStop {
    InvoiceFailure failure;
    QString message;
};

QString headerFailureMessage(const QString& number)
{
    return number.isEmpty() ? QStringLiteral("Rechnung konnte nicht angelegt werden")
                            : QStringLiteral("Rechnung %1 konnte nicht angelegt werden").arg(number);
}

QString positionFailureMessage(qint64 idSoll)
{
    return QStringLiteral("Position %1 konnte nicht angelegt werden").arg(idSoll);
}

// The statements of a run, prepared once on the connection and moved to each invoice's
// transaction in turn.
class Session {
public:
    Session(db::Database& database, InvoiceLevel level, InvoiceNumbering numbering)
        : m_level(level), m_tables(invoiceTables(level)), m_prepare(database, db::Transaction::Mode::ReadOnly)
    {
        const bool member = level == InvoiceLevel::Member;
        const QString chargeColumns = member
            ? QStringLiteral("S.ID_SOLL, S.ID_KA, S.BMENGE, S.EBETRAG, S.GBETRAG, S.RENR, S.ZNUMMER")
            : QStringLiteral("S.ID_SOLL, S.ID_KA, S.BMENGE, S.EBETRAG, S.GBETRAG, S.RENR, "
                             "cast(null as varchar(25)) as ZNUMMER");
        const QString chargeFrom = member ? QStringLiteral(" from T_MG_SOLL S where S.ID_MG = ?")
                                          : QStringLiteral(" from T_VE_SOLL S where S.ID_VE = ? and S.BEZUG = 'V'");
        const QString open = QStringLiteral(" and (S.RENR is null or S.RENR = '') order by S.JAHR, S.ID_SOLL");
        m_chargesOfYear = prepare(QStringLiteral("select ") + chargeColumns + chargeFrom + QStringLiteral(" and S.JAHR = ?") + open);
        m_chargesUpToYear = prepare(QStringLiteral("select ") + chargeColumns + chargeFrom + QStringLiteral(" and S.JAHR <= ?") + open);
        m_charge = prepare(QStringLiteral("select ") + chargeColumns + QStringLiteral(" from ") + m_tables.charges
                           + QStringLiteral(" S where S.ID_SOLL = ?"));
        m_invoice = prepare(QStringLiteral("select RENR, ") + m_tables.recipientColumn + QStringLiteral(" from ")
                            + m_tables.header + QStringLiteral(" where ID_RE = ?"));
        m_header = prepare(QStringLiteral("select IDR from ") + m_tables.newHeader + QStringLiteral("(?, ?, ?)"));
        m_mark = prepare(QStringLiteral("update ") + m_tables.charges
                         + QStringLiteral(" set RENR = ? where ID_SOLL = ? and (RENR is null or RENR = '')"));
        m_position = prepare(QStringLiteral("select RPOS from ") + m_tables.newPosition + QStringLiteral("(?, ?)"));
        m_totals = prepare(QStringLiteral("execute procedure ") + m_tables.totals + QStringLiteral("(?)"));
        m_numbers = std::make_unique<InvoiceNumberReader>(m_prepare, level, numbering);
        m_prepare.commit();
    }

    InvoiceLevel level() const { return m_level; }

    QList<InvoiceCharge> openCharges(db::Transaction& t, int recipient, int year, ChargeScope scope)
    {
        db::Statement& statement = scope == ChargeScope::Year ? *m_chargesOfYear : *m_chargesUpToYear;
        return readCharges(t, statement, {recipient, year});
    }

    QList<InvoiceCharge> chargesByKey(db::Transaction& t, const QList<qint64>& keys)
    {
        QList<InvoiceCharge> charges;
        for (qint64 key : keys)
            charges << readCharges(t, *m_charge, {key});
        return charges;
    }

    // The number and the recipient of an existing invoice.
    std::optional<std::pair<QString, int>> invoice(db::Transaction& t, int idRe)
    {
        m_invoice->setTransaction(t);
        db::ResultSet rows = m_invoice->open({idRe});
        if (!rows.next())
            return std::nullopt;
        return std::make_pair(rows.value(0).toString(), rows.value(1).toInt());
    }

    // Draws the recipient's next number and writes the header with it; a number that another
    // seat took meanwhile is followed by the next one.
    std::pair<int, QString> writeHeader(db::Transaction& t, int recipient, const QDate& date)
    {
        InvoiceNumberStem stem;
        try {
            stem = m_numbers->stem(t, recipient, date);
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
                counter = std::max(counter + 1, NextInvoiceCounter(stem.text, m_numbers->numbers(t, stem)));
            } catch (const DbError&) {
                throw;
            } catch (const Error& e) {
                throw InvoiceStop{InvoiceFailure::Number, e.message()};
            }
            number = InvoiceNumberText(stem.text, counter);
            try {
                m_header->setTransaction(t);
                db::ResultSet rows = m_header->open({recipient, date, number});
                const int idRe = rows.next() ? rows.value(0).toInt() : -1;
                rows.close();
                if (idRe <= 0)
                    throw InvoiceStop{InvoiceFailure::Header, headerFailureMessage(number)};
                return {idRe, number};
            } catch (const DbError& e) {
                if (!isTakenMeanwhile(e))
                    throw;
            }
        }
        throw InvoiceStop{InvoiceFailure::Header, headerFailureMessage(number)
                                                      + QStringLiteral(":\nDie Rechnungsnummer ist an einem anderen "
                                                                       "Arbeitsplatz vergeben worden.")};
    }

    // Marks charges with a text in RENR; a charge that another seat marked meanwhile is left.
    void mark(db::Transaction& t, const QList<qint64>& charges, const QString& text)
    {
        m_mark->setTransaction(t);
        for (qint64 key : charges)
            m_mark->execute({text, key});
    }

    void writePosition(db::Transaction& t, int idRe, qint64 idSoll, bool reportStatement)
    {
        m_position->setTransaction(t);
        for (int attempt = 1;; ++attempt) {
            try {
                db::ResultSet rows = m_position->open({idRe, idSoll});
                const int position = rows.next() ? rows.value(0).toInt() : -1;
                rows.close();
                if (position <= 0)
                    throw InvoiceStop{InvoiceFailure::Position, positionFailureMessage(idSoll)};
                return;
            } catch (const DbError& e) {
                if (isTakenMeanwhile(e) && attempt < MaxPositionAttempts) {
                    QThread::msleep(PositionRetryPauseMs);
                    continue;
                }
                if (!reportStatement)
                    throw;
                throw InvoiceStop{InvoiceFailure::Database,
                                  QStringLiteral("Fehler bei:\nselect RPOS from %1(%2,%3)\n\n%4")
                                      .arg(m_tables.newPosition).arg(idRe).arg(idSoll).arg(userMessage(e))};
            }
        }
    }

    Money totals(db::Transaction& t, int idRe)
    {
        m_totals->setTransaction(t);
        const VarArray row = m_totals->execute({idRe});
        return row.empty() ? Money() : row.front().toMoney();
    }

private:
    std::unique_ptr<db::Statement> prepare(const QString& sql)
    {
        return std::make_unique<db::Statement>(m_prepare, sql);
    }

    QList<InvoiceCharge> readCharges(db::Transaction& t, db::Statement& statement, const db::Params& params)
    {
        QList<InvoiceCharge> charges;
        statement.setTransaction(t);
        db::ResultSet rows = statement.open(params);
        while (rows.next()) {
            InvoiceCharge c;
            c.idSoll = rows.value(0).toInt64();
            c.idKa = rows.value(1).toInt();
            c.quantity = rows.value(2).toMoney();
            c.price = rows.value(3).toMoney();
            c.total = rows.value(4).toMoney();
            c.renr = rows.value(5).toString();
            c.znummer = rows.value(6).toString();
            charges << c;
        }
        return charges;
    }

    InvoiceLevel m_level;
    const InvoiceTables& m_tables;
    db::Transaction m_prepare;
    std::unique_ptr<db::Statement> m_chargesOfYear, m_chargesUpToYear, m_charge, m_invoice, m_header, m_mark,
        m_position, m_totals;
    std::unique_ptr<InvoiceNumberReader> m_numbers;
};

// What one invoice is written from: either a new header for the recipient, or an existing one.
struct InvoiceTarget {
    int recipient = 0;
    QDate date;              // new invoice
    std::optional<int> idRe; // existing invoice
    bool emptyOnPurpose = false;
    bool reportPositionStatement = false; // the run over all open charges names the failing call
};

// Writes one invoice in its own transaction from the charges `read` returns in it.
InvoiceResult writeOne(db::Database& database, Session& session, const InvoiceTarget& target,
                       const std::function<QList<InvoiceCharge>(db::Transaction&)>& read)
{
    InvoiceResult result;
    result.recipient = target.recipient;
    // A charge another seat billed while this invoice was written refuses its position or its
    // mark: the invoice is rolled back and planned anew from the charges as they are now.
    for (int attempt = 1;; ++attempt) {
        const bool lastAttempt = attempt >= MaxInvoiceAttempts;
        try {
            result = InvoiceResult{};
            result.recipient = target.recipient;
            UnitOfWork::run(database, [&](db::Transaction& t) {
                const InvoicePlan plan = PlanInvoice(session.level(), read(t));
                result.alreadyInvoiced = plan.alreadyInvoiced;

                QString number;
                int idRe = 0;
                if (target.idRe) {
                    const auto invoice = session.invoice(t, *target.idRe);
                    if (!invoice || invoice->first.trimmed().isEmpty())
                        throw InvoiceStop{InvoiceFailure::Header, QStringLiteral("Die Rechnung gibt es nicht mehr.")};
                    idRe = *target.idRe;
                    number = invoice->first;
                    result.recipient = invoice->second;
                } else if (plan.needsInvoice() || target.emptyOnPurpose) {
                    std::tie(idRe, number) = session.writeHeader(t, target.recipient, target.date);
                }

                // Carried-over work hours are marked also when nothing else is billed.
                session.mark(t, plan.carryOvers, carryOverMark());
                result.carriedOver = int(plan.carryOvers.size());
                if (idRe == 0) {
                    result.outcome = InvoiceResult::Outcome::NothingToInvoice;
                    return;
                }

                session.mark(t, plan.workHourMarks, number);
                for (qint64 idSoll : plan.positions)
                    session.writePosition(t, idRe, idSoll, target.reportPositionStatement);
                result.total = session.totals(t, idRe);
                result.outcome = InvoiceResult::Outcome::Written;
                result.idRe = idRe;
                result.renr = number;
                result.positions = int(plan.positions.size());
            });
        } catch (const InvoiceStop& stop) {
            if (stop.failure == InvoiceFailure::Position && !target.idRe && !lastAttempt)
                continue;
            result = InvoiceResult{.outcome = InvoiceResult::Outcome::Failed, .recipient = result.recipient,
                                   .failure = stop.failure, .message = stop.message};
        } catch (const DbError& e) {
            if (isTakenMeanwhile(e) && !lastAttempt)
                continue;
            result = InvoiceResult{.outcome = InvoiceResult::Outcome::Failed, .recipient = result.recipient,
                                   .failure = InvoiceFailure::Database, .message = userMessage(e)};
        } catch (const std::exception& e) {
            result = InvoiceResult{.outcome = InvoiceResult::Outcome::Failed, .recipient = result.recipient,
                                   .failure = InvoiceFailure::Database, .message = userMessage(e)};
        }
        return result;
    }
}

QList<int> readRecipients(db::Database& database, const QString& sql, const db::Params& params)
{
    QList<int> keys;
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(t, sql);
    db::ResultSet rows = statement.open(params);
    while (rows.next())
        keys << rows.value(0).toInt();
    return keys;
}

} // namespace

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

QString InvoiceRunResult::summary() const
{
    QStringList lines;
    lines << QStringLiteral("%1 Rechnungen mit %2 Positionen erstellt.").arg(invoices()).arg(positions());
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

InvoiceWriter::InvoiceWriter(db::Database& database, InvoiceNumbering numbering)
    : m_db(database), m_numbering(numbering)
{
}

InvoiceRunResult InvoiceWriter::invoiceMembers(int idVe, int year, ChargeScope scope, const QDate& date,
                                               const InvoiceProgress& progress)
{
    const QList<int> members = readRecipients(
        m_db,
        QStringLiteral("select ID_MG from T_MITGL where ID_VE = ? and coalesce(ARCHIVSATZ, 'N') <> 'J' order by ID_MG"),
        {idVe});
    return run(InvoiceLevel::Member, members, year, scope, date, progress);
}

InvoiceRunResult InvoiceWriter::invoiceClubs(int year, ChargeScope scope, const QDate& date,
                                             const InvoiceProgress& progress)
{
    const QList<int> clubs = readRecipients(m_db, QStringLiteral("select ID_VE from T_VEREINE order by ID_VE"), {});
    return run(InvoiceLevel::Club, clubs, year, scope, date, progress);
}

InvoiceRunResult InvoiceWriter::run(InvoiceLevel level, const QList<int>& recipients, int year, ChargeScope scope,
                                    const QDate& date, const InvoiceProgress& progress)
{
    InvoiceRunResult all;
    all.recipients = int(recipients.size());
    if (progress && !progress(0, all.recipients)) {
        all.cancelled = true;
        return all;
    }
    Session session(m_db, level, m_numbering);
    for (int recipient : recipients) {
        InvoiceTarget target;
        target.recipient = recipient;
        target.date = date;
        target.reportPositionStatement = level == InvoiceLevel::Member && scope == ChargeScope::UpToYear;
        InvoiceResult result = writeOne(m_db, session, target, [&](db::Transaction& t) {
            return session.openCharges(t, recipient, year, scope);
        });
        const bool stops = result.outcome == InvoiceResult::Outcome::Failed
                           && FailureStopsRun(level, scope, result.failure);
        all.results << std::move(result);
        if (stops) {
            all.stopped = true;
            break;
        }
        if (progress && !progress(int(all.results.size()), all.recipients)) {
            all.cancelled = int(all.results.size()) < all.recipients;
            break;
        }
    }
    return all;
}

InvoiceResult InvoiceWriter::invoiceCharges(InvoiceLevel level, int recipient, const QList<qint64>& charges,
                                            const QDate& date)
{
    Session session(m_db, level, m_numbering);
    InvoiceTarget target;
    target.recipient = recipient;
    target.date = date;
    return writeOne(m_db, session, target, [&](db::Transaction& t) { return session.chargesByKey(t, charges); });
}

InvoiceResult InvoiceWriter::addToInvoice(InvoiceLevel level, int idRe, const QList<qint64>& charges)
{
    Session session(m_db, level, m_numbering);
    InvoiceTarget target;
    target.idRe = idRe;
    return writeOne(m_db, session, target, [&](db::Transaction& t) { return session.chargesByKey(t, charges); });
}

InvoiceResult InvoiceWriter::writeEmptyInvoice(InvoiceLevel level, int recipient, const QDate& date)
{
    Session session(m_db, level, m_numbering);
    InvoiceTarget target;
    target.recipient = recipient;
    target.date = date;
    target.emptyOnPurpose = true;
    return writeOne(m_db, session, target, [](db::Transaction&) { return QList<InvoiceCharge>(); });
}

int ReleaseInvoiceCharges(db::Transaction& transaction, InvoiceLevel level, int idRe)
{
    const InvoiceTables& tables = invoiceTables(level);
    QList<qint64> charges;
    int billedHere = 0;
    {
        db::Statement read(transaction,
                           QStringLiteral("select R.ID_SOLL, iif(S.RENR = K.RENR, 1, 0) from %1 R "
                                          "join %2 K on K.ID_RE = R.ID_RE left join %3 S on S.ID_SOLL = R.ID_SOLL "
                                          "where R.ID_RE = ? and R.ID_SOLL > 0 order by R.POS")
                               .arg(tables.positions, tables.header, tables.charges));
        db::ResultSet rows = read.open({idRe});
        while (rows.next()) {
            charges << rows.value(0).toInt64();
            billedHere += rows.value(1).toInt();
        }
    }
    db::Statement release(transaction, QStringLiteral("execute procedure ") + tables.release + QStringLiteral("(?, ?)"));
    for (qint64 key : charges)
        release.execute({key, idRe});
    return billedHere;
}

void RecomputeInvoiceTotals(db::Transaction& transaction, InvoiceLevel level, int idRe)
{
    db::Statement totals(transaction, QStringLiteral("execute procedure ") + invoiceTables(level).totals
                                          + QStringLiteral("(?)"));
    totals.execute({idRe});
}

} // namespace qel
