// Meters of plots and of clubs with their readings, on a real database: previous readings,
// the checks of new and edited readings (also the reading tables' own trigger), exceptions the
// user confirmed, consumption to four decimals, new meters replacing old ones, calibration,
// corrections, charged invoice numbers and deleting.

#include "PlotsTestSupport.h"
#include "TestInstallation.h"

#include "members_plots/Meters.h"
#include "members_plots/PlotQueries.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"

namespace qel {
namespace {

using Problem = ReadingCheck::Problem;

// Parses a decimal text into Money and unwraps the result. The tests pass both "12,5" and "12.5"
// and expect them to be equal, so either decimal separator is accepted.
Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Fixture for the meter tests on a real database. Each test starts with the two plots made by the
// plot() calls; the meters below belong to owners 1 and 2. Every helper commits its own unit of
// work, so each step of a test sees what the steps before it stored.
class Meters : public test::PlotsTest {
protected:
    Meters()
    {
        plot(1, 1, "1");
        plot(2, 1, "2");
    }

    // Creates a meter of the given kind from the defaults of NewMeterData, with only the number
    // and the start reading set. The empty fourth argument of SaveMeter makes this a new meter.
    // Passing an existing number there instead, as some tests do, edits that meter.
    void meter(MeterKind kind, qint64 owner, const QString& number, const char* start = "0")
    {
        MeterData data = NewMeterData(kind);
        data.number = number;
        data.start = m(start);
        UnitOfWork::run(db(), [&](db::Transaction& t) { SaveMeter(t, kind, owner, {}, data); });
    }
    // Saves one reading in its own transaction and returns the id the tests later hand to
    // ReadReading. The exception flag stands for the user having confirmed a reading that the
    // value check refuses.
    qint64 save(const MeterRef& meter, const Reading& reading, bool exception = false)
    {
        return UnitOfWork::run(db(), [&](db::Transaction& t) { return SaveReading(t, meter, reading, exception); });
    }
    // NewReading fills in the previous value from the database: the start reading, or the newest
    // stored reading. Only the current value is typed here, so the stored start and consumption
    // come entirely from the code under test.
    qint64 read(const MeterRef& meter, const QDate& date, const char* value)
    {
        Reading r = NewReading(db(), meter, date);
        r.current = m(value);
        return save(meter, r);
    }
    // Returns the user message of any std::exception the work throws. An empty string means the
    // work committed, which is why tests compare against QString() to assert success.
    QString error(const std::function<void(db::Transaction&)>& work)
    {
        try {
            UnitOfWork::run(db(), work);
        } catch (const std::exception& e) {
            return userMessage(e);
        }
        return {};
    }
    // Renders each reading of one meter as "date|start|end|consumption", with four decimals, so
    // whole tables can be compared as string lists. The table name is concatenated into the SQL,
    // while the meter number is bound as a parameter.
    QStringList readings(const QString& table, const QString& number)
    {
        QStringList rows;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        // Ordering by ID_ABL after DATUM keeps readings of the same day in the order they were
        // inserted.
        db::Statement s(t, "select DATUM, ANFSTAND, ENDSTAND, VERBRAUCH from " + table + " where ZNUMMER=? order by DATUM, ID_ABL");
        db::ResultSet r = s.open({number});
        // The read-only transaction is committed only after every row has been collected.
        while (r.next())
            rows << r.value(0).toDate().toString(Qt::ISODate) + u'|' + r.value(1).toMoney().toString(4) + u'|'
                        + r.value(2).toMoney().toString(4) + u'|' + r.value(3).toMoney().toString(4);
        t.commit();
        return rows;
    }

    // These references only name the meters. Each test still has to create its meter with meter()
    // before using them.
    const MeterRef water{MeterKind::PlotWater, 1, QStringLiteral("W-100")};
    const MeterRef power{MeterKind::PlotPower, 1, QStringLiteral("E-7")};
};

TEST_F(Meters, TheFirstReadingStartsAtTheStartReadingAndTheNextAtTheNewest)
{
    meter(MeterKind::PlotWater, 1, water.number, "12,5");
    EXPECT_EQ(PreviousReading(db(), water), m("12.5"));
    // Not below the start reading either.
    Reading below = NewReading(db(), water, QDate(2023, 10, 1));
    below.current = m("12.4");
    const ReadingCheck check = CheckReading(db(), water, below);
    EXPECT_EQ(check.problem, ReadingCheck::Problem::BelowPrevious);
    EXPECT_EQ(check.neighbourValue, m("12.5"));
    read(water, QDate(2023, 10, 1), "20,125");
    read(water, QDate(2024, 10, 1), "31,5");
    EXPECT_EQ(PreviousReading(db(), water), m("31.5"));
    // Consumption exactly, to the fourth decimal.
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number),
              (QStringList{"2023-10-01|12.5000|20.1250|7.6250", "2024-10-01|20.1250|31.5000|11.3750"}));
}

