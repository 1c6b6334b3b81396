#include "foundation/db/TwoPhaseCommit.h"

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/FbClient.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <ibase.h>

#include <map>
#include <memory>
#include <optional>

namespace qel::db {

namespace {

// The description's first line starts so; each further line is "<number>\t<database>".
const QString DescriptionMark = QStringLiteral("QEL: ");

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
    std::vector<Participant> participants;
};

QByteArray describe(const QString& title, const std::vector<Transaction*>& transactions)
{
    QStringList lines{DescriptionMark + title};
    for (Transaction* t : transactions)
        lines << QStringLiteral("%1\t%2").arg(t->id()).arg(t->database().params().database);
    return lines.join(u'\n').toUtf8();
}

std::optional<Described> parseDescription(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (lines.size() < 2 || !lines.front().startsWith(DescriptionMark))
        return std::nullopt;
    Described described;
    described.title = lines.front().mid(DescriptionMark.size());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype tab = lines[i].indexOf(u'\t');
        bool ok = false;
        const qint64 id = tab > 0 ? lines[i].left(tab).toLongLong(&ok) : 0;
        if (!ok || id <= 0)
            return std::nullopt;
        described.participants.push_back({id, lines[i].mid(tab + 1)});
    }
    return described;
}

struct Prepared {
    qint64 id = 0;
    int state = 0;
    QByteArray description;
};

// The transactions of the database that were prepared with a description (Firebird keeps them
// until they end; a committed one may vanish from the list).
std::vector<Prepared> preparedTransactions(Database& database, std::optional<qint64> only = std::nullopt)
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
    explicit Attachments(Database& home) : m_home(home) {}

    // nullptr when it cannot be attached (failure() says why).
    Database* get(const QString& name)
    {
        if (name == m_home.params().database)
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

InterruptedCommit finish(Attachments& attachments, const Described& described, const QByteArray& description)
{
    InterruptedCommit result;
    result.title = described.title;
    for (const Participant& p : described.participants)
        result.databases << p.database;

    const QString& firstName = result.databases.front();
    Database* first = attachments.get(firstName);
    result.outcome = first ? firstOutcome(*first, described.participants.front()) : Outcome::Undecided;
    if (result.outcome == Outcome::Undecided) {
        const QString reason = first ? QStringLiteral("der Ausgang ist in %1 nicht zu erkennen").arg(firstName)
                                     : QStringLiteral("%1 ist nicht erreichbar: %2").arg(firstName, attachments.failure(firstName));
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

} // namespace

void CommitTogether(const std::vector<Transaction*>& transactions, const QString& title,
                    const std::function<void(const QString& step)>& step)
{
    const auto done = [&](const QString& what, Transaction* t) {
        if (step)
            step(what + u' ' + t->database().params().database);
    };
    if (transactions.size() > 1) {
        const QByteArray description = describe(title, transactions);
        for (Transaction* t : transactions) {
            t->prepare(description);
            done(QStringLiteral("vorbereitet"), t);
        }
    }
    QStringList committed;
    for (size_t i = 0; i < transactions.size(); ++i) {
        Transaction* t = transactions[i];
        try {
            t->commit();
        } catch (const Error& e) {
            if (transactions.size() == 1)
                throw; // nothing prepared: the callers' rollback undoes it
            // Every participant has prepared, and a commit that failed may have happened all the
            // same (a lost connection): rolling any back could leave the work half done. They wait
            // in limbo; the next attachment ends all of them alike.
            for (size_t j = i; j < transactions.size(); ++j)
                transactions[j]->leaveInLimbo();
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
}

std::vector<InterruptedCommit> FinishInterruptedCommits(Database& database)
{
    std::vector<InterruptedCommit> finished;
    Attachments attachments(database);
    for (const Prepared& limbo : preparedTransactions(database)) {
        const std::optional<Described> described = parseDescription(limbo.description);
        if (!described)
            continue; // not one of ours: left to the administrator
        finished.push_back(finish(attachments, *described, limbo.description));
    }
    return finished;
}

QString interruptedCommitReport(const InterruptedCommit& commit)
{
    QString text = QStringLiteral("Der Vorgang „%1“ wurde beim letzten Programmlauf während des Festschreibens "
                                  "unterbrochen.\n").arg(commit.title);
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
