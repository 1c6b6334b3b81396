// The database layer against real Firebird databases made from the main template: embedded
// always, and through a server on 127.0.0.1 when the test script could start one.

#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/db/DbError.h"
#include "foundation/db/PageCache.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/sql/SqlHelpers.h"

#include <QFile>
#include <QLocale>

#include <ctime>

#include <ibase.h>
#include <iberror.h>

using namespace qel;
using namespace qel::db;
using qel::test::Access;
using qel::test::Template;
using qel::test::TestDatabase;

namespace {

// The server the test script started, as "host/port"; empty when none runs.
QString serverAddress()
{
    // Empty when the variable is unset, which makes the server variant skip itself.
    return qEnvironmentVariable("QEL_TEST_SERVER");
}

// Each test runs twice: once on the embedded attachment, and once through the server on the same
// database file.
class ConnectionTest : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        // For the server variant, db() returns m_remote from here on, so the table below is
        // created through the server.
        if (GetParam() == Access::Server) {
            if (serverAddress().isEmpty())
                GTEST_SKIP() << "Kein Firebird-Server auf 127.0.0.1 gestartet (QEL_TEST_SERVER leer): "
                                "die Server-Variante dieses Tests wird übersprungen.";
            // The embedded fixture attached the copy; reach the same file through the server.
            m_local.db().detach();
            qel::test::attachThroughServer(m_remote, m_local.path());
        }
        // One column for each kind of value the round trip checks; created per test, on the fresh
        // copy made for each test.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
            "create table T_ROUNDTRIP (ID integer not null primary key, BETRAG numeric(18,4), "
            "TEXT varchar(200), D date, TS timestamp, NOTIZ blob sub_type text, DATEN blob sub_type binary, "
            "FLAG char(1), F double precision, ANZAHL bigint)")));
    }

    // Every test body goes through this, so both variants run the same statements.
    Database& db() { return GetParam() == Access::Server ? m_remote : m_local.db(); }

    TestDatabase m_local{Template::Main};
    Database m_remote;
};

TEST_P(ConnectionTest, BoundValuesSurviveARoundTripExactly)
{
    // Twelve integer and four fractional digits, near the limit of numeric(18,4), and negative.
    const Money amount = *Money::parse(QStringLiteral("-123456789012.3456"));
    // Quotes, an apostrophe, a dash and umlauts check both escaping and character encoding.
    const QString text = QStringLiteral("Gärtnerstraße 5, \"Zur Laube\" – O'Brien: äöüÄÖÜß");
    const QDate date(2024, 2, 29);
    // The milliseconds check that timestamps keep their fraction of a second.
    const QDateTime stamp(QDate(2024, 12, 31), QTime(23, 59, 58, 123));
    QString longNote;
    // About 5000 lines, far beyond the 32,765 bytes a text field holds, so only a blob can carry
    // it.
    for (int i = 0; i < 5000; ++i)
        longNote += QStringLiteral("Zeile %1 mit Ümlaut\n").arg(i);
    // A zero and 0xff byte lead, and the whole is longer than 65,535 bytes.
    const QByteArray binary = QByteArray::fromHex("00ff10a5") + QByteArray(70000, '\x01');

    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
        "insert into T_ROUNDTRIP (ID, BETRAG, TEXT, D, TS, NOTIZ, DATEN, FLAG, F, ANZAHL) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {1, amount, text, date, stamp, longNote, Value::bytes(binary), true, 0.1, qint64(9007199254740993)}));

    Transaction t(db(), Transaction::Mode::ReadOnly);
    Statement s(t, QStringLiteral("select * from T_ROUNDTRIP where ID = ?"));
    ResultSet rows = s.open({1});
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(QStringLiteral("BETRAG")).type(), Value::Type::Money);
    EXPECT_EQ(rows.value(QStringLiteral("BETRAG")).toMoney(), amount);
    EXPECT_EQ(rows.value(QStringLiteral("TEXT")).toString(), text);
    EXPECT_EQ(rows.value(QStringLiteral("D")).toDate(), date);
    EXPECT_EQ(rows.value(QStringLiteral("TS")).toDateTime(), stamp);
    EXPECT_EQ(rows.value(QStringLiteral("NOTIZ")).toString(), longNote);
    EXPECT_EQ(rows.value(QStringLiteral("DATEN")).toBytes(), binary);
    EXPECT_EQ(rows.value(QStringLiteral("FLAG")).toString(), QStringLiteral("J"));
    EXPECT_DOUBLE_EQ(rows.value(QStringLiteral("F")).toDouble(), 0.1);
    EXPECT_EQ(rows.value(QStringLiteral("ANZAHL")).toInt64(), qint64(9007199254740993));
    EXPECT_FALSE(rows.next());
}

