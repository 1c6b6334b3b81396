// A closed business year stays closed in the bookkeeping database itself: every table whose
// rows belong to a year refuses to write into a locked year, by plain SQL and through the
// program's own writers, while a write that leaves a row as it was (the balance
// recalculation) passes and the next year goes on as before.

#include "BookingTestSupport.h"

#include "bookkeeping/Assets.h"
#include "bookkeeping/Balances.h"
#include "bookkeeping/BookingBatch.h"
#include "bookkeeping/FibuSettings.h"
#include "bookkeeping/Journal.h"
#include "bookkeeping/NewYear.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/DbError.h"

#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

// The year SetUp fills and then closes. The cases below write it out as 2023 in their SQL and use
// 2024 as the open year.
constexpr int Locked = 2023;

// One row of the cases below: a statement on a table and whether the lock refuses it.
struct LockCase {
    const char* table;
    const char* sql;
    // True: the statement must fail with a message starting with LockMessage. False: it must not
    // throw at all.
    bool refused;
};

// Google Test finds this through argument-dependent lookup, so the SCOPED_TRACE in expectLock
// names a failing case's table and statement.
void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.table << ": " << c.sql;
}
// expectLock requires a refusal to begin with this text; the writers' test only requires it
// somewhere in the message.
const QString LockMessage = QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich");

// The year 2023 with a row in every year-bound table, then locked; 2024 stays open.
class YearLock : public test::BookingDatabase {
protected:
    void SetUp() override
    {
        test::BookingDatabase::SetUp();
        // All fixture rows are written in one unit of work before the lock row exists, because
        // afterwards the triggers would refuse them.
        UnitOfWork::run(db(), [&](db::Transaction& t) {
            CreateChartForYear(t, QStringLiteral("VE"), Locked);
            BookingRequest r = request("2000", "1200", "10.00");
            // With no voucher given, the number is drawn from circle K. This leaves the locked
            // year a T_BELEGNR row for the update and delete cases to hit.
            r.beleg.clear();
            r.drawFrom = QStringLiteral("K");
            r.datum = QDate(Locked, 3, 1);
            r.jahr = Locked;
            // The booking becomes ":id" in the cases and is the one the journal writer tries to
            // delete.
            m_booking = Buche(t, r, env).mainId;
            BatchRow row;
            row.client = Client;
            row.lfd = 1;
            row.konto = QStringLiteral("2300");
            row.geldkonto = QStringLiteral("1000");
            row.betrag = money("4.00");
            row.text = QStringLiteral("Porto");
            row.datum = QDate(Locked, 12, 20);
            row.jahr = Locked;
            // The save sets row.id, which is read next and becomes ":row" in the cases.
            SaveBatchRow(t, row, {BatchVoucher::Kind::Draw, {QStringLiteral("K"), Locked}, 0}, 4);
            m_batchRow = row.id;
            // The asset is kept whole so that a writer test can save a copy with one field
            // changed.
            m_asset.ID_ANL = NextAssetKey(t);
            m_asset.JAHR = Locked;
            m_asset.ANLNR = 1;
            m_asset.TEXT = QStringLiteral("Häcksler");
            m_asset.BELEG = QStringLiteral("ER0001");
            m_asset.DATUM = QDate(Locked, 2, 1);
            m_asset.ADATUM = QDate(Locked, 2, 1);
            m_asset.KONTO = QStringLiteral("0400");
            m_asset.GELDKONTO = QStringLiteral("1200");
            m_asset.AWERT = money("600.00");
            m_asset.SALDO = money("600.00");
            m_asset.NUTZDAUER = 3;
            m_asset.PROZENT = money("33.3333");
            WriteAsset(t, m_asset);
        });
        // The lock goes in last, by plain SQL. ASSERT ends the test if it fails, since nothing
        // below would be locked then.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, ?)"),
                                 {Client, Locked}));
    }

    // The message a write was refused with; empty when it was written.
    static QString refusal(const std::function<void()>& write)
    {
        // Only Error is caught; any other exception reaches Google Test. An empty result therefore
        // means the write ran through.
        try {
            write();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    QString sqlRefusal(const QString& sql)
    {
        // The statement runs outside any unit of work, and only a thrown Error counts as a
        // refusal.
        return refusal([&] { ExecuteIBSQL(db(), sql); });
    }
    QString workRefusal(const std::function<void(db::Transaction&)>& work)
    {
        // An Error thrown inside the work leaves UnitOfWork::run. A refusal by the first statement
        // therefore stops the rest of the work, which the reopen test relies on.
        return refusal([&] { UnitOfWork::run(db(), work); });
    }
    // Runs each case's statement (":id" the locked year's booking, ":row" its batch row) and
    // expects the lock's message or none.
    template <size_t N>
    void expectLock(const LockCase (&cases)[N])
    {
        // Ids go in as text: a booking id of 5 turns "where ID_BUCH = :id" into "where ID_BUCH =
        // 5".
        const QString id = QString::number(m_booking), row = QString::number(m_batchRow);
        // Cases run in order against the same rows, so each refused change must leave its row in
        // place for the cases after it. A delete that slipped through would make later updates hit
        // no row and pass.
        for (const LockCase& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c));
            const QString sql = QString::fromUtf8(c.sql).replace(QStringLiteral(":id"), id).replace(QStringLiteral(":row"), row);
            const QString message = sqlRefusal(sql);
            if (c.refused)
                EXPECT_TRUE(message.startsWith(LockMessage)) << message.toStdString();
            else
                EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        }
    }

    int m_booking = 0;
    int m_batchRow = 0;
    // The asset as SetUp wrote it, including the key NextAssetKey gave it.
    Asset m_asset;
};

