#include "foundation/db/TwoPhaseCommit.h"

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/FbClient.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <ibase.h>

#include <QFileInfo>

#include <map>
#include <memory>
#include <optional>

namespace qel::db {

namespace {

// The description's first line starts so; the second names the commit's lock row
// ("Sperre\t<number>"), each further line a participant ("<number>\t<database>").
const QString DescriptionMark = QStringLiteral("QEL: ");
const QString LockMark = QStringLiteral("Sperre\t");

// Firebird's states in RDB$TRANSACTIONS.
constexpr int StateLimbo = 1;
constexpr int StateCommitted = 2;
constexpr int StateRolledBack = 3;

struct Participant {
    qint64 id = 0;
    QString database;
};

struct Described {
    QString title;
    qint64 lock = 0;
    std::vector<Participant> participants;
};

// A participant's database as a later start finds it from any working folder: a local file by
// its absolute path, a server's database as the server reads it.
QString participantName(const Database& database)
{
    const QString& name = database.params().database;
    return database.isRemote() ? name : QFileInfo(name).absoluteFilePath();
}

QByteArray describe(const QString& title, qint64 lock, const std::vector<Transaction*>& transactions)
{
    QStringList lines{DescriptionMark + title, LockMark + QString::number(lock)};
    for (Transaction* t : transactions)
        lines << QStringLiteral("%1\t%2").arg(t->id()).arg(participantName(t->database()));
    return lines.join(u'\n').toUtf8();
}

std::optional<Described> parseDescription(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (lines.size() < 3 || !lines[0].startsWith(DescriptionMark) || !lines[1].startsWith(LockMark))
        return std::nullopt;
    Described described;
    described.title = lines[0].mid(DescriptionMark.size());
    bool lockOk = false;
    described.lock = lines[1].mid(LockMark.size()).toLongLong(&lockOk);
    if (!lockOk || described.lock <= 0)
        return std::nullopt;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const qsizetype tab = lines[i].indexOf(u'\t');
        bool ok = false;
        const qint64 id = tab > 0 ? lines[i].left(tab).toLongLong(&ok) : 0;
        if (!ok || id <= 0)
            return std::nullopt;
        described.participants.push_back({id, lines[i].mid(tab + 1)});
    }
    return described;
}

// The commit's lock row: written and committed first, then held in a transaction of its own
// until the commit has ended. The participants' own transactions never touch it.
class CommitLock {
public:
    explicit CommitLock(Database& database) : m_database(database)
    {
        Transaction t(database);
        m_id = Statement(t, QStringLiteral("insert into T_FESTSCHREIB_SPERREN (ID_SPERRE) "
                                           "values (next value for G_ID_FESTSCHREIB_SPERRE) returning ID_SPERRE"))
                   .execute()
                   .at(0)
                   .toInt64();
        t.commit();
        try {
            m_lock = std::make_unique<Transaction>(database);
            Statement s(*m_lock, QStringLiteral("select ID_SPERRE from T_FESTSCHREIB_SPERREN where ID_SPERRE = ? with lock"));
            ResultSet rows = s.open({m_id});
            if (!rows.next())
                throw Error(QStringLiteral("Die Sperre des Festschreibens ist nicht zu setzen."));
            rows.close();
        } catch (...) {
            remove();
            throw;
        }
    }
    CommitLock(const CommitLock&) = delete;
    CommitLock& operator=(const CommitLock&) = delete;
    ~CommitLock() { release(); }

    qint64 id() const { return m_id; }