TEST_P(ConnectionTest, NullsAndMissingRowsReadAsEmpty)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_ROUNDTRIP (ID) values (?)"), {7}));
    // One value comes from a NULL column and one from a query that finds no row (ID 8); both must
    // read alike.
    const Value null = GetIBSQLResult(db(), QStringLiteral("BETRAG"), QStringLiteral("select BETRAG from T_ROUNDTRIP where ID = 7"));
    const Value none = GetIBSQLResult(db(), QStringLiteral("BETRAG"), QStringLiteral("select BETRAG from T_ROUNDTRIP where ID = ?"), {8});
    for (const Value& v : {null, none}) {
        EXPECT_TRUE(v.isEmpty());
        EXPECT_EQ(v.toInt(), 0);
        EXPECT_EQ(v.toMoney(), Money());
        EXPECT_EQ(v.toString(), QString());
    }
    // A NULL parameter is written as NULL, not as a zero or an empty text.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_ROUNDTRIP set TEXT = ? where ID = 7"), {Value()}));
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"),
                             QStringLiteral("select count(*) as N from T_ROUNDTRIP where TEXT is null")).toInt(), 1);
}

TEST_P(ConnectionTest, KeysComeFromTheEntitySequences)
{
    // Each select from the procedure draws the next key, so two calls give consecutive values.
    const qint64 first = GetIBSQLResult(db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_MG")).toInt64();
    const qint64 second = GetIBSQLResult(db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_MG")).toInt64();
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
}

TEST_P(ConnectionTest, PreparedStatementRunsTenThousandTimesInOneTransaction)
{
    {
        // One prepared statement executed 10,000 times and committed once; rowsAffected reports
        // only the last execution, hence 1.
        Transaction t(db());
        Statement insert(t, QStringLiteral("insert into T_ROUNDTRIP (ID, BETRAG, TEXT) values (?, ?, ?)"));
        for (int i = 1; i <= 10000; ++i)
            insert.execute({i, Money::fromCents(i), QStringLiteral("Zeile %1").arg(i)});
        EXPECT_EQ(insert.rowsAffected(), 1);
        t.commit();
    }
    VarArray sums;
    ASSERT_TRUE(GetIBSQLResults(db(), QStringLiteral("N, S"),
                                QStringLiteral("select count(*) as N, sum(BETRAG) as S from T_ROUNDTRIP"), sums));
    EXPECT_EQ(sums.at(0).toInt(), 10000);
    // 10000 · 10001 / 2 = 50,005,000 cents.
    EXPECT_EQ(sums.at(1).toMoney(), Money::fromCents(50005000)); // 1 + 2 + ... + 10000 cents
}

TEST_P(ConnectionTest, FailingStatementRaisesDbErrorAndLeavesNoTransactionOpen)
{
    // Counts this attachment's transactions in the monitoring table. Reading it needs a
    // transaction of its own, so the test compares the count before and after rather than
    // expecting zero.
    const QString openTransactions = QStringLiteral(
        "select count(*) as N from MON$TRANSACTIONS where MON$ATTACHMENT_ID = current_connection");
    const int before = GetIBSQLResult(db(), QStringLiteral("N"), openTransactions).toInt();

    try {
        // The NULL goes into the NOT NULL primary key ID.
        ExecuteIBSQL(db(), QStringLiteral("insert into T_ROUNDTRIP (ID) values (?)"), {Value()});
        FAIL() << "NOT NULL violation was not reported";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasCode(isc_not_valid)) << e.message().toStdString();
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_THROW(GetIBSQLResult(db(), QStringLiteral("X"), QStringLiteral("select X from NO_SUCH_TABLE")), DbError);

    // Equal counts show that both failing helpers closed their transactions.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), openTransactions).toInt(), before);
}

// Texts around the longest string a field holds (32,765 bytes) and the longest the length word
// of a value could carry (65,535), and far beyond, into a short column, the longest one a text
// of this connection can fill (8,191 characters) and a blob: stored whole, or refused naming
// the parameter, its length and the field's own, never cut. Texts are counted in characters;
// what no field holds is refused before it is sent.
TEST_P(ConnectionTest, TextsAreStoredWholeOrRefusedNamingTheParameterNeverCut)
{
    // KURZ is short; LANG holds 8191 UTF8 characters of up to four bytes each, 32,764 bytes, just
    // under the 32,765 a field allows; then a text blob and a binary blob.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_LAENGEN (ID integer not null primary key, KURZ varchar(60), "
                                                  "LANG varchar(8191) character set UTF8, NOTIZ blob sub_type text, "
                                                  "DATEN blob sub_type binary)")));
    using Unit = ValueTooLong::Unit;
    constexpr qsizetype MiB = 1024 * 1024;
    struct Case {
        const char* column;
        Value value;
        qint64 length = 0;  // refused with these lengths; 0: stored whole
        qint64 limit = 0;
        Unit unit = Unit::Bytes;
    };
    // Repeats unit count times, so with the default A, characters, UTF-16 units and bytes are all
    // equal.
    const auto text = [](qsizetype count, const QString& unit = QStringLiteral("A")) { return Value(unit.repeated(count)); };
    const QString smiley = QStringLiteral("\U0001F600"); // four bytes, two UTF-16 units
    std::vector<Case> cases;
    // For each length, both text columns refuse it, naming that many characters and their own
    // limit, while the text blob stores it; 50 MiB goes far beyond any field.
    for (const qsizetype bytes : {qsizetype(32765), qsizetype(32766), qsizetype(65535), qsizetype(65536), qsizetype(65541), 50 * MiB}) {
        // The server refuses what fits in a value but not in the field; the statement refuses
        // before sending what no field holds. Either names the field's own length.
        cases.push_back({"KURZ", text(bytes), bytes, 60, Unit::Characters});
        cases.push_back({"LANG", text(bytes), bytes, 8191, Unit::Characters});
        cases.push_back({"NOTIZ", text(bytes)});
    }
    // 60 ü are 120 bytes but 60 characters, so they fit; 61 are refused naming 61 and 60, which
    // shows the count is in characters.
    cases.push_back({"KURZ", text(60, QStringLiteral("ü"))});
    cases.push_back({"KURZ", text(61, QStringLiteral("ü")), 61, 60, Unit::Characters});
    cases.push_back({"LANG", text(8191, QStringLiteral("ü"))});
    // 8191 smileys are 16,382 UTF-16 units but 8191 characters, so they fit LANG.
    cases.push_back({"LANG", text(8191, smiley)});                                  // 32,764 bytes
    cases.push_back({"LANG", text(8192, QStringLiteral("ü")), 8192, 8191, Unit::Characters});
    // 32,766 bytes exceed any field, so this is refused before sending, still naming 16,383
    // characters against LANG's 8191.
    cases.push_back({"LANG", text(16383, QStringLiteral("ü")), 16383, 8191, Unit::Characters}); // 32,766 bytes
    cases.push_back({"NOTIZ", text(40000, QStringLiteral("ü"))});
    // A binary value past 65,535 bytes goes into the binary blob.
    cases.push_back({"DATEN", Value::bytes(QByteArray(70000, '\xA5'))});

    Transaction t(db());
    // All cases share one transaction, and each uses its index as ID so its row can be checked on
    // its own.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // For the trace only: UTF-16 units for text, bytes for binary values.
        const qsizetype size = c.value.type() == Value::Type::Bytes ? c.value.toBytes().size() : c.value.toString().size();
        SCOPED_TRACE(std::string(c.column) + ", " + std::to_string(size) + " UTF-16-Einheiten/Bytes");
        Statement insert(t, QStringLiteral("insert into T_LAENGEN (ID, %1) values (?, ?)").arg(QLatin1String(c.column)));
        try {
            insert.execute({int(i), c.value});
            EXPECT_EQ(c.length, 0) << "stored";
        } catch (const ValueTooLong& refused) {
            EXPECT_NE(c.length, 0) << refused.message().toStdString();
            // parameter() counts from 0 while the message names Parameter 2, counting from 1.
            EXPECT_EQ(refused.parameter(), 1);
            EXPECT_EQ(refused.length(), c.length);
            EXPECT_EQ(refused.limit(), c.limit);
            const QLocale german(QLocale::German);
            // German grouping, so length 65536 against KURZ gives "(65.536 Zeichen, höchstens 60
            // Zeichen)".
            const QString sizes = QStringLiteral("(%1 %3, höchstens %2 %3)")
                                      .arg(german.toString(c.length), german.toString(c.limit),
                                           c.unit == Unit::Bytes ? QStringLiteral("Bytes") : QStringLiteral("Zeichen"));
            EXPECT_TRUE(refused.message().startsWith(QStringLiteral("Der Wert für Parameter 2 ist zu lang für sein Feld ") + sizes))
                << refused.message().toStdString();
            EXPECT_EQ(refused.forField(QLatin1String(c.column)),
                      QStringLiteral("Der Wert für das Feld %1 ist zu lang %2.").arg(QLatin1String(c.column), sizes));
            // The Firebird truncation code is carried whether the server refused the value or the
            // statement refused it first.
            EXPECT_TRUE(refused.hasCode(isc_string_truncation));
        }
        // Stored whole or not at all.
        Statement stored(t, QStringLiteral("select %1 from T_LAENGEN where ID = ?").arg(QLatin1String(c.column)));
        ResultSet rows = stored.open({int(i)});
        // A row exists exactly when the case expects storage; a refused insert leaves nothing
        // behind.
        ASSERT_EQ(rows.next(), c.length == 0);
        if (c.length == 0) {
            // Comparing both the byte and text forms covers text and binary cases with one check.
            EXPECT_TRUE(rows.value(0).toBytes() == c.value.toBytes() && rows.value(0).toString() == c.value.toString())
                << "stored as it was sent";
        }
    }
    // A refusal leaves the transaction and the statement usable.
    Statement insert(t, QStringLiteral("insert into T_LAENGEN (ID, KURZ) values (?, ?)"));
    // After this refusal, the same statement and transaction still insert row 1001.
    EXPECT_THROW(insert.execute({1000, text(65536)}), ValueTooLong);
    insert.execute({1001, QStringLiteral("danach")});
    // Blanks beyond the field's end are dropped as the server drops them, however many.
    insert.execute({1002, QStringLiteral("KGV Sonnenschein") + QString(40000, QLatin1Char(' '))});
    Statement padded(t, QStringLiteral("select KURZ from T_LAENGEN where ID = 1002"));
    ResultSet stored = padded.open();
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toString(), QStringLiteral("KGV Sonnenschein") + QString(44, QLatin1Char(' ')));
    t.commit();
    // Read after the commit, in a transaction of the helper's own, so it shows the commit kept the
    // row inserted after the refusal.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("K"), QStringLiteral("select KURZ as K from T_LAENGEN where ID = 1001")).toString(),
              QStringLiteral("danach"));
}

