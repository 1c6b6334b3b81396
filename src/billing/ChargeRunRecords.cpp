#include "billing/ChargeRunRecords.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/util/SystemUtils.h"

#include <QSysInfo>
#include <QThread>

#include <algorithm>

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

// A run goes on while its attachment is there and began before the run (an attachment of the
// same number after a restore of the database is somebody else's); this seat's own attachment
// runs nothing while it asks.
const QString RunColumns = QStringLiteral(
    "select L.ID_LAUF, L.ART, L.ID_VE, L.JAHR, L.KOSTENARTEN, L.RECHNER, L.BENUTZER, L.BEGINN, L.STAND, "
    "(select count(*) from MON$ATTACHMENTS A where A.MON$ATTACHMENT_ID = L.ATTACHMENT_ID "
    "and A.MON$ATTACHMENT_ID <> current_connection and A.MON$TIMESTAMP <= L.BEGINN), "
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
        run.running = rows.value(9).toInt() > 0;
        run.clubName = rows.value(10).toString().trimmed();
        runs << run;
    }
    return runs;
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

ChargeRunMark::ChargeRunMark(db::Database& database, ChargeRunKind kind, int idVe, int year,
                             const QList<int>& costTypes, const RunSeat& seat)
    : m_database(database), m_kind(kind), m_idVe(idVe), m_year(year), m_costTypes(costTypes)
{
    // The run's claim on the club and year: held by one run at a time (a unique column).
    const QString claim = QStringLiteral("%1;%2;%3").arg(kindLetter(kind)).arg(idVe).arg(year);
    for (int attempt = 0;; ++attempt) {
        try {
            m_id = UnitOfWork::run(database, [&](db::Transaction& t) {
                db::Statement insert(t, QStringLiteral(
                    "insert into T_SOLL_LAEUFE (ID_LAUF, ART, ID_VE, JAHR, KOSTENARTEN, RECHNER, BENUTZER, BEGINN, STAND, "
                    "ATTACHMENT_ID, LAUFT) values (next value for G_ID_SOLL_LAUF, ?, ?, ?, ?, ?, ?, current_timestamp, "
                    "current_timestamp, current_connection, ?) returning ID_LAUF"));
                return insert.execute({kindLetter(kind), idVe, year, costTypeList(costTypes), seat.computer.left(100),
                                       seat.user.left(100), claim})
                    .at(0)
                    .toInt64();
            });
            return;
        } catch (const DbError& e) {
            if (!e.isTakenMeanwhile())
                throw;
        }
        // Held by a run going on (refused), by one cut off (its claim is freed, then taken), or by a
        // run another seat is starting at this very moment (waited for until it can be seen).
        const std::optional<ChargeRunRecord> holder = UnitOfWork::read(database, [&](db::Transaction& t) {
            std::optional<ChargeRunRecord> found;
            for (const ChargeRunRecord& run : readRuns(t, kind, idVe, claim))
                found = run;
            return found;
        });
        if (holder && holder->running)
            throw Error(RunningRunMessage(*holder));
        if (holder) {
            try {
                UnitOfWork::run(database, [&](db::Transaction& t) {
                    db::Statement(t, QStringLiteral("update T_SOLL_LAEUFE set LAUFT = null where ID_LAUF = ? and LAUFT = ?"))
                        .execute({holder->id, claim});
                });
            } catch (const DbError& e) {
                if (!e.isTakenMeanwhile())
                    throw;
            }
        } else if (attempt >= StartAttempts) {
            throw Error(QStringLiteral("Die Sollstellungen von %1 %2 werden gerade an einem anderen Arbeitsplatz berechnet.")
                            .arg(kind == ChargeRunKind::Clubs ? QStringLiteral("allen Vereinen")
                                                              : QStringLiteral("Verein %1").arg(idVe))
                            .arg(year));
        } else {
            QThread::msleep(100);
        }
    }
}

ChargeRunMark::~ChargeRunMark()
{
    if (m_ended)
        return;
    // Ended before its end: recorded as cut off now, whatever this seat does next.
    try {
        UnitOfWork::run(m_database, [&](db::Transaction& t) {
            db::Statement(t, QStringLiteral("update T_SOLL_LAEUFE set ATTACHMENT_ID = null, LAUFT = null, "
                                            "STAND = current_timestamp where ID_LAUF = ?"))
                .execute({m_id});
        });
    } catch (...) {
        // Without a connection the record keeps the attachment that is gone: cut off all the same.
    }
}

void ChargeRunMark::noteCommit(db::Transaction& transaction)
{
    db::Statement(transaction, QStringLiteral("update T_SOLL_LAEUFE set STAND = current_timestamp where ID_LAUF = ?"))
        .execute({m_id});
}

void ChargeRunMark::complete()
{
    UnitOfWork::run(m_database, [&](db::Transaction& t) {
        deleteRun(t, m_id);
        // The runs cut off before over the same club and year are made good when this one
        // computed every cost type they did.
        for (const ChargeRunRecord& run : readRuns(t, m_kind, m_idVe)) {
            if (run.year != m_year || run.running)
                continue;
            const bool covered = m_costTypes.isEmpty()
                                 || (!run.costTypes.isEmpty()
                                     && std::all_of(run.costTypes.begin(), run.costTypes.end(),
                                                    [&](int idKa) { return m_costTypes.contains(idKa); }));
            if (covered)
                deleteRun(t, run.id);
        }
    });
    m_ended = true;
}

} // namespace qel
