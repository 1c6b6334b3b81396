/*
 * Tests that carry data packages between installations: an export writes the rows each package
 * position selects into a zip archive, and an import into another installation's databases
 * replaces the matching rows. A source installation, seeded once for the whole suite, serves the
 * round trip and the HostilePackages tests. Other tests build their own installations or hand-made
 * archives to check each refusal, which must leave every database as it was. Rows are compared
 * through RowsOf's sorted strings, so the order a database returns does not matter. The two-seat
 * tests attach the main database twice through a server and are skipped when none is present.
 */
#include "PackageFixtures.h"

#include "exchange/packages/PackageArchive.h"
#include "exchange/packages/PackageDatabases.h"
#include "exchange/packages/PackageExport.h"
#include "exchange/packages/PackageImport.h"
#include "exchange/packages/PackageSelect.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/xml/DataPacket.h"
#include "members_plots/Meters.h"
#include "foundation/app/UnitOfWork.h"
#include "synth/FederationGenerator.h"

#include "support/FileModes.h"
#include "support/QtPrinters.h"
#include "support/TestInstallation.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace qel {
namespace {

using test::HandMadePackage;
using test::Installation;
using test::PackageEntry;
using test::TestDatabase;
using test::Template;

// Takes the smallest club key of the main database, read from the ID column and converted to int;
// the tests use it as the ID_VE parameter and as the club whose rows they seed.
int FirstClub(db::Database& database)
{
    return GetIBSQLResult(database, QStringLiteral("ID"), QStringLiteral("select min(ID_VE) as ID from T_VEREINE")).toInt();
}

// The source: a small synthetic federation, a few edge values, a booking and an attachment.
void SeedSource(Installation& source)
{
    // SizeByName is dereferenced without a check, so the name "small" must be one the generator
    // knows.
    synth::SynthOptions options;
    options.size = *synth::SizeByName(QStringLiteral("small"));
    synth::GenerateFederation(source.main.db(), options);
    const int club = FirstClub(source.main.db());
    db::Database& main = source.main.db();
    // The first member of the club gets a name with a hyphen and umlauts, a remark holding a line
    // break, and an empty first name (a value, not null); the round trip test later looks for
    // exactly this row with VORNAME = ''.
    ExecuteIBSQL(main, QStringLiteral("update T_MITGL set NAME = ?, BEMERKUNG = ?, VORNAME = ? where ID_MG = "
                                      "(select min(ID_MG) from T_MITGL where ID_VE = ?)"),
                 {Value(QStringLiteral("Müller-Lüdenscheidt")), Value(QStringLiteral("Grüße\nÄußerst ß")), Value(QString()), club});
    // The club's last member loses its remark and birth date, so nulls have to travel as nulls
    // too.
    ExecuteIBSQL(main, QStringLiteral("update T_MITGL set BEMERKUNG = null, GEBDATUM = null where ID_MG = "
                                      "(select max(ID_MG) from T_MITGL where ID_VE = ?)"), {club});
    // A booking with four decimal places: 12.3456 must arrive as Money::fromUnits(123456), one
    // unit being a ten-thousandth.
    ExecuteIBSQL(source.fibu.db(),
                 QStringLiteral("insert into T_BUCHUNG (ID_BUCH, BELEG, DATUM, JAHR, KONTO, GELDKONTO, BETRAG, TEXT, BEM) "
                                "values (7, 'B-1', '2024-03-01', 2024, '4000', '1200', 12.3456, 'Pacht für Öl', null)"));
    // Every byte value from 0 to 255 once, so the attachment checks that binary content with zero
    // and high bytes survives the archive unchanged.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // Attachment key 5 and a time with fractional seconds; the round trip test expects the
    // target's next attachment key above 5.
    ExecuteIBSQL(source.objects.db(),
                 QStringLiteral("insert into T_OBJECTS (ID_B, BEZUG, ID_BEZ, EXT, TITEL, DATUM, OBJECT) "
                                "values (5, 'MG', 1, 'PDF', 'Übergabe', '2024-05-06 07:08:09.1234', ?)"),
                 {Value::bytes(bytes)});
}

// Renders each row as its cells joined by '|': null as <NULL>, bytes as hex, anything else as its
// type number, a colon and its text, so an integer 1 and a text "1" compare unequal.
QStringList RowsOf(db::Database& database, const QString& sql, const db::Params& params = {})
{
    // A read-only transaction, so the helper can be called on any database without changing it.
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    const RecordData data = readQuery(t, sql, params);
    QStringList rows;
    for (const VarArray& row : data.rows) {
        QStringList cells;
        for (const Value& v : row) {
            if (v.isEmpty())
                cells << QStringLiteral("<NULL>");
            else if (v.type() == Value::Type::Bytes)
                cells << QString::fromLatin1(v.toBytes().toHex());
            else
                cells << QString::number(int(v.type())) + u':' + v.toString();
        }
        rows << cells.join(u'|');
    }
    // Sorted so that two databases returning the same rows in another order still compare equal.
    rows.sort();
    return rows;
}

// The rows a position of a stored package selects, by its (substituted) command.
QStringList SelectedRows(db::Database& database, const QString& command)
{
    // Only resolving the command against the schema needs this transaction; the rows themselves
    // are read afterwards by RowsOf in a transaction of its own.
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    const PackageSelect select = resolvePackageSelect(t, parsePackageSelect(command));
    t.commit();
    // The parsed command is turned back into a where clause with parameters, so the same selection
    // runs against source and target alike.
    const BuiltCondition where = buildPackageWhere(select);
    return RowsOf(database, QStringLiteral("select * from ") + select.table + where.sql, where.params);
}

// Maps a position's type to one of the installation's three databases; in these tests positions
// typed "F" carry bookkeeping tables.
db::Database& DatabaseOf(Installation& installation, const QString& typ)
{
    switch (databaseOfTyp(typ)) {
    case PackageDatabase::Bookkeeping: return installation.fibu.db();
    case PackageDatabase::Objects: return installation.objects.db();
    // Main breaks out of the switch so that it, like any value the switch does not return for,
    // ends at the main database below.
    case PackageDatabase::Main: break;
    }
    return installation.main.db();
}

// Fixture shared with HostilePackages: the seeded source lives for the whole suite and the tests
// only read from it; each test gets its own temporary folder for archives and its own protocol
// log.
class DataPackages : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the synthetic federation is generated only
    // once for all tests that use s_source.
    static void SetUpTestSuite()
    {
        s_source = new Installation;
        SeedSource(*s_source);
    }
    static void TearDownTestSuite()
    {
        delete s_source;
        s_source = nullptr;
    }

    // Exports the package with the given id from the source into the test's folder under the given
    // file name, appending each protocol line to m_log, and returns the archive's path.
    QString exportPackage(int id, const QString& name, std::vector<PackageParameter> parameters = {})
    {
        PackageDatabases databases = s_source->databases();
        PackageExportRequest request;
        request.packageId = id;
        request.archivePath = m_folder.filePath(name);
        request.parameters = std::move(parameters);
        ExportPackage(databases, request, [this](const QString& line) { m_log << line; });
        return request.archivePath;
    }

    // Opens the archive and imports it into the target; protocol lines again go to m_log, and the
    // second member of the options is left default.
    void importPackage(Installation& target, const QString& archive)
    {
        PackageDatabases databases = target.databases();
        const OpenedPackage package = OpenPackage(archive);
        ImportPackage(databases, package, {[this](const QString& line) { m_log << line; }, {}});
    }

    static Installation* s_source;
    QTemporaryDir m_folder;
    QStringList m_log;
};

Installation* DataPackages::s_source = nullptr;