// Stored readings are 100 (2023) and 130 (2024). Whatever date a new reading carries, NewReading
// offers 130, the newest by date, as its previous value. Any date not after the newest is
// NotLater, even a date lying between the two stored readings.
TEST_F(Meters, NewReadingsAreCheckedAgainstTheNewestByDate)
{
    meter(MeterKind::PlotWater, 1, water.number);
    read(water, QDate(2023, 10, 1), "100");
    read(water, QDate(2024, 10, 1), "130");
    struct Case {
        QDate date;
        const char* value;
        Problem problem;
    };
    const Case cases[] = {
        {QDate(2025, 10, 1), "140", Problem::None},
        {QDate(2025, 10, 1), "130", Problem::None},           // nothing used
        {QDate(2025, 10, 1), "120", Problem::BelowPrevious},  // below the newest, not below the oldest
        {QDate(2024, 10, 1), "140", Problem::NotLater},       // the same day
        {QDate(2024, 3, 1), "140", Problem::NotLater},        // backdated between the readings
        {QDate(2022, 3, 1), "140", Problem::NotLater},        // before all of them
        {QDate(), "140", Problem::NoDate},
    };
    // Each case is checked and then, if refused, also saved. None of them is stored: the "None"
    // cases are only checked, never saved.
    for (const Case& c : cases) {
        Reading r = NewReading(db(), water, c.date);
        EXPECT_EQ(r.previous, m("130"));
        r.current = m(c.value);
        const ReadingCheck check = CheckReading(db(), water, r);
        EXPECT_EQ(check.problem, c.problem) << c.date.toString(Qt::ISODate).toStdString() << " " << c.value;
        // neighbourValue tells the user which reading the value fell below; here it is the newest,
        // 130, not the older 100.
        if (c.problem == Problem::BelowPrevious) {
            EXPECT_EQ(check.neighbourValue, m("130"));
        }
        // Saving refuses what the check refuses, with the same words.
        if (c.problem != Problem::None) {
            EXPECT_EQ(error([&](db::Transaction& t) { SaveReading(t, water, r); }), check.message());
        }
    }
    // Only the two setup readings remain, so no refused save left a row behind.
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number).size(), 2);
}

// Writes rows into both reading tables directly with SQL, bypassing the application, so only the
// tables' trigger can refuse them. Its messages are the same as the application check's.
TEST_F(Meters, TheReadingTablesRefuseWhatTheCheckRefusesUnlessTheTransactionConfirmedIt)
{
    for (const QString& table : {QStringLiteral("T_PARZ_WZ_ABL"), QStringLiteral("T_PARZ_EZ_ABL")}) {
        const QString insert = "insert into " + table + " (ID_ABL, ID_PZ, ZNUMMER, DATUM, ENDSTAND) values (?, 1, 'X', ?, ?)";
        // The reference row has id 1, date 2024-10-01 and value 130, under the meter number 'X'.
        // It stays for all cases of one table.
        ASSERT_TRUE(ExecuteIBSQL(db(), insert, {1, QDate(2024, 10, 1), m("130")}));
        struct Case {
            int id;
            QDate date;
            const char* value;
            const char* message;
        };
        const Case cases[] = {
            {2, QDate(2024, 9, 1), "140", "Es sind bereits spätere Ablesungen vorhanden, Speichern nicht möglich!"},
            {3, QDate(2024, 10, 1), "140", "Es sind bereits spätere Ablesungen vorhanden, Speichern nicht möglich!"},
            {4, QDate(2025, 10, 1), "120", "Neuer Stand kann nicht kleiner sein als der letzte Stand des Zählers."},
        };
        for (const Case& c : cases) {
            // contains() is used because the text reaching the user from the database error may
            // carry more around the trigger's message.
            EXPECT_TRUE(error([&](db::Transaction& t) { db::Statement(t, insert).execute({c.id, c.date, m(c.value)}); })
                            .contains(QString::fromUtf8(c.message)))
                << c.id;
            // Confirmed for its own transaction only.
            EXPECT_EQ(error([&](db::Transaction& t) {
                          // Firebird's USER_TRANSACTION context variables live only until the
                          // transaction ends. Setting QEL_ABLESUNG_FREI to 'J' therefore lets
                          // exactly this transaction's insert through.
                          db::Statement(t, "select rdb$set_context('USER_TRANSACTION', 'QEL_ABLESUNG_FREI', 'J') from rdb$database")
                              .open()
                              .next();
                          db::Statement(t, insert).execute({c.id, c.date, m(c.value)});
                      }),
                      QString());
            // Removes the confirmed row again, so the next case is checked against the single
            // reference row only.
            ExecuteIBSQL(db(), "delete from " + table + " where ID_ABL=?", {c.id});
        }
    }
}

// A power reading of 130 is followed by a confirmed 120. It is stored with a negative consumption
// of −10 rather than being clamped.
TEST_F(Meters, AConfirmedExceptionIsSavedWithItsConsumptionAndTheCheckStaysOn)
{
    meter(MeterKind::PlotPower, 1, power.number);
    read(power, QDate(2024, 10, 1), "130");
    Reading r = NewReading(db(), power, QDate(2025, 10, 1));
    r.current = m("120");
    save(power, r, true);
    // The confirmation does not outlast its save. A raw insert in a new transaction, dated before
    // the stored 2025-10-01 reading, is refused by the trigger again.
    EXPECT_EQ(readings("T_PARZ_EZ_ABL", power.number).last(), "2025-10-01|130.0000|120.0000|-10.0000");
    // The next transaction is checked again.
    Reading next = NewReading(db(), power, QDate(2025, 9, 1));
    next.current = m("125");
    EXPECT_TRUE(error([&](db::Transaction& t) {
                    db::Statement(t, "insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ENDSTAND) values (77, 1, ?, ?, ?)")
                        .execute({power.number, next.date, *next.current});
                }).contains("Es sind bereits spätere Ablesungen vorhanden, Speichern nicht möglich!"));
    // Main meters have no exceptions.
    const MeterRef main{MeterKind::MainWater, 1, "H1"};
    meter(MeterKind::MainWater, 1, "H1");
    read(main, QDate(2024, 10, 1), "500");
    Reading below = NewReading(db(), main, QDate(2025, 10, 1));
    below.current = m("400");
    EXPECT_FALSE(error([&](db::Transaction& t) { SaveReading(t, main, below, true); }).isEmpty());
}

