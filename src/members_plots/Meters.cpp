#include "members_plots/Meters.h"

#include "foundation/core/Error.h"
#include "foundation/core/Value.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QLocale>

#include <algorithm>

namespace qel {

namespace {

const QString NumberMissing = QStringLiteral("Geben Sie bitte eine Zählernummer ein. ");

QString text(const Value& value)
{
    return value.toString().trimmed();
}

Value optionalDate(const QDate& date)
{
    return date.isValid() ? Value(date) : Value();
}

Value optionalYear(int year)
{
    return year > 0 ? Value(year) : Value();
}

Value optionalText(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? Value() : Value(trimmed);
}

QString germanDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString germanNumber(Money value)
{
    return value.toShortString(QLatin1Char(','));
}

// The value of the first row's first column, or an empty value.
Value first(db::Transaction& transaction, const QString& sql, const db::Params& params)
{
    db::Statement statement(transaction, sql);
    db::ResultSet rows = statement.open(params);
    return rows.next() ? rows.value(0) : Value();
}

template <typename Work>
auto reading(db::Database& database, Work&& work)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    auto result = work(transaction);
    transaction.commit();
    return result;
}

struct Neighbour {
    QDate date;
    std::optional<Money> value;
    bool found = false;
};

Neighbour neighbour(db::Transaction& transaction, const MeterRef& meter, const QString& where, const QString& order,
                    const db::Params& extra)
{
    const MeterTables& t = TablesOf(meter.kind);
    const QString sql = QStringLiteral("select first 1 A.DATUM, A.ENDSTAND from %1 A where A.%2=? and A.ZNUMMER=? %3 order by %4")
                            .arg(t.readings, t.owner, where, order);
    db::Params params{meter.owner, meter.number};
    params.insert(params.end(), extra.begin(), extra.end());
    db::Statement statement(transaction, sql);
    db::ResultSet rows = statement.open(params);
    Neighbour result;
    if (rows.next()) {
        result.found = true;
        result.date = rows.value(0).toDate();
        if (!rows.value(1).isEmpty())
            result.value = rows.value(1).toMoney();
    }
    return result;
}

// A reading as stored, read with its row locked for the change that follows (or without a lock,
// for a dialog).
// A reading as stored, with the meter it belongs to.
struct StoredReading : Reading {
    qint64 owner = 0;
    QString number;
};

StoredReading storedReading(db::Transaction& transaction, const MeterTables& t, qint64 id, bool lock = true)
{
    db::Statement statement(transaction, QStringLiteral("select %1, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, BEM, RENR from %2 "
                                                        "where ID_ABL=?%3")
                                             .arg(t.owner, t.readings, lock ? QStringLiteral(" with lock") : QString()));
    db::ResultSet rows = statement.open({id});
    if (!rows.next())
        throw Error(QStringLiteral("Die Ablesung ist nicht mehr vorhanden."));
    StoredReading stored;
    stored.id = id;
    stored.owner = rows.value(0).toInt64();
    stored.number = text(rows.value(1));
    stored.date = rows.value(2).toDate();
    stored.previous = rows.value(3).toMoney();
    if (!rows.value(4).isEmpty())
        stored.current = rows.value(4).toMoney();
    stored.remark = rows.value(5).toString();
    stored.invoiceNumber = text(rows.value(6));
    return stored;
}

// The reading after the one of `id` on `date` started from `from`: it starts from `to` instead
// and its consumption follows, so that the consumptions still add up to what the meter moved.
// A following reading that started elsewhere (after a correction or a new meter) keeps its
// start; one already charged refuses the change with `refusal` (%1 its date, %2 its invoice).
void moveNextReadingStart(db::Transaction& transaction, const MeterRef& meter, qint64 id, const QDate& date, Money from,
                          Money to, const QString& refusal)
{
    const MeterTables& t = TablesOf(meter.kind);
    db::Statement next(transaction,
                       QStringLiteral("select first 1 A.ID_ABL, A.DATUM, A.ANFSTAND, A.ENDSTAND, A.RENR from %1 A "
                                      "where A.%2=? and A.ZNUMMER=? and A.ID_ABL<>? and A.DATUM>? order by A.DATUM, A.ID_ABL")
                           .arg(t.readings, t.owner));
    db::ResultSet rows = next.open({meter.owner, meter.number, id, date});
    if (!rows.next() || rows.value(2).isEmpty() || rows.value(2).toMoney() != from)
        return;
    const qint64 nextId = rows.value(0).toInt64();
    const QDate nextDate = rows.value(1).toDate();
    const std::optional<Money> end = rows.value(3).isEmpty() ? std::nullopt : std::optional<Money>(rows.value(3).toMoney());
    const QString invoice = text(rows.value(4));
    rows.close();
    if (!invoice.isEmpty())
        throw Error(refusal.arg(germanDate(nextDate), invoice));
    Reading following;
    following.previous = to;
    following.current = end;
    db::Statement update(transaction, QStringLiteral("update %1 set ANFSTAND=?, VERBRAUCH=? where ID_ABL=?").arg(t.readings));
    update.execute({following.previous, Consumption(following), nextId});
}

Money previousReading(db::Transaction& transaction, const MeterRef& meter)
{
    if (IsMainMeter(meter.kind)) {
        const QString procedure = meter.kind == MeterKind::MainWater ? QStringLiteral("P_GET_MAX_H_WASSER_STAND")
                                                                     : QStringLiteral("P_GET_MAX_H_ENERGIE_STAND");
        return first(transaction, QStringLiteral("select MAXSTAND from %1(?, ?)").arg(procedure), {meter.owner, meter.number})
            .toMoney();
    }
    const Neighbour newest = neighbour(transaction, meter, QStringLiteral("and A.ENDSTAND is not null"),
                                       QStringLiteral("A.DATUM desc nulls last, A.ID_ABL desc"), {});
    if (newest.value)
        return *newest.value;
    const MeterTables& t = TablesOf(meter.kind);
    return first(transaction, QStringLiteral("select ASTAND from %1 where %2=? and ZNUMMER=?").arg(t.meters, t.owner),
                 {meter.owner, meter.number})
        .toMoney();
}

MeterData readMeter(db::Transaction& transaction, const MeterRef& meter, bool lock)
{
    const MeterTables& t = TablesOf(meter.kind);
    const bool main = IsMainMeter(meter.kind);
    db::Statement statement(transaction, QStringLiteral("select ZNUMMER, AKTIV, ASTAND, GUTHABEN, INFO, ANGELEGT, HERSTELLER, "
                                                        "TYPENBEZ, EICHJAHR, GUELTIG_BIS%1 from %2 where %3=? and ZNUMMER=?%4")
                                             .arg(main ? QStringLiteral(", MULTIPLIKATOR") : QString(), t.meters, t.owner,
                                                  lock ? QStringLiteral(" with lock") : QString()));
    db::ResultSet rows = statement.open({meter.owner, meter.number});
    if (!rows.next())
        throw Error(QStringLiteral("Der Zähler %1 ist nicht vorhanden.").arg(meter.number));
    MeterData data;
    data.number = text(rows.value(0));
    data.active = text(rows.value(1)).toUpper() != u"N";
    data.start = rows.value(2).toMoney();
    data.credit = rows.value(3).toMoney();
    data.info = rows.value(4).toString();
    data.created = rows.value(5).toDate();
    data.maker = rows.value(6).toString();
    data.typeName = rows.value(7).toString();
    data.calibrationYear = rows.value(8).isEmpty() ? 0 : rows.value(8).toInt();
    data.validUntil = rows.value(9).isEmpty() ? 0 : rows.value(9).toInt();
    if (main)
        data.factor = rows.value(10).isEmpty() ? Money::fromInt(1) : rows.value(10).toMoney();
    return data;
}

} // namespace

