// A client's whole books travel in "Alle FIBU-Daten": into an empty bookkeeping database and over
// an older copy of the same books, its closed years and their locks arrive as they were and hold
// afterwards. The package names the client; another client's books are refused naming both, a
// package of an earlier version imports after a question, and no package reopens a closed year.

#include "PackageFixtures.h"

#include "exchange/packages/PackageArchive.h"
#include "exchange/packages/PackageClubs.h"
#include "exchange/packages/PackageExport.h"
#include "exchange/packages/PackageImport.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/xml/DataPacket.h"

#include "support/QtPrinters.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Installation;

constexpr int BooksClub = 5;
const QString LockRefusal = QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich");

void AddBooksClub(db::Database& main, int key, const QString& number, const QString& name)
{
    ExecuteIBSQL(main, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"), {key, number, name});
}

// The books of a club from 2022 to 2025: charts, two bookings, a voucher circle and a batch row
// a year, a text of the history, an asset carried from year to year.
void WriteBooks(db::Database& fibu)
{
    for (int year = 2022; year <= 2025; ++year) {
        ExecuteIBSQL(fibu, QStringLiteral("execute procedure P_F_CREATE_KONTENGR_FOR_YEAR('VE', ?)"), {year});
        ExecuteIBSQL(fibu, QStringLiteral("execute procedure P_F_CREATE_KONTEN_FOR_YEAR('VE', ?)"), {year});
        ExecuteIBSQL(fibu, QStringLiteral("insert into T_BUCHUNG (ID_BUCH, LFD, BELEG, DATUM, JAHR, KONTO, GELDKONTO, BETRAG, "
                                          "TEXT, BEM) values (?, 1, 'K0001', ?, ?, '2000', '1200', 12.3456, 'Pacht für Öl', "
                                          "'Grüße' || ascii_char(10) || 'Äußerst ß')"),
                     {year * 10 + 1, QDate(year, 3, 1), year});
        ExecuteIBSQL(fibu, QStringLiteral("insert into T_BUCHUNG (ID_BUCH, LFD, BELEG, DATUM, JAHR, KONTO, GELDKONTO, BETRAG, TEXT) "
                                          "values (?, 2, 'K0002', ?, ?, '2300', '1000', 4, 'Porto')"),
                     {year * 10 + 2, QDate(year, 11, 30), year});
        ExecuteIBSQL(fibu, QStringLiteral("insert into T_BELEGNR (BELEG, JAHR, NR) values ('K', ?, 2)"), {year});
        ExecuteIBSQL(fibu, QStringLiteral("insert into T_BUCHSTAPEL (ID_STAPEL, JAHR, DATUM, KONTO, GELDKONTO, BETRAG, TEXT) "
                                          "values (?, ?, ?, '2300', '1000', 1.5, 'Briefmarken')"),
                     {year, year, QDate(year, 12, 20)});
        if (year == 2022)
            ExecuteIBSQL(fibu, QStringLiteral("insert into T_ANLAGEN (ID_ANL, JAHR, ANLNR, TEXT, DATUM, ADATUM, AWERT, SALDO, "
                                              "NUTZDAUER) values (next value for G_ID_ANL, 2022, 1, 'Häcksler', '2022-02-01', '2022-02-01', 600, 600, 3)"));
        else
            ExecuteIBSQL(fibu, QStringLiteral("execute procedure P_F_CLONE_ANLAGEN(?, ?)"), {year - 1, year});
    }
    ExecuteIBSQL(fibu, QStringLiteral("insert into T_KT_TXTHIST (KONTO, TEXT) values ('2300', 'Porto')"));
}

void CloseYear(db::Database& fibu, int year)
{
    ExecuteIBSQL(fibu, QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, ?)"), {BooksClub, year});
}

// Changes a database's rows past the year lock, as a database written elsewhere may hold them.
void WritePastTheLock(db::Database& fibu, const QString& sql)
{
    ExecuteIBSQL(fibu, QStringLiteral("execute block as begin rdb$set_context('USER_TRANSACTION', 'QEL_FIBU_JAHRE_LOESCHEN', '1'); "
                                      "%1; end").arg(sql));
}

// An installation whose main database knows the club and whose bookkeeping database is the
// books of `client`.
struct ClubInstallation : Installation {
    explicit ClubInstallation(int client = BooksClub)
    {
        booksClient = client;
        AddBooksClub(main.db(), BooksClub, QStringLiteral("005"), QStringLiteral("Am Teich"));
    }
};

class PackageBooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBooks(m_source.fibu.db());
        CloseYear(m_source.fibu.db(), 2022);
        CloseYear(m_source.fibu.db(), 2023);
        m_package = GetIBSQLResult(m_source.main.db(), QStringLiteral("ID"),
                                   QStringLiteral("select ID from T_XML_PK_KOPF where NAME = 'Alle FIBU-Daten'")).toInt();
        db::Transaction t(m_source.main.db(), db::Transaction::Mode::ReadOnly);
        for (const PackagePosition& p : readPackagePositions(t, m_package))
            m_tables << p.table;
    }

    QString exportBooks(int package = 0)
    {
        PackageDatabases databases = m_source.databases();
        const PackageExportRequest request{package ? package : m_package,
                                           m_folder.filePath(QStringLiteral("QELP%1_261217.zip").arg(package ? package : m_package)),
                                           {}};
        ExportPackage(databases, request, [](const QString&) {});
        return request.archivePath;
    }
    // Reviews and imports as the import window does; the refusal's message, or empty.
    static QString importInto(Installation& target, const QString& archive, PackageReview* review = nullptr)
    {
        PackageDatabases databases = target.databases();
        const OpenedPackage package = OpenPackage(archive);
        try {
            const PackageReview looked = ReviewPackage(databases, package);
            if (review)
                *review = looked;
            ImportPackage(databases, package, {});
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    // Every row of every table of the package, "TABLE|value|...", sorted.
    QStringList books(Installation& installation) const
    {
        db::Transaction t(installation.fibu.db(), db::Transaction::Mode::ReadOnly);
        QStringList rows;
        for (const QString& table : m_tables) {
            for (const VarArray& row : readQuery(t, QStringLiteral("select * from %1").arg(table)).rows) {
                QStringList cells{table};
                for (const Value& v : row)
                    cells << (v.isEmpty() ? QStringLiteral("<NULL>") : QString::number(int(v.type())) + u':' + v.toString());
                rows << cells.join(u'|');
            }
        }
        rows.sort();
        return rows;
    }
    // Whether the closed years hold in a database: nothing of 2022 or 2023 can be written, no
    // lock row removed.
    static void expectLocksHold(Installation& target)
    {
        db::Database& fibu = target.fibu.db();
        for (const char* sql : {"insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (99, '2023-05-01', 2024, '2000', '1200', 1)",
                                "update T_KONTEN set ANFSTAND = 1 where KONTO = '1000' and JAHR = 2022",
                                "delete from T_BUCHUNG where JAHR = 2023",
                                "delete from T_JAHRABSCHLUSS where JAHR = 2023"}) {
            try {
                ExecuteIBSQL(fibu, QString::fromLatin1(sql));
                ADD_FAILURE() << "written: " << sql;
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains(LockRefusal)) << sql << ": " << e.message().toStdString();
            }
        }
        EXPECT_EQ(GetIBSQLResult(fibu, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_JAHRABSCHLUSS")).toInt(), 2);
    }

    QTemporaryDir m_folder;
    ClubInstallation m_source;
    int m_package = 0;
    QStringList m_tables;
};

TEST_F(PackageBooks, TheBooksOfAClientWithTwoClosedYearsArriveWholeInAnEmptyDatabase)
{
    const QString archive = exportBooks();
    const OpenedPackage package = OpenPackage(archive);
    ASSERT_TRUE(package.origin.books.has_value());
    EXPECT_EQ(package.origin.books->key, BooksClub);
    EXPECT_EQ(package.origin.books->number, QStringLiteral("005"));
    EXPECT_EQ(package.origin.books->name, QStringLiteral("Am Teich"));
    EXPECT_EQ(package.positions.back().table, QStringLiteral("T_JAHRABSCHLUSS"));

    ClubInstallation target;
    PackageReview review;
    EXPECT_EQ(importInto(target, archive, &review), QString());
    EXPECT_TRUE(review.changesBooks);
    EXPECT_EQ(booksClientQuestion(review), QString());
    const QStringList expected = books(m_source);
    EXPECT_GT(expected.size(), 400);
    EXPECT_EQ(books(target), expected);
    expectLocksHold(target);
}

// The target holds the books as they were a while ago (2022 closed); meanwhile the client has
// closed 2023, booked on, deleted the batch rows of the closed years and its text history.
TEST_F(PackageBooks, TheBooksReplaceAnOlderCopyOfThemselves)
{
    ClubInstallation target;
    WritePastTheLock(m_source.fibu.db(), QStringLiteral("delete from T_JAHRABSCHLUSS where JAHR = 2023"));
    ASSERT_EQ(importInto(target, exportBooks()), QString());
    CloseYear(m_source.fibu.db(), 2023);
    ExecuteIBSQL(m_source.fibu.db(), QStringLiteral("delete from T_BUCHSTAPEL where JAHR <= 2023"));
    ExecuteIBSQL(m_source.fibu.db(), QStringLiteral("delete from T_KT_TXTHIST"));
    ExecuteIBSQL(m_source.fibu.db(), QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG, TEXT) "
                                                    "values (20243, '2024-06-01', 2024, '2000', '1200', 99.99, 'Sommerfest')"));
    ExecuteIBSQL(m_source.fibu.db(), QStringLiteral("update T_BELEGNR set NR = 3 where JAHR = 2024"));
    ASSERT_NE(books(target), books(m_source));

    EXPECT_EQ(importInto(target, exportBooks()), QString());
    EXPECT_EQ(books(target), books(m_source));
    EXPECT_EQ(GetIBSQLResult(target.fibu.db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_KT_TXTHIST")).toInt(), 0);
    expectLocksHold(target);
}

// Over a database whose closed years hold other rows than the package brings, the import is
// refused naming the table and the year, and nothing changes.
TEST_F(PackageBooks, AClosedYearThatWouldArriveOtherwiseIsRefusedNamingTableAndYear)
{
    const QString archive = exportBooks();
    struct Case {
        const char* change; // of the target, past the lock
        const char* message;
    };
    const Case cases[] = {
        {"update T_KONTEN set TEXT = 'Handkasse' where KONTO = '1000' and JAHR = 2023", "„Konten“: das Geschäftsjahr 2023"},
        {"delete from T_BUCHUNG where ID_BUCH = 20221", "„Buchungen“: das Geschäftsjahr 2022"},
        {"insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (20244, '2023-12-31', 2024, '2000', '1200', 1)",
         "„Buchungen“: das Geschäftsjahr 2023"},
        {"update T_ANLAGEN set SALDO = 1 where JAHR = 2022", "„Anlagen“: das Geschäftsjahr 2022"},
        {"insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (5, 2024)", "„Jahresabschlüsse“: das Geschäftsjahr 2024"},
    };
    for (const Case& c : cases) {
        ClubInstallation target;
        ASSERT_EQ(importInto(target, archive), QString());
        WritePastTheLock(target.fibu.db(), QString::fromUtf8(c.change));
        const QStringList before = books(target);
        const QString message = importInto(target, archive);
        EXPECT_EQ(message, QStringLiteral("Fehler beim Import von %1 ist abgeschlossen, und das Paket bringt für dieses Jahr "
                                          "andere Zeilen, als diese Datenbank hat.\nEs wurde nichts geändert.")
                               .arg(QString::fromUtf8(c.message)))
            << c.change;
        EXPECT_EQ(books(target), before) << c.change;
    }
}

// The package names the client of its books; with another club or the federation current, the
// import is refused naming both. The same club written with other leading zeros is the same.
TEST_F(PackageBooks, AnotherClientsBooksAreRefusedNamingBoth)
{
    const QString archive = exportBooks();
    struct Case {
        int client;
        const char* number; // of club 5 at the target
        const char* current;
    };
    const Case cases[] = {
        {6, "005", "Verein 006 (Sonnenhang)"},
        {0, "005", "Verband \"Landesverband Nord\""},
        {BooksClub, "0099", "Verein 0099 (Am Teich)"},
        {BooksClub, "5", nullptr},
    };
    for (const Case& c : cases) {
        ClubInstallation target(c.client);
        ExecuteIBSQL(target.main.db(), QStringLiteral("update T_VEREINE set VNR = ? where ID_VE = 5"), {QString::fromLatin1(c.number)});
        AddBooksClub(target.main.db(), 6, QStringLiteral("006"), QStringLiteral("Sonnenhang"));
        ExecuteIBSQL(target.main.db(), QStringLiteral("update or insert into T_VERBAND (ID_VB, VERBAND, NAME) values (1, 'LV', "
                                                      "'Landesverband Nord') matching (ID_VB)"));
        ExecuteIBSQL(target.fibu.db(), QStringLiteral("insert into T_KT_TXTHIST (KONTO, TEXT) values ('1000', 'Eigene')"));
        const QStringList before = books(target);
        const QString message = importInto(target, archive);
        if (!c.current) {
            EXPECT_EQ(message, QString()) << c.number;
            EXPECT_EQ(books(target), books(m_source));
            continue;
        }
        EXPECT_EQ(message, QStringLiteral("Die Buchhaltungsdaten des Pakets gehören zum Verein 005 (Am Teich), der aktuelle "
                                          "Mandant ist der %1.\nDas Paket wird nicht importiert.\nEs wurde nichts geändert.")
                               .arg(QString::fromUtf8(c.current)));
        EXPECT_EQ(books(target), before) << c.current;
    }
}

// A stored "Alle FIBU-Daten" of an earlier version (the lock rows first) exported by a version
// that did not name the client: it imports after the question naming the current client, into
// an empty database and over the books it came from.
TEST_F(PackageBooks, APackageOfAnEarlierVersionImportsAfterTheQuestion)
{
    const int earlier = GetIBSQLResult(m_source.main.db(), QStringLiteral("ID"), QStringLiteral("select max(ID) + 1 as ID from T_XML_PK_KOPF")).toInt();
    for (const char* sql : {"insert into T_XML_PK_KOPF (ID, NAME) select ?, NAME from T_XML_PK_KOPF where ID = ?",
                            "insert into T_XML_PK_POS (ID, POS, TYP, TABELLE, BESCHREIBUNG, SELECT_CMD, DEAKTIVIERT, LEER_VOR_IMP) "
                            "select ?, iif(TABELLE = 'T_JAHRABSCHLUSS', 1, POS + 1), TYP, TABELLE, BESCHREIBUNG, SELECT_CMD, "
                            "DEAKTIVIERT, LEER_VOR_IMP from T_XML_PK_POS where ID = ?"})
        ExecuteIBSQL(m_source.main.db(), QString::fromLatin1(sql), {earlier, m_package});
    const QString archive = exportBooks(earlier);
    std::vector<test::PackageEntry> entries = test::ZipEntries(archive);
    for (test::PackageEntry& entry : entries) {
        if (entry.name != packageOriginEntry(QString::number(earlier)))
            continue;
        PackageOrigin origin = readPackageOrigin(readDataPacket(entry.content));
        origin.books.reset();
        entry.content = writeDataPacket(packageOriginData(origin));
    }
    test::WriteZip(archive, entries);
    ASSERT_EQ(OpenPackage(archive).positions.front().table, QStringLiteral("T_JAHRABSCHLUSS"));

    ClubInstallation empty;
    ClubInstallation older;
    WriteBooks(older.fibu.db());
    CloseYear(older.fibu.db(), 2022);
    for (Installation* target : {static_cast<Installation*>(&empty), static_cast<Installation*>(&older)}) {
        PackageReview review;
        EXPECT_EQ(importInto(*target, archive, &review), QString());
        EXPECT_EQ(booksClientQuestion(review),
                  QStringLiteral("Das Paket nennt nicht, zu welchem Mandanten seine Buchhaltungsdaten gehören (vor dieser "
                                 "Programmversion erstellt).\nDer Import ersetzt Buchhaltungsdaten des aktuellen Mandanten: "
                                 "Verein 005 (Am Teich).\nWeiter mit Import?"));
        EXPECT_EQ(books(*target), books(m_source));
        expectLocksHold(*target);
    }
}

// A package that is not a client's whole books meets the year lock like every writer: the lock
// row after the accounts (the way once open to change a closed year), a booking dated in a
// closed year under an open year.
TEST_F(PackageBooks, NoOtherPackageReopensAClosedYear)
{
    ClubInstallation target;
    ASSERT_EQ(importInto(target, exportBooks()), QString());
    const QStringList before = books(target);
    RecordData accounts;
    RecordData locks;
    RecordData bookings;
    {
        db::Transaction t(m_source.fibu.db(), db::Transaction::Mode::ReadOnly);
        accounts = readQuery(t, QStringLiteral("select * from T_KONTEN where JAHR = 2023"));
        locks = readQuery(t, QStringLiteral("select * from T_JAHRABSCHLUSS"));
        bookings = readQuery(t, QStringLiteral("select * from T_BUCHUNG where JAHR = 2024"));
    }
    for (VarArray& row : accounts.rows)
        row[2] = Value(QStringLiteral("Geändert"));
    for (VarArray& row : bookings.rows)
        row[3] = Value(QDate(2023, 12, 31));
    const QString lockAfterAccounts = test::HandMadePackage(
        m_folder.path(),
        {{1, QStringLiteral("F"), QStringLiteral("T_KONTEN"), {}, QStringLiteral("select * from T_KONTEN where JAHR = 2023"), {}, false},
         {2, QStringLiteral("F"), QStringLiteral("T_JAHRABSCHLUSS"), {}, QStringLiteral("select * from T_JAHRABSCHLUSS"), {}, false}},
        {{QStringLiteral("T_KONTEN"), accounts}, {QStringLiteral("T_JAHRABSCHLUSS"), locks}});
    const QString refused = importInto(target, lockAfterAccounts);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Fehler beim Import von „Jahresabschlüsse“, beim Löschen der vorhandenen Zeile "
                                                  "(ID_MANDANT = 5, JAHR = 2022): %1\n").arg(LockRefusal)))
        << refused.toStdString();
    EXPECT_TRUE(refused.endsWith(QStringLiteral("\nEs wurde nichts geändert."))) << refused.toStdString();
    EXPECT_EQ(books(target), before);

    const QString datedInAClosedYear = test::HandMadePackage(
        m_folder.path(),
        {{1, QStringLiteral("F"), QStringLiteral("T_BUCHUNG"), {}, QStringLiteral("select * from T_BUCHUNG where JAHR = 2024"), {}, false}},
        {{QStringLiteral("T_BUCHUNG"), bookings}});
    const QString message = importInto(target, datedInAClosedYear);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Fehler beim Import von „Buchungen“, Zeile 1 der Paketdatei (ID_BUCH = ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(LockRefusal)) << message.toStdString();
    EXPECT_EQ(books(target), before);
}

} // namespace
} // namespace qel