// Names the two instances Embedded and Server in the test output.
INSTANTIATE_TEST_SUITE_P(Access, ConnectionTest, ::testing::Values(Access::Embedded, Access::Server),
                         [](const auto& info) { return info.param == Access::Embedded ? "Embedded" : "Server"; });

// Runs on the embedded test database only.
class DatabaseLayer : public qel::test::DatabaseTest {};

TEST_F(DatabaseLayer, TransactionRollsBackUnlessCommitted)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_X (A integer)")));
    {
        // The transaction ends without commit, so leaving the scope rolls the insert back.
        Transaction t(db());
        Statement(t, QStringLiteral("insert into T_X values (1)")).execute();
    }
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_X")).toInt(), 0);
}

TEST_F(DatabaseLayer, ReadOnlyTransactionRefusesWrites)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_X (A integer)")));
    Transaction t(db(), Transaction::Mode::ReadOnly);
    EXPECT_THROW(Statement(t, QStringLiteral("insert into T_X values (1)")).execute(), DbError);
}

TEST_F(DatabaseLayer, RowHeldByAnotherSeatIsReportedAtOnce)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_X (A integer)")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_X values (1)")));
    // A second attachment with the same parameters acts as another seat.
    Database other;
    other.attach(db().params());

    Transaction mine(db());
    // mine holds an uncommitted update of the row, so theirs must fail at once; if it waited for
    // the lock, the test would block instead of throwing.
    Statement(mine, QStringLiteral("update T_X set A = 2")).execute();
    Transaction theirs(other);
    try {
        Statement(theirs, QStringLiteral("update T_X set A = 3")).execute();
        FAIL() << "the second seat overwrote a row the first one holds";
    } catch (const DbError& e) {
        // Either conflict code is accepted.
        EXPECT_TRUE(e.hasCode(isc_lock_conflict) || e.hasCode(isc_update_conflict)) << e.message().toStdString();
    }
}