// --- Kinds ---------------------------------------------------------------------------------------

MeterKind PlotMeterKind(QChar letter)
{
    return letter.toUpper() == u'E' ? MeterKind::PlotPower : MeterKind::PlotWater;
}

MeterKind MainMeterKind(QChar letter)
{
    return letter.toUpper() == u'E' ? MeterKind::MainPower : MeterKind::MainWater;
}

QChar KindLetter(MeterKind kind)
{
    return kind == MeterKind::PlotPower || kind == MeterKind::MainPower ? u'E' : u'W';
}

bool IsMainMeter(MeterKind kind)
{
    return kind == MeterKind::MainWater || kind == MeterKind::MainPower;
}

const MeterTables& TablesOf(MeterKind kind)
{
    static const MeterTables plotWater{QStringLiteral("T_PARZ_WZ"), QStringLiteral("T_PARZ_WZ_ABL"), QStringLiteral("ID_PZ"),
                                       QStringLiteral("P_GETNEXT_ID_WZAB")};
    static const MeterTables plotPower{QStringLiteral("T_PARZ_EZ"), QStringLiteral("T_PARZ_EZ_ABL"), QStringLiteral("ID_PZ"),
                                       QStringLiteral("P_GETNEXT_ID_EZAB")};
    static const MeterTables mainWater{QStringLiteral("T_HAUPT_WZ"), QStringLiteral("T_HAUPT_WZ_ABL"), QStringLiteral("ID_VE"),
                                       QStringLiteral("P_GETNEXT_ID_HWZAB")};
    static const MeterTables mainPower{QStringLiteral("T_HAUPT_EZ"), QStringLiteral("T_HAUPT_EZ_ABL"), QStringLiteral("ID_VE"),
                                       QStringLiteral("P_GETNEXT_ID_HEZAB")};
    switch (kind) {
    case MeterKind::PlotWater: return plotWater;
    case MeterKind::PlotPower: return plotPower;
    case MeterKind::MainWater: return mainWater;
    case MeterKind::MainPower: return mainPower;
    }
    return plotWater;
}