// Negative values are refused outright: the exception flag cannot override them, unlike a value
// below the previous reading.
TEST_F(Meters, NoStartReadingOrReadingIsBelowZeroNotEvenAsAConfirmedException)
{
    // A start reading below zero is refused, for a new meter and for a stored one.
    MeterData data = NewMeterData(MeterKind::PlotWater);
    data.number = water.number;
    data.start = m("-5");
    const QString startRefused = QStringLiteral("Der Anfangsstand kann nicht negativ sein.");
    // A negative start is refused both for a new meter (empty number) and for an edit of a stored
    // one. The stored start stays 0.
    EXPECT_EQ(error([&](db::Transaction& t) { SaveMeter(t, MeterKind::PlotWater, 1, {}, data); }), startRefused);
    meter(MeterKind::PlotWater, 1, water.number, "0");
    EXPECT_EQ(error([&](db::Transaction& t) { SaveMeter(t, MeterKind::PlotWater, 1, water.number, data); }), startRefused);
    EXPECT_EQ(ReadMeter(db(), water).start, m("0"));

    // Readings below zero are refused with or without the value check, new and edited ones.
    meter(MeterKind::PlotPower, 1, power.number, "0");
    // The first power reading, 0 → 3, is the row that the edited cases reload and the last
    // expectation shows unchanged.
    const qint64 first = read(power, QDate(2024, 10, 1), "3");
    struct Case {
        qint64 id;
        const char* previous;
        const char* current;
    };
    const Case cases[] = {
        {0, "3", "-3"},       // new reading below zero
        {0, "-5", "-3"},      // a typed start below zero, even when the new value is above it
        {first, "0", "-1"},   // edited reading below zero
        {first, "-2", "1"},   // edited start below zero
    };
    for (const Case& c : cases) {
        // An id of 0 stands for a new reading dated 2025-10-01; otherwise the stored reading is
        // loaded for editing. Either way, both previous and current are overwritten by the case.
        Reading r = c.id ? ReadReading(db(), MeterKind::PlotPower, c.id) : NewReading(db(), power, QDate(2025, 10, 1));
        r.previous = m(c.previous);
        r.current = m(c.current);
        const ReadingCheck check = CheckReading(db(), power, r);
        EXPECT_EQ(check.problem, Problem::Negative) << c.previous << " " << c.current;
        // Negative is not confirmable, so the save below fails with the same text whether or not
        // the exception flag is set.
        EXPECT_FALSE(check.confirmable());
        for (const bool exception : {false, true}) {
            EXPECT_EQ(error([&](db::Transaction& t) { SaveReading(t, power, r, exception); }),
                      QStringLiteral("Ein Zählerstand kann nicht negativ sein.\nSpeichern nicht möglich!"));
        }
    }
    EXPECT_EQ(readings("T_PARZ_EZ_ABL", power.number), QStringList{"2024-10-01|0.0000|3.0000|3.0000"});
    // Zero itself is a reading.
    Reading zero = NewReading(db(), water, QDate(2025, 10, 1));
    zero.current = m("0");
    EXPECT_TRUE(CheckReading(db(), water, zero).ok());
}

// The middle reading (120, 2023-10-01) is edited with the readings 100 and 130 around it. 130 on
// 2023-11-05 passes because equalling the next value is allowed; 99 falls below 100 and 131 rises
// above 130. Moving it onto a neighbour's date is SameDate.
TEST_F(Meters, AnEditedReadingLiesBetweenItsNeighbours)
{
    meter(MeterKind::PlotWater, 1, water.number);
    read(water, QDate(2022, 10, 1), "100");
    const qint64 middle = read(water, QDate(2023, 10, 1), "120");
    read(water, QDate(2024, 10, 1), "130");
    struct Case {
        QDate date;
        const char* value;
        Problem problem;
    };
    const Case cases[] = {
        {QDate(2023, 10, 1), "125", Problem::None},
        {QDate(2023, 11, 5), "130", Problem::None},
        {QDate(2023, 10, 1), "99", Problem::BelowPrevious},
        {QDate(2023, 10, 1), "131", Problem::AboveNext},
        {QDate(2024, 10, 1), "130", Problem::SameDate},
        {QDate(2022, 10, 1), "100", Problem::SameDate},
    };
    for (const Case& c : cases) {
        Reading r = ReadReading(db(), MeterKind::PlotWater, middle);
        r.date = c.date;
        r.current = m(c.value);
        EXPECT_EQ(CheckReading(db(), water, r).problem, c.problem) << c.value;
    }
    // Saving 125.5 on the middle reading gives consumption 125.5 − 100 = 25.5 and leaves the date
    // as loaded.
    Reading r = ReadReading(db(), MeterKind::PlotWater, middle);
    r.current = m("125,5");
    save(water, r);
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number).at(1), "2023-10-01|100.0000|125.5000|25.5000");
}