TEST_F(DatabaseLayer, ErrorsReadInGermanWithFirebirdsTextAsDetail)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_P (ID integer not null primary key)")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create table T_C (ID integer not null, P integer references T_P (ID))")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_P values (1)")));
    Database other;
    other.attach(db().params());
    // holding keeps row 1 of T_P locked, so the first case below meets a conflict.
    Transaction holding(other);
    Statement(holding, QStringLiteral("update T_P set ID = ID where ID = 1")).execute();

    const struct {
        const char* sql;
        const char* german;
        const char* firebird;
    } cases[] = {
        {"update T_P set ID = 1 where ID = 1", "an einem anderen Arbeitsplatz", "conflict"},
        {"insert into T_P values (1)", "bereits vorhanden", "PRIMARY or UNIQUE KEY"},
        {"insert into T_C values (1, 99)", "nicht (mehr) gibt", "FOREIGN KEY"},
        {"insert into T_C (P) values (1)", "Pflichtangabe", "validation error"},
        {"select X from NO_SUCH_TABLE", "Die Datenbank hat die Anweisung abgelehnt", "NO_SUCH_TABLE"},
    };
    // Each case runs in its own transaction, which is rolled back when the throw leaves the scope.
    for (const auto& c : cases) {
        try {
            Transaction t(db());
            Statement(t, QString::fromLatin1(c.sql)).execute();
            ADD_FAILURE() << c.sql << ": no error";
        } catch (const DbError& e) {
            const QString text = e.message();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.german))) << c.sql << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("\nFirebird: "))) << c.sql << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.firebird), Qt::CaseInsensitive)) << c.sql << ": " << text.toStdString();
            // The German explanation comes before Firebird's own text.
            EXPECT_LT(text.indexOf(QString::fromUtf8(c.german)), text.indexOf(QStringLiteral("Firebird: "))) << c.sql;
        }
    }
}