// --- Meters --------------------------------------------------------------------------------------

MeterData NewMeterData(MeterKind kind, const QDate& today)
{
    MeterData data;
    if (IsMainMeter(kind))
        data.created = today;
    return data;
}

MeterData ReadMeter(db::Database& database, const MeterRef& meter)
{
    return reading(database, [&](db::Transaction& transaction) { return readMeter(transaction, meter, false); });
}

void SaveMeter(db::Transaction& transaction, MeterKind kind, qint64 owner, const QString& storedNumber,
               const MeterData& data, const MeterData* asLoaded)
{
    const MeterTables& t = TablesOf(kind);
    const bool main = IsMainMeter(kind);
    const QString number = data.number.trimmed();
    if (number.isEmpty())
        throw Error(NumberMissing);
    // No meter counts below zero; such a start would pass every reading check after it.
    if (data.start < Money())
        throw Error(QStringLiteral("Der Anfangsstand kann nicht negativ sein."));
    const QString stored = storedNumber.trimmed();
    if (number != stored
        && !first(transaction, QStringLiteral("select 1 from %1 where %2=? and ZNUMMER=?").arg(t.meters, t.owner), {owner, number})
                .isEmpty())
        throw Error(QStringLiteral("Die Zählernummer %1 ist hier bereits vergeben.").arg(number));

    db::Params values{number,
                      data.active ? QStringLiteral("J") : QStringLiteral("N"),
                      data.start,
                      data.credit,
                      optionalText(data.info),
                      optionalDate(data.created),
                      optionalText(data.maker),
                      optionalText(data.typeName),
                      optionalYear(data.calibrationYear),
                      optionalYear(data.validUntil)};
    if (main)
        values.push_back(data.factor);
    const QString factorColumn = main ? QStringLiteral(", MULTIPLIKATOR") : QString();

    if (stored.isEmpty()) {
        if (data.active && !main) {
            // A plot's new meter replaces the one in use (a club may read several main meters).
            db::Statement retire(transaction,
                                 QStringLiteral("update %1 set AKTIV='N' where %2=? and AKTIV='J'").arg(t.meters, t.owner));
            retire.execute({owner});
        }
        values.push_back(owner);
        db::Statement insert(transaction,
                             QStringLiteral("insert into %1 (ZNUMMER, AKTIV, ASTAND, GUTHABEN, INFO, ANGELEGT, HERSTELLER, "
                                            "TYPENBEZ, EICHJAHR, GUELTIG_BIS%2, %3) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?%4, ?)")
                                 .arg(t.meters, factorColumn, t.owner, main ? QStringLiteral(", ?") : QString()));
        insert.execute(values);
        return;
    }
    // What another seat saved since the dialog read the meter is not overwritten.
    if (asLoaded && readMeter(transaction, {kind, owner, stored}, true) != *asLoaded)
        throw Error(QStringLiteral("Der Zähler %1 wurde inzwischen an einem anderen Arbeitsplatz geändert.\n"
                                   "Die Änderungen wurden nicht gespeichert.")
                        .arg(stored));
    values.push_back(owner);
    values.push_back(stored);
    db::Statement update(transaction,
                         QStringLiteral("update %1 set ZNUMMER=?, AKTIV=?, ASTAND=?, GUTHABEN=?, INFO=?, ANGELEGT=?, "
                                        "HERSTELLER=?, TYPENBEZ=?, EICHJAHR=?, GUELTIG_BIS=?%2 where %3=? and ZNUMMER=?")
                             .arg(t.meters, main ? QStringLiteral(", MULTIPLIKATOR=?") : QString(), t.owner));
    update.execute(values);
    if (update.rowsAffected() == 0)
        throw Error(QStringLiteral("Der Zähler %1 ist nicht mehr vorhanden.").arg(stored));
    if (number != stored) {
        db::Statement readings(transaction,
                               QStringLiteral("update %1 set ZNUMMER=? where %2=? and ZNUMMER=?").arg(t.readings, t.owner));
        readings.execute({number, owner, stored});
    }
}

