#include "billing/ChargeRunRecords.h"

#include "foundation/app/RunLock.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/util/SystemUtils.h"

#include <QSet>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <utility>

namespace qel {

namespace {

QString kindLetter(ChargeRunKind kind)
{
    return kind == ChargeRunKind::Members ? QStringLiteral("M") : QStringLiteral("V");
}

// ",1000,2000,": each cost type found by its commas; NULL for all of them.
Value costTypeList(const QList<int>& costTypes)
{
    if (costTypes.isEmpty())
        return Value();
    QStringList texts;
    for (int idKa : costTypes)
        texts << QString::number(idKa);
    return QLatin1Char(',') + texts.join(QLatin1Char(',')) + QLatin1Char(',');
}

QList<int> costTypesOf(const QString& list)
{
    QList<int> costTypes;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        costTypes << part.trimmed().toInt();
    return costTypes;
}

constexpr RunLockTables ChargeRunTables{"T_SOLL_LAUF_SPERREN", "T_SOLL_LAEUFE", "G_ID_SOLL_LAUF"};

const QString RunColumns = QStringLiteral(
    "select L.ID_LAUF, L.ART, L.ID_VE, L.JAHR, L.KOSTENARTEN, L.RECHNER, L.BENUTZER, L.BEGINN, L.STAND, "
    "coalesce(nullif(trim(V.VEREIN), ''), V.NAME) "
    "from T_SOLL_LAEUFE L left join T_VEREINE V on V.ID_VE = L.ID_VE");

QList<ChargeRunRecord> readRuns(db::Transaction& transaction, std::optional<ChargeRunKind> kind, std::optional<int> idVe,
                                const QString& claim = {})
{
    QStringList conditions;
    db::Params params;
    if (!claim.isEmpty()) {
        conditions << QStringLiteral("L.LAUFT = ?");
        params.push_back(claim);
    }
    if (kind) {
        conditions << QStringLiteral("L.ART = ?");
        params.push_back(kindLetter(*kind));
    }
    if (idVe) {
        conditions << QStringLiteral("L.ID_VE = ?");
        params.push_back(*idVe);
    }
    QString sql = RunColumns;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by L.ID_VE, L.JAHR, L.BEGINN, L.ID_LAUF");
    QList<ChargeRunRecord> runs;
    db::Statement select(transaction, sql);
    db::ResultSet rows = select.open(params);
    while (rows.next()) {
        ChargeRunRecord run;
        run.id = rows.value(0).toInt64();
        run.kind = rows.value(1).toString().trimmed() == QLatin1String("V") ? ChargeRunKind::Clubs : ChargeRunKind::Members;
        run.idVe = rows.value(2).toInt();
        run.year = rows.value(3).toInt();
        run.costTypes = costTypesOf(rows.value(4).toString());
        run.computer = rows.value(5).toString();
        run.user = rows.value(6).toString();
        run.started = rows.value(7).toDateTime();
        run.lastCommit = rows.value(8).toDateTime();
        run.clubName = rows.value(9).toString().trimmed();
        runs << run;
    }
    rows.close();
    // Asked after the rows are read, each in a transaction of its own beside this one.
    QList<ChargeRunRecord> known;
    for (ChargeRunRecord& run : runs) {
        const RunLockState state = RunStateOf(transaction.database(), ChargeRunTables, run.id);
        run.running = state == RunLockState::Running;
        if (state != RunLockState::Ended)
            known << run;
    }
    return known;
}

// How often a start waits a tenth of a second for a run another seat is starting at the same
// moment to become visible.
constexpr int StartAttempts = 30;

void deleteRun(db::Transaction& transaction, qint64 id)
{
    db::Statement(transaction, QStringLiteral("delete from T_SOLL_LAEUFE where ID_LAUF = ?")).execute({id});
}

// Whom the run computed, as the messages name them.
QString clubOf(const ChargeRunRecord& run, const QString& allClubs)
{
    if (run.kind == ChargeRunKind::Clubs)
        return allClubs;
    return run.clubName.isEmpty() ? QStringLiteral("Verein %1").arg(run.idVe) : run.clubName;
}

} // namespace

RunSeat ThisSeat(const QString& user)
{
    RunSeat seat;
    seat.computer = QSysInfo::machineHostName();
    seat.user = user.isEmpty() ? WindowsUserName() : user;
    return seat;
}

QString RunningRunMessage(const ChargeRunRecord& run)
{
    return QStringLiteral("Die Sollstellungen von %1 %2 werden gerade an %3 (%4, seit %5) berechnet.")
        .arg(clubOf(run, QStringLiteral("allen Vereinen")))
        .arg(run.year)
        .arg(run.computer, run.user, run.started.toString(QStringLiteral("HH:mm")));
}

QString CutOffRunMessage(const ChargeRunRecord& run)
{
    return QStringLiteral("Die Sollstellungsberechnung für %1 %2 wurde am %3 um %4 abgebrochen; bitte erst wiederholen.")
        .arg(clubOf(run, QStringLiteral("alle Vereine")))
        .arg(run.year)
        .arg(run.lastCommit.toString(QStringLiteral("dd.MM.yyyy")), run.lastCommit.toString(QStringLiteral("HH:mm")));
}

QList<ChargeRunRecord> ReadChargeRuns(db::Database& database, std::optional<ChargeRunKind> kind, std::optional<int> idVe)
{
    return UnitOfWork::read(database, [&](db::Transaction& t) { return readRuns(t, kind, idVe); });
}

QStringList CutOffRunMessages(db::Database& database, std::optional<int> idVe)
{
    std::optional<ChargeRunKind> kind;
    if (idVe)
        kind = *idVe == 0 ? ChargeRunKind::Clubs : ChargeRunKind::Members;
    QStringList messages;
    for (const ChargeRunRecord& run : ReadChargeRuns(database, kind, idVe))
        if (!run.running)
            messages << CutOffRunMessage(run);
    return messages;
}

void CheckChargesComputedWhole(db::Database& database, InvoiceLevel level, int idVe, int year, ChargeScope scope)
{
    const bool members = level == InvoiceLevel::Member;
    const QList<ChargeRunRecord> runs =
        ReadChargeRuns(database, members ? ChargeRunKind::Members : ChargeRunKind::Clubs, members ? idVe : 0);
    for (const ChargeRunRecord& run : runs) {
        if (scope == ChargeScope::Year ? run.year != year : run.year > year)
            continue;
        throw Error(run.running ? RunningRunMessage(run) : CutOffRunMessage(run));
    }
}

void CheckChargesComputedWhole(db::Database& database, InvoiceLevel level, const QList<qint64>& charges)
{
    // The club and year of each open charge: a member's club, or 0 for the clubs' charges, which
    // the federation's runs compute for all clubs at once.
    const QSet<std::pair<int, int>> clubYears = UnitOfWork::read(database, [&](db::Transaction& t) {
        db::Statement select(t, level == InvoiceLevel::Member
                                    ? QStringLiteral("select M.ID_VE, S.JAHR from T_MG_SOLL S join T_MITGL M on M.ID_MG = S.ID_MG "
                                                     "where S.ID_SOLL = ? and (S.RENR is null or S.RENR = '')")
                                    : QStringLiteral("select 0, S.JAHR from T_VE_SOLL S "
                                                     "where S.ID_SOLL = ? and (S.RENR is null or S.RENR = '')"));
        QSet<std::pair<int, int>> found;
        for (qint64 idSoll : charges) {
            db::ResultSet rows = select.open({idSoll});
            if (rows.next())
                found.insert({rows.value(0).toInt(), rows.value(1).toInt()});
        }
        return found;
    });
    QList<std::pair<int, int>> ordered(clubYears.begin(), clubYears.end());
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [idVe, year] : ordered)
        CheckChargesComputedWhole(database, level, idVe, year, ChargeScope::Year);
}

