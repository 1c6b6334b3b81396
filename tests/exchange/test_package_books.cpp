// A client's books travel in "Alle FIBU-Daten": into an empty bookkeeping database its closed
// years and their locks arrive as they were and hold afterwards. The package names the client;
// another client's books are refused naming both.

#include "PackageFixtures.h"

#include "exchange/packages/PackageArchive.h"
#include "exchange/packages/PackageClubs.h"
#include "exchange/packages/PackageExport.h"
#include "exchange/packages/PackageImport.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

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

    QString exportBooks()
    {
        PackageDatabases databases = m_source.databases();
        const PackageExportRequest request{m_package, m_folder.filePath(QStringLiteral("QELP%1_261217.zip").arg(m_package)), {}};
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

} // namespace
} // namespace qel
