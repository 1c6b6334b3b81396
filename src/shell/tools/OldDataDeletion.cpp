/*
 * Deletes data up to and including a year, kind by kind, and reports the counts per kind. stepsOf
 * turns each kind into an ordered list of SQL steps, deleteKind runs one kind's steps in a single
 * transaction, and DeleteOldData walks the kinds in OldDataKinds order, choosing the main or the
 * bookkeeping database. The bookkeeping connection is requested at most once, and only when a
 * bookkeeping kind is selected; without it those kinds are recorded as skipped. The first Error
 * stops the run, keeps the kinds already done and is stored as the report's failure.
 */
#include "shell/tools/OldDataDeletion.h"

#include "bookkeeping/YearDeletion.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>

namespace qel {

namespace {

// One delete of a kind: the table (checked to exist) and the statement; each of its ? is the year.
struct Step {
    // An empty table skips the existence check; only the procedure step leaves it empty.
    QString table;
    QString sql;
    bool position = false; // counts as positions of the kind's rows
    bool procedure = false; // "execute procedure" that returns the rows it deleted
};

// Within each kind, dependent rows come before the rows they point to, because the position
// deletes find their heads through the head table.
QList<Step> stepsOf(OldDataKind kind, bool federation)
{
    const QString head = federation ? QStringLiteral("T_VB_REKOPF") : QStringLiteral("T_VE_REKOPF");
    const QString pos = federation ? QStringLiteral("T_VB_REPOS") : QStringLiteral("T_VE_REPOS");
    // The first charges and invoices of a year are often written in December before it: by
    // their date they fall into the year deleted, but they belong to the next one and stay.
    const QString invoiceOfTheYear =
        QStringLiteral("extract(year from K.DATUM) <= ? and not exists (select 1 from ")
        + (federation ? QStringLiteral("T_VE_SOLL S where S.ID_VE = K.ID_VE and S.BEZUG = 'V'")
                      : QStringLiteral("T_MG_SOLL S where S.ID_MG = K.ID_MG"))
        + QStringLiteral(" and S.RENR = K.RENR and S.JAHR > ?)");
    // Both the date's year and the charge year must be at most the year, and a NULL JAHR counts as
    // 0. For example, with year 2020, a charge dated December 2020 with JAHR 2021 stays.
    const QString chargeOfTheYear = QStringLiteral("extract(year from K.DATUM) <= ? and coalesce(K.JAHR, 0) <= ?");
    switch (kind) {
    case OldDataKind::Rechnungen:
        return {{pos,
                 QStringLiteral("delete from %1 P where P.ID_RE in (select K.ID_RE from %2 K where %3)")
                     .arg(pos, head, invoiceOfTheYear),
                 true},
                {head, QStringLiteral("delete from %1 K where %2").arg(head, invoiceOfTheYear)}};
    case OldDataKind::Sollstellungen:
        return {{QStringLiteral("T_VE_SOLL"), QStringLiteral("delete from T_VE_SOLL K where K.JAHR <= ?")},
                {QStringLiteral("T_MG_SOLL_VERBRAUCH"),
                 QStringLiteral("delete from T_MG_SOLL_VERBRAUCH V where V.ID_SOLL in (select K.ID_SOLL from T_MG_SOLL K "
                                "where %1)").arg(chargeOfTheYear),
                 true},
                {QStringLiteral("T_MG_SOLL"), QStringLiteral("delete from T_MG_SOLL K where %1").arg(chargeOfTheYear)}};
    case OldDataKind::Zaehlerablesungen:
        // This step has no table, so it is never skipped. Its count is the procedure's first
        // output value.
        return {{QString(), QStringLiteral("execute procedure P_DEL_Z_ABL(?)"), false, true}};
    case OldDataKind::Arbeitsleistungen:
        return {{QStringLiteral("T_MITGL_ARBL"),
                 QStringLiteral("delete from T_MITGL_ARBL A where extract(year from A.DATUM) <= ?")}};
    case OldDataKind::Zeitungsbezug:
        return {{QStringLiteral("T_MITGL_ZEITUNG"), QStringLiteral("delete from T_MITGL_ZEITUNG A where A.JAHR <= ?")}};
    case OldDataKind::Laubenversicherungen:
        return {{QStringLiteral("T_PARZ_LAUBENVERS"), QStringLiteral("delete from T_PARZ_LAUBENVERS A where A.JAHR <= ?")}};
    case OldDataKind::Buchungen:
        return {{QStringLiteral("T_BUCHUNG"), QStringLiteral("delete from T_BUCHUNG A where A.JAHR <= ?")},
                {QStringLiteral("T_BUCHSTAPEL"), QStringLiteral("delete from T_BUCHSTAPEL A where A.JAHR <= ?")},
                {QStringLiteral("T_BUCHJOURNAL"), QStringLiteral("delete from T_BUCHJOURNAL A where A.JAHR <= ?")}};
    case OldDataKind::Kontenplaene:
        return {{QStringLiteral("T_KONTENGR"), QStringLiteral("delete from T_KONTENGR A where A.JAHR <= ?")},
                {QStringLiteral("T_KONTEN"), QStringLiteral("delete from T_KONTEN A where A.JAHR <= ?")}};
    case OldDataKind::Anlagen:
        // Only assets with RESTDAUER 0 are deleted.
        return {{QStringLiteral("T_ANLAGEN"), QStringLiteral("delete from T_ANLAGEN A where A.RESTDAUER = 0 and A.JAHR <= ?")}};
    }
    return {};
}

bool tableExists(db::Transaction& transaction, const QString& table)
{
    db::Statement statement(transaction, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?"));
    db::ResultSet rows = statement.open({table});
    return rows.next() && rows.value(0).toInt() > 0;
}

OldDataDeleted deleteKind(db::Database& database, OldDataKind kind, const OldDataRequest& request)
{
    OldDataDeleted done{kind};
    db::Transaction transaction(database);
    // Bookkeeping kinds need the year deletion allowed on this transaction before their deletes.
    if (IsBookkeepingKind(kind))
        AllowDeletingBookkeepingYears(transaction);
    for (const Step& step : stepsOf(kind, request.federation)) {
        if (!step.table.isEmpty() && !tableExists(transaction, step.table))
            continue;
        db::Statement statement(transaction, step.sql);
        // Every parameter of a step is the year.
        const VarArray out = statement.execute(db::Params(size_t(statement.parameterCount()), Value(request.year)));
        // A procedure step takes its first returned value, or 0 when nothing comes back; plain
        // deletes use rowsAffected.
        const qint64 count = step.procedure ? (out.empty() ? 0 : out.front().toInt64()) : statement.rowsAffected();
        (step.position ? done.positions : done.rows) += count;
    }
    transaction.commit();
    return done;
}

} // namespace

QString OldDataCaption(OldDataKind kind)
{
    switch (kind) {
    case OldDataKind::Rechnungen: return QStringLiteral("Rechnungen");
    case OldDataKind::Sollstellungen: return QStringLiteral("Sollstellungen");
    case OldDataKind::Zaehlerablesungen: return QStringLiteral("Zählerablesungen (Hauptzähler/Parzellenzähler");
    case OldDataKind::Arbeitsleistungen: return QStringLiteral("Arbeitsleistungen");
    case OldDataKind::Zeitungsbezug: return QStringLiteral("Zeitungsbezug");
    case OldDataKind::Laubenversicherungen: return QStringLiteral("Laubenversicherungen");
    case OldDataKind::Buchungen: return QStringLiteral("Buchungen (Löschen kann mehrere Minuten dauern!)");
    case OldDataKind::Kontenplaene: return QStringLiteral("Kontenpläne");
    case OldDataKind::Anlagen: return QStringLiteral("Anlagen (nur wenn abgeschrieben)");
    }
    return {};
}

QList<OldDataKind> OldDataKinds()
{
    return {OldDataKind::Rechnungen, OldDataKind::Sollstellungen, OldDataKind::Zaehlerablesungen,
            OldDataKind::Arbeitsleistungen, OldDataKind::Zeitungsbezug, OldDataKind::Laubenversicherungen,
            OldDataKind::Buchungen, OldDataKind::Kontenplaene, OldDataKind::Anlagen};
}

bool IsBookkeepingKind(OldDataKind kind)
{
    return kind == OldDataKind::Buchungen || kind == OldDataKind::Kontenplaene || kind == OldDataKind::Anlagen;
}

QString OldDataReport::text() const
{
    QStringList lines;
    for (const OldDataDeleted& d : deleted) {
        QString caption = OldDataCaption(d.kind);
        // Drops the hint after " (": "Anlagen (nur wenn abgeschrieben)" becomes "Anlagen".
        caption = caption.section(QLatin1String(" ("), 0, 0);
        if (d.skipped)
            lines << QStringLiteral("%1: übersprungen (keine Verbindung zur Buchhaltung)").arg(caption);
        else if (d.positions > 0)
            lines << QStringLiteral("%1: %2 (mit %3 Positionen)").arg(caption).arg(d.rows).arg(d.positions);
        else
            lines << QStringLiteral("%1: %2").arg(caption).arg(d.rows);
    }
    QString result = lines.isEmpty() ? QStringLiteral("Es wurden keine Daten gelöscht.")
                                     : QStringLiteral("Gelöscht wurden:\n") + lines.join(QLatin1Char('\n'));
    if (!failure.isEmpty())
        result += QStringLiteral("\n\nAbgebrochen wegen eines Fehlers:\n") + failure;
    return result;
}

OldDataReport DeleteOldData(db::Database& main, const std::function<db::Database*()>& bookkeeping,
                            const OldDataRequest& request, const std::function<void(int)>& progress)
{
    OldDataReport report;
    bool bookkeepingAsked = false;
    db::Database* fibu = nullptr;
    int step = 0;
    for (OldDataKind kind : OldDataKinds()) {
        // Progress rises by 10 for each kind in list order, selected or not: the 9 kinds end at
        // 90, and 0 then marks the end.
        step += 10;
        if (request.kinds.count(kind)) {
            db::Database* target = &main;
            if (IsBookkeepingKind(kind)) {
                // Asked once only. A null answer is kept, so later bookkeeping kinds are skipped
                // without asking again.
                if (!bookkeepingAsked) {
                    bookkeepingAsked = true;
                    fibu = bookkeeping ? bookkeeping() : nullptr;
                }
                target = fibu;
            }
            if (!target) {
                report.deleted << OldDataDeleted{kind, 0, 0, true};
            } else {
                try {
                    report.deleted << deleteKind(*target, kind, request);
                } catch (const Error& e) {
                    report.failure = OldDataCaption(kind) + QStringLiteral(": ") + e.message();
                    // The failed kind gets no entry and later kinds are not tried, but progress(0)
                    // is still sent.
                    break;
                }
            }
        }
        if (progress)
            progress(step);
    }
    if (progress)
        progress(0);
    return report;
}

} // namespace qel
