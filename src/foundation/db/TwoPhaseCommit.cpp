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

// The title on the description's first line: a line break in it would end the line (and leave
// the commit unreadable for the repair), a tab is the lines' separator.
QString oneLine(const QString& title)
{
    QString line = title;
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x85 || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    }
    return line;
}

QByteArray describe(const QString& title, qint64 lock, const std::vector<Transaction*>& transactions)
{
    QStringList lines{DescriptionMark + oneLine(title), LockMark + QString::number(lock)};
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
                                         "from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1 order by RDB$TRANSACTION_ID"));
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

// A connection string taken apart: the server with its separator ("host:", "host/port:",
// "inet://host:port/"; empty for a local file) and the file as the server names it.
struct Location {
    QString server;
    QString file;
};

Location locationOf(const QString& name)
{
    if (name.startsWith(u'/'))
        return {QString(), name};
    const qsizetype scheme = name.indexOf(QLatin1String("://"));
    if (scheme > 0) {
        const qsizetype slash = name.indexOf(u'/', scheme + 3);
        return slash < 0 ? Location{QString(), name} : Location{name.left(slash + 1), name.mid(slash + 1)};
    }
    const qsizetype bracket = name.startsWith(u'[') ? name.indexOf(u']') : 0; // an IPv6 address
    const qsizetype colon = bracket < 0 ? -1 : name.indexOf(u':', bracket);
    // No server, or a drive letter ("C:\..."): a local file.
    if (colon <= 1)
        return {QString(), name};
    return {name.left(colon + 1), name.mid(colon + 1)};
}

// Whether the server's name of a database (MON$DATABASE_NAME) is the file a description names.
// A Windows server's names match in any case and with either slash.
bool namesFile(const QString& serverName, const QString& file)
{
    const QString named = serverName.trimmed();
    if (named == file)
        return true;
    const bool windows = file.contains(u'\\') || (file.size() > 2 && file[1] == u':');
    const auto folded = [](QString name) { return name.replace(u'/', u'\\').toCaseFolded(); };
    return windows && folded(named) == folded(file);
}

// The participants' databases: the one at hand, the others attached with its login.
class Attachments {
public:
    Attachments(Database& home, const RepairHooks& hooks) : m_home(home), m_homeName(participantName(home)), m_hooks(hooks) {}

    const QString& homeName() const { return m_homeName; }

    // The participant's database, by the name the committing seat wrote; where that name does
    // not reach it (another machine's "localhost"), the described file through this seat's own
    // server. A database reached so counts as the participant only when its server names the
    // described file or it holds the participant's transaction of this very commit in limbo:
    // a participant that cannot be found is taken for committed. nullptr when neither name
    // reaches it (`unreached` says why); a failure of the check itself is thrown.
    Database* reach(const Participant& p, const QByteArray& description, QString& unreached)
    {
        if (p.database == m_homeName)
            return &m_home;
        QString failure;
        if (Database* database = attach(p.database, failure))
            return database;
        const Location described = locationOf(p.database);
        const QString other = locationOf(m_homeName).server + described.file;
        if (other == p.database) {
            unreached = QStringLiteral("nicht erreichbar: ") + failure;
            return nullptr;
        }
        QString otherFailure;
        Database* database = other == m_homeName ? &m_home : attach(other, otherFailure);
        if (!database) {
            unreached = QStringLiteral("nicht erreichbar: %1; auch nicht als %2: %3").arg(failure, other, otherFailure);
            return nullptr;
        }
        const QString named = serverName(*database);
        if (namesFile(named, described.file) || holdsInLimbo(*database, p, description))
            return database;
        unreached = QStringLiteral("nicht erreichbar: %1; %2 nennt der Server %3, und dort wartet kein Teil dieses Vorgangs")
                        .arg(failure, other, named);
        return nullptr;
    }