    // The commit has ended in every database: the row goes. A row left behind (a connection
    // lost just now) names no transaction in limbo and is never looked at.
    void remove() noexcept
    {
        try {
            if (!m_lock || !m_lock->isActive())
                m_lock = std::make_unique<Transaction>(m_database);
            Statement(*m_lock, QStringLiteral("delete from T_FESTSCHREIB_SPERREN where ID_SPERRE = ?")).execute({m_id});
            m_lock->commit();
        } catch (const Error&) {
        }
        m_lock.reset();
    }
    // The commit is left to FinishInterruptedCommits: the row stays, the lock is let go of.
    void release() noexcept
    {
        if (!m_lock)
            return;
        try {
            m_lock->rollback();
        } catch (const Error&) {
            // The connection is gone, and the server let go of the lock with it.
        }
        m_lock.reset();
    }

private:
    Database& m_database;
    qint64 m_id = 0;
    std::unique_ptr<Transaction> m_lock;
};

struct Prepared {
    qint64 id = 0;
    int state = 0;
    QByteArray description;
};

std::vector<Prepared> readPrepared(Database& database, std::optional<qint64> only)
{
    std::vector<Prepared> found;
    Transaction t(database, Transaction::Mode::ReadOnly);
    Statement s(t, only ? QStringLiteral("select RDB$TRANSACTION_ID, RDB$TRANSACTION_STATE, RDB$TRANSACTION_DESCRIPTION "
                                         "from RDB$TRANSACTIONS where RDB$TRANSACTION_ID = ?")
                        : QStringLiteral("select RDB$TRANSACTION_ID, RDB$TRANSACTION_STATE, RDB$TRANSACTION_DESCRIPTION "
                                         "from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1"));
    ResultSet rows = only ? s.open({*only}) : s.open();
    while (rows.next())
        found.push_back({rows.value(0).toInt64(), rows.value(1).toInt(), rows.value(2).toBytes()});
    rows.close();
    t.commit();
    return found;
}

// The transactions of the database that were prepared with a description (Firebird keeps them
// until they end; a committed one may vanish from the list). A transaction that another seat
// ends while the list is read takes its description along ("BLOB not found"): read again, the
// list no longer holds it.
std::vector<Prepared> preparedTransactions(Database& database, std::optional<qint64> only = std::nullopt)
{
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            return readPrepared(database, only);
        } catch (const DbError& e) {
            if (attempt == Attempts || e.isAttachmentGone())
                throw;
        }
    }
}

// Takes over the transaction in limbo and commits or rolls it back.
void endInLimbo(Database& database, qint64 id, bool commit)
{
    unsigned char number[8];
    const unsigned length = id > 0xFFFFFFFFLL ? 8 : 4;
    for (unsigned i = 0; i < length; ++i)
        number[i] = static_cast<unsigned char>((quint64(id) >> (8 * i)) & 0xFF);
    Firebird::IAttachment* attachment = database.handle();
    Firebird::ITransaction* t = fb::call([&](fb::Status& st) { return attachment->reconnectTransaction(&st, length, number); });
    try {
        fb::call([&](fb::Status& st) {
            if (commit)
                t->commit(&st);
            else
                t->rollback(&st);
        });
    } catch (...) {
        t->release();
        throw;
    }
}

// The participants' databases: the one at hand, the others attached as it is.
class Attachments {
public:
    explicit Attachments(Database& home) : m_home(home), m_homeName(participantName(home)) {}

    // nullptr when it cannot be attached (failure() says why).
    Database* get(const QString& name)
    {
        if (name == m_homeName)
            return &m_home;
        if (m_failures.count(name))
            return nullptr;
        auto& slot = m_others[name];
        if (!slot) {
            ConnectParams params = m_home.params();
            params.database = name;
            params.pageBuffers = 0;
            auto attached = std::make_unique<Database>();
            try {
                attached->attach(params);
            } catch (const Error& e) {
                m_failures[name] = e.message();
                return nullptr;
            }
            slot = std::move(attached);
        }
        return slot.get();
    }

    QString failure(const QString& name) const
    {
        const auto it = m_failures.find(name);
        return it == m_failures.end() ? QString() : it->second;
    }

private:
    Database& m_home;
    QString m_homeName;
    std::map<QString, std::unique_ptr<Database>> m_others;
    std::map<QString, QString> m_failures;
};

using Outcome = InterruptedCommit::Outcome;

// What became of the first participant's transaction, which is always prepared when another
// one is in limbo (all prepare in order) and commits first.
Outcome firstOutcome(Database& database, const Participant& first)
{
    const std::vector<Prepared> rows = preparedTransactions(database, first.id);
    // Committed in the run that prepared it, a transaction leaves no row.
    if (rows.empty() || rows.front().state == StateCommitted)
        return Outcome::Completed;
    if (rows.front().state == StateLimbo || rows.front().state == StateRolledBack)
        return Outcome::Undone;
    return Outcome::Undecided;
}