TEST_F(YearLock, EveryYearBoundTableRefusesPlainSqlIntoALockedYear)
{
    // Each table gets every kind of change into the locked year, including moving a row out with
    // JAHR = 2024, and all are refused. Each table's last case sets columns to their own values
    // and must pass, because the triggers compare each column's new and old value instead of
    // refusing any write.
    const LockCase cases[] = {
        {"T_BUCHUNG", "insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (999, '2023-05-01', 2023, '2000', '1200', 5)", true},
        {"T_BUCHUNG", "update T_BUCHUNG set BETRAG = 1 where ID_BUCH = :id", true},
        {"T_BUCHUNG", "update T_BUCHUNG set BEM = 'nachträglich' where ID_BUCH = :id", true},
        {"T_BUCHUNG", "update T_BUCHUNG set JAHR = 2024, DATUM = '2024-03-01' where ID_BUCH = :id", true},
        {"T_BUCHUNG", "delete from T_BUCHUNG where ID_BUCH = :id", true},
        {"T_BUCHUNG", "update T_BUCHUNG set BETRAG = BETRAG, TEXT = TEXT, BEM = BEM where ID_BUCH = :id", false},
        {"T_KONTEN", "insert into T_KONTEN (KONTO, JAHR, ART) values ('9999', 2023, 'E')", true},
        {"T_KONTEN", "update T_KONTEN set ANFSTAND = 12345 where KONTO = '1000' and JAHR = 2023", true},
        {"T_KONTEN", "update T_KONTEN set SALDO = 12345 where KONTO = '1000' and JAHR = 2023", true},
        {"T_KONTEN", "update T_KONTEN set TEXT = 'Handkasse' where KONTO = '1000' and JAHR = 2023", true},
        {"T_KONTEN", "delete from T_KONTEN where KONTO = '5500' and JAHR = 2023", true},
        {"T_KONTEN", "update T_KONTEN set SALDO = SALDO, ANFSTAND = ANFSTAND where JAHR = 2023", false},
        {"T_KONTENGR", "insert into T_KONTENGR (GRUPPE, JAHR, ART) values ('9', 2023, 'Neu')", true},
        {"T_KONTENGR", "update T_KONTENGR set ART = 'Anders' where JAHR = 2023", true},
        {"T_KONTENGR", "delete from T_KONTENGR where JAHR = 2023", true},
        {"T_KONTENGR", "update T_KONTENGR set ART = ART where JAHR = 2023", false},
        {"T_BUCHSTAPEL", "insert into T_BUCHSTAPEL (JAHR, DATUM, KONTO, GELDKONTO, BETRAG) values (2023, '2023-12-30', '2300', '1000', 1)", true},
        {"T_BUCHSTAPEL", "update T_BUCHSTAPEL set BETRAG = 5 where ID_STAPEL = :row", true},
        {"T_BUCHSTAPEL", "update T_BUCHSTAPEL set BETRAG = BETRAG where ID_STAPEL = :row", false},
        {"T_BELEGNR", "insert into T_BELEGNR (BELEG, JAHR, NR) values ('X', 2023, 1)", true},
        {"T_BELEGNR", "update T_BELEGNR set NR = NR + 1 where JAHR = 2023", true},
        {"T_BELEGNR", "delete from T_BELEGNR where JAHR = 2023", true},
        {"T_BELEGNR", "update T_BELEGNR set NR = NR where JAHR = 2023", false},
        {"T_ANLAGEN", "insert into T_ANLAGEN (ID_ANL, JAHR, ANLNR) values (999, 2023, 99)", true},
        {"T_ANLAGEN", "update T_ANLAGEN set SALDO = 1 where JAHR = 2023", true},
        {"T_ANLAGEN", "update T_ANLAGEN set JAHR = 2024 where JAHR = 2023", true},
        {"T_ANLAGEN", "delete from T_ANLAGEN where JAHR = 2023", true},
        {"T_ANLAGEN", "update T_ANLAGEN set SALDO = SALDO, TEXT = TEXT where JAHR = 2023", false},
    };
    expectLock(cases);
    // Nothing of the locked year changed.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where JAHR = 2023 and BETRAG = 10")), 1);
    // This count holds only if every refused update left SALDO at 600 and the refused delete left
    // the row.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_ANLAGEN where JAHR = 2023 and SALDO = 600")), 1);
    // Account 1200 still shows only SetUp's booking of 10.00: none of the refused statements moved
    // its balance.
    EXPECT_EQ(saldo(QStringLiteral("1200"), Locked), money("10.00"));
    // A batch row of a locked year can no longer be booked, but it may be deleted: it never was
    // part of the year's books.
    EXPECT_TRUE(sqlRefusal(QStringLiteral("delete from T_BUCHSTAPEL where ID_STAPEL = %1").arg(m_batchRow)).isEmpty());
    // The open year is written as before.
    for (const char* sql : {"update T_KONTEN set ANFSTAND = 50 where KONTO = '1000' and JAHR = 2024",
                            "insert into T_KONTENGR (GRUPPE, JAHR, ART) values ('9', 2024, 'Neu')",
                            "insert into T_BELEGNR (BELEG, JAHR, NR) values ('X', 2024, 1)",
                            "insert into T_ANLAGEN (ID_ANL, JAHR, ANLNR) values (999, 2024, 99)",
                            "insert into T_BUCHSTAPEL (JAHR, DATUM, KONTO, GELDKONTO, BETRAG) values (2024, '2024-01-02', '2300', '1000', 1)"})
        EXPECT_TRUE(sqlRefusal(QString::fromLatin1(sql)).isEmpty()) << sql;
}