// Editing the middle reading from 120 to 125 also rewrites the next reading's start to 125. The
// three consumptions (100, 25, 5) then still add up to the last value of 130.
TEST_F(Meters, AnEditedValueIsCarriedIntoTheNextReading)
{
    meter(MeterKind::PlotWater, 1, water.number);
    read(water, QDate(2022, 10, 1), "100");
    const qint64 middle = read(water, QDate(2023, 10, 1), "120");
    read(water, QDate(2024, 10, 1), "130");
    Reading r = ReadReading(db(), MeterKind::PlotWater, middle);
    r.current = m("125");
    save(water, r);
    // The consumptions add up to what the meter moved: 100 to 130 is 30, not 25 + 10.
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number),
              (QStringList{"2022-10-01|0.0000|100.0000|100.0000", "2023-10-01|100.0000|125.0000|25.0000",
                           "2024-10-01|125.0000|130.0000|5.0000"}));

    // A later reading that started elsewhere (a correction, a new start) keeps its start.
    ExecuteIBSQL(db(), "update T_PARZ_WZ_ABL set ANFSTAND = 0, VERBRAUCH = 130 where DATUM = '2024-10-01'");
    // The next reading's start was set to 0 by hand, so it no longer equals the middle reading's
    // value. Editing the middle to 121 leaves it at 0 → 130 with consumption 130.
    r = ReadReading(db(), MeterKind::PlotWater, middle);
    r.current = m("121");
    save(water, r);
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number).at(2), "2024-10-01|0.0000|130.0000|130.0000");
}

TEST_F(Meters, ADeletedReadingHandsItsStartToTheNext)
{
    meter(MeterKind::PlotWater, 1, water.number);
    read(water, QDate(2022, 10, 1), "100");
    const qint64 middle = read(water, QDate(2023, 10, 1), "150");
    const qint64 last = read(water, QDate(2024, 10, 1), "200");
    // After the 150 reading is deleted, the 200 reading starts at 100, the value before the
    // deleted one. It uses 100, the 50 + 50 the two readings had used between them.
    UnitOfWork::run(db(), [&](db::Transaction& t) { DeleteReading(t, MeterKind::PlotWater, middle); });
    // What the meter moved from 100 to 200 stays counted.
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number),
              (QStringList{"2022-10-01|0.0000|100.0000|100.0000", "2024-10-01|100.0000|200.0000|100.0000"}));

    // The next reading charged already: its start cannot follow, so the reading stays.
    const qint64 first = GetIBSQLResult(db(), "ID", "select ID_ABL as ID from T_PARZ_WZ_ABL where DATUM = '2022-10-01'").toInt64();
    // Marks the following reading as charged by writing RENR directly. Deleting the first would
    // have to change that reading's start from 100 to 0, so the delete is refused with the date
    // and invoice number.
    ExecuteIBSQL(db(), "update T_PARZ_WZ_ABL set RENR = 'R-7' where ID_ABL = ?", {last});
    EXPECT_EQ(error([&](db::Transaction& t) { DeleteReading(t, MeterKind::PlotWater, first); }),
              "Die folgende Ablesung vom 01.10.2024 ist bereits berechnet (Rechnung R-7); ihr Anfangsstand kann nicht "
              "mehr geändert werden, diese Ablesung daher nicht gelöscht werden.");
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number).size(), 2);
}

TEST_F(Meters, ChargedReadingsKeepTheirValuesAndDates)
{
    meter(MeterKind::PlotWater, 1, water.number);
    read(water, QDate(2022, 10, 1), "100");
    const qint64 middle = read(water, QDate(2023, 10, 1), "120");
    const qint64 last = read(water, QDate(2024, 10, 1), "130");
    const QStringList before = readings("T_PARZ_WZ_ABL", water.number);
    // Charges the middle reading. From now on its value, start and date are fixed.
    UnitOfWork::run(db(), [&](db::Transaction& t) { SetReadingInvoiceNumber(t, MeterKind::PlotWater, middle, "R-2300017"); });

    // Value, start or date of the charged reading: refused like its deletion; the remark may change.
    const QString charged = QStringLiteral("Die Ablesung ist bereits berechnet (Rechnung R-2300017); Zählerstand und "
                                           "Datum können nicht mehr geändert werden.");
    // Each edit changes one of the three fixed fields. Each is tried with and without the
    // exception flag, and all six saves get the same refusal.
    const std::vector<std::function<void(Reading&)>> edits{
        [](Reading& x) { x.current = m("125"); },
        [](Reading& x) { x.previous = m("90"); },
        [](Reading& x) { x.date = QDate(2023, 11, 1); },
    };
    for (const auto& edit : edits) {
        for (bool exception : {false, true}) {
            Reading r = ReadReading(db(), MeterKind::PlotWater, middle);
            edit(r);
            EXPECT_EQ(error([&](db::Transaction& t) { SaveReading(t, water, r, exception); }), charged);
        }
    }
    // After the refusals, all rows are unchanged, including the neighbours' starts and
    // consumptions.
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number), before);
    Reading r = ReadReading(db(), MeterKind::PlotWater, middle);
    // A remark-only change of the charged reading is saved and read back.
    r.remark = QStringLiteral("Zähler schwer zugänglich");
    save(water, r);
    EXPECT_EQ(ReadReading(db(), MeterKind::PlotWater, middle).remark, r.remark);

    // A value whose change would reach a charged following reading is refused as well.
    UnitOfWork::run(db(), [&](db::Transaction& t) {
        // The empty invoice number uncharges the middle reading. The last reading is charged
        // instead, so that now its start, which follows the middle's value, is fixed.
        SetReadingInvoiceNumber(t, MeterKind::PlotWater, middle, {});
        SetReadingInvoiceNumber(t, MeterKind::PlotWater, last, "R-2400021");
    });
    r = ReadReading(db(), MeterKind::PlotWater, middle);
    // 125 would carry into the charged last reading's start, so the edit is refused naming that
    // reading's date and invoice.
    r.current = m("125");
    EXPECT_EQ(error([&](db::Transaction& t) { SaveReading(t, water, r); }),
              QStringLiteral("Die folgende Ablesung vom 01.10.2024 ist bereits berechnet (Rechnung R-2400021); ihr "
                             "Anfangsstand und damit dieser Zählerstand können nicht mehr geändert werden."));
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number), before);
}