// Ends a commit whose seat is gone (its lock is held by the caller), `first` being the first
// participant's database.
InterruptedCommit finish(Attachments& attachments, Database& first, const Described& described, const QByteArray& description)
{
    InterruptedCommit result;
    result.title = described.title;
    for (const Participant& p : described.participants)
        result.databases << p.database;

    result.outcome = firstOutcome(first, described.participants.front());
    if (result.outcome == Outcome::Undecided) {
        const QString reason = QStringLiteral("der Ausgang ist in %1 nicht zu erkennen").arg(result.databases.front());
        for (const QString& name : result.databases)
            result.unresolved << name + QStringLiteral(" (") + reason + u')';
        return result;
    }
    // Commits go in the order of the first run; a rollback may go in any order, since the first
    // participant keeps its rolled-back state.
    for (const Participant& p : described.participants) {
        Database* database = attachments.get(p.database);
        if (!database) {
            result.unresolved << p.database + QStringLiteral(" (nicht erreichbar: ") + attachments.failure(p.database) + u')';
            continue;
        }
        const std::vector<Prepared> rows = preparedTransactions(*database, p.id);
        // Only the transaction of this commit: a database restored since may use the number anew.
        if (rows.empty() || rows.front().state != StateLimbo || rows.front().description != description)
            continue;
        try {
            endInLimbo(*database, p.id, result.outcome == Outcome::Completed);
        } catch (const Error& e) {
            result.unresolved << p.database + QStringLiteral(" (") + e.message() + u')';
        }
    }
    return result;
}

enum class LockState { Held, Taken, Missing };

// Tries the commit's lock row without waiting, in `probe`, which keeps it when it is taken. Held:
// its seat commits still (or another seat is ending it). Missing: the commit has ended since
// its transactions were listed.
LockState tryLock(Transaction& probe, qint64 id)
{
    try {
        Statement s(probe, QStringLiteral("select ID_SPERRE from T_FESTSCHREIB_SPERREN where ID_SPERRE = ? with lock"));
        ResultSet rows = s.open({id});
        const bool found = rows.next();
        rows.close();
        return found ? LockState::Taken : LockState::Missing;
    } catch (const DbError& e) {
        if (!e.isConflict())
            throw;
        return LockState::Held;
    }
}

// Commits a lone participant. With nothing prepared a failure before the commit leaves the work
// to the callers' rollback; a connection lost during the commit leaves its outcome unknown.
void commitAlone(Transaction& t, const QString& title, const std::function<void(const QString&, Transaction*)>& done)
{
    done(QStringLiteral("festschreiben"), &t);
    const QString where = t.database().params().database;
    try {
        t.commit();
    } catch (const DbError& e) {
        if (!e.isAttachmentGone())
            throw;
        throw UncertainCommit(QStringLiteral("Die Verbindung zu %1 brach beim Festschreiben von „%2“ ab: %3\n"
                                             "Ob „%2“ festgeschrieben wurde, ist von hier aus nicht zu erkennen.")
                                  .arg(where, title, e.message()));
    }
    done(QStringLiteral("festgeschrieben"), &t);
}

} // namespace

