// A package carries its federation's name and its clubs; the receiver refuses a club that only
// shares a key, asks about another federation and about the clubs it replaces, and never
// deletes rows of a club the package does not carry.

#include "PackageFixtures.h"

#include "exchange/packages/PackageArchive.h"
#include "exchange/packages/PackageClubs.h"
#include "exchange/packages/PackageExport.h"
#include "exchange/packages/PackageImport.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Installation;

void SetFederation(db::Database& main, const QString& name)
{
    ExecuteIBSQL(main, QStringLiteral("update or insert into T_VERBAND (ID_VB, VERBAND, NAME) values (1, 'LV', ?) matching (ID_VB)"),
                 {name});
}

// A club with `members` members numbered from `firstMember`.
void AddClub(db::Database& main, int key, const QString& number, const QString& name, int firstMember, int members)
{
    ExecuteIBSQL(main, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"), {key, number, name});
    for (int i = 0; i < members; ++i)
        ExecuteIBSQL(main, QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME) values (?, ?, ?, ?)"),
                     {firstMember + i, key, i + 1, QStringLiteral("%1 Mitglied %2").arg(name).arg(i + 1)});
}

QStringList Members(db::Database& main)
{
    db::Transaction t(main, db::Transaction::Mode::ReadOnly);
    QStringList rows;
    for (const VarArray& row : readQuery(t, QStringLiteral("select ID_MG, ID_VE, NAME from T_MITGL order by ID_MG")).rows)
        rows << QStringLiteral("%1|%2|%3").arg(row[0].toString(), row[1].toString(), row[2].toString());
    return rows;
}