// The middle reading may only move within the open interval between its neighbours, 2022-10-01 and
// 2024-10-01. Dates on either side outside it are OutOfPlace.
TEST_F(Meters, AnEditedDateStaysBetweenTheNeighbours)
{
    meter(MeterKind::PlotWater, 1, water.number);
    read(water, QDate(2022, 10, 1), "100");
    const qint64 middle = read(water, QDate(2023, 10, 1), "120");
    read(water, QDate(2024, 10, 1), "130");
    const QStringList before = readings("T_PARZ_WZ_ABL", water.number);
    const QString message = QStringLiteral("Das Ablesedatum muss nach der vorigen Ablesung vom 01.10.2022 und vor der "
                                           "folgenden vom 01.10.2024 liegen.\nSpeichern nicht möglich!");
    for (const QDate& date : {QDate(2024, 11, 1), QDate(2022, 9, 1)}) {
        Reading r = ReadReading(db(), MeterKind::PlotWater, middle);
        r.date = date;
        const ReadingCheck check = CheckReading(db(), water, r);
        EXPECT_EQ(check.problem, Problem::OutOfPlace);
        EXPECT_FALSE(check.confirmable());
        // Not even with the value check switched off: the chain of start values would break.
        EXPECT_EQ(error([&](db::Transaction& t) { SaveReading(t, water, r, true); }), message);
    }
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number), before);

    // Within its neighbours the date moves, and a changed value with it still reaches the next.
    Reading r = ReadReading(db(), MeterKind::PlotWater, middle);
    // A date inside the interval is accepted together with a new value. The next reading's start
    // follows to 128, leaving a consumption of 130 − 128 = 2.
    r.date = QDate(2024, 2, 29);
    r.current = m("128");
    save(water, r);
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number),
              (QStringList{"2022-10-01|0.0000|100.0000|100.0000", "2024-02-29|100.0000|128.0000|28.0000",
                           "2024-10-01|128.0000|130.0000|2.0000"}));
    // The newest reading has no following one: only the one before bounds it.
    const qint64 newest = read(water, QDate(2025, 10, 1), "140");
    r = ReadReading(db(), MeterKind::PlotWater, newest);
    r.date = QDate(2024, 9, 1);
    EXPECT_EQ(CheckReading(db(), water, r).message(),
              QStringLiteral("Das Ablesedatum muss nach der vorigen Ablesung vom 01.10.2024 liegen.\nSpeichern nicht möglich!"));
}

// A second water meter on plot 1 turns the first one's AKTIV flag to 'N'. The meter on plot 2
// stays active, so only the same owner's meters are affected.
TEST_F(Meters, ANewPlotMeterPutsTheOldOneOutOfUseAMainMeterDoesNot)
{
    meter(MeterKind::PlotWater, 1, "ALT");
    meter(MeterKind::PlotWater, 2, "NACHBAR");
    meter(MeterKind::PlotWater, 1, "NEU");
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_WZ where ID_PZ=1 and AKTIV='J' and ZNUMMER='NEU'"), 1);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_WZ where ID_PZ=1 and AKTIV='N' and ZNUMMER='ALT'"), 1);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_WZ where ID_PZ=2 and AKTIV='J'"), 1);

    // Two main power meters of the same owner both stay active.
    meter(MeterKind::MainPower, 1, "H1");
    meter(MeterKind::MainPower, 1, "H2");
    EXPECT_EQ(count("select count(*) as ANZ from T_HAUPT_EZ where ID_VE=1 and AKTIV='J'"), 2);
    // A new main meter: factor 1, entered today.
    const MeterData main = ReadMeter(db(), {MeterKind::MainPower, 1, "H1"});
    EXPECT_EQ(main.factor, Money::fromInt(1));
    EXPECT_EQ(main.created, QDate::currentDate());
    EXPECT_TRUE(main.active);
}

// Editing meter W-100 with a blank number or with the number of the owner's other meter W-2 is
// refused with the shown messages. The blank number is all spaces, so whitespace alone counts as
// no number.
TEST_F(Meters, MeterNumbersAreRequiredUniqueAndARenamedMeterKeepsItsReadings)
{
    meter(MeterKind::PlotWater, 1, water.number);
    meter(MeterKind::PlotWater, 1, "W-2");
    read(water, QDate(2024, 10, 1), "5");
    MeterData data = ReadMeter(db(), water);
    for (const auto& [number, message] : {std::pair{QString("  "), QString("Geben Sie bitte eine Zählernummer ein. ")},
                                          std::pair{QString("W-2"), QString("Die Zählernummer W-2 ist hier bereits vergeben.")}}) {
        data.number = number;
        EXPECT_EQ(error([&](db::Transaction& t) { SaveMeter(t, MeterKind::PlotWater, 1, water.number, data); }), message);
    }
    // Renaming to W-101 moves the existing reading along: it is found under the new number and
    // none remains under the old one.
    data.number = "W-101";
    UnitOfWork::run(db(), [&](db::Transaction& t) { SaveMeter(t, MeterKind::PlotWater, 1, water.number, data); });
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", "W-101").size(), 1);
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number).size(), 0);
}