// A refusal raised by a procedure or trigger leads with the exception's own German text, not
// with its name, whether the text is the stored one or given where it is raised.
TEST_F(DatabaseLayer, ProcedureExceptionsLeadWithTheirText)
{
    // The exception has a stored text; the second case below overrides it where it is raised.
    ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(
        "create exception E_SPAETER 'Es sind bereits spätere Ablesungen vorhanden.'")));
    const struct {
        const char* sql;
        const char* text;
    } cases[] = {
        {"execute block as begin exception E_SPAETER; end", "Es sind bereits spätere Ablesungen vorhanden."},
        {"execute block as begin exception E_SPAETER 'Zählerstand 12,5 ist kleiner.'; end", "Zählerstand 12,5 ist kleiner."},
    };
    for (const auto& c : cases) {
        try {
            Transaction t(db());
            Statement(t, QString::fromUtf8(c.sql)).execute();
            ADD_FAILURE() << c.sql << ": no error";
        } catch (const DbError& e) {
            const QString text = e.message();
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.text))) << c.sql << ": " << text.toStdString();
            // Both forms carry the Firebird code for a user exception.
            EXPECT_TRUE(e.hasCode(isc_except)) << c.sql;
        }
    }
}

TEST_F(DatabaseLayer, SelectableBlocksAndReturningClausesGiveTheirRows)
{
    Transaction t(db());
    // The suspend hands back one row from the block.
    Statement block(t, QStringLiteral("execute block returns (A integer, B varchar(10)) as "
                                      "begin A = 5; B = 'fünf'; suspend; end"));
    ResultSet rows = block.open();
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.row(), (VarArray{5, QStringLiteral("fünf")}));

    Statement returning(t, QStringLiteral("update T_DB_VERSION set VERSNR = VERSNR + 1 returning VERSNR, DBVERSION"));
    // execute returns the values of the returning clause; VERSNR 1 means the template copy held 0.
    EXPECT_EQ(returning.execute(), (VarArray{1, MainStructureDate}));
}