TEST_F(YearLock, TheProgramsOwnWritersMeetTheLock)
{
    // Each writer returns the message its write was refused with, so a failure below can name the
    // writer that got through.
    struct Writer {
        const char* name;
        std::function<QString()> write;
    };
    const std::vector<Writer> writers{
        {"booking", [&] {
             // A booking dated and yeared in the locked year, made through the program's own
             // booking path.
             BookingRequest r = request("2000", "1200", "5.00");
             r.datum = QDate(Locked, 6, 1);
             r.jahr = Locked;
             return workRefusal([&](db::Transaction& t) { Buche(t, r, env); });
         }},
        {"booking deleted in the journal", [&] { return workRefusal([&](db::Transaction& t) { DeleteBooking(t, m_booking); }); }},
        {"batch row", [&] {
             BatchRow row;
             row.client = Client;
             row.konto = QStringLiteral("2300");
             row.geldkonto = QStringLiteral("1000");
             row.betrag = money("2.00");
             row.text = QStringLiteral("Porto");
             row.beleg = QStringLiteral("X1");
             row.datum = QDate(Locked, 12, 1);
             row.jahr = Locked;
             return workRefusal([&](db::Transaction& t) { SaveBatchRow(t, row, {}, 4); });
         }},
        {"number drawn", [&] { return workRefusal([&](db::Transaction& t) { GetNextBelegnr(t, QStringLiteral("K"), Locked, 4); }); }},
        {"number typed", [&] { return workRefusal([&](db::Transaction& t) { TakeVoucher(t, QStringLiteral("K0009"), Locked); }); }},
        {"asset saved", [&] {
             // A copy of the saved asset with only its text changed: even a text edit counts as a
             // change.
             Asset changed = m_asset;
             changed.TEXT = QStringLiteral("Häcksler, gebraucht");
             return workRefusal([&](db::Transaction& t) { WriteAsset(t, changed); });
         }},
        {"asset taken over", [&] {
             // The stored procedure is called by plain SQL outside any unit of work, with 2023 as
             // its year argument.
             return refusal([&] {
                 ExecuteIBSQL(db(), QStringLiteral("execute procedure P_F_WRITE_ANLAGE(7, 2023, 'ER0002', '2023-04-01', 'H', "
                                                   "'INV-7', 100, 'Leiter', null, '1200', '0400', 100, 100, '2023-04-01', "
                                                   "'L', 5, 0, 20, 0, null, null, 'N', 5, 0)"));
             });
         }},
        {"depreciation", [&] {
             // The depreciation is booked for the locked year itself.
             Asset a = m_asset;
             a.ANJAHR = Locked;
             return workRefusal([&](db::Transaction& t) {
                 BookDepreciation(t, a, Locked, money("100.00"), env, AssetSettings());
             });
         }},
        {"account written", [&] {
             return refusal([&] {
                 ExecuteIBSQL(db(), QStringLiteral("execute procedure P_F_WRITE_KONTO('1000', 2023, '1', 'Kasse', null, 'N', "
                                                   "'N', 12345, 12345, 'G', 'N')"));
             });
         }},
        {"ledger account", [&] {
             // CreateLedgerAccounts reports failures as a list instead of throwing. Joining them
             // into an Error lets refusal return them, the trigger's message among them.
             return workRefusal([&](db::Transaction& t) {
                 const QStringList failures = CreateLedgerAccounts(t, {{QStringLiteral("7777"), QStringLiteral("Meier"), {}}},
                                                                   Locked, QStringLiteral("A"));
                 if (!failures.isEmpty())
                     throw Error(failures.join(u'\n'));
             });
         }},
        {"group written", [&] {
             return refusal([&] {
                 ExecuteIBSQL(db(), QStringLiteral("execute procedure P_WRITE_KOGRUPPE('1', 2023, 'Geld und Verrechnung')"));
             });
         }},
    };
    // A writer's message only has to contain LockMessage, not begin with it.
    for (const Writer& w : writers)
        EXPECT_TRUE(w.write().contains(LockMessage)) << w.name;

    // What leaves the locked year as it is passes: the balance recalculation, the groups from
    // the template they came from, the circles of the year (none are made for a closed year).
    EXPECT_TRUE(workRefusal([](db::Transaction& t) { RecalcAllSaldi(t, Locked); }).isEmpty());
    // The groups are made again from "VE", the template SetUp used, so each row comes out as it
    // was and the triggers let it through.
    EXPECT_TRUE(workRefusal([](db::Transaction& t) { CreateGroupsForYear(t, QStringLiteral("VE"), Locked); }).isEmpty());
    FibuSettings settings;
    // The locked year has no row for circle AR; the count below shows that none was added for it.
    settings.kar = QStringLiteral("AR");
    EXPECT_TRUE(workRefusal([&](db::Transaction& t) { CheckBelegNrKreise(t, settings, Locked); }).isEmpty());
    // One row, the K row from SetUp: the refused draw, the typed number and the AR check added
    // none.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BELEGNR where JAHR = 2023")), 1);
    // None of the writers' bookings landed, and the journal delete left SetUp's booking.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where JAHR = 2023")), 1);
    EXPECT_EQ(saldo(QStringLiteral("1200"), Locked), money("10.00"));

    // The open year books on.
    BookingRequest open = request("2000", "1200", "5.00");
    // book() must not throw: the lock has not spread to the open year.
    EXPECT_NO_THROW(book(open));
}

