// The runs of the member charge computation over the main database: members one after the
// other, each behind a savepoint in a short slice of the run's transaction, progress and
// cancel between members.

#include "billing/charges/ChargeEngine.h"
#include "billing/charges/FirebirdChargeDataSource.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace qel::charges {

namespace {

// Chooses the rows to compute from all the member's rows (in key order).
using RowChooser = std::function<std::vector<ChargeRow>(const std::vector<ChargeRow>& rows)>;

// A slice of a run is committed once it is this old: a commit per member costs more than the
// computation of a member (the database file is flushed at every commit), and a slice this
// short keeps what a second seat waits for, and what a failure of the connection takes back,
// small.
constexpr qint64 SliceMs = 250;

// The run's write transaction: members are computed one after the other in a slice of the
// run, each behind a savepoint of its own, so that a member that fails is rolled back alone.
// A member's rows are never split across slices; the slice is committed when it is old
// enough, at a stop, at cancel and at the end.
class RunSlices {
public:
    RunSlices(db::Database& database, ChargeRunCache& cache, ChargeRunResult& result, ChargeRunMark* mark)
        : m_database(database), m_cache(cache), m_result(result), m_mark(mark)
    {
    }
    ~RunSlices()
    {
        // Leaving by an exception: the slice's members are reported as not written.
        if (m_transaction)
            abandon(QStringLiteral("Die Berechnung wurde unterbrochen."));
    }

    // Starts a member: a slice is begun when none is open, and a savepoint set.
    db::Transaction& beginMember(int idMg)
    {
        if (!m_transaction) {
            m_transaction = std::make_unique<db::Transaction>(m_database);
            m_age.start();
        }
        m_member = idMg;
        m_cache.statements.in(*m_transaction, QStringLiteral("savepoint CHARGE_MEMBER")).execute();
        return *m_transaction;
    }
    // The member's rows are done; they are written with the slice.
    void keepMember(int rows)
    {
        m_done.push_back({m_member, rows});
        m_result.rows += rows;
        ++m_result.members;
    }
    // The member's rows since beginMember are taken back; the slice goes on. When the
    // transaction cannot go on, the whole slice is given up and its members reported.
    void undoMember()
    {
        try {
            m_cache.statements.in(*m_transaction, QStringLiteral("rollback to savepoint CHARGE_MEMBER")).execute();
        } catch (const std::exception& failure) {
            abandon(userMessage(failure));
        }
    }
    // A slice is open (members are waiting for its commit).
    bool open() const { return m_transaction != nullptr; }
    // A slice was given up: members the run had computed are not written.
    bool lostWork() const { return m_lostWork; }
    // Commits the slice when it is old enough (`always`: now).
    void commitIfDue(bool always = false)
    {
        if (!m_transaction || (!always && m_age.elapsed() < SliceMs))
            return;
        try {
            // The run's record tells when it last wrote, with what it wrote.
            if (m_mark)
                m_mark->noteCommit(*m_transaction);
            m_transaction->commit();
            m_transaction.reset();
            m_done.clear();
        } catch (const std::exception& failure) {
            abandon(userMessage(failure));
        }
    }

private:
    // Rolls the slice back: its members count as failed with the reason.
    void abandon(const QString& reason)
    {
        m_lostWork = true;
        try {
            m_transaction->rollback();
        } catch (...) {
            // The connection is gone; the server rolls the transaction back.
        }
        m_transaction.reset();
        // Statements prepared in the lost transaction are prepared anew.
        m_cache.statements.clear();
        for (const auto& [idMg, rows] : m_done) {
            m_result.rows -= rows;
            --m_result.members;
            m_result.failures << QStringLiteral("Fehler bei ID_MG: %1: %2").arg(idMg).arg(reason);
        }
        m_done.clear();
    }