TEST_F(Meters, CalibrationPeriodsComeFromTheClassesOfTheKind)
{
    // The periods per kind come from the meter classes in the test installation's data; the letter
    // selects water or power.
    EXPECT_EQ(CalibrationPeriods(db(), u'W'), (QList<int>{5, 6}));
    EXPECT_EQ(CalibrationPeriods(db(), u'E'), (QList<int>{8}));
    struct Case {
        int year;
        std::optional<int> period;
        int end;
    };
    // CalibrationEnd adds the period to the year: 2015 + 6 = 2021 and 2020 + 8 = 2028. Without a
    // period the end is 0.
    for (const Case& c : {Case{2015, 6, 2021}, Case{2015, std::nullopt, 0}, Case{2020, 8, 2028}})
        EXPECT_EQ(CalibrationEnd(c.year, c.period), c.end);
}

TEST_F(Meters, ACorrectionSetsTheMeterFromItsDateOnAndIsRefusedBelowTheStart)
{
    // Start 50, one reading of 130 on 2024-10-01.
    meter(MeterKind::PlotWater, 1, water.number, "50");
    read(water, QDate(2024, 10, 1), "130");
    struct Case {
        QDate date;
        const char* value;
        QString message;
    };
    // A corrected value of 49 is below the start of 50 and refused. A correction dated 2024-09-01
    // lies before the existing reading and is refused. 60 on 2025-01-01 is booked.
    const Case cases[] = {
        {QDate(2025, 1, 1), "49", "Zählerstand kann nicht kleiner als der Anfangsstand sein"},
        {QDate(2024, 9, 1), "60", "Es sind Ablesungen nach dem Buchungsdatum vorhanden, Korrekturbuchung nicht möglich!"},
        {QDate(2025, 1, 1), "60", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error([&](db::Transaction& t) { BookCorrection(t, water, c.date, m(c.value)); }), c.message) << c.value;
    // The correction is stored as a reading whose start and end are both 60, so it adds zero
    // consumption.
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number),
              (QStringList{"2024-10-01|50.0000|130.0000|80.0000", "2025-01-01|60.0000|60.0000|0.0000"}));
    // The next reading starts from the corrected value, and may lie below the old one.
    EXPECT_EQ(PreviousReading(db(), water), m("60"));
    // The next reading counts from 60: 75 − 60 = 15. It is accepted although 75 is below the older
    // 130.
    read(water, QDate(2025, 10, 1), "75");
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number).last(), "2025-10-01|60.0000|75.0000|15.0000");
}

TEST_F(Meters, TheInvoiceNumberOfAChargedConsumption)
{
    meter(MeterKind::PlotWater, 1, water.number);
    // Consumption of this first reading from start 0 is 12.345.
    const qint64 id = read(water, QDate(2024, 10, 1), "12,345");
    // Two charged consumptions under the same meter number: 12.35 for plot 1 with invoice R-1, and
    // 7 for plot 2 with invoice R-2.
    ExecuteIBSQL(db(), "insert into T_MG_SOLL (ID_SOLL, JAHR, ID_PZ, ZNUMMER, BMENGE, RENR) values (1, 2024, 1, ?, 12.35, 'R-1')",
                 {water.number});
    ExecuteIBSQL(db(), "insert into T_MG_SOLL (ID_SOLL, JAHR, ID_PZ, ZNUMMER, BMENGE, RENR) values (2, 2024, 2, ?, 7, 'R-2')",
                 {water.number});
    struct Case {
        const char* consumption;
        QString invoice;
    };
    // 12.345 finds R-1's row of 12.35. 7 finds nothing although plot 2 charged 7, so the lookup is
    // bound to the meter's owner. 1 has no row at all.
    for (const Case& c : {Case{"12,345", "R-1"}, Case{"7", ""}, Case{"1", ""}})
        EXPECT_EQ(ChargedInvoiceNumber(db(), water, m(c.consumption)), c.invoice) << c.consumption;
    UnitOfWork::run(db(), [&](db::Transaction& t) { SetReadingInvoiceNumber(t, MeterKind::PlotWater, id, "R-1"); });
    // The invoice number set on a reading is read back with it. The delete after it is refused
    // naming that invoice.
    EXPECT_EQ(ReadReading(db(), MeterKind::PlotWater, id).invoiceNumber, "R-1");
    // A charged reading is not deleted.
    EXPECT_EQ(error([&](db::Transaction& t) { DeleteReading(t, MeterKind::PlotWater, id); }),
              "Die Ablesung ist bereits berechnet (Rechnung R-1) und kann nicht gelöscht werden.");
}

TEST_F(Meters, AMeterWithCreditIsNotDeletedOthersGoWithTheirReadings)
{
    meter(MeterKind::PlotWater, 1, water.number);
    meter(MeterKind::PlotWater, 1, "W-2");
    // A credit of 0.01 on W-100 is enough to block its deletion.
    ExecuteIBSQL(db(), "update T_PARZ_WZ set GUTHABEN=0.01 where ZNUMMER=?", {water.number});
    read(water, QDate(2024, 10, 1), "5");
    read({MeterKind::PlotWater, 1, "W-2"}, QDate(2024, 10, 1), "5");
    EXPECT_EQ(error([&](db::Transaction& t) { DeleteMeter(t, water); }), "Guthaben vorhanden, Zähler kann nicht gelöscht werden.");
    // W-2 is deleted together with its reading. One meter and one reading, both W-100's, remain.
    EXPECT_EQ(error([&](db::Transaction& t) { DeleteMeter(t, {MeterKind::PlotWater, 1, "W-2"}); }), QString());
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_WZ"), 1);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_WZ_ABL"), 1);
}