void CommitTogether(const std::vector<Transaction*>& transactions, const QString& title,
                    const std::function<void(const QString& step)>& step)
{
    const auto done = [&](const QString& what, Transaction* t) {
        if (step)
            step(what + u' ' + t->database().params().database);
    };
    if (transactions.empty())
        return;
    if (transactions.size() == 1) {
        commitAlone(*transactions.front(), title, done);
        return;
    }
    CommitLock lock(transactions.front()->database());
    const QByteArray description = describe(title, lock.id(), transactions);
    size_t prepared = 0;
    try {
        for (Transaction* t : transactions) {
            t->prepare(description);
            ++prepared;
            done(QStringLiteral("vorbereitet"), t);
        }
    } catch (...) {
        // Not every participant prepared: every one is rolled back. One prepared (or perhaps
        // prepared: its connection broke during the prepare) that cannot be rolled back waits in
        // limbo; the lock let go of, the next attachment undoes it.
        bool leftInLimbo = false;
        for (size_t i = 0; i < transactions.size(); ++i) {
            try {
                transactions[i]->rollback();
            } catch (const Error&) {
                leftInLimbo = leftInLimbo || i <= prepared;
            }
        }
        if (leftInLimbo)
            lock.release();
        else
            lock.remove();
        throw;
    }
    QStringList committed;
    for (size_t i = 0; i < transactions.size(); ++i) {
        Transaction* t = transactions[i];
        try {
            t->commit();
        } catch (const Error& e) {
            // Every participant has prepared, and a commit that failed may have happened all the
            // same (a lost connection): rolling any back could leave the work half done. They wait
            // in limbo; once the lock is let go of, the next attachment ends all of them alike.
            for (size_t j = i; j < transactions.size(); ++j)
                transactions[j]->leaveInLimbo();
            lock.release();
            const QString where = t->database().params().database;
            if (committed.isEmpty())
                throw UnfinishedCommit(
                    QStringLiteral("Der Vorgang „%1“ wurde beim Festschreiben in %2 unterbrochen: %3\n"
                                   "Ob er dort festgeschrieben wurde, ist noch nicht zu erkennen; keine Datenbank wurde "
                                   "zurückgesetzt. Das Programm schließt ihn in allen Datenbanken gleich ab (festgeschrieben "
                                   "oder zurückgenommen), sobald die Datenbanken wieder verbunden werden; bis dahin sind die "
                                   "Tabellen, in die er schrieb, nicht lesbar.")
                        .arg(title, where, e.message()),
                    false);
            throw UnfinishedCommit(QStringLiteral("Der Vorgang „%1“ ist in %2 festgeschrieben, in %3 noch nicht: %4\n"
                                                  "Das Programm schließt ihn ab, sobald die Datenbank wieder verbunden wird.")
                                       .arg(title, committed.join(QStringLiteral(", ")), where, e.message()),
                                   true);
        }
        committed << t->database().params().database;
        done(QStringLiteral("festgeschrieben"), t);
    }
    lock.remove();
}

std::vector<InterruptedCommit> FinishInterruptedCommits(Database& database)
{
    std::vector<InterruptedCommit> finished;
    Attachments attachments(database);
    for (const Prepared& limbo : preparedTransactions(database)) {
        const std::optional<Described> described = parseDescription(limbo.description);
        if (!described)
            continue; // not one of ours (or of no lock to tell it by): left to the administrator
        // Whether its seat is gone is told by its lock, in the first participant's database.
        Database* first = attachments.get(described->participants.front().database);
        if (!first)
            continue;
        Transaction probe(*first);
        if (tryLock(probe, described->lock) != LockState::Taken)
            continue;
        // Held from here until it is ended: another seat finds the lock held and leaves it.
        InterruptedCommit ended = finish(attachments, *first, *described, limbo.description);
        if (ended.unresolved.isEmpty())
            Statement(probe, QStringLiteral("delete from T_FESTSCHREIB_SPERREN where ID_SPERRE = ?")).execute({described->lock});
        probe.commit();
        finished.push_back(std::move(ended));
    }
    return finished;
}

QString interruptedCommitReport(const InterruptedCommit& commit)
{
    QString text = QStringLiteral("Der Vorgang „%1“ wurde während des Festschreibens unterbrochen: das Programm, das "
                                  "ihn festschrieb, wurde beendet oder verlor die Verbindung zur Datenbank.\n").arg(commit.title);
    switch (commit.outcome) {
    case InterruptedCommit::Outcome::Completed:
        text += QStringLiteral("Er war bereits in einer Datenbank festgeschrieben und wurde jetzt auch in den übrigen "
                               "festgeschrieben; er ist vollständig ausgeführt.");
        break;
    case InterruptedCommit::Outcome::Undone:
        text += QStringLiteral("Keine Datenbank hatte ihn festgeschrieben; er wurde in allen zurückgenommen, es wurde "
                               "nichts geändert.");
        break;
    case InterruptedCommit::Outcome::Undecided:
        text += QStringLiteral("Ob er festgeschrieben war, ist noch nicht zu erkennen; er bleibt offen, und die "
                               "Tabellen, in die er schrieb, sind bis dahin nicht lesbar.");
        break;
    }
    text += QStringLiteral("\nBeteiligte Datenbanken:\n") + commit.databases.join(u'\n');
    if (!commit.unresolved.isEmpty())
        text += QStringLiteral("\n\nNoch nicht beendet (das geschieht, sobald die Datenbank wieder erreichbar ist "
                               "und verbunden wird):\n")
                + commit.unresolved.join(u'\n');
    return text;
}

} // namespace qel::db