ChargeRunMark::ChargeRunMark(db::Database& database, ChargeRunKind kind, int idVe, int year,
                             const QList<int>& costTypes, const RunSeat& seat)
    : m_database(database), m_kind(kind), m_idVe(idVe), m_year(year), m_costTypes(costTypes),
      m_lock(database, ChargeRunTables, QStringLiteral("Die Sperre des Sollstellungslaufs ist nicht zu setzen.")),
      m_id(m_lock.id())
{
    try {
        claim(seat);
    } catch (...) {
        m_lock.release(true);
        throw;
    }
}

void ChargeRunMark::claim(const RunSeat& seat)
{
    // The run's claim on the club and year: held by one run at a time (a unique column).
    const QString claim = QStringLiteral("%1;%2;%3").arg(kindLetter(m_kind)).arg(m_idVe).arg(m_year);
    for (int attempt = 0;; ++attempt) {
        try {
            UnitOfWork::run(m_database, [&](db::Transaction& t) {
                db::Statement(t, QStringLiteral(
                    "insert into T_SOLL_LAEUFE (ID_LAUF, ART, ID_VE, JAHR, KOSTENARTEN, RECHNER, BENUTZER, BEGINN, STAND, "
                    "LAUFT) values (?, ?, ?, ?, ?, ?, ?, current_timestamp, current_timestamp, ?)"))
                    .execute({m_id, kindLetter(m_kind), m_idVe, m_year, costTypeList(m_costTypes), seat.computer.left(100),
                              seat.user.left(100), claim});
            });
            return;
        } catch (const DbError& e) {
            if (!e.isTakenMeanwhile())
                throw;
        }
        // Held by a run going on (refused), by one cut off (its claim is freed, then taken), or by a
        // run another seat is starting at this very moment (waited for until it can be seen).
        const std::optional<ChargeRunRecord> holder = UnitOfWork::read(m_database, [&](db::Transaction& t) {
            std::optional<ChargeRunRecord> found;
            for (const ChargeRunRecord& run : readRuns(t, m_kind, m_idVe, claim))
                found = run;
            return found;
        });
        if (holder && holder->running)
            throw Error(RunningRunMessage(*holder));
        if (holder) {
            try {
                UnitOfWork::run(m_database, [&](db::Transaction& t) {
                    db::Statement(t, QStringLiteral("update T_SOLL_LAEUFE set LAUFT = null where ID_LAUF = ? and LAUFT = ?"))
                        .execute({holder->id, claim});
                });
            } catch (const DbError& e) {
                if (!e.isTakenMeanwhile())
                    throw;
            }
        } else if (attempt >= StartAttempts) {
            throw Error(QStringLiteral("Die Sollstellungen von %1 %2 werden gerade an einem anderen Arbeitsplatz berechnet.")
                            .arg(m_kind == ChargeRunKind::Clubs ? QStringLiteral("allen Vereinen")
                                                                : QStringLiteral("Verein %1").arg(m_idVe))
                            .arg(m_year));
        } else {
            QThread::msleep(100);
        }
    }
}