TEST_F(Meters, OpenReadingsAreTheUnchargedConsumptions)
{
    meter(MeterKind::PlotWater, 1, water.number);
    meter(MeterKind::PlotPower, 1, power.number);
    // Start at 0: a reading of 0 uses nothing; one of 10 is open until its invoice number is set.
    const qint64 first = read(water, QDate(2023, 10, 1), "0");
    EXPECT_EQ(OpenReadingCount(db(), 1, u'W'), 0);
    const qint64 second = read(water, QDate(2024, 10, 1), "10");
    // The 10 reading is open for water ('W') only. Setting its invoice number closes it, bringing
    // the count back to 0.
    EXPECT_EQ(OpenReadingCount(db(), 1, u'W'), 1);
    EXPECT_EQ(OpenReadingCount(db(), 1, u'E'), 0);
    UnitOfWork::run(db(), [&](db::Transaction& t) { SetReadingInvoiceNumber(t, MeterKind::PlotWater, second, "R-9"); });
    EXPECT_EQ(OpenReadingCount(db(), 1, u'W'), 0);
    EXPECT_NE(first, second);
}

TEST_F(Meters, AMainMeterStartsFromWhatTheProcedureSays)
{
    const MeterRef main{MeterKind::MainWater, 1, "H-1"};
    meter(MeterKind::MainWater, 1, main.number, "1000");
    // A main meter with no readings starts from its start reading of 1000. An unknown meter number
    // yields an empty Money rather than an error.
    EXPECT_EQ(PreviousReading(db(), main), m("1000"));
    EXPECT_EQ(PreviousReading(db(), {MeterKind::MainWater, 1, "unbekannt"}), Money());
    read(main, QDate(2024, 12, 31), "1500,5");
    EXPECT_EQ(PreviousReading(db(), main), m("1500.5"));
    // The main water reading is stored in T_HAUPT_WZ_ABL with consumption 1500.5 − 1000 = 500.5.
    EXPECT_EQ(readings("T_HAUPT_WZ_ABL", main.number), QStringList{"2024-12-31|1000.0000|1500.5000|500.5000"});
}

// --- Two seats through the server ---------------------------------------------------------------

// Each seat opens its dialog, the other saves meanwhile, then the first saves what it typed.
class MetersTwoSeats : public Meters {
protected:
    // Skipped without a test server. The fixture's own connection is detached and, like both
    // seats, reattached through the server to the same database file. The three are separate
    // connections, so each seat sees only committed data. Every test then starts from a water
    // meter with one reading of 100 on 2022-10-01.
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        Meters::SetUp();
        db().detach();
        for (db::Database* seat : {&db(), &seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
        meter(MeterKind::PlotWater, 1, water.number);
        read(water, QDate(2022, 10, 1), "100");
    }
    void TearDown() override
    {
        seatA.detach();
        seatB.detach();
    }
    // Passes the reading as the dialog loaded it next to what was typed, so SaveReading can
    // compare the loaded state with what is stored now. Returns the user message on refusal, or an
    // empty string on success.
    QString saveOn(db::Database& seat, const Reading& typed, const Reading& loaded)
    {
        try {
            UnitOfWork::run(seat, [&](db::Transaction& t) { SaveReading(t, water, typed, false, &loaded); });
        } catch (const std::exception& e) {
            return userMessage(e);
        }
        return {};
    }
    db::Database seatA, seatB;
};

TEST_F(MetersTwoSeats, ANewReadingDoesNotStartFromWhatAnotherSeatReadMeanwhile)
{
    // Seat B loads its new reading while 100 is still the newest, so its previous value is 100.
    const Reading loadedB = NewReading(seatB, water, QDate(2023, 10, 2));
    Reading typedA = NewReading(seatA, water, QDate(2023, 10, 1));
    typedA.current = m("150");
    // A passes its own reading as the loaded one. Nothing has changed since it loaded, so the save
    // goes through.
    EXPECT_EQ(saveOn(seatA, typedA, typedA), QString());
    Reading typedB = loadedB;
    typedB.current = m("160");
    // B still carries the loaded start 100, but 150 is now stored, so the save is refused naming
    // both values.
    EXPECT_EQ(saveOn(seatB, typedB, loadedB),
              "Zu diesem Zähler wurde inzwischen an einem anderen Arbeitsplatz eine Ablesung eingetragen: der Zählerstand "
              "alt ist jetzt 150 statt 100.\nDie Ablesung wurde nicht gespeichert.");
    // The start typed over by hand is the user's own: saved as typed.
    typedB.previous = m("150");
    // With the start typed as 150, B's reading is saved and uses 160 − 150 = 10.
    EXPECT_EQ(saveOn(seatB, typedB, loadedB), QString());
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number),
              (QStringList{"2022-10-01|0.0000|100.0000|100.0000", "2023-10-01|100.0000|150.0000|50.0000",
                           "2023-10-02|150.0000|160.0000|10.0000"}));
}