TEST_F(DatabaseLayer, WrongParameterCountIsAnError)
{
    Transaction t(db());
    // One placeholder, so both zero values and two values must throw before a row is read.
    Statement s(t, QStringLiteral("select cast(? as integer) as A from RDB$DATABASE"));
    EXPECT_THROW(s.open({}), Error);
    EXPECT_THROW(s.open({1, 2}), Error);
}

TEST_F(DatabaseLayer, TraceHookSeesStatementsWithSecretsMasked)
{
    std::vector<TraceEvent> events;
    db().setTraceHook([&](const TraceEvent& e) { events.push_back(e); });
    Transaction t(db());
    Statement s(t, QStringLiteral("select cast(? as varchar(20)) as A, cast(? as varchar(20)) as B from RDB$DATABASE"));
    // Parameters are counted from 0, so the second one, geheim, is traced as ***; the others
    // appear quoted.
    s.markSecret(1);
    s.open({QStringLiteral("Müller"), QStringLiteral("geheim")});
    // A doubled quote inside the literal does not end it early: the whole password literal is
    // masked.
    EXPECT_EQ(maskSecrets(QStringLiteral("create user X password 'ge''heim' grant admin role")),
              QStringLiteral("create user X password '***' grant admin role"));
    // With the hook cleared, this second open is not recorded, so exactly one event remains.
    db().setTraceHook({});
    s.open({1, 2});

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TraceEvent::Kind::Open);
    EXPECT_EQ(events[0].parameters, (QStringList{QStringLiteral("'Müller'"), QStringLiteral("***")}));
    EXPECT_TRUE(events[0].sql.startsWith(QStringLiteral("select cast(? as varchar(20)) as A")));
}