    db::Database& m_database;
    ChargeRunCache& m_cache;
    ChargeRunResult& m_result;
    ChargeRunMark* m_mark;
    bool m_lostWork = false;
    std::unique_ptr<db::Transaction> m_transaction;
    QElapsedTimer m_age;
    int m_member = 0;
    std::vector<std::pair<int, int>> m_done; // members of the open slice and their rows
};

// With `mark` the run is recorded: each commit notes itself there, and a run that went through
// (not cancelled, not stopped, no slice lost) clears it.
ChargeRunResult runMembers(db::Database& database, const ChargeRunOptions& options, int idVe,
                           const std::vector<int>& members, const RowChooser& chooseRows, int onlyYear = 0,
                           ChargeRunMark* mark = nullptr)
{
    ChargeRunResult result;
    ChargeRunCache cache;
    cache.currency = options.currency;
    // A member's protocol lines are held until the member is done, so that a member computed
    // again after a question has its lines written once.
    QStringList memberLines;
    ChargeRunOptions memberOptions = options;
    if (options.protocol)
        memberOptions.protocol = [&memberLines](const QString& line) { memberLines << line; };
    const auto writeMemberLines = [&] {
        for (const QString& line : std::as_const(memberLines))
            options.protocol(line);
        memberLines.clear();
    };
    // The member's notices count once its rows are kept.
    QStringList memberNotices;
    // Reminder fees left out, told once per run and cost type.
    std::set<int> feesLeftOut;
    const auto notice = [&](const QString& text) {
        memberNotices << text;
        if (memberOptions.protocol)
            memberOptions.protocol(text);
    };
    bool whole = false;
    {
        RunSlices slices(database, cache, result, mark);
        // The computation's warnings wait until no transaction is open: nothing waits on the
        // user reading them.
        const auto showWarnings = [&] {
            if (options.media && !slices.open())
                options.media->showWarnings();
        };
        const int total = int(members.size());
        int askedFor = 0; // the member computed again after a question
        if (options.progress)
            options.progress(0, total);
        for (int i = 0; i < total; ++i) {
            if (options.cancelled && options.cancelled()) {
                result.cancelled = true;
                break;
            }
            const int idMg = members[size_t(i)];
            memberNotices.clear();
            bool begun = false;
            try {
                db::Transaction& transaction = slices.beginMember(idMg);
                begun = true;
                FirebirdChargeDataSource data(transaction, cache);
                data.lockMember(idMg);
                FirebirdChargeStore store(transaction, cache);
                store.setNoticeSink(notice);
                std::vector<StoredChargeColumns> stored;
                std::vector<ChargeRow> all =
                    onlyYear ? ReadChargeRows(cache, transaction, QStringLiteral("where S.ID_MG = ? and S.JAHR = ?"),
                                              {idMg, onlyYear}, &stored)
                             : ReadChargeRows(cache, transaction, QStringLiteral("where S.ID_MG = ?"), {idMg}, &stored);
                const std::vector<ChargeRow> rows = chooseRows(all);
                store.setMemberRows(all, stored);
                data.setMemberRows(idMg, std::move(all));
                ChargeEngine engine(data, memberOptions);
                const RowOutcome outcome = engine.computeRows(idVe, rows, store, &transaction);
                if (!outcome.ok && !outcome.question.isEmpty() && options.media && askedFor != idMg) {
                    // Asked with no transaction open: nothing waits on the user's answer.
                    slices.undoMember();
                    slices.commitIfDue(true);
                    showWarnings();
                    if (!options.media->ask(outcome.question)) {
                        writeMemberLines();
                        result.message = QStringLiteral("Die Berechnung wurde abgebrochen (Schwund negativ).");
                        break;
                    }
                    memberLines.clear(); // written when the member is computed with the answer
                    askedFor = idMg;
                    --i; // the same member once more, with the answer
                    continue;
                }
                if (!outcome.ok) {
                    // The member's rows stay as they were; the user mends the cause first.
                    slices.undoMember();
                    writeMemberLines();
                    result.message = outcome.message;
                    break;
                }
                slices.keepMember(engine.rowsWritten());
                result.notices << memberNotices;
                feesLeftOut.insert(engine.feesLeftOut().begin(), engine.feesLeftOut().end());
                writeMemberLines();
            } catch (const std::exception& failure) {
                if (begun)
                    slices.undoMember();
                writeMemberLines();
                result.failures << QStringLiteral("Fehler bei ID_MG: %1: %2").arg(idMg).arg(userMessage(failure));
                if (options.protocol)
                    options.protocol(result.failures.back());
            }
            slices.commitIfDue();
            showWarnings();
            if (options.progress)
                options.progress(i + 1, total);
        }
        slices.commitIfDue(true);
        showWarnings();
        whole = !result.cancelled && result.message.isEmpty() && !slices.lostWork();
    }
    for (int idKa : feesLeftOut)
        result.notices << ReminderFeeLeftOutNotice(idKa);
    // The prepared statements go before the caller may detach.
    cache.statements.clear();
    if (mark && whole)
        mark->complete();
    return result;
}

std::vector<int> clubMembers(db::Database& database, int idVe)
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(t, QStringLiteral(
        "select ID_MG from T_MITGL where ID_VE = ? and coalesce(ARCHIVSATZ, 'N') <> 'J'"));
    db::ResultSet rs = statement.open({idVe});
    std::vector<int> members;
    while (rs.next())
        members.push_back(rs.value(0).toInt());
    std::sort(members.begin(), members.end());
    return members;
}

} // namespace

ChargeRunResult RecomputeMemberCharges(db::Database& database, const ChargeRunOptions& options, int idVe, int idMg,
                                       const QList<int>& idSoll)
{
    return runMembers(database, options, idVe, {idMg}, [&](const std::vector<ChargeRow>& rows) {
        std::vector<ChargeRow> chosen;
        for (int id : idSoll)
            for (const ChargeRow& row : rows)
                if (row.idSoll == id)
                    chosen.push_back(row);
        return chosen;
    });
}

ChargeRunResult RecomputeClubCharges(db::Database& database, const ChargeRunOptions& options, int idVe, int year,
                                     const QList<int>& costTypes)
{
    ChargeRunMark mark(database, ChargeRunKind::Members, idVe, year, costTypes, options.seat);
    const std::vector<int> members = clubMembers(database, idVe);
    return runMembers(database, options, idVe, members, [&](const std::vector<ChargeRow>& rows) {
        std::vector<ChargeRow> chosen;
        for (const ChargeRow& row : rows)
            if (row.jahr == year && (costTypes.isEmpty() || (costTypes.contains(row.idKa) && row.isOpen())))
                chosen.push_back(row);
        return chosen;
    }, year, &mark);
}

ChargeRunResult RecomputeOpenMemberCharges(db::Database& database, const ChargeRunOptions& options, int idVe, int idMg)
{
    return runMembers(database, options, idVe, {idMg}, [](const std::vector<ChargeRow>& rows) {
        std::vector<ChargeRow> chosen;
        for (const ChargeRow& row : rows)
            if (row.isOpen())
                chosen.push_back(row);
        std::stable_sort(chosen.begin(), chosen.end(),
                         [](const ChargeRow& a, const ChargeRow& b) { return a.jahr < b.jahr; });
        return chosen;
    });
}

} // namespace qel::charges