// Both seats read the meter on the same day: the second is told of the first one's reading,
// not that later readings exist.
TEST_F(MetersTwoSeats, AReadingOfTheSameDayFromAnotherSeatIsNamedAsSuch)
{
    const Reading loadedB = NewReading(seatB, water, QDate(2023, 10, 1));
    Reading typedA = NewReading(seatA, water, QDate(2023, 10, 1));
    typedA.current = m("150");
    EXPECT_EQ(saveOn(seatA, typedA, typedA), QString());
    Reading typedB = loadedB;
    typedB.current = m("160");
    const QString expected = "Zu diesem Zähler wurde inzwischen an einem anderen Arbeitsplatz eine Ablesung eingetragen: "
                             "der Zählerstand alt ist jetzt 150 statt 100.\nDie Ablesung wurde nicht gespeichert.";
    // NewReadingOvertaken reports the refusal text and the start now stored, 150, without saving.
    // The save that follows gives the same text and stores nothing, leaving two rows.
    const OvertakenReading overtaken = NewReadingOvertaken(seatB, water, typedB, loadedB);
    EXPECT_EQ(overtaken.refusal, expected);
    EXPECT_EQ(overtaken.start, m("150"));
    EXPECT_EQ(saveOn(seatB, typedB, loadedB), expected);
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number),
              (QStringList{"2022-10-01|0.0000|100.0000|100.0000", "2023-10-01|100.0000|150.0000|50.0000"}));
}

// The other seat deleted the meter while this one typed a reading: the reading is refused
// naming the deletion, also with a start typed by hand, and no reading of a missing meter stays.
TEST_F(MetersTwoSeats, AReadingOfAMeterAnotherSeatDeletedIsRefused)
{
    const Reading loadedB = NewReading(seatB, water, QDate(2023, 10, 1));
    // A deletes the meter with its reading, so B's loaded reading refers to a meter that no longer
    // exists.
    UnitOfWork::run(seatA, [&](db::Transaction& t) { DeleteMeter(t, water); });
    Reading typedB = loadedB;
    typedB.current = m("160");
    const QString expected = QStringLiteral("Den Zähler %1 gibt es nicht mehr; er wurde inzwischen an einem anderen "
                                            "Arbeitsplatz gelöscht.\nDie Ablesung wurde nicht gespeichert.")
                                 .arg(water.number);
    EXPECT_EQ(saveOn(seatB, typedB, loadedB), expected);
    // Unlike the same-day case, NewReadingOvertaken throws an Error here instead of returning a
    // refusal.
    try {
        NewReadingOvertaken(seatB, water, typedB, loadedB);
        ADD_FAILURE() << "no refusal";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), expected);
    }
    // Clearing the start does not get past the missing meter either, and no reading is left under
    // its number.
    typedB.previous = Money();
    EXPECT_EQ(saveOn(seatB, typedB, loadedB), expected);
    EXPECT_TRUE(readings("T_PARZ_WZ_ABL", water.number).isEmpty());
}

TEST_F(MetersTwoSeats, AnEditedReadingDoesNotOverwriteWhatAnotherSeatChanged)
{
    // The middle reading (120) and the last (130) are added before either seat loads.
    const qint64 middle = read(water, QDate(2023, 10, 1), "120");
    const qint64 last = read(water, QDate(2024, 10, 1), "130");
    // B loads the last reading while its start is still 120. A's edit of the middle to 125 then
    // moves that start to 125.
    const Reading loadedB = ReadReading(seatB, MeterKind::PlotWater, last);
    Reading typedA = ReadReading(seatA, MeterKind::PlotWater, middle);
    const Reading loadedA = typedA;
    typedA.current = m("125");
    EXPECT_EQ(saveOn(seatA, typedA, loadedA), QString());
    Reading typedB = loadedB;
    typedB.remark = QStringLiteral("Zähler schwer zugänglich");
    // B changed only the remark, yet it is refused because its loaded copy no longer matches the
    // stored row. The table shows A's carried start of 125 intact.
    EXPECT_EQ(saveOn(seatB, typedB, loadedB),
              "Die Ablesung wurde inzwischen an einem anderen Arbeitsplatz geändert.\nDie Änderungen wurden nicht gespeichert.");
    EXPECT_EQ(readings("T_PARZ_WZ_ABL", water.number),
              (QStringList{"2022-10-01|0.0000|100.0000|100.0000", "2023-10-01|100.0000|125.0000|25.0000",
                           "2024-10-01|125.0000|130.0000|5.0000"}));
}

TEST_F(MetersTwoSeats, AMeterDoesNotOverwriteWhatAnotherSeatChanged)
{
    // Both seats load the meter before either saves. A changes only the credit, B only the
    // calibration year.
    const MeterData loadedB = ReadMeter(seatB, water);
    MeterData typedA = ReadMeter(seatA, water);
    const MeterData loadedA = typedA;
    typedA.credit = m("25");
    UnitOfWork::run(seatA, [&](db::Transaction& t) { SaveMeter(t, water.kind, water.owner, water.number, typedA, &loadedA); });
    MeterData typedB = loadedB;
    typedB.calibrationYear = 2020;
    try {
        // B's loaded copy predates A's save, so SaveMeter throws an Error with the meter number in
        // its message.
        UnitOfWork::run(seatB, [&](db::Transaction& t) { SaveMeter(t, water.kind, water.owner, water.number, typedB, &loadedB); });
        ADD_FAILURE() << "the second seat's save went through";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Der Zähler W-100 wurde inzwischen an einem anderen Arbeitsplatz geändert.\n"
                               "Die Änderungen wurden nicht gespeichert.");
    }
    // A's credit of 25 is stored. The calibration year stays 0, so none of B's fields went
    // through.
    const MeterData stored = ReadMeter(db(), water);
    EXPECT_EQ(stored.credit, m("25"));
    EXPECT_EQ(stored.calibrationYear, 0);
}

} // namespace
} // namespace qel