// Exports the six standard packages for one club, imports each twice into a fresh installation,
// and checks that every position selects the same rows in the target as in the source.
TEST_F(DataPackages, EveryStandardPackageRoundTripsIntoAnotherInstallation)
{
    const int club = FirstClub(s_source->main.db());
    // The packages' "::" placeholders for ID_VE are filled with the first club's key, both for the
    // export and for the reselection below.
    const std::vector<PackageParameter> parameters = {{QStringLiteral("ID_VE"), QString::number(club)}};
    Installation target;
    std::vector<PackagePosition> all;
    for (int id = 1; id <= 6; ++id) {
        const QString archive = exportPackage(id, QStringLiteral("QELP%1_250101.zip").arg(id), parameters);
        importPackage(target, archive);
        // A second import of the same package leaves the same contents.
        importPackage(target, archive);
        db::Transaction t(s_source->main.db(), db::Transaction::Mode::ReadOnly);
        // The positions are read from the source and their commands substituted the same way the
        // export did, so each can be run again against both installations.
        for (PackagePosition& p : readPackagePositions(t, id)) {
            p.selectCmd = substituteCommand(p, parameters);
            all.push_back(p);
        }
    }
    // Guards that the positions of all six packages were collected; with fewer the comparison
    // below would say little.
    ASSERT_GT(all.size(), 50u);
    int tablesWithRows = 0;
    for (const PackagePosition& p : all) {
        // Selects a position's rows in the database its type names, first in the source and then,
        // with the same command, in the target.
        const QStringList expected = SelectedRows(DatabaseOf(*s_source, p.typ), p.selectCmd);
        tablesWithRows += expected.isEmpty() ? 0 : 1;
        EXPECT_EQ(SelectedRows(DatabaseOf(target, p.typ), p.selectCmd), expected) << p.table.toStdString();
    }
    // More than 20 positions must have selected rows at all, so the equality is not passing merely
    // on empty tables.
    EXPECT_GT(tablesWithRows, 20);
    // The edge values arrived as they were.
    EXPECT_EQ(GetIBSQLResult(target.main.db(), QStringLiteral("N"),
                             QStringLiteral("select count(*) as N from T_MITGL where NAME = 'Müller-Lüdenscheidt' "
                                            "and VORNAME = '' and BEMERKUNG = 'Grüße' || ascii_char(10) || 'Äußerst ß'"))
                  .toInt(), 1);
    // 12.3456 from SeedSource, read as money, equals 123456 units: all four decimal places
    // survived export and import.
    EXPECT_EQ(GetIBSQLResult(target.fibu.db(), QStringLiteral("B"), QStringLiteral("select BETRAG as B from T_BUCHUNG where ID_BUCH = 7"))
                  .toMoney(), Money::fromUnits(123456));
    // New rows get fresh keys.
    const qint64 highest = GetIBSQLResult(target.main.db(), QStringLiteral("M"), QStringLiteral("select max(ID_MG) as M from T_MITGL")).toInt64();
    // The key procedure must hand out a key above every imported one, so the import must have
    // moved the generator past the keys it wrote.
    EXPECT_GT(GetIBSQLResult(target.main.db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_MG")).toInt64(), highest);
    // Likewise for attachments: the only seeded attachment has key 5.
    EXPECT_GT(GetIBSQLResult(target.objects.db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_B")).toInt64(), 5);
}

// A small synthetic federation, its first club and that club's first plot.
struct SmallFederation : Installation {
    // Generates a small federation into the main database, then keeps its first club and the
    // smallest plot key of that club for the tests to seed readings and members on.
    SmallFederation()
    {
        synth::SynthOptions options;
        options.size = *synth::SizeByName(QStringLiteral("small"));
        synth::GenerateFederation(main.db(), options);
        club = FirstClub(main.db());
        plot = GetIBSQLResult(main.db(), QStringLiteral("ID"),
                              QStringLiteral("select min(ID_PZ) as ID from T_PARZ where ID_VE = ?"), {club}).toInt();
    }
    int club = 0;
    int plot = 0;
};

// The club's standard package (1) exported from `source` and imported into `target`; its
// protocol lines go to `log`.
void CarryClub(Installation& source, int club, Installation& target, QStringList& log)
{
    // The folder and the archive in it are removed when the function returns, after the import has
    // finished reading it.
    QTemporaryDir folder;
    PackageExportRequest request;
    request.packageId = 1;
    request.archivePath = folder.filePath(QStringLiteral("QELP1_261215.zip"));
    request.parameters = {{QStringLiteral("ID_VE"), QString::number(club)}};
    PackageDatabases sourceDatabases = source.databases();
    // The export's protocol is dropped; only the import's lines reach log, which the callers print
    // when the import throws.
    ExportPackage(sourceDatabases, request, [](const QString&) {});
    PackageDatabases targetDatabases = target.databases();
    // The import runs into the target's own databases, which the caller has left empty except for
    // what it seeded.
    ImportPackage(targetDatabases, OpenPackage(request.archivePath), {[&log](const QString& line) { log << line; }, {}});
}

// Readings written out of date order (a reading confirmed as an exception, inserted after a
// later one) go out in date order, so the import does not refuse them.
TEST(DataPackageReadings, ReadingsStoredOutOfDateOrderImportAgain)
{
    // A fresh federation per test, since these tests write readings into it.
    SmallFederation source;
    db::Database& main = source.main.db();
    const int club = source.club;
    const int plot = source.plot;
    // Water and power meters; each meter table's readings lie in a table named like it with the
    // suffix _ABL.
    for (const QString& meters : {QStringLiteral("T_PARZ_WZ"), QStringLiteral("T_PARZ_EZ")}) {
        const QString readings = meters + QStringLiteral("_ABL");
        // A meter FOLGE-1 on the chosen plot that the three readings below belong to.
        ExecuteIBSQL(main, QStringLiteral("insert into %1 (ID_PZ, ZNUMMER) values (?, 'FOLGE-1')").arg(meters), {plot});
        // Three readings in one block: 2022 (0 to 100), then 2026 (150 to 200), then, after
        // QEL_ABLESUNG_FREI is set to 'J' for the transaction, 2024 (100 to 150). Key order
        // 900001, 900002, 900003 thus differs from date order 2022, 2024, 2026, and only the set
        // context lets the 2024 reading in after a later one.
        ExecuteIBSQL(main, QStringLiteral("execute block (P integer = ?) as begin "
                                          "insert into %1 (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
                                          "values (900001, :P, 'FOLGE-1', '2022-10-01', 0, 100, 100); "
                                          "insert into %1 (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
                                          "values (900002, :P, 'FOLGE-1', '2026-12-15', 150, 200, 50); "
                                          "rdb$set_context('USER_TRANSACTION', 'QEL_ABLESUNG_FREI', 'J'); "
                                          "insert into %1 (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
                                          "values (900003, :P, 'FOLGE-1', '2024-10-01', 100, 150, 50); end").arg(readings),
                     {plot});
    }

    Installation target;
    QStringList log;
    // Were the readings exported in key order, the 2024 reading would follow the 2026 one and be
    // refused; the log is printed if the import throws.
    ASSERT_NO_THROW(CarryClub(source, club, target, log)) << log.join(u'\n').toStdString();
    for (const QString& readings : {QStringLiteral("T_PARZ_WZ_ABL"), QStringLiteral("T_PARZ_EZ_ABL")}) {
        // Ordered by key, with date and end stand, so the target must hold the same three readings
        // under the same keys.
        const QString sql = QStringLiteral("select ID_ABL, DATUM, ENDSTAND from %1 where ZNUMMER = 'FOLGE-1' order by ID_ABL").arg(readings);
        EXPECT_EQ(RowsOf(target.main.db(), sql), RowsOf(main, sql)) << readings.toStdString();
        EXPECT_EQ(RowsOf(target.main.db(), sql).size(), 3) << readings.toStdString();
    }
}

// The program stores a reading below the meter's last one as a correction booking or as an
// exception the user confirmed in the reading window (a meter exchanged, a value put right):
// a package of the club carries them into another installation as they were stored.
TEST(DataPackageReadings, CorrectionsAndConfirmedExceptionsImportAsTheyWereStored)
{
    SmallFederation source;
    db::Database& main = source.main.db();
    const int club = source.club;
    const int plot = source.plot;
    // Both meter kinds; the kind decides which meter table the meter is inserted into.
    for (const MeterKind kind : {MeterKind::PlotWater, MeterKind::PlotPower}) {
        const MeterRef meter{kind, plot, QStringLiteral("TAUSCH-1")};
        // The meter starts at 0, so the first reading below counts from there.
        ExecuteIBSQL(main, QStringLiteral("insert into %1 (ID_PZ, ZNUMMER, ASTAND) values (?, ?, 0)")
                               .arg(kind == MeterKind::PlotWater ? QStringLiteral("T_PARZ_WZ") : QStringLiteral("T_PARZ_EZ")),
                     {plot, meter.number});
        // Saves one reading in its own unit of work; confirmed is passed on to SaveReading and is
        // set for the readings below the last one, as a user would confirm them in the reading
        // window.
        const auto save = [&](const char* date, const char* previous, const char* current, bool confirmed) {
            Reading r;
            r.date = QDate::fromString(QString::fromLatin1(date), Qt::ISODate);
            r.previous = *Money::parse(QString::fromLatin1(previous));
            r.current = *Money::parse(QString::fromLatin1(current));
            UnitOfWork::run(main, [&](db::Transaction& t) { SaveReading(t, meter, r, confirmed); });
        };
        // The first reading, 0 to 1500, goes in without confirmation.
        save("2022-10-01", "0", "1500", false);
        save("2023-10-01", "0", "20", true);  // a new meter, counted from 0
        save("2024-10-01", "20", "15", true); // put right below the last value
        // A correction of 10 on 2025-01-01, stored in the same readings table, so each meter ends
        // with five rows: four readings and this booking.
        UnitOfWork::run(main, [&](db::Transaction& t) { BookCorrection(t, meter, QDate(2025, 1, 1), *Money::parse(QStringLiteral("10"))); });
        // Starts at the corrected value 10 and rises to 30, so it needs no confirmation.
        save("2025-10-01", "10", "30", false);
    }

    Installation target;
    QStringList log;
    // The package must carry the lower readings and the correction as stored, although each lies
    // below the value before it.
    ASSERT_NO_THROW(CarryClub(source, club, target, log)) << log.join(u'\n').toStdString();
    for (const QString& readings : {QStringLiteral("T_PARZ_WZ_ABL"), QStringLiteral("T_PARZ_EZ_ABL")}) {
        // Compares every figure and the remark, so a recomputed consumption or a dropped remark
        // would show.
        const QString sql = QStringLiteral("select ID_ABL, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH, BEM from %1 "
                                           "where ZNUMMER = 'TAUSCH-1'").arg(readings);
        EXPECT_EQ(RowsOf(target.main.db(), sql), RowsOf(main, sql)) << readings.toStdString();
        EXPECT_EQ(RowsOf(target.main.db(), sql).size(), 5) << readings.toStdString();
    }
}

// A package brings the members' mandate references as they are; those a bank file would refuse
// are named in the protocol.
TEST(DataPackageMandates, ReferencesArriveUnchangedAndThoseABankFileRefusesAreListed)
{
    SmallFederation source;
    db::Database& main = source.main.db();
    // The first member of the club not marked as archived; its key is looked up again in the
    // target after the import.
    const qint64 member = GetIBSQLResult(main, QStringLiteral("ID"), QStringLiteral("select min(ID_MG) as ID from T_MITGL where "
                                                                                     "ID_VE = ? and coalesce(ARCHIVSATZ, 'N') <> 'J'"),
                                         {source.club}).toInt64();
    // All other members of the club lose their references, so exactly one reference can appear in
    // the protocol.
    ExecuteIBSQL(main, QStringLiteral("update T_MITGL set MANDATS_REF = null where ID_VE = ?"), {source.club});
    // A reference with the letter Ü, the kind a bank file refuses.
    ExecuteIBSQL(main, QStringLiteral("update T_MITGL set MANDATS_REF = 'MÜLLER-2024-1' where ID_MG = ?"), {member});
    Installation target;
    QStringList log;
    // The import must not stop on such a reference; it only lists it.
    ASSERT_NO_THROW(CarryClub(source, source.club, target, log)) << log.join(u'\n').toStdString();
    // The reference arrives unchanged, not cleaned of its Ü.
    EXPECT_EQ(GetIBSQLResult(target.main.db(), QStringLiteral("R"), QStringLiteral("select MANDATS_REF as R from T_MITGL where ID_MG = ?"),
                             {member}).toString(),
              QStringLiteral("MÜLLER-2024-1"));
    // Exactly one protocol line carries the marker, and it names both the offending character and
    // the member.
    const QStringList listed = log.filter(QStringLiteral("Mandatsreferenz: "));
    ASSERT_EQ(listed.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(listed[0].contains(QStringLiteral("Die Mandatsreferenz „MÜLLER-2024-1“ enthält das Zeichen „Ü“"))) << listed[0];
    EXPECT_TRUE(listed[0].contains(QStringLiteral("Mitglied "))) << listed[0];
}

// Which lower readings a package may bring: those with the figures the program stores
// (consumption = new stand - old stand). A row whose figures disagree meets the reading check,
// and the package is refused whole, naming that row; without it the others import.
TEST(DataPackageReadings, ALowerReadingWhoseFiguresDisagreeRefusesThePackage)
{
    // An empty installation with only a meter W-1 on plot 1, starting at 0.
    Installation target;
    ExecuteIBSQL(target.main.db(), QStringLiteral("insert into T_PARZ_WZ (ID_PZ, ZNUMMER, ASTAND) values (1, 'W-1', 0)"));
    struct Row {
        int id;
        const char* date;
        const char* start;
        const char* end;
        const char* consumption;
    };
    // Row 13 is the only one whose figures disagree: 20 to 10 gives 10 - 20 = -10, not 5. Row 14,
    // 20 to 15, states -5 and agrees. Row 15 ends above 15 and is not checked at all.
    const Row rows[] = {
        {11, "2022-10-01", "0", "1500", "1500"},
        {12, "2023-10-01", "0", "20", "20"},   // below 1500, a new meter counted from 0
        {13, "2024-10-01", "20", "10", "5"},   // below 20, its consumption not 10 - 20
        {14, "2024-11-01", "20", "15", "-5"},  // below 20, as confirmed in the reading window
        {15, "2025-10-01", "15", "30", "0"},   // not below: the check lets it pass whatever its figures
    };
    // A hand-built readings file; each row below gives its values in the order of these fields,
    // with remark and invoice number left null.
    RecordData data;
    data.fields = {FieldDef{QStringLiteral("ID_ABL"), Value::Type::Int}, FieldDef{QStringLiteral("ID_PZ"), Value::Type::Int},
                   FieldDef{QStringLiteral("ZNUMMER"), Value::Type::Text, 25}, FieldDef{QStringLiteral("DATUM"), Value::Type::Date},
                   FieldDef{QStringLiteral("ANFSTAND"), Value::Type::Money}, FieldDef{QStringLiteral("ENDSTAND"), Value::Type::Money},
                   FieldDef{QStringLiteral("VERBRAUCH"), Value::Type::Money}, FieldDef{QStringLiteral("BEM"), Value::Type::Text, 200},
                   FieldDef{QStringLiteral("RENR"), Value::Type::Text, 30}};
    for (const Row& r : rows) {
        data.rows.push_back({Value(r.id), Value(1), Value(QStringLiteral("W-1")),
                             Value(QDate::fromString(QString::fromLatin1(r.date), Qt::ISODate)),
                             Value(*Money::parse(QString::fromLatin1(r.start))), Value(*Money::parse(QString::fromLatin1(r.end))),
                             Value(*Money::parse(QString::fromLatin1(r.consumption))), Value(), Value()});
    }
    // The keys of the readings stored in the target, in key order.
    const auto stored = [&target] {
        QStringList ids;
        db::Transaction t(target.main.db(), db::Transaction::Mode::ReadOnly);
        for (const VarArray& row : readQuery(t, QStringLiteral("select ID_ABL from T_PARZ_WZ_ABL order by ID_ABL")).rows)
            ids << row[0].toString();
        return ids;
    };
    // Wraps the given rows in a hand-made package with one position for plot 1's water readings
    // and imports it with default options.
    const auto import = [&](const RecordData& readings) {
        QTemporaryDir folder;
        const QString archive = HandMadePackage(
            folder.path(), {{1, QString(), QStringLiteral("T_PARZ_WZ_ABL"), {}, QStringLiteral("select * from T_PARZ_WZ_ABL where ID_PZ = 1"), {}, false}},
            {{QStringLiteral("T_PARZ_WZ_ABL"), readings}});
        PackageDatabases databases = target.databases();
        ImportPackage(databases, OpenPackage(archive), {});
    };
    // The whole package must be refused because of row 13.
    try {
        import(data);
        ADD_FAILURE() << "imported";
    } catch (const Error& e) {
        // Row 13 is the third row of the package file; the message names the table as a user calls
        // it, the row's key and the check's reason.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Fehler beim Import von „Wasserablesungen“, Zeile 3 der Paketdatei "
                                                          "(ID_ABL = 13): Neuer Stand kann nicht kleiner sein")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Es wurde nichts geändert."))) << e.message().toStdString();
    }
    // Rows 11 and 12, read before the refused row, were not kept either.
    EXPECT_EQ(stored(), QStringList());

    // Removes row 13, the third row; what remains all has matching figures.
    data.rows.erase(data.rows.begin() + 2);
    ASSERT_NO_THROW(import(data));
    // 12 and 14 lie below the reading before them and still import, since their figures agree.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("15")}));
    // The check is on again for what is entered afterwards.
    EXPECT_THROW(ExecuteIBSQL(target.main.db(), QStringLiteral("insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, "
                                                               "ENDSTAND, VERBRAUCH) values (16, 1, 'W-1', '2026-10-01', 0, 1, 1)")),
                 Error);
}

// Every seat prints from the report definitions of the main database: a package row whose
// definition the report reader refuses (one nested so deep that reading it overflowed the
// stack of each seat) refuses the package like a row the database refuses.
TEST(DataPackageReports, ADefinitionTheReaderRefusesRefusesThePackage)
{
    Installation target;
    // A summary band with one text of the expression [1+1]; the text element lies on the
    // definition's third line.
    const QString good = QStringLiteral("<report>\n<band type=\"summary\" name=\"S\" height=\"5\">\n"
                                        "<text width=\"20\" height=\"5\">[1+1]</text></band></report>");
    // The same definition with 5000 opening brackets, a 1 and 5000 closing ones inside the
    // brackets of the expression.
    const QString deep = QString(good).replace(QStringLiteral("[1+1]"),
                                               u'[' + QStringLiteral("(").repeated(5000) + u'1' + QStringLiteral(")").repeated(5000) + u']');
    RecordData data;
    // The report table's fields; the rows below give values in this order, leaving file name,
    // module, info and time null.
    data.fields = {FieldDef{QStringLiteral("ID_REP"), Value::Type::Int}, FieldDef{QStringLiteral("LFD"), Value::Type::Int},
                   FieldDef{QStringLiteral("REPNAME"), Value::Type::Text, 80}, FieldDef{QStringLiteral("FILENAME"), Value::Type::Text, 120},
                   FieldDef{QStringLiteral("PROGMODUL"), Value::Type::Text, 80}, FieldDef{QStringLiteral("INFO"), Value::Type::Text, 250},
                   FieldDef{QStringLiteral("AKTIV"), Value::Type::Int}, FieldDef{QStringLiteral("STAND"), Value::Type::DateTime},
                   FieldDef{QStringLiteral("DEF"), Value::Type::Text}};
    // Report 901 GUT carries the good definition and 902 TIEF the deep one, both under LFD 7,
    // which the position's command selects.
    for (const auto& [id, name, definition] : {std::tuple{901, "GUT", good}, std::tuple{902, "TIEF", deep}})
        data.rows.push_back({Value(id), Value(7), Value(QString::fromLatin1(name)), Value(), Value(), Value(), Value(0), Value(),
                             Value(definition)});
    QTemporaryDir folder;
    const QString archive = HandMadePackage(
        folder.path(), {{1, QString(), QStringLiteral("T_FR_REPORTS"), {}, QStringLiteral("select * from T_FR_REPORTS where LFD = 7"), {}, false}},
        {{QStringLiteral("T_FR_REPORTS"), data}});
    PackageDatabases databases = target.databases();
    try {
        ImportPackage(databases, OpenPackage(archive), {});
        ADD_FAILURE() << "imported";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Fehler beim Import von „T_FR_REPORTS“, Zeile 2 der Paketdatei ")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Report TIEF, Zeile 3: Der Ausdruck ist zu tief verschachtelt.")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Es wurde nichts geändert."))) << e.message().toStdString();
    }
    // GUT came first and was valid, yet it is not written: the refusal undoes the whole package.
    EXPECT_TRUE(RowsOf(target.main.db(), QStringLiteral("select REPNAME from T_FR_REPORTS where LFD = 7")).isEmpty())
        << "the good definition before it is not written either";
}

// The pass belongs to the import's transaction: another seat entering a reading meanwhile
// meets the check as always.
TEST(DataPackageReadingsTwoSeats, AnotherSeatsReadingIsCheckedWhileTheImportRuns)
{
    // Two seats need two connections to one database through a server; without a test server the
    // test is skipped.
    QEL_SKIP_WITHOUT_TEST_SERVER();
    Installation target;
    db::Database& main = target.main.db();
    // W-1 receives the package's readings; W-2 belongs to the other seat.
    ExecuteIBSQL(main, QStringLiteral("insert into T_PARZ_WZ (ID_PZ, ZNUMMER, ASTAND) values (1, 'W-1', 0)"));
    ExecuteIBSQL(main, QStringLiteral("insert into T_PARZ_WZ (ID_PZ, ZNUMMER, ASTAND) values (2, 'W-2', 0)"));
    // W-2 stands at 100, so the other seat's reading of 0 to 50 below lies lower and meets the
    // check.
    ExecuteIBSQL(main, QStringLiteral("insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
                                      "values (1, 2, 'W-2', '2022-10-01', 0, 100, 100)"));
    RecordData data;
    {
        // Read only to learn the readings table's fields in the database's order; the rows are
        // thrown away right after.
        db::Transaction t(main, db::Transaction::Mode::ReadOnly);
        data = readQuery(t, QStringLiteral("select * from T_PARZ_WZ_ABL"));
    }
    data.rows.clear();
    // Builds one row in that field order for meter W-1 on plot 1; stands are whole units times
    // 10000, so 1500 becomes 15000000 units, and consumption is end minus start. Fields not named
    // stay empty values.
    const auto row = [&data](int id, const char* date, int start, int end) {
        VarArray values(data.fields.size());
        for (size_t i = 0; i < data.fields.size(); ++i) {
            const QString& name = data.fields[i].name;
            if (name == QLatin1String("ID_ABL"))
                values[i] = Value(id);
            else if (name == QLatin1String("ID_PZ"))
                values[i] = Value(1);
            else if (name == QLatin1String("ZNUMMER"))
                values[i] = Value(QStringLiteral("W-1"));
            else if (name == QLatin1String("DATUM"))
                values[i] = Value(QDate::fromString(QString::fromLatin1(date), Qt::ISODate));
            else if (name == QLatin1String("ANFSTAND"))
                values[i] = Value(Money::fromUnits(qint64(start) * 10000));
            else if (name == QLatin1String("ENDSTAND"))
                values[i] = Value(Money::fromUnits(qint64(end) * 10000));
            else if (name == QLatin1String("VERBRAUCH"))
                values[i] = Value(Money::fromUnits(qint64(end - start) * 10000));
        }
        data.rows.push_back(std::move(values));
    };
    row(11, "2022-10-01", 0, 1500);
    // 0 to 20 after 1500 lies lower, with agreeing figures, so only the import's pass lets it in.
    row(12, "2023-10-01", 0, 20);  // a new meter: passes in the import's transaction
    QTemporaryDir folder;
    const QString archive = HandMadePackage(
        folder.path(), {{1, QString(), QStringLiteral("T_PARZ_WZ_ABL"), {}, QStringLiteral("select * from T_PARZ_WZ_ABL where ID_PZ = 1"), {}, false}},
        {{QStringLiteral("T_PARZ_WZ_ABL"), data}});

    // The main database is detached and then attached twice through the server, once for the
    // import and once for the other seat.
    main.detach();
    db::Database other;
    test::attachThroughServer(main, target.main.path());
    test::attachThroughServer(other, target.main.path());
    bool triedMeanwhile = false;
    // Called for every protocol line; at the line reporting imported rows the import still runs,
    // and the other seat tries its lower reading.
    const auto log = [&](const QString& line) {
        if (!line.endsWith(QStringLiteral("Datensätze importiert")))
            return;
        triedMeanwhile = true;
        // The other seat's insert must throw, since the pass set in the import's transaction does
        // not reach the other connection.
        EXPECT_THROW(ExecuteIBSQL(other, QStringLiteral("insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, "
                                                        "VERBRAUCH) values (2, 2, 'W-2', '2023-10-01', 0, 50, 50)")),
                     Error);
    };
    PackageDatabases databases = target.databases();
    ASSERT_NO_THROW(ImportPackage(databases, OpenPackage(archive), {log, {}}));
    // Proves the check above really ran while the import was under way.
    EXPECT_TRUE(triedMeanwhile);
    // W-2's one reading and the package's two: the import went through, the other seat's row did
    // not.
    EXPECT_EQ(GetIBSQLResult(main, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_PARZ_WZ_ABL")).toInt(), 3);
    other.detach();
}

// Package 12 of the issue's example: two positions, the second deactivated.
void AddPackage12(db::Database& main)
{
    // Package 12 named Verein, with the header parameter ID_VE = %.
    ExecuteIBSQL(main, QStringLiteral("insert into T_XML_PK_KOPF (ID, NAME, FILTER_PARAMS) values (12, 'Verein', 'ID_VE = %')"));
    // Position 1 reads clubs, its "::" placeholder filled from the parameter ID_VE.
    ExecuteIBSQL(main, QStringLiteral("insert into T_XML_PK_POS (ID, POS, TYP, TABELLE, SELECT_CMD, FILTER_PARAMS, DEAKTIVIERT) "
                                      "values (12, 1, ' ', 'T_VEREINE', 'select T.* from T_VEREINE T where ID_VE=::', 'ID_VE', 'N')"));
    // Position 2 is deactivated with 'J', so its table is named in the protocol but not exported.
    ExecuteIBSQL(main, QStringLiteral("insert into T_XML_PK_POS (ID, POS, TYP, TABELLE, SELECT_CMD, FILTER_PARAMS, DEAKTIVIERT) "
                                      "values (12, 2, ' ', 'T_MITGL', 'select * from T_MITGL', null, 'J')"));
    // Package 13 has a header and no positions.
    ExecuteIBSQL(main, QStringLiteral("insert into T_XML_PK_KOPF (ID, NAME) values (13, 'Leer')"));
}

TEST_F(DataPackages, ArchiveHoldsTheTableListFirstAndTheActivePositionsInOrder)
{
    Installation source;
    AddPackage12(source.main.db());
    PackageDatabases databases = source.databases();
    PackageExportRequest request;
    request.packageId = 12;
    // The proposed name is built from the package id and the date as yymmdd: package 12 on
    // 2025-01-01 gives QELP12_250101.zip.
    request.archivePath = proposedArchiveName(m_folder.path(), 12, QDate(2025, 1, 1));
    EXPECT_EQ(QFileInfo(request.archivePath).fileName(), QStringLiteral("QELP12_250101.zip"));
    // ID_VE=% takes the current club.
    request.parameters = resolveParameters(parseHeaderParameters(QStringLiteral("ID_VE = %")), 12, {});
    {
        // A permissive umask during the export, to show the archive's mode does not follow it.
        test::UmaskScope umask(022);
        ExportPackage(databases, request, [this](const QString& line) { m_log << line; });
    }

    // The origin entry comes last, after the entries every installation reads.
    EXPECT_EQ(test::ZipEntryNames(request.archivePath),
              (QStringList{QStringLiteral("12_TABLELIST.xml"), QStringLiteral("12_T_VEREINE.xml"),
                           QStringLiteral("12_PAKETINFO.xml")}));
    EXPECT_EQ(test::modeOf(request.archivePath), 0600) << "the owner's alone, whatever the umask";
    const OpenedPackage package = OpenPackage(request.archivePath);
    // Both positions are listed in the opened package, the deactivated one flagged as such.
    ASSERT_EQ(package.positions.size(), 2u);
    // The placeholder is replaced by the resolved parameter, as the stored command shows,
    // ID_VE=12.
    EXPECT_EQ(package.positions[0].selectCmd, QStringLiteral("select T.* from T_VEREINE T where ID_VE=12"));
    EXPECT_TRUE(package.positions[1].deactivated);
    // Each position logs its table by display name and then "ok" or "deactivated", and the export
    // ends with a closing line.
    EXPECT_EQ(m_log, (QStringList{QStringLiteral("XML-Export: Vereine"), QStringLiteral("XML-Export: Vereine ok"),
                                  QStringLiteral("XML-Export: Mitglieder"), QStringLiteral("XML-Export: Mitglieder deaktiviert"),
                                  QStringLiteral("XML-Export fertig")}));

    // The club the position names (the source has no row of it) and no federation.
    EXPECT_TRUE(package.origin.known);
    // The origin knows the club the position's parameter names even though the source holds no
    // club row with that key, and names no federation.
    EXPECT_EQ(package.origin.federation, QString());
    ASSERT_EQ(package.origin.clubs.size(), 1u);
    EXPECT_EQ(package.origin.clubs[0].key, 12);

    // A package without positions holds only its table list and its origin.
    request.packageId = 13;
    request.archivePath = m_folder.filePath(QStringLiteral("QELP13_250101.zip"));
    request.parameters.clear();
    // The protocol of this export is not checked.
    ExportPackage(databases, request, [](const QString&) {});
    EXPECT_EQ(test::ZipEntryNames(request.archivePath),
              (QStringList{QStringLiteral("13_TABLELIST.xml"), QStringLiteral("13_PAKETINFO.xml")}));
}

TEST_F(DataPackages, ExportStopsAtAPositionThatNoImportCouldRead)
{
    Installation source;
    db::Database& main = source.main.db();
    // Package 20 with the header parameter ID_VE=%; each case below puts a different position 1
    // under it.
    ExecuteIBSQL(main, QStringLiteral("insert into T_XML_PK_KOPF (ID, NAME, FILTER_PARAMS) values (20, 'X', 'ID_VE=%')"));
    struct Case {
        const char* command;
        const char* params;
        const char* message;
    };
    // Each case has a command, its FILTER_PARAMS and the exact refusal: a parameter the header
    // lacks, two placeholders for one parameter, a placeholder inside quotes that does not count,
    // OR, a command reading another table than the position's, and two commands that do not
    // restrict the rows to clubs.
    const Case cases[] = {
        {"select T.* from T_MITGL T where ID_VE=::", "JAHR", "Position 1 (T_MITGL): der Parameter JAHR ist im Paketkopf nicht definiert."},
        {"select T.* from T_MITGL T where ID_VE=:: and NAME=::", "ID_VE", "Position 1 (T_MITGL): das Select-Kommando hat 2 Platzhalter \"::\", aber 1 Parameter."},
        {"select T.* from T_MITGL T where NAME='::'", "ID_VE", "Position 1 (T_MITGL): das Select-Kommando hat 0 Platzhalter \"::\", aber 1 Parameter."},
        {"select T.* from T_MITGL T where ID_VE=:: or 1=1", "ID_VE", "Position 1 (T_MITGL): Unzulässig im Select-Kommando: OR"},
        {"select T.* from T_PARZ T", "", "Position 1 (T_MITGL): das Select-Kommando liest T_PARZ statt T_MITGL."},
        // The members of every club: a receiver would lose the members of its other clubs.
        {"select T.* from T_MITGL T", "", "Position 1 (T_MITGL): das Select-Kommando beschränkt die Zeilen nicht auf "
                                          "bestimmte Vereine (etwa mit ID_VE=::); ein Import könnte so beim Empfänger "
                                          "Daten anderer Vereine löschen."},
        {"select T.* from T_MITGL T where ID_MG = 4", "", "Position 1 (T_MITGL): das Select-Kommando beschränkt die Zeilen "
                                                         "nicht auf bestimmte Vereine (etwa mit ID_VE=::); ein Import könnte "
                                                         "so beim Empfänger Daten anderer Vereine löschen."},
    };
    for (const Case& c : cases) {
        // Removes the previous case's position so that package 20 holds exactly one.
        ExecuteIBSQL(main, QStringLiteral("delete from T_XML_PK_POS where ID = 20"));
        ExecuteIBSQL(main, QStringLiteral("insert into T_XML_PK_POS (ID, POS, TABELLE, SELECT_CMD, FILTER_PARAMS, DEAKTIVIERT) "
                                          "values (20, 1, 'T_MITGL', ?, ?, 'N')"),
                     {Value(QString::fromUtf8(c.command)), Value(QString::fromUtf8(c.params))});
        PackageDatabases databases = source.databases();
        // The request gives ID_VE the value 3, so the parameter itself is never the cause of a
        // refusal.
        PackageExportRequest request{20, m_folder.filePath(QStringLiteral("QELP20_250101.zip")), {{QStringLiteral("ID_VE"), QStringLiteral("3")}}};
        try {
            ExportPackage(databases, request, [](const QString&) {});
            ADD_FAILURE() << c.command;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.command;
        }
        // A refused export leaves no archive behind.
        EXPECT_FALSE(QFile::exists(request.archivePath)) << c.command;
    }
    // Nor any other file, hidden ones included, in the test's folder.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Imports of packages built to break the rules: each test owns a target installation and expects
// refusal with nothing changed.
class HostilePackages : public DataPackages {
protected:
    void SetUp() override
    {
        db::Transaction t(s_source->main.db(), db::Transaction::Mode::ReadOnly);
        // All source members as a packet, ready to be placed in hand-made packages.
        m_members = readQuery(t, QStringLiteral("select * from T_MITGL"));
        // The target's members before any import; tests that seed the target take this snapshot
        // again afterwards.
        m_membersBefore = RowsOf(m_target.main.db(), QStringLiteral("select * from T_MITGL"));
    }
    // The import refuses with the message, and nothing changed.
    void expectRefused(const QString& archive, const QString& message, qint64 cap = PackageSizeCap)
    {
        try {
            PackageDatabases databases = m_target.databases();
            const OpenedPackage package = OpenPackage(archive, cap);
            ImportPackage(databases, package, {});
            ADD_FAILURE() << "imported: " << message.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(message)) << e.message().toStdString() << "\n  expected: " << message.toStdString();
        }
        EXPECT_EQ(RowsOf(m_target.main.db(), QStringLiteral("select * from T_MITGL")), m_membersBefore);
        // Nothing unpacked beside the archives.
        for (const QString& name : QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            EXPECT_TRUE(name.endsWith(QStringLiteral(".zip"))) << name.toStdString();
    }
    // A position of the main database reading members, shown to the user as Mitglieder, with the
    // given command.
    PackagePosition members(const QString& command)
    {
        return PackagePosition{1, QString(), QStringLiteral("T_MITGL"), QStringLiteral("Mitglieder"), command, {}, false};
    }

    Installation m_target;
    RecordData m_members;
    QStringList m_membersBefore;
};

TEST_F(HostilePackages, EntriesOutsideTheirFolderOrOfAnotherKindAreRefused)
{
    // The target holds members of its own that a refused package must leave alone.
    ExecuteIBSQL(m_target.main.db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (900, '900', 'Eigener')"));
    ExecuteIBSQL(m_target.main.db(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, NAME) values (9001, 900, 'Bleibt')"));
    m_membersBefore = RowsOf(m_target.main.db(), QStringLiteral("select * from T_MITGL"));
    // An empty packet serves as the table list, so only the entry under test can cause the
    // refusal.
    const QByteArray list = writeDataPacket(RecordData{});
    const QString archive = m_folder.filePath(QStringLiteral("QELP30_250101.zip"));
    struct Case {
        PackageEntry entry;
        QString message;
    };
    // Each entry is refused by its name: one reaching out of its folder, an absolute path, a
    // folder, one marked by its third field, one whose key 31 differs from the archive's 30, and
    // one with another extension.
    const std::vector<Case> cases = {
        {{QStringLiteral("../x.xml"), "x"}, QStringLiteral("Paket ungültig: ../x.xml")},
        {{QStringLiteral("/tmp/30_T_MITGL.xml"), "x"}, QStringLiteral("Paket ungültig: /tmp/30_T_MITGL.xml")},
        {{QStringLiteral("30_ordner/"), ""}, QStringLiteral("Paket ungültig: 30_ordner/")},
        {{QStringLiteral("30_T_MITGL.xml"), "/etc/passwd", true}, QStringLiteral("Paket ungültig: 30_T_MITGL.xml")},
        {{QStringLiteral("31_T_MITGL.xml"), "x"}, QStringLiteral("Paket ungültig: 31_T_MITGL.xml")},
        {{QStringLiteral("30_T_MITGL.exe"), "x"}, QStringLiteral("Paket ungültig: 30_T_MITGL.exe")},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same archive path, with the table list and the one entry.
        test::WriteZip(archive, {{QStringLiteral("30_TABLELIST.xml"), list}, c.entry});
        expectRefused(archive, c.message);
    }
    // An entry that inflates beyond the cap.
    test::WriteZip(archive, {{QStringLiteral("30_TABLELIST.xml"), list}, {QStringLiteral("30_T_MITGL.xml"), QByteArray(200000, 'a')}});
    expectRefused(archive, QStringLiteral("Paket ungültig: 30_T_MITGL.xml"), 100000);
    // A name without key, and a key whose table list is missing.
    const QString noKey = m_folder.filePath(QStringLiteral("paket.zip"));
    test::WriteZip(noKey, {{QStringLiteral("30_TABLELIST.xml"), list}});
    expectRefused(noKey, QStringLiteral("Paket enthält keine Metadaten, vermutl. kein QEL-Paket!\nImport nicht möglich."));
    // Removed so that later checks of the folder see only the one archive.
    QFile::remove(noKey);
    // The key 30 is in the name, but the archive lacks 30_TABLELIST.xml.
    test::WriteZip(archive, {{QStringLiteral("30_T_MITGL.xml"), list}});
    expectRefused(archive, QStringLiteral("Paket enthält keine Metadaten, vermutl. kein QEL-Paket!\nImport nicht möglich."));
}

TEST_F(HostilePackages, CommandsOutsideTheGrammarAreRefusedBeforeAnyChange)
{
    // As above, the target's own club and member, which must survive every refused command.
    ExecuteIBSQL(m_target.main.db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (900, '900', 'Eigener')"));
    ExecuteIBSQL(m_target.main.db(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, NAME) values (9001, 900, 'Bleibt')"));
    m_membersBefore = RowsOf(m_target.main.db(), QStringLiteral("select * from T_MITGL"));
    struct Case {
        const char* command;
        const char* message;
    };
    // Commands outside the select grammar: a delete, a procedure, system tables, a second
    // statement, digits of another script, another table, OR, an unknown column and a subselect on
    // a system table; each must be refused before anything is deleted.
    const Case cases[] = {
        {"delete from T_MITGL", "Fehler beim Import von „Mitglieder“: Unzulässig im Select-Kommando: DELETE"},
        {"select * from P_GETNEXT_ID_MG", "Fehler beim Import von „Mitglieder“: Die Tabelle P_GETNEXT_ID_MG ist in der Datenbank nicht vorhanden oder nicht zulässig."},
        {"select * from RDB$RELATIONS", "Fehler beim Import von „Mitglieder“: Die Tabelle RDB$RELATIONS ist in der Datenbank nicht vorhanden oder nicht zulässig."},
        {"select * from T_MITGL; delete from T_VEREINE", "Fehler beim Import von „Mitglieder“: Unzulässiges Zeichen im Select-Kommando: ;"},
        // Digits of another script are no number here (they once made the reader loop for ever).
        {"select * from T_MITGL where ID_VE = １２", "Fehler beim Import von „Mitglieder“: Unzulässiges Zeichen im Select-Kommando: １"},
        {"select * from T_PARZ", "Fehler beim Import von „Mitglieder“: das Select-Kommando liest T_PARZ statt T_MITGL."},
        {"select * from T_MITGL where ID_VE = 1 or 1 = 1", "Fehler beim Import von „Mitglieder“: Unzulässig im Select-Kommando: OR"},
        {"select * from T_MITGL where NOSUCH = 1", "Fehler beim Import von „Mitglieder“: Die Spalte NOSUCH ist in der Tabelle T_MITGL nicht vorhanden."},
        {"select * from T_MITGL where ID_MG in (select ID_MG from RDB$USERS)", "Fehler beim Import von „Mitglieder“: Die Tabelle RDB$USERS ist in der Datenbank nicht vorhanden oder nicht zulässig."},
    };
    for (const Case& c : cases) {
        // The source's members as data, so only the command can be at fault.
        const QString archive = HandMadePackage(m_folder.path(), {members(QString::fromUtf8(c.command))},
                                                {{QStringLiteral("T_MITGL"), m_members}});
        expectRefused(archive, QString::fromUtf8(c.message));
    }
}

// Clubs, bookings and members of the source for one package over two databases.
struct ThreePositions {
    // Clubs and members in the main database and bookings, typed "F", in the bookkeeping database;
    // all read every row.
    std::vector<PackagePosition> positions = {
        {1, QString(), QStringLiteral("T_VEREINE"), {}, QStringLiteral("select * from T_VEREINE"), {}, false},
        {2, QStringLiteral("F"), QStringLiteral("T_BUCHUNG"), {}, QStringLiteral("select * from T_BUCHUNG"), {}, false},
        {3, QString(), QStringLiteral("T_MITGL"), {}, QStringLiteral("select * from T_MITGL"), {}, false},
    };
    RecordData clubs;
    RecordData bookings;

    // Reads the source's clubs and bookings once; the members are given per archive.
    explicit ThreePositions(Installation& source)
    {
        db::Transaction main(source.main.db(), db::Transaction::Mode::ReadOnly);
        clubs = readQuery(main, QStringLiteral("select * from T_VEREINE"));
        db::Transaction fibu(source.fibu.db(), db::Transaction::Mode::ReadOnly);
        bookings = readQuery(fibu, QStringLiteral("select * from T_BUCHUNG"));
    }
    // Packs the three positions with the stored clubs and bookings and the given members, so a
    // test can vary the members alone.
    QString archive(const QString& folder, const RecordData& members) const
    {
        return HandMadePackage(folder, positions, {{QStringLiteral("T_VEREINE"), clubs}, {QStringLiteral("T_BUCHUNG"), bookings},
                                                   {QStringLiteral("T_MITGL"), members}});
    }
};

// A row the database refuses, in the third position of a package over two databases, in the
// main or in the bookkeeping database: no database changes, and the protocol and the message
// name the table, the row with its key, the database's reason and that nothing was changed.
TEST_F(HostilePackages, ARefusedRowInTheThirdPositionChangesNoDatabase)
{
    // Rows of the target that the package's rows would replace.
    const int club = FirstClub(s_source->main.db());
    // The target gets a club with the first source club's key and number, which the package's
    // clubs must replace, so something is deleted before the refusal.
    const QString sourceNumber = GetIBSQLResult(s_source->main.db(), QStringLiteral("V"),
                                                QStringLiteral("select VNR as V from T_VEREINE where ID_VE = ?"), {club}).toString();
    ExecuteIBSQL(m_target.main.db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, 'Vorher')"),
                 {club, sourceNumber});
    // A booking of the target's own that the bookings position deletes on its way.
    ExecuteIBSQL(m_target.fibu.db(),
                 QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (1, '2024-01-01', 2024, '1', '2', 5)"));
    const QStringList clubsBefore = RowsOf(m_target.main.db(), QStringLiteral("select * from T_VEREINE"));
    const QStringList bookingsBefore = RowsOf(m_target.fibu.db(), QStringLiteral("select * from T_BUCHUNG"));
    const ThreePositions source(*s_source);
    ASSERT_FALSE(source.bookings.rows.empty());

    struct Case {
        const char* name;
        bool bookkeepingThird;
        const char* message;
    };
    // Members third or bookings third; the doubled row is always the file's second row, named with
    // its key.
    const Case cases[] = {
        {"Mitglieder an dritter Stelle", false, "Fehler beim Import von „Mitglieder“, Zeile 2 der Paketdatei (ID_MG = %1): "},
        {"Buchungen an dritter Stelle", true, "Fehler beim Import von „Buchungen“, Zeile 2 der Paketdatei (ID_BUCH = %1): "},
    };
    for (const Case& c : cases) {
        // The third position's second row names its first row again.
        std::vector<PackagePosition> positions = source.positions;
        RecordData members = m_members;
        RecordData bookings = source.bookings;
        RecordData& doubled = c.bookkeepingThird ? bookings : members;
        // The first row inserted again as second, so its key is written twice and the database
        // refuses the second one.
        doubled.rows.insert(doubled.rows.begin() + 1, doubled.rows.front());
        // Brings bookings to third place and renumbers the two swapped positions so the numbers
        // stay 1, 2, 3.
        if (c.bookkeepingThird) {
            std::swap(positions[1], positions[2]);
            positions[1].pos = 2;
            positions[2].pos = 3;
        }
        const QString archive = HandMadePackage(m_folder.path(), positions,
                                                {{QStringLiteral("T_VEREINE"), source.clubs},
                                                 {QStringLiteral("T_BUCHUNG"), bookings},
                                                 {QStringLiteral("T_MITGL"), members}});
        // Finds the doubled row's key by field name, since the key column's place in the packet is
        // not fixed.
        const QString keyField = c.bookkeepingThird ? QStringLiteral("ID_BUCH") : QStringLiteral("ID_MG");
        qint64 key = 0;
        for (size_t i = 0; i < doubled.fields.size(); ++i) {
            if (doubled.fields[i].name == keyField)
                key = doubled.rows.front()[i].toInt64();
        }
        const QString expected = QString::fromUtf8(c.message).arg(key);
        PackageDatabases databases = m_target.databases();
        QStringList log;
        try {
            ImportPackage(databases, OpenPackage(archive), {[&log](const QString& line) { log << line; }, {}});
            ADD_FAILURE() << c.name << ": imported";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(expected)) << c.name << ": " << e.message().toStdString();
            // More than 30 characters beyond the expected start: the database's own reason must
            // follow.
            EXPECT_GT(e.message().size(), expected.size() + 30) << c.name << ": the database's reason";
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("\nEs wurde nichts geändert."))) << c.name;
        }
        // All three tables in both databases are as before, though the first two positions had
        // already been written.
        EXPECT_EQ(RowsOf(m_target.main.db(), QStringLiteral("select * from T_VEREINE")), clubsBefore) << c.name;
        EXPECT_EQ(RowsOf(m_target.main.db(), QStringLiteral("select * from T_MITGL")), m_membersBefore) << c.name;
        EXPECT_EQ(RowsOf(m_target.fibu.db(), QStringLiteral("select * from T_BUCHUNG")), bookingsBefore) << c.name;
        // The protocol names the row once and says that nothing was changed.
        const qsizetype failed = log.indexOf(QStringLiteral("!!!!!!!!!!!!!!!! Fehler beim Import, bitte Daten kontrollieren !!!!!!!!!"));
        ASSERT_GE(failed, 0) << c.name << "\n" << log.join(u'\n').toStdString();
        // The line after it names the row as the message does and ends by saying nothing changed.
        EXPECT_TRUE(log.value(failed + 1).startsWith(expected)) << log.value(failed + 1).toStdString();
        EXPECT_TRUE(log.value(failed + 1).endsWith(QStringLiteral("Es wurde nichts geändert."))) << log.value(failed + 1).toStdString();
        // The refusal line is the protocol's last; nothing is imported or reported after it.
        EXPECT_EQ(log.size(), failed + 2) << c.name << ": nothing after the refusal";
        // The protocol names the tables as a user calls them.
        EXPECT_TRUE(log.contains(QStringLiteral("******** Vereine **********"))) << log.join(u'\n').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("    .... Lösche vorhandene Daten .....")));
        for (const QString& line : log)
            EXPECT_FALSE(line.startsWith(QStringLiteral("********")) && line.contains(QStringLiteral("T_"))) << line.toStdString();
    }
}

// Another seat saves a member with the key of a package row while the import runs: the
// database refuses that row, and the import changes nothing; the other seat's member stays
// once it is committed.
TEST(DataPackageTwoSeats, ARowAnotherSeatIsSavingMeanwhileRefusesThePackage)
{
    QEL_SKIP_WITHOUT_TEST_SERVER();
    Installation target;
    db::Database& main = target.main.db();
    // Club 5 with members 1 to 3, which the package snapshot below captures.
    ExecuteIBSQL(main, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (5, '5', 'Süd')"));
    for (int id = 1; id <= 3; ++id)
        ExecuteIBSQL(main, QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, NAME) values (?, 5, ?)"),
                     {id, QStringLiteral("Mitglied %1").arg(id)});
    RecordData members;
    {
        db::Transaction t(main, db::Transaction::Mode::ReadOnly);
        members = readQuery(t, QStringLiteral("select * from T_MITGL order by ID_MG"));
    }
    // Then member 3 is deleted and the others renamed, so the package's rows differ from the
    // target's and member 3 is new to it.
    ExecuteIBSQL(main, QStringLiteral("delete from T_MITGL where ID_MG = 3"));
    ExecuteIBSQL(main, QStringLiteral("update T_MITGL set NAME = NAME || ' alt'"));
    QTemporaryDir folder;
    const QString archive = HandMadePackage(
        folder.path(), {{1, QString(), QStringLiteral("T_MITGL"), {}, QStringLiteral("select * from T_MITGL where ID_VE = 5"), {}, false}},
        {{QStringLiteral("T_MITGL"), members}});

    main.detach();
    db::Database other;
    const auto names = [&main] {
        db::Transaction t(main, db::Transaction::Mode::ReadOnly);
        QStringList list;
        for (const VarArray& row : readQuery(t, QStringLiteral("select NAME from T_MITGL order by ID_MG")).rows)
            list << row[0].toString();
        return list;
    };
    test::attachThroughServer(main, target.main.path());
    test::attachThroughServer(other, target.main.path());
    {
        // The other seat inserts member 3 in an open transaction, before the import starts.
        db::Transaction saving(other);
        db::Statement(saving, QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, NAME) values (3, 5, 'Neu')")).execute();
        PackageDatabases databases = target.databases();
        try {
            ImportPackage(databases, OpenPackage(archive), {});
            ADD_FAILURE() << "imported";
        } catch (const Error& e) {
            // The import meets the uncommitted row when it writes member 3, the file's third row,
            // and is refused.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Fehler beim Import von „Mitglieder“, Zeile 3 der Paketdatei (ID_MG = 3): ")))
                << e.message().toStdString();
        }
        // Main still shows the two renamed members: the import undid its deletes, and the
        // uncommitted member is not visible.
        EXPECT_EQ(names(), (QStringList{QStringLiteral("Mitglied 1 alt"), QStringLiteral("Mitglied 2 alt")}));
        saving.commit();
    }
    // Once the other seat commits, its member stands beside the two old ones.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Mitglied 1 alt"), QStringLiteral("Mitglied 2 alt"), QStringLiteral("Neu")}));
    other.detach();
}

// A row of the target the database keeps when the package replaces it (a closed year): the
// import changes nothing and names the row by its key, with the database's reason.
TEST_F(HostilePackages, ARowTheDatabaseKeepsWhenItIsReplacedIsNamed)
{
    db::Database& fibu = m_target.fibu.db();
    // Three accounts of 2024 in the target's bookkeeping database.
    for (const char* account : {"1000", "1200", "4000"})
        ExecuteIBSQL(fibu, QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT) values (?, 2024, 'Vorher')"),
                     {QString::fromLatin1(account)});
    // A trigger refuses to delete account 1200 with the exception's message, as a database keeping
    // a closed year would.
    ExecuteIBSQL(fibu, QStringLiteral("create exception E_TEST_JAHR 'Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich'"));
    ExecuteIBSQL(fibu, QStringLiteral("create trigger T_TEST_KONTEN_BD for T_KONTEN before delete as begin "
                                      "if (old.KONTO = '1200') then exception E_TEST_JAHR; end"));
    // The accounts before the import, for the final comparison.
    const QStringList before = RowsOf(fibu, QStringLiteral("select * from T_KONTEN"));
    RecordData accounts;
    {
        db::Transaction t(fibu, db::Transaction::Mode::ReadOnly);
        accounts = readQuery(t, QStringLiteral("select * from T_KONTEN"));
    }
    // Changes the third column of every row, so the package would replace each account.
    for (VarArray& row : accounts.rows)
        row[2] = Value(QStringLiteral("Aus dem Paket"));
    const QString archive = HandMadePackage(
        m_folder.path(), {{1, QStringLiteral("F"), QStringLiteral("T_KONTEN"), {}, QStringLiteral("select * from T_KONTEN"), {}, false}},
        {{QStringLiteral("T_KONTEN"), accounts}});
    // The message names the table by display name, the deletion of the existing row with its key
    // KONTO and JAHR, and the trigger's reason.
    expectRefused(archive, QStringLiteral("Fehler beim Import von „Konten“, beim Löschen der vorhandenen Zeile "
                                          "(KONTO = 1200, JAHR = 2024): Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
    EXPECT_EQ(RowsOf(fibu, QStringLiteral("select * from T_KONTEN")), before);
}

TEST_F(HostilePackages, AMissingColumnChangesNoDatabase)
{
    // A booking of the target's own, which the package's bookings position would replace.
    ExecuteIBSQL(m_target.fibu.db(),
                 QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (1, '2024-01-01', 2024, '1', '2', 5)"));
    const QStringList bookingsBefore = RowsOf(m_target.fibu.db(), QStringLiteral("select * from T_BUCHUNG"));
    const ThreePositions package(*s_source);
    // A file that lacks a column of its table.
    RecordData lacking = m_members;
    // Drops the second field, and with it each row's second value, so the file lacks one column of
    // the members table.
    lacking.fields.erase(lacking.fields.begin() + 1);
    for (VarArray& row : lacking.rows)
        row.erase(row.begin() + 1);
    // The members position is third; its fault is found without any change staying behind.
    expectRefused(package.archive(m_folder.path(), lacking), QStringLiteral("Fehler beim Import von „Mitglieder“: der Paketdatei fehlt die Spalte "));
    // The bookings of the second position are as they were.
    EXPECT_EQ(RowsOf(m_target.fibu.db(), QStringLiteral("select * from T_BUCHUNG")), bookingsBefore);
    // The clubs of the first position are not left behind either.
    EXPECT_EQ(RowsOf(m_target.main.db(), QStringLiteral("select * from T_VEREINE")), QStringList());
}

TEST_F(HostilePackages, RowsOutsideTheCommandsSelectionAreRefused)
{
    RecordData clubs;
    {
        db::Transaction t(s_source->main.db(), db::Transaction::Mode::ReadOnly);
        clubs = readQuery(t, QStringLiteral("select * from T_VEREINE"));
    }
    // At least two clubs, so the package surely holds rows its command does not select.
    ASSERT_GT(clubs.rows.size(), 1u);
    const int club = FirstClub(s_source->main.db());
    // The command selects only the first club, while the data holds every club of the source.
    const QString archive = HandMadePackage(
        m_folder.path(), {{1, QString(), QStringLiteral("T_VEREINE"), {}, QStringLiteral("select * from T_VEREINE where ID_VE = %1").arg(club), {}, false}},
        {{QStringLiteral("T_VEREINE"), clubs}});
    // Refused before writing: an import deletes only what its command selects, so rows outside it
    // must not come in.
    expectRefused(archive, QStringLiteral("Fehler beim Import von „Vereine“: das Paket enthält Zeilen außerhalb seines Select-Kommandos."));
    EXPECT_EQ(RowsOf(m_target.main.db(), QStringLiteral("select * from T_VEREINE")), QStringList());
}

TEST(PackageGrammar, ReadsTheCommandsOfTheStandardPackages)
{
    // One command of a standard package: an IN with a nested subselect, a like, an is null and a
    // negative decimal, with aliases in both cases.
    const PackageSelect s = parsePackageSelect(QStringLiteral(
        "SELECT t.* FROM T_VE_REPOS t WHERE ID_RE in (select X.ID_RE from T_VE_REKOPF X where X.ID_MG in "
        "(select ID_MG from T_MITGL where ID_VE=12)) and T.TEXT like 'Pacht%' and t.BEM is null and POS >= -1.5"));
    EXPECT_EQ(s.table, QStringLiteral("T_VE_REPOS"));
    // Four conditions at the top level; the subselect's own conditions hang below its condition.
    ASSERT_EQ(s.conditions.size(), 4u);
    EXPECT_EQ(s.conditions[0].subTable, QStringLiteral("T_VE_REKOPF"));
    // The 12 lies two levels down: the first condition's subselect on the invoice heads holds the
    // IN on members, whose subselect holds ID_VE=12.
    EXPECT_EQ(s.conditions[0].subConditions[0].subConditions[0].literal, Value(qint64(12)));
    EXPECT_EQ(s.conditions[1].literal, Value(QStringLiteral("Pacht%")));
    // The decimal is kept as its text "-1.5", not as a number.
    EXPECT_EQ(s.conditions[3].literal, Value(QStringLiteral("-1.5")));
    // Refused: an alias T that the from clause does not declare, a column compared with a column,
    // an order by, and digits of another script.
    EXPECT_THROW(parsePackageSelect(QStringLiteral("select T.* from T_MITGL X")), Error);
    EXPECT_THROW(parsePackageSelect(QStringLiteral("select * from T_MITGL where ID_VE = ID_MG")), Error);
    EXPECT_THROW(parsePackageSelect(QStringLiteral("select * from T_MITGL order by NAME")), Error);
    EXPECT_THROW(parsePackageSelect(QStringLiteral("select * from T_MITGL where ID_VE = -٣")), Error);
    // Digits go into a command unquoted; any other text is quoted with its apostrophes doubled, so
    // O'Brien becomes 'O''Brien'.
    EXPECT_EQ(placeholderLiteral(QStringLiteral("12")), QStringLiteral("12"));
    EXPECT_EQ(placeholderLiteral(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // Only placeholders outside quotes count: in "a=:: and b='::' and c=::" they start at 2 and
    // 22, and the quoted one at 12 is skipped.
    EXPECT_EQ(placeholderOffsets(QStringLiteral("a=:: and b='::' and c=::")), (std::vector<qsizetype>{2, 22}));
}

} // namespace
} // namespace qel