// One prepared statement run with values of changing kinds and lengths (the layout of its
// input is kept between calls): each call reads back exactly what it passed.
TEST_F(DatabaseLayer, OneStatementTakesValuesOfChangingKindsAndLengths)
{
    Transaction t(db());
    Statement s(t, QStringLiteral("select cast(? as varchar(300)) as T, cast(? as numeric(18,4)) as M, "
                                  "cast(? as integer) as I, cast(? as date) as D, cast(? as blob sub_type text) as B "
                                  "from RDB$DATABASE"));
    // 300 ä fill varchar(300) exactly.
    const QString umlauts = QString(300, QChar(u'ä'));
    const QDate date(2024, 2, 29);
    // Case 2 is all NULL; case 4 passes other kinds than the columns expect (3 into numeric, "42"
    // into integer, a date as text); case 5 puts 70,000 characters into the blob; case 6 repeats
    // case 1 after the layout has changed.
    const std::vector<VarArray> cases = {
        {QStringLiteral("kurz"), Money::fromCents(1234), 7, date, QStringLiteral("Anhang")},
        {Value(), Value(), Value(), Value(), Value()},
        {umlauts, Money::fromCents(-5), 0, date.addDays(1), Value()},
        {QStringLiteral("Jörg"), 3, QStringLiteral("42"), QStringLiteral("2024-12-31"), QStringLiteral("ä\r\nö")},
        {QString(), Money(), -1, Value(), QString(70000, QChar(u'x'))},
        {QStringLiteral("kurz"), Money::fromCents(1234), 7, date, QStringLiteral("Anhang")},
    };
    const std::vector<VarArray> expected = {
        {QStringLiteral("kurz"), Money::fromCents(1234), 7, date, QStringLiteral("Anhang")},
        {Value(), Value(), Value(), Value(), Value()},
        {umlauts, Money::fromCents(-5), 0, date.addDays(1), Value()},
        {QStringLiteral("Jörg"), Money::fromInt(3), 42, QDate(2024, 12, 31), QStringLiteral("ä\r\nö")},
        {QString(), Money(), -1, Value(), QString(70000, QChar(u'x'))},
        {QStringLiteral("kurz"), Money::fromCents(1234), 7, date, QStringLiteral("Anhang")},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ResultSet rows = s.open(cases[i]);
        ASSERT_TRUE(rows.next()) << i;
        const VarArray row = rows.row();
        ASSERT_EQ(row.size(), 5u);
        for (int c = 0; c < 5; ++c) {
            // The kinds differ between input and expected value, so emptiness and text form are
            // compared, not the Values.
            EXPECT_EQ(row[c].isEmpty(), expected[i][c].isEmpty()) << "case " << i << ", column " << c;
            EXPECT_EQ(row[c].toString(), expected[i][c].toString()) << "case " << i << ", column " << c;
        }
    }
    // A text longer than the parameter is refused by the server; the statement goes on.
    EXPECT_THROW(
        {
            ResultSet longer = s.open({QString(301, QChar(u'a')), Value(), Value(), Value(), Value()});
            longer.next();
        },
        DbError);
    // The prepared statement still works after the refusal.
    ResultSet rows = s.open({QStringLiteral("danach"), Value(), 1, Value(), Value()});
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toString(), QStringLiteral("danach"));
}

TEST_F(DatabaseLayer, NumericColumnsOfOtherScalesReadExactly)
{
    Transaction t(db());
    // Four scales: 12.35 at scale 2 reads as 1235 cents, the integer stays Int, scale 6 reads as a
    // double, and -1.1 at scale 1 is compared with a German-formatted parse.
    Statement s(t, QStringLiteral("select cast(12.35 as numeric(15,2)) as A, cast(7 as integer) as B, "
                                  "cast(0.5 as numeric(18,6)) as C, cast(-1.1 as numeric(9,1)) as D from RDB$DATABASE"));
    ResultSet rows = s.open();
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toMoney(), Money::fromCents(1235));
    EXPECT_EQ(rows.value(1).type(), Value::Type::Int);
    EXPECT_DOUBLE_EQ(rows.value(2).toDouble(), 0.5);
    EXPECT_EQ(rows.value(3).toMoney(), *Money::parse(QStringLiteral("-1,1")));
}