void DeleteMeter(db::Transaction& transaction, const MeterRef& meter)
{
    const MeterTables& t = TablesOf(meter.kind);
    const Value credit = first(transaction, QStringLiteral("select GUTHABEN from %1 where %2=? and ZNUMMER=?").arg(t.meters, t.owner),
                               {meter.owner, meter.number});
    if (!credit.isEmpty() && !credit.toMoney().isZero())
        throw Error(QStringLiteral("Guthaben vorhanden, Zähler kann nicht gelöscht werden."));
    db::Statement readings(transaction, QStringLiteral("delete from %1 where %2=? and ZNUMMER=?").arg(t.readings, t.owner));
    readings.execute({meter.owner, meter.number});
    db::Statement meters(transaction, QStringLiteral("delete from %1 where %2=? and ZNUMMER=?").arg(t.meters, t.owner));
    meters.execute({meter.owner, meter.number});
}

int ReadingCount(db::Database& database, const MeterRef& meter)
{
    const MeterTables& t = TablesOf(meter.kind);
    return reading(database, [&](db::Transaction& transaction) {
        return first(transaction, QStringLiteral("select count(*) from %1 where %2=? and ZNUMMER=?").arg(t.readings, t.owner),
                     {meter.owner, meter.number})
            .toInt();
    });
}

// --- Calibration ---------------------------------------------------------------------------------

QList<int> CalibrationPeriods(db::Database& database, QChar kindLetter)
{
    return reading(database, [&](db::Transaction& transaction) {
        QList<int> periods;
        db::Statement statement(transaction,
                                QStringLiteral("select distinct EICHFRIST from T_ZAEHLER_KLASSE where TYP=? order by EICHFRIST"));
        db::ResultSet rows = statement.open({QString(kindLetter.toUpper())});
        while (rows.next())
            if (!rows.value(0).isEmpty())
                periods << rows.value(0).toInt();
        return periods;
    });
}