ChargeRunMark::~ChargeRunMark()
{
    if (m_ended)
        return;
    // Ended before its end: the lock goes first (with whatever complete() left undone), and the
    // record tells when it was cut off, whatever this seat does next.
    m_lock.release(false);
    try {
        UnitOfWork::run(m_database, [&](db::Transaction& t) {
            db::Statement(t, QStringLiteral("update T_SOLL_LAEUFE set LAUFT = null, STAND = current_timestamp "
                                            "where ID_LAUF = ?"))
                .execute({m_id});
        });
    } catch (...) {
        // Without a connection the record stays as it was: cut off all the same, its lock gone.
    }
}

void ChargeRunMark::noteCommit(db::Transaction& transaction)
{
    db::Statement(transaction, QStringLiteral("update T_SOLL_LAEUFE set STAND = current_timestamp where ID_LAUF = ?"))
        .execute({m_id});
}

void ChargeRunMark::complete()
{
    // In the transaction that holds the lock, after every transaction of the run's work has
    // committed: the record goes with the lock in one commit, so that no seat ever finds the
    // lock free while the record still stands.
    db::Transaction& t = m_lock.transaction();
    deleteRun(t, m_id);
    // The runs cut off before over the same club and year are made good when this one computed
    // every cost type they did.
    QList<qint64> cleared;
    for (const ChargeRunRecord& run : readRuns(t, m_kind, m_idVe)) {
        if (run.year != m_year || run.running)
            continue;
        const bool covered = m_costTypes.isEmpty()
                             || (!run.costTypes.isEmpty()
                                 && std::all_of(run.costTypes.begin(), run.costTypes.end(),
                                                [&](int idKa) { return m_costTypes.contains(idKa); }));
        if (covered) {
            deleteRun(t, run.id);
            cleared << run.id;
        }
    }
    DeleteRunLockRow(t, ChargeRunTables, m_id);
    t.commit();
    m_lock.release(false);
    m_ended = true;
    DeleteRunLockRows(m_database, ChargeRunTables, cleared);
}

} // namespace qel