// 31 March 2024, 02:30 does not exist on a German clock; stored all the same, it is read as
// that date and time, not as empty.
TEST_F(DatabaseLayer, ATimestampInTheHourTheClocksSkipIsReadAsStored)
{
    const QByteArray zoneBefore = qgetenv("TZ");
    // tzset makes the C library pick up the new TZ before the timestamp is converted.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    Transaction t(db());
    Statement s(t, QStringLiteral("select cast('2024-03-31 02:30:00' as timestamp) from RDB$DATABASE"));
    ResultSet rows = s.open();
    ASSERT_TRUE(rows.next());
    // Read before TZ is restored, and restored before any ASSERT, so a failing assertion cannot
    // leave the zone changed.
    const QDateTime read = rows.value(0).toDateTime();
    if (zoneBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
    tzset();
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read.date(), QDate(2024, 3, 31));
    EXPECT_EQ(read.time(), QTime(2, 30));
}

TEST(DatabaseConnect, MissingFileGivesGermanContextAndFirebirdMessage)
{
    Database database;
    ConnectParams params;
    // A folder that does not exist, so the attach must fail.
    params.database = QStringLiteral("/nonexistent/folder/QEL.FDB");
    try {
        database.attach(params);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Verbindung zur Datenbank /nonexistent/folder/QEL.FDB fehlgeschlagen.")));
        EXPECT_GT(e.message().size(), 60);
        EXPECT_FALSE(database.isConnected());
    }
}

TEST(PageCache, RequestIsBoundedByTheMachinesMemory)
{
    constexpr long long GiB = 1024LL * 1024 * 1024;
    struct Case { int requested; long long memory; int expected; };
    // The cap is a sixteenth of memory in 8 KiB pages: 16 GiB / 16 / 8192 = 131,072 and 2 GiB
    // gives 16,384. 1 MiB gives only 8, and 10 is also below the floor, so both are raised to
    // kMinPageBuffers; 0 and negatives give 0.
    const Case cases[] = {
        {0, 16 * GiB, 0},           // the engine's default stays the engine's
        {-5, 16 * GiB, 0},
        {10, 16 * GiB, kMinPageBuffers},
        {32768, 16 * GiB, 32768},   // 256 MB of 16 GB
        {200000, 16 * GiB, 131072}, // a sixteenth of 16 GB in 8 KB pages
        {32768, 2 * GiB, 16384},
        {32768, 1024 * 1024, kMinPageBuffers},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundedPageBuffers(c.requested, c.memory), c.expected) << c.requested << " pages, " << c.memory << " bytes";
}

TEST(PageCache, DatabaseRunsWithTheCacheItsAttachmentSetAndKeepsIt)
{
    TestDatabase copy(Template::Main);
    ConnectParams params = copy.db().params();
    // Reattaches with the given page count and user, then reads the cache the database actually
    // runs with.
    const auto buffersWith = [&](int pages, const QString& user = QStringLiteral("SYSDBA")) {
        copy.db().detach();
        params.pageBuffers = pages;
        params.user = user;
        copy.db().attach(params);
        return GetIBSQLResult(copy.db(), QStringLiteral("B"), QStringLiteral("select MON$PAGE_BUFFERS as B from MON$DATABASE"))
            .toInt();
    };
    // Each call sets the cache for the database, which keeps it for the later attachments below.
    EXPECT_EQ(buffersWith(3000), 3000);
    EXPECT_EQ(buffersWith(BoundedPageBuffers(32768)), BoundedPageBuffers(32768));
    // Nothing asked: the database's own setting stays.
    EXPECT_EQ(buffersWith(0), BoundedPageBuffers(32768));
    // A user who may not change the database's header attaches all the same.
    EXPECT_EQ(buffersWith(4000, QStringLiteral("GAST")), BoundedPageBuffers(32768));
    EXPECT_EQ(buffersWith(4000), 4000);
}

} // namespace