// The lock row of a closed year stays: deleting or changing it is refused (the way once open to
// change a closed year: lock row out, account changed, lock row back), closing the year again
// writes it as it was, and a later year is closed beside it.
TEST_F(YearLock, TheLockRowOfAClosedYearStays)
{
    // ID_MANDANT 42 is the client of SetUp's lock row. The update-or-insert matches that row and
    // rewrites it unchanged, which is why the table ends with two rows, not three.
    const LockCase cases[] = {
        {"T_JAHRABSCHLUSS", "delete from T_JAHRABSCHLUSS", true},
        {"T_JAHRABSCHLUSS", "delete from T_JAHRABSCHLUSS where JAHR = 2023", true},
        {"T_JAHRABSCHLUSS", "update T_JAHRABSCHLUSS set JAHR = 2022", true},
        {"T_JAHRABSCHLUSS", "update T_JAHRABSCHLUSS set ID_MANDANT = 7", true},
        {"T_JAHRABSCHLUSS", "update T_JAHRABSCHLUSS set JAHR = JAHR, ID_MANDANT = ID_MANDANT", false},
        {"T_JAHRABSCHLUSS", "update or insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (42, 2023) matching (ID_MANDANT, JAHR)", false},
    };
    expectLock(cases);
    // The old way round the lock, in one unit of work. The delete is refused at once, so the
    // account change and the reinsert never run.
    const QString reopened = workRefusal([](db::Transaction& t) {
        db::Statement(t, QStringLiteral("delete from T_JAHRABSCHLUSS where JAHR = 2023")).execute();
        db::Statement(t, QStringLiteral("update T_KONTEN set ANFSTAND = 999 where KONTO = '1000' and JAHR = 2023")).execute();
        db::Statement(t, QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (42, 2023)")).execute();
    });
    EXPECT_TRUE(reopened.startsWith(LockMessage)) << reopened.toStdString();
    // The original lock row is still in place.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_JAHRABSCHLUSS where ID_MANDANT = 42 and JAHR = 2023")), 1);
    // The account change never happened.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where KONTO = '1000' and JAHR = 2023 and ANFSTAND = 999")), 0);

    // Closing the open year is a plain insert and passes.
    EXPECT_TRUE(sqlRefusal(QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (42, 2024)")).isEmpty());
    // A lock row just written is held at once: deleting it is refused like the older one.
    EXPECT_TRUE(sqlRefusal(QStringLiteral("delete from T_JAHRABSCHLUSS where JAHR = 2024")).startsWith(LockMessage));
    // The rows for 2023 and 2024 only; the update-or-insert added none.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_JAHRABSCHLUSS")), 2);
}

// A booking or batch row belongs to a locked year by its date as well as by its year; an asset
// by its year alone, so the new year's register copy of an asset bought in a closed year works.
TEST_F(YearLock, ABookingOrBatchRowDatedInALockedYearIsRefusedWhateverItsYear)
{
    // A booking in the open year, whose date the update below tries to move into 2023.
    book(request("2000", "1200", "5.00"));
    // count reads column N, so the highest booking id of 2024 comes back through it.
    const int openBooking = count(QStringLiteral("select max(ID_BUCH) as N from T_BUCHUNG where JAHR = 2024"));
    // Batch row 900 in the open year is the target of the update cases. ASSERT, because those
    // cases mean nothing without it.
    ASSERT_TRUE(sqlRefusal(QStringLiteral("insert into T_BUCHSTAPEL (ID_STAPEL, JAHR, DATUM, KONTO, GELDKONTO, BETRAG) "
                                          "values (900, 2024, '2024-01-02', '2300', '1000', 1)")).isEmpty());
    // JAHR is 2024 throughout and only the dates differ: a date in 2023 is refused whatever JAHR
    // says, while a 2024 date passes.
    const LockCase cases[] = {
        {"T_BUCHUNG", "insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (998, '2023-05-01', 2024, '2000', '1200', 5)", true},
        {"T_BUCHUNG", "insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (997, '2024-05-01', 2024, '2000', '1200', 5)", false},
        {"T_BUCHSTAPEL", "insert into T_BUCHSTAPEL (JAHR, DATUM, KONTO, GELDKONTO, BETRAG) values (2024, '2023-12-30', '2300', '1000', 1)", true},
        {"T_BUCHSTAPEL", "update T_BUCHSTAPEL set DATUM = '2023-12-31' where ID_STAPEL = 900", true},
        {"T_BUCHSTAPEL", "update T_BUCHSTAPEL set BETRAG = 2 where ID_STAPEL = 900", false},
    };
    expectLock(cases);
    EXPECT_TRUE(sqlRefusal(QStringLiteral("update T_BUCHUNG set DATUM = '2023-12-31' where ID_BUCH = %1").arg(openBooking))
                    .startsWith(LockMessage));
    // None of the refused inserts or date moves left a 2024 row dated before 2024.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where JAHR = 2024 and DATUM < '2024-01-01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL where JAHR = 2024 and DATUM < '2024-01-01'")), 0);

    // Carrying into 2024 writes asset rows of year 2024. One that keeps its 2023 purchase date
    // passes, because assets are judged by JAHR alone.
    EXPECT_TRUE(workRefusal([](db::Transaction& t) { CarryIntoNewYear(t, Client, Locked, NewYearCopy{false, true}); }).isEmpty());
    // The copy of SetUp's asset number 1 keeps its purchase date of 2023-02-01.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_ANLAGEN where JAHR = 2024 and ANLNR = 1 and DATUM = '2023-02-01'")), 1);
}

// The triggers compare every column of their table: a column added later that the comparison
// lacks would let a change into a locked year pass.
TEST_F(YearLock, EachTablesLockComparesEveryColumn)
{
    // Each year-bound table paired with its lock trigger, plus the lock table's own trigger.
    const struct { const char* table; const char* trigger; } locks[] = {
        {"T_BUCHUNG", "TR_BUCHUNG_JAHR_GESPERRT"},     {"T_KONTEN", "TR_KONTEN_JAHR_GESPERRT"},
        {"T_KONTENGR", "TR_KONTENGR_JAHR_GESPERRT"},   {"T_BUCHSTAPEL", "TR_BUCHSTAPEL_JAHR_GESPERRT"},
        {"T_BELEGNR", "TR_BELEGNR_JAHR_GESPERRT"},     {"T_ANLAGEN", "TR_ANLAGEN_JAHR_GESPERRT"},
        {"T_JAHRABSCHLUSS", "TR_JAHRABSCHLUSS_GESPERRT"},
    };
    for (const auto& lock : locks) {
        // The trigger's source comes from the Firebird catalogue. simplified collapses whitespace
        // and line breaks to single spaces, so the text looked for below must be in that form.
        const QString source = GetIBSQLResult(db(), QStringLiteral("S"),
                                              QStringLiteral("select RDB$TRIGGER_SOURCE as S from RDB$TRIGGERS where RDB$TRIGGER_NAME = ?"),
                                              {QString::fromLatin1(lock.trigger)})
                                   .toString()
                                   .simplified();
        // A missing trigger gives an empty source; the test stops here instead of reporting every
        // column.
        ASSERT_FALSE(source.isEmpty()) << lock.trigger;
        // The catalogue pads names, hence trim. For example, T_BUCHUNG's trigger must hold
        // "NEW.BETRAG IS DISTINCT FROM OLD.BETRAG".
        const RecordData columns = UnitOfWork::read(db(), [&](db::Transaction& t) {
            return readQuery(t, QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ?"),
                             {QString::fromLatin1(lock.table)});
        });
        ASSERT_FALSE(columns.rows.empty()) << lock.table;
        for (const VarArray& column : columns.rows) {
            const QString name = column[0].toString();
            // IS DISTINCT FROM counts two nulls as equal and a null against a value as different,
            // so a column changed from null to a value is caught.
            EXPECT_TRUE(source.contains(QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1").arg(name)))
                << lock.table << "." << name.toStdString();
        }
    }
}

} // namespace
} // namespace qel