int CalibrationEnd(int calibrationYear, std::optional<int> period)
{
    return period ? calibrationYear + *period : 0;
}

// --- Readings ------------------------------------------------------------------------------------

Money Consumption(const Reading& reading)
{
    return reading.current.value_or(reading.previous) - reading.previous;
}

Money PreviousReading(db::Database& database, const MeterRef& meter)
{
    return reading(database, [&](db::Transaction& transaction) { return previousReading(transaction, meter); });
}

Reading NewReading(db::Database& database, const MeterRef& meter, const QDate& date)
{
    Reading reading;
    reading.date = date;
    reading.previous = PreviousReading(database, meter);
    return reading;
}

Reading ReadReading(db::Database& database, MeterKind kind, qint64 id)
{
    return reading(database, [&](db::Transaction& transaction) -> Reading {
        return storedReading(transaction, TablesOf(kind), id, false);
    });
}

QString ReadingCheck::message() const
{
    switch (problem) {
    case Problem::None: return {};
    case Problem::NoDate: return QStringLiteral("Bitte geben Sie das Ablesedatum ein.");
    case Problem::NoValue: return QStringLiteral("Bitte geben Sie den neuen Zählerstand ein.");
    case Problem::BelowPrevious:
        return QStringLiteral("Neuer Stand kann nicht kleiner sein und wird auf letzten\nStand gesetzt!");
    case Problem::NotLater:
        return QStringLiteral(" Es sind bereits spätere Ablesungen vorhanden,\n Speichern nicht möglich!");
    case Problem::AboveNext:
        return QStringLiteral("Der neue Stand ist größer als der Stand %1 der folgenden Ablesung vom %2.\n"
                              "Speichern nicht möglich!")
            .arg(germanNumber(neighbourValue), germanDate(neighbourDate));
    case Problem::SameDate:
        return QStringLiteral("Am %1 ist bereits eine Ablesung dieses Zählers vorhanden.\nSpeichern nicht möglich!")
            .arg(germanDate(neighbourDate));
    case Problem::Negative: return QStringLiteral("Ein Zählerstand kann nicht negativ sein.\nSpeichern nicht möglich!");
    case Problem::OutOfPlace: {
        QString between;
        if (neighbourDate.isValid() && nextDate.isValid())
            between = QStringLiteral("nach der vorigen Ablesung vom %1 und vor der folgenden vom %2")
                          .arg(germanDate(neighbourDate), germanDate(nextDate));
        else if (neighbourDate.isValid())
            between = QStringLiteral("nach der vorigen Ablesung vom %1").arg(germanDate(neighbourDate));
        else
            between = QStringLiteral("vor der folgenden Ablesung vom %1").arg(germanDate(nextDate));
        return QStringLiteral("Das Ablesedatum muss %1 liegen.\nSpeichern nicht möglich!").arg(between);
    }
    }
    return {};
}

ReadingCheck CheckReading(db::Database& database, const MeterRef& meter, const Reading& reading)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    ReadingCheck check = CheckReading(transaction, meter, reading);
    transaction.commit();
    return check;
}