    // Attachments found broken are let go of: the next commit that needs one attaches anew.
    void dropBroken()
    {
        for (auto it = m_others.begin(); it != m_others.end();) {
            if (it->second->isConnected() && !it->second->isLost()) {
                ++it;
                continue;
            }
            m_serverNames.erase(it->second.get());
            it = m_others.erase(it);
        }
    }

private:
    // nullptr when it cannot be attached (`failure` says why; remembered for this run).
    Database* attach(const QString& name, QString& failure)
    {
        if (const auto known = m_failures.find(name); known != m_failures.end()) {
            failure = known->second;
            return nullptr;
        }
        auto& slot = m_others[name];
        if (!slot) {
            ConnectParams params = m_home.params();
            params.database = m_hooks.attachName ? m_hooks.attachName(name) : name;
            params.pageBuffers = 0;
            auto attached = std::make_unique<Database>();
            try {
                attached->attach(params);
            } catch (const Error& e) {
                m_others.erase(name);
                m_failures[name] = failure = e.message();
                return nullptr;
            }
            slot = std::move(attached);
            if (m_hooks.attached)
                m_hooks.attached(*slot);
        }
        return slot.get();
    }

    QString serverName(Database& database)
    {
        const auto known = m_serverNames.find(&database);
        if (known != m_serverNames.end())
            return known->second;
        Transaction t(database, Transaction::Mode::ReadOnly);
        Statement s(t, QStringLiteral("select MON$DATABASE_NAME from MON$DATABASE"));
        ResultSet rows = s.open();
        const QString name = rows.next() ? rows.value(0).toString() : QString();
        rows.close();
        t.commit();
        return m_serverNames[&database] = name;
    }

    static bool holdsInLimbo(Database& database, const Participant& p, const QByteArray& description)
    {
        const std::vector<Prepared> rows = preparedTransactions(database, p.id);
        return !rows.empty() && rows.front().state == StateLimbo && rows.front().description == description;
    }