class PackageClubs : public ::testing::Test {
protected:
    // The standard package of a club's data (1), exported from the source for `club`.
    QString exportClub(int club)
    {
        PackageDatabases databases = m_source.databases();
        PackageExportRequest request{1, m_folder.filePath(QStringLiteral("QELP1_261216.zip")),
                                     {{QStringLiteral("ID_VE"), QString::number(club)}}};
        ExportPackage(databases, request, [](const QString&) {});
        return request.archivePath;
    }
    // The source's federation (none when empty) and its club 1 with members from key 1, exported.
    QString exportSourceClub(const QString& federation, const QString& number, const QString& name, int members)
    {
        if (!federation.isEmpty())
            SetFederation(m_source.main.db(), federation);
        AddClub(m_source.main.db(), 1, number, name, 1, members);
        return exportClub(1);
    }
    RecordData sourceMembers()
    {
        db::Transaction t(m_source.main.db(), db::Transaction::Mode::ReadOnly);
        return readQuery(t, QStringLiteral("select * from T_MITGL"));
    }
    // The hand-made package (key 30) gets an origin entry naming these clubs.
    static void addOrigin(const QString& archive, const std::vector<PackageClub>& clubs)
    {
        std::vector<test::PackageEntry> entries = test::ZipEntries(archive);
        PackageOrigin origin;
        origin.known = true;
        origin.clubs = clubs;
        entries.push_back({QStringLiteral("30_PAKETINFO.xml"), writeDataPacket(packageOriginData(origin))});
        test::WriteZip(archive, entries);
    }
    // Reviews and imports as the import window does (without its questions); the refusal's
    // message, or empty.
    QString importInto(Installation& target, const QString& archive, PackageReview* review = nullptr)
    {
        PackageDatabases databases = target.databases();
        const OpenedPackage package = OpenPackage(archive);
        try {
            const PackageReview looked = ReviewPackage(databases, package);
            if (review)
                *review = looked;
        } catch (const Error& e) {
            // The import itself refuses the same.
            try {
                ImportPackage(databases, package, {});
                ADD_FAILURE() << "the import took what the review refused: " << e.message().toStdString();
            } catch (const Error& again) {
                EXPECT_EQ(again.message(), e.message());
            }
            return e.message();
        }
        try {
            ImportPackage(databases, package, {});
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }

    QTemporaryDir m_folder;
    Installation m_source;
};

TEST_F(PackageClubs, AClubThatSharesOnlyTheKeyIsRefused)
{
    // Club 1 of another federation (number 777, 5 members) and the target's club 1 (001, 50).
    const QString archive = exportSourceClub(QStringLiteral("Stadtverband Süd"), QStringLiteral("777"), QStringLiteral("Fremde Gärten"), 5);
    Installation target;
    SetFederation(target.main.db(), QStringLiteral("Landesverband Nord"));
    AddClub(target.main.db(), 1, QStringLiteral("001"), QStringLiteral("Am Teich"), 101, 50);
    const QStringList before = Members(target.main.db());

    const QString message = importInto(target, archive);
    EXPECT_EQ(message, QStringLiteral("Der Verein mit dem Schlüssel 1 hat im Paket die Vereinsnummer 777 (Fremde Gärten), "
                                      "in dieser Datenbank die Vereinsnummer 001 (Am Teich).\nDas Paket gehört zu einem "
                                      "anderen Verein und wird nicht importiert.\nEs wurde nichts geändert."));
    EXPECT_EQ(Members(target.main.db()), before);

    // The same number written with other leading zeros is the same club.
    ExecuteIBSQL(target.main.db(), QStringLiteral("update T_VEREINE set VNR = '0777' where ID_VE = 1"));
    EXPECT_EQ(importInto(target, archive), QString());
    EXPECT_EQ(Members(target.main.db()), Members(m_source.main.db()));
}

TEST_F(PackageClubs, AnotherFederationIsNamedBesideTheTargetsOwn)
{
    const QString archive = exportSourceClub(QStringLiteral("Stadtverband Süd"), QStringLiteral("001"), QStringLiteral("Am Teich"), 5);
    struct Case {
        const char* target;
        bool asked;
    };
    const Case cases[] = {
        {"Landesverband Nord", true},
        {"  stadtverband   SÜD ", false}, // the same name, written otherwise
        {"", false},                      // a target that keeps no name says nothing
    };
    for (const Case& c : cases) {
        Installation target;
        if (*c.target)
            SetFederation(target.main.db(), QString::fromUtf8(c.target));
        PackageDatabases databases = target.databases();
        const PackageReview review = ReviewPackage(databases, OpenPackage(archive));
        EXPECT_TRUE(review.originKnown);
        const QString question = federationQuestion(review);
        if (c.asked)
            EXPECT_EQ(question, QStringLiteral("Das Paket stammt vom Verband \"Stadtverband Süd\",\ndiese Datenbank gehört "
                                               "zum Verband \"Landesverband Nord\".\nPaket trotzdem importieren?"));
        else
            EXPECT_EQ(question, QString()) << c.target;
    }
}

TEST_F(PackageClubs, AClubOfTheSameFederationIsReplacedAfterTheQuestionNamingIt)
{
    const QString archive = exportSourceClub(QStringLiteral("Stadtverband Süd"), QStringLiteral("001"), QStringLiteral("Am Teich"), 5);
    Installation target;
    SetFederation(target.main.db(), QStringLiteral("Stadtverband Süd"));
    AddClub(target.main.db(), 1, QStringLiteral("001"), QStringLiteral("Am Teich (alt)"), 101, 50);
    AddClub(target.main.db(), 2, QStringLiteral("002"), QStringLiteral("Sonnenhang"), 201, 7);

    PackageReview review;
    EXPECT_EQ(importInto(target, archive, &review), QString());
    EXPECT_EQ(federationQuestion(review), QString());
    EXPECT_EQ(replacedClubsQuestion(review),
              QStringLiteral("Der Import ersetzt die vorhandenen Daten dieser Vereine (Zeilen je Tabelle):\n"
                             "Verein 001 (Am Teich (alt)): Verein: 1, Mitglieder: 50\n"
                             "Weiter mit Import?"));
    // Club 1 is the package's, club 2 as it was.
    QStringList expected = Members(m_source.main.db());
    for (int i = 0; i < 7; ++i)
        expected << QStringLiteral("%1|2|Sonnenhang Mitglied %2").arg(201 + i).arg(i + 1);
    EXPECT_EQ(Members(target.main.db()), expected);
    EXPECT_EQ(GetIBSQLResult(target.main.db(), QStringLiteral("V"), QStringLiteral("select VEREIN as V from T_VEREINE where ID_VE = 1"))
                  .toString(), QStringLiteral("Am Teich"));
}

// The members of every club in one position: refused at export (the export's own test), and at
// import wherever the receiver has rows of a club the package does not carry.
TEST_F(PackageClubs, ASelectOfEveryClubsRowsDeletesNoOtherClub)
{
    AddClub(m_source.main.db(), 1, QStringLiteral("001"), QStringLiteral("Am Teich"), 1, 5);
    const RecordData members = sourceMembers();
    Installation target;
    AddClub(target.main.db(), 1, QStringLiteral("001"), QStringLiteral("Am Teich"), 101, 3);
    AddClub(target.main.db(), 2, QStringLiteral("002"), QStringLiteral("Sonnenhang"), 201, 7);
    const QStringList before = Members(target.main.db());
    const PackagePosition everyClub{1, QString(), QStringLiteral("T_MITGL"), QStringLiteral("Mitglieder"),
                                    QStringLiteral("select * from T_MITGL"), {}, false};

    // A package of an earlier version (no origin entry): its rows are club 1's only.
    const QString old = test::HandMadePackage(m_folder.path(), {everyClub}, {{QStringLiteral("T_MITGL"), members}});
    EXPECT_EQ(importInto(target, old),
              QStringLiteral("Das Paket würde Daten des Vereins 002 (Sonnenhang) löschen, ohne Daten dieses Vereins zu "
                             "enthalten (Mitglieder: 7).\nEs wurde nichts geändert."));
    EXPECT_EQ(Members(target.main.db()), before);

    // The same with an origin entry naming club 1: refused before anything is asked.
    addOrigin(old, {{1, QStringLiteral("001"), QStringLiteral("Am Teich")}});
    EXPECT_EQ(importInto(target, old), QStringLiteral("Das Paket würde Daten des Vereins 002 (Sonnenhang) löschen, den es "
                                                      "nicht enthält (Mitglieder: 7).\nEs wurde nichts geändert."));
    EXPECT_EQ(Members(target.main.db()), before);

    // A receiver of club 1 alone takes the package of an earlier version.
    Installation single;
    AddClub(single.main.db(), 1, QStringLiteral("001"), QStringLiteral("Am Teich"), 101, 3);
    const QString again = test::HandMadePackage(m_folder.path(), {everyClub}, {{QStringLiteral("T_MITGL"), members}});
    EXPECT_EQ(importInto(single, again), QString());
    EXPECT_EQ(Members(single.main.db()), Members(m_source.main.db()));
}

// An origin entry that names club 1 while its rows are club 2's is refused.
TEST_F(PackageClubs, RowsOfAClubTheOriginDoesNotNameAreRefused)
{
    AddClub(m_source.main.db(), 2, QStringLiteral("002"), QStringLiteral("Sonnenhang"), 1, 4);
    const RecordData members = sourceMembers();
    Installation target;
    AddClub(target.main.db(), 2, QStringLiteral("002"), QStringLiteral("Sonnenhang"), 201, 0);
    const QString archive = test::HandMadePackage(
        m_folder.path(),
        {{1, QString(), QStringLiteral("T_MITGL"), {}, QStringLiteral("select * from T_MITGL where ID_VE = 2"), {}, false}},
        {{QStringLiteral("T_MITGL"), members}});
    addOrigin(archive, {{1, QStringLiteral("001"), QStringLiteral("Am Teich")}});
    EXPECT_EQ(importInto(target, archive), QStringLiteral("Das Paket enthält Daten des Vereins 002 (Sonnenhang), den seine "
                                                          "Angaben nicht nennen (T_MITGL: 4).\nEs wurde nichts geändert."));
    EXPECT_EQ(Members(target.main.db()), QStringList());
}

// A package written before the origin entry existed imports after the same question, which
// says that the package tells nothing of its origin.
TEST_F(PackageClubs, APackageWithoutTheOriginEntryImportsAfterTheQuestion)
{
    const QString archive = exportSourceClub({}, QStringLiteral("001"), QStringLiteral("Am Teich"), 5);
    std::vector<test::PackageEntry> entries = test::ZipEntries(archive);
    ASSERT_EQ(entries.back().name, QStringLiteral("1_PAKETINFO.xml"));
    entries.pop_back();
    test::WriteZip(archive, entries);
    Installation target;
    AddClub(target.main.db(), 1, QStringLiteral("001"), QStringLiteral("Am Teich"), 101, 2);

    PackageReview review;
    EXPECT_EQ(importInto(target, archive, &review), QString());
    EXPECT_FALSE(review.originKnown);
    EXPECT_EQ(federationQuestion(review), QString());
    EXPECT_EQ(replacedClubsQuestion(review),
              QStringLiteral("Der Import ersetzt die vorhandenen Daten dieser Vereine (Zeilen je Tabelle):\n"
                             "Verein 001 (Am Teich): Verein: 1, Mitglieder: 2\n"
                             "Das Paket enthält keine Angaben zu Verband und Vereinen (vor dieser Programmversion erstellt).\n"
                             "Weiter mit Import?"));
    EXPECT_EQ(Members(target.main.db()), Members(m_source.main.db()));

    // Its club rows still name their club: another club under the same key is refused.
    ExecuteIBSQL(target.main.db(), QStringLiteral("update T_VEREINE set VNR = '009' where ID_VE = 1"));
    EXPECT_TRUE(importInto(target, archive).startsWith(QStringLiteral("Der Verein mit dem Schlüssel 1 hat im Paket die "
                                                                      "Vereinsnummer 001 (Am Teich), in dieser Datenbank die "
                                                                      "Vereinsnummer 009 (Am Teich).")));
}

// Every table of the main database whose rows name a club, a member, a plot, a parcel or an
// invoice is either a club's (its club key expression runs) or listed as the rows of none.
TEST(PackageClubLinks, EveryTableThatNamesAClubOrItsRowsIsClassified)
{
    test::TestDatabase main(test::Template::Main);
    db::Transaction t(main.db(), db::Transaction::Mode::ReadOnly);
    QStringList tables;
    {
        db::Statement select(t, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                               "and RDB$VIEW_BLR is null order by 1"));
        db::ResultSet rows = select.open();
        while (rows.next())
            tables << rows.value(0).toString();
    }
    const QStringList ofNoClub = {QStringLiteral("T_VB_VORSTAND"), QStringLiteral("T_VB_GSTELLE"), QStringLiteral("T_RE_MARK"),
                                  QStringLiteral("T_UEBWLIST")};
    int clubTables = 0;
    for (const QString& table : tables) {
        const TableInfo info = readTableInfo(t, table);
        bool names = false;
        for (const char* column : {"ID_VE", "ID_MG", "ID_PZ", "ID_FL", "ID_RE"})
            names = names || info.column(QString::fromLatin1(column));
        const QString key = clubKeyExpression(t, table, QStringLiteral("X"));
        if (!names || ofNoClub.contains(table)) {
            EXPECT_TRUE(key.isEmpty()) << table.toStdString();
            continue;
        }
        ASSERT_FALSE(key.isEmpty()) << table.toStdString();
        ++clubTables;
        EXPECT_NO_THROW(db::Statement(t, QStringLiteral("select %1 from %2 X").arg(key, quotedIdentifier(table))))
            << table.toStdString() << ": " << key.toStdString();
    }
    EXPECT_GT(clubTables, 30);
}

TEST(PackageClubLinks, ClubNumbersCompareAsTheClubsWriteThem)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {{"001", "1", true},   {"001", "001", true}, {"777", "001", false}, {"0777", "777", true},
                          {"A-1", "a-1", false}, {"", "777", true},   {" 12 ", "12", true},  {"12a", "12", false}};
    for (const Case& c : cases)
        EXPECT_EQ(sameClubNumber(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same) << c.a << " / " << c.b;
}

} // namespace
} // namespace qel