ReadingCheck CheckReading(db::Transaction& transaction, const MeterRef& meter, const Reading& r)
{
    ReadingCheck check;
    using P = ReadingCheck::Problem;
    if (!r.date.isValid()) {
        check.problem = P::NoDate;
        return check;
    }
    if (!r.current) {
        check.problem = P::NoValue;
        return check;
    }
    const Money value = *r.current;
    if (value < Money() || r.previous < Money()) {
        check.problem = P::Negative;
        return check;
    }
    if (r.id == 0) {
        // A new reading follows the newest one of the meter.
        const Neighbour newest = neighbour(transaction, meter, QString(), QStringLiteral("A.DATUM desc nulls last, A.ID_ABL desc"), {});
        std::optional<Money> previous = newest.value;
        if (!newest.found) {
            // The first reading follows the meter's start reading.
            const MeterTables& t = TablesOf(meter.kind);
            const Value start = first(transaction, QStringLiteral("select ASTAND from %1 where %2=? and ZNUMMER=?").arg(t.meters, t.owner),
                                      {meter.owner, meter.number});
            if (!start.isEmpty())
                previous = start.toMoney();
        }
        if (previous && value < *previous) {
            check.problem = P::BelowPrevious;
            check.neighbourValue = *previous;
            check.neighbourDate = newest.date;
            return check;
        }
        if (newest.found && newest.date.isValid() && r.date <= newest.date) {
            check.problem = P::NotLater;
            check.neighbourDate = newest.date;
        }
        return check;
    }
    // An edited reading keeps its place among the meter's readings: its date stays between
    // those of the readings before and after it as stored.
    const QDate stored = first(transaction, QStringLiteral("select DATUM from %1 where ID_ABL=?").arg(TablesOf(meter.kind).readings),
                               {r.id})
                             .toDate();
    if (stored.isValid() && stored != r.date) {
        const Neighbour before = neighbour(transaction, meter, QStringLiteral("and A.ID_ABL<>? and A.DATUM<?"),
                                           QStringLiteral("A.DATUM desc, A.ID_ABL desc"), {r.id, stored});
        const Neighbour after = neighbour(transaction, meter, QStringLiteral("and A.ID_ABL<>? and A.DATUM>?"),
                                          QStringLiteral("A.DATUM, A.ID_ABL"), {r.id, stored});
        // The same date as a neighbour is the check below's (SameDate).
        if ((before.found && before.date.isValid() && r.date < before.date)
            || (after.found && after.date.isValid() && r.date > after.date)) {
            check.problem = P::OutOfPlace;
            check.neighbourDate = before.found ? before.date : QDate();
            check.nextDate = after.found ? after.date : QDate();
            return check;
        }
    }
    // An edited reading lies between the readings before and after it.
    const Neighbour same = neighbour(transaction, meter, QStringLiteral("and A.ID_ABL<>? and A.DATUM=?"),
                                     QStringLiteral("A.ID_ABL"), {r.id, r.date});
    const Neighbour before = neighbour(transaction, meter, QStringLiteral("and A.ID_ABL<>? and A.DATUM<?"),
                                       QStringLiteral("A.DATUM desc, A.ID_ABL desc"), {r.id, r.date});
    const Neighbour after = neighbour(transaction, meter, QStringLiteral("and A.ID_ABL<>? and A.DATUM>?"),
                                      QStringLiteral("A.DATUM, A.ID_ABL"), {r.id, r.date});
    if (before.found && before.value && value < *before.value) {
        check.problem = P::BelowPrevious;
        check.neighbourValue = *before.value;
        check.neighbourDate = before.date;
    } else if (same.found) {
        check.problem = P::SameDate;
        check.neighbourDate = same.date;
    } else if (after.found && after.value && value > *after.value) {
        check.problem = P::AboveNext;
        check.neighbourValue = *after.value;
        check.neighbourDate = after.date;
    }
    return check;
}

namespace {

// A meter another seat deleted takes no reading: its readings went with it, and one written
// now would count from nothing.
void requireMeter(db::Transaction& transaction, const MeterRef& meter)
{
    const MeterTables& t = TablesOf(meter.kind);
    if (first(transaction, QStringLiteral("select 1 from %1 where %2=? and ZNUMMER=?").arg(t.meters, t.owner),
              {meter.owner, meter.number})
            .isEmpty())
        throw Error(QStringLiteral("Den Zähler %1 gibt es nicht mehr; er wurde inzwischen an einem anderen "
                                   "Arbeitsplatz gelöscht.\nDie Ablesung wurde nicht gespeichert.")
                        .arg(meter.number));
}

// NewReadingOvertaken of a meter that exists.
OvertakenReading overtaken(db::Transaction& transaction, const MeterRef& meter, const Reading& r, const Reading& asLoaded)
{
    // Only the start proposed when the dialog opened: a typed one is the user's own.
    if (r.id != 0 || r.previous != asLoaded.previous)
        return {};
    const Money now = previousReading(transaction, meter);
    if (now == asLoaded.previous)
        return {};
    return {QStringLiteral("Zu diesem Zähler wurde inzwischen an einem anderen Arbeitsplatz eine Ablesung "
                           "eingetragen: der Zählerstand alt ist jetzt %1 statt %2.\n"
                           "Die Ablesung wurde nicht gespeichert.")
                .arg(germanNumber(now), germanNumber(asLoaded.previous)),
            now};
}

} // namespace