    Database& m_home;
    QString m_homeName;
    const RepairHooks& m_hooks;
    std::map<QString, std::unique_ptr<Database>> m_others;
    std::map<QString, QString> m_failures;
    std::map<Database*, QString> m_serverNames;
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

InterruptedCommit reportOf(const Described& described, Outcome outcome)
{
    InterruptedCommit result;
    result.title = described.title;
    for (const Participant& p : described.participants)
        result.databases << p.database;
    result.outcome = outcome;
    return result;
}

// Ends a commit whose seat is gone (its lock is held by the caller), `first` being the first
// participant's database. A participant that cannot be reached or fails is left in limbo and
// named; the others are ended all the same.
InterruptedCommit finish(Attachments& attachments, Database& first, const Described& described, const QByteArray& description)
{
    InterruptedCommit result = reportOf(described, Outcome::Undecided);
    QString undecided;
    try {
        result.outcome = firstOutcome(first, described.participants.front());
        if (result.outcome == Outcome::Undecided)
            undecided = QStringLiteral("der Ausgang ist in %1 nicht zu erkennen").arg(result.databases.front());
    } catch (const Error& e) {
        undecided = QStringLiteral("der Ausgang ist in %1 nicht zu erkennen: %2").arg(result.databases.front(), e.message());
    }
    if (result.outcome == Outcome::Undecided) {
        for (const QString& name : result.databases)
            result.unresolved << name + QStringLiteral(" (") + undecided + u')';
        return result;
    }
    // Commits go in the order of the first run; a rollback may go in any order, since the first
    // participant keeps its rolled-back state.
    for (const Participant& p : described.participants) {
        try {
            QString unreached;
            Database* database = attachments.reach(p, description, unreached);
            if (!database) {
                result.unresolved << p.database + QStringLiteral(" (") + unreached + u')';
                continue;
            }
            const std::vector<Prepared> rows = preparedTransactions(*database, p.id);
            // Only the transaction of this commit: a database restored since may use the number anew.
            if (rows.empty() || rows.front().state != StateLimbo || rows.front().description != description)
                continue;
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
// its transactions were listed, or the row was deleted or renumbered by hand.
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

// Puts a lock row that is gone back under its number, held by `probe` until it ends. False: another
// seat has put it back (and ends the commit), or a row of that number came back meanwhile.
bool putBack(Transaction& probe, qint64 id)
{
    try {
        Statement(probe, QStringLiteral("insert into T_FESTSCHREIB_SPERREN (ID_SPERRE) values (?)")).execute({id});
        return true;
    } catch (const DbError& e) {
        if (!e.isTakenMeanwhile())
            throw;
        return false;
    }
}

// Whether the transaction listed still waits in limbo, as it was listed.
bool stillInLimbo(Database& database, const Prepared& listed)
{
    const std::vector<Prepared> rows = preparedTransactions(database, listed.id);
    return !rows.empty() && rows.front().state == StateLimbo && rows.front().description == listed.description;
}

// One transaction in limbo of `home`: its commit ended where its seat is gone (nothing where
// the commit goes on or has ended meanwhile). `where` follows the database being worked on, for
// the report of a failure.
std::optional<InterruptedCommit> endIfSeatGone(Database& home, Attachments& attachments, const Prepared& limbo,
                                               const Described& described, QString& where)
{
    // Whether its seat is gone is told by its lock, in the first participant's database.
    const Participant& lockHolder = described.participants.front();
    where = lockHolder.database;
    QString unreached;
    Database* first = attachments.reach(lockHolder, limbo.description, unreached);
    if (!first) {
        InterruptedCommit result = reportOf(described, Outcome::Unexamined);
        result.unresolved << lockHolder.database + QStringLiteral(" (") + unreached + u')';
        return result;
    }
    Transaction probe(*first);
    switch (tryLock(probe, described.lock)) {
    case LockState::Held:
        return std::nullopt;
    case LockState::Taken:
        break;
    case LockState::Missing:
        // A live seat holds its row locked from before its first prepare until after its last
        // commit: a row gone while the transaction still waits was deleted or renumbered, and
        // its seat is gone. Put back and held, it keeps other seats off while this one ends it.
        where = attachments.homeName();
        if (!stillInLimbo(home, limbo))
            return std::nullopt;
        where = lockHolder.database;
        if (!putBack(probe, described.lock))
            return std::nullopt;
        break;
    }
    // Held from here until it is ended: another seat finds the lock held and leaves it.
    InterruptedCommit ended = finish(attachments, *first, described, limbo.description);
    // The row goes once every participant has ended; one left behind here (a connection lost
    // now) names no transaction in limbo any more and does no harm. With a participant still
    // waiting it stays (put back, where it was gone) for the next attachment.
    try {
        if (ended.unresolved.isEmpty())
            Statement(probe, QStringLiteral("delete from T_FESTSCHREIB_SPERREN where ID_SPERRE = ?")).execute({described.lock});
        probe.commit();
    } catch (const Error&) {
    }
    return ended;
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

std::vector<InterruptedCommit> FinishInterruptedCommits(Database& database, const RepairHooks& hooks)
{
    std::vector<InterruptedCommit> finished;
    Attachments attachments(database, hooks);
    for (const Prepared& limbo : preparedTransactions(database)) {
        const std::optional<Described> described = parseDescription(limbo.description);
        if (!described)
            continue; // not one of ours (or of no lock to tell it by): left to the administrator
        // A failure here concerns this commit alone: it is reported, and the next one is looked at.
        QString where;
        try {
            if (std::optional<InterruptedCommit> ended = endIfSeatGone(database, attachments, limbo, *described, where))
                finished.push_back(std::move(*ended));
        } catch (const Error& e) {
            InterruptedCommit unexamined = reportOf(*described, Outcome::Unexamined);
            unexamined.unresolved << where + QStringLiteral(" (") + e.message() + u')';
            finished.push_back(std::move(unexamined));
        }
        attachments.dropBroken();
    }
    return finished;
}

QString interruptedCommitReport(const InterruptedCommit& commit)
{
    if (commit.outcome == InterruptedCommit::Outcome::Unexamined)
        return QStringLiteral("Der Vorgang „%1“ wartet darauf, dass sein Festschreiben abgeschlossen wird. Ob das Programm, "
                              "das ihn festschreibt, noch arbeitet, ist von hier aus nicht zu prüfen; er bleibt offen, und "
                              "die Tabellen, in die er schrieb, sind bis dahin nicht lesbar.\nBeteiligte Datenbanken:\n")
                   .arg(commit.title)
               + commit.databases.join(u'\n')
               + QStringLiteral("\n\nNicht zu prüfen (das geschieht wieder, sobald die Datenbank verbunden wird):\n")
               + commit.unresolved.join(u'\n');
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
    case InterruptedCommit::Outcome::Unexamined:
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