OvertakenReading NewReadingOvertaken(db::Database& database, const MeterRef& meter, const Reading& r,
                                     const Reading& asLoaded)
{
    return reading(database, [&](db::Transaction& transaction) {
        requireMeter(transaction, meter);
        return overtaken(transaction, meter, r, asLoaded);
    });
}

qint64 SaveReading(db::Transaction& transaction, const MeterRef& meter, const Reading& r, bool confirmedException,
                   const Reading* asLoaded)
{
    const MeterTables& t = TablesOf(meter.kind);
    const bool exception = confirmedException && !IsMainMeter(meter.kind);
    requireMeter(transaction, meter);
    // Before the check: a reading another seat entered meanwhile would otherwise be named as
    // one this seat cannot see in its list ("spätere Ablesungen").
    if (asLoaded) {
        const OvertakenReading moved = overtaken(transaction, meter, r, *asLoaded);
        if (!moved.refusal.isEmpty())
            throw Error(moved.refusal);
    }
    const ReadingCheck check = CheckReading(transaction, meter, r);
    if (!check.ok() && !(exception && check.confirmable()))
        throw Error(check.message());
    if (exception) {
        // Lets the reading table's trigger pass this transaction's rows; gone with the transaction.
        db::Statement allow(transaction,
                            QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'QEL_ABLESUNG_FREI', 'J') from rdb$database"));
        allow.open().next();
    }
    const Money consumption = Consumption(r);
    if (r.id == 0) {
        const qint64 id = first(transaction, QStringLiteral("select ID from %1").arg(t.keyProc), {}).toInt64();
        db::Statement insert(transaction, QStringLiteral("insert into %1 (ID_ABL, %2, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH, BEM) "
                                                         "values (?, ?, ?, ?, ?, ?, ?, ?)")
                                              .arg(t.readings, t.owner));
        insert.execute({id, meter.owner, meter.number, r.date, r.previous, *r.current, consumption, optionalText(r.remark)});
        return id;
    }
    const StoredReading before = storedReading(transaction, t, r.id);
    if (asLoaded
        && (before.date != asLoaded->date || before.previous != asLoaded->previous || before.current != asLoaded->current
            || before.remark != asLoaded->remark))
        throw Error(QStringLiteral("Die Ablesung wurde inzwischen an einem anderen Arbeitsplatz geändert.\n"
                                   "Die Änderungen wurden nicht gespeichert."));
    const bool valueChanged = before.current != r.current;
    if (!before.invoiceNumber.isEmpty() && (valueChanged || before.previous != r.previous || before.date != r.date))
        throw Error(QStringLiteral("Die Ablesung ist bereits berechnet (Rechnung %1); Zählerstand und Datum können "
                                   "nicht mehr geändert werden.")
                        .arg(before.invoiceNumber));
    db::Statement update(transaction, QStringLiteral("update %1 set DATUM=?, ANFSTAND=?, ENDSTAND=?, VERBRAUCH=?, BEM=? "
                                                     "where ID_ABL=?")
                                          .arg(t.readings));
    update.execute({r.date, r.previous, *r.current, consumption, optionalText(r.remark), r.id});
    if (valueChanged && before.current)
        moveNextReadingStart(transaction, meter, r.id, r.date, *before.current, *r.current,
                             QStringLiteral("Die folgende Ablesung vom %1 ist bereits berechnet (Rechnung %2); ihr "
                                            "Anfangsstand und damit dieser Zählerstand können nicht mehr geändert werden."));
    return r.id;
}

void DeleteReading(db::Transaction& transaction, MeterKind kind, qint64 id)
{
    const MeterTables& t = TablesOf(kind);
    const StoredReading stored = storedReading(transaction, t, id);
    if (!stored.invoiceNumber.isEmpty())
        throw Error(QStringLiteral("Die Ablesung ist bereits berechnet (Rechnung %1) und kann nicht gelöscht werden.")
                        .arg(stored.invoiceNumber));
    // The following reading that started from this one starts where this one started: what the
    // meter moved in both stays counted.
    if (stored.current)
        moveNextReadingStart(transaction, {kind, stored.owner, stored.number}, id, stored.date, *stored.current,
                             stored.previous,
                             QStringLiteral("Die folgende Ablesung vom %1 ist bereits berechnet (Rechnung %2); ihr "
                                            "Anfangsstand kann nicht mehr geändert werden, diese Ablesung daher nicht "
                                            "gelöscht werden."));
    db::Statement remove(transaction, QStringLiteral("delete from %1 where ID_ABL=?").arg(t.readings));
    remove.execute({id});
}

void BookCorrection(db::Transaction& transaction, const MeterRef& meter, const QDate& date, Money value)
{
    if (IsMainMeter(meter.kind))
        throw Error(QStringLiteral("Korrekturbuchungen gibt es nur für Parzellenzähler."));
    if (!date.isValid())
        throw Error(QStringLiteral("Bitte geben Sie das Buchungsdatum ein."));
    const MeterTables& t = TablesOf(meter.kind);
    const Money start = first(transaction, QStringLiteral("select ASTAND from %1 where %2=? and ZNUMMER=?").arg(t.meters, t.owner),
                              {meter.owner, meter.number})
                            .toMoney();
    if (value < start)
        throw Error(QStringLiteral("Zählerstand kann nicht kleiner als der Anfangsstand sein"));
    // Readings after the date would contradict the correction (the procedure refuses them too).
    if (!first(transaction, QStringLiteral("select first 1 1 from %1 where %2=? and ZNUMMER=? and DATUM>?").arg(t.readings, t.owner),
               {meter.owner, meter.number, date})
             .isEmpty())
        throw Error(QStringLiteral("Es sind Ablesungen nach dem Buchungsdatum vorhanden, Korrekturbuchung nicht möglich!"));
    const QString procedure =
        meter.kind == MeterKind::PlotWater ? QStringLiteral("P_SET_WZABL_BACK") : QStringLiteral("P_SET_EZABL_BACK");
    db::Statement book(transaction, QStringLiteral("execute procedure %1(?, ?, ?, ?)").arg(procedure));
    book.execute({meter.owner, meter.number, date, value});
}

QString ChargedInvoiceNumber(db::Database& database, const MeterRef& meter, Money consumption)
{
    return reading(database, [&](db::Transaction& transaction) {
        // The charged quantity as computed, or as a charge rounded to the cent keeps it.
        return text(first(transaction,
                          QStringLiteral("select first 1 S.RENR from T_MG_SOLL S where S.ID_PZ=? and S.ZNUMMER=? and "
                                         "(S.BMENGE=? or S.BMENGE=?) and S.RENR is not null and S.RENR<>''"),
                          {meter.owner, meter.number, consumption, consumption.roundedToCents()}));
    });
}

void SetReadingInvoiceNumber(db::Transaction& transaction, MeterKind kind, qint64 id, const QString& invoiceNumber)
{
    db::Statement update(transaction, QStringLiteral("update %1 set RENR=? where ID_ABL=?").arg(TablesOf(kind).readings));
    update.execute({optionalText(invoiceNumber), id});
}

} // namespace qel
