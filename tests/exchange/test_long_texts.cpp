// Texts around the longest string a field holds (32,765 bytes) and the longest the length word
// of a value could carry (65,535), and far beyond, through the sheet import and the package
// import into a short column, a longer one and a blob: stored whole, or refused naming the
// place and the column, never cut and never counted as imported.

#include "PackageFixtures.h"

#include "exchange/packages/PackageImport.h"
#include "exchange/sheetimport/ImportArguments.h"
#include "exchange/sheetimport/SheetImport.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace qel {
namespace {

constexpr qsizetype kMiB = 1024 * 1024;

// One value for a column of the clubs: stored whole, or refused with these lengths.
struct LongText {
    QString column;
    QString value;
    qint64 length = 0;  // 0: stored whole
    qint64 limit = 0;
    bool bytes = true;  // the lengths count bytes (else characters)

    QString refusal() const
    {
        const QLocale german(QLocale::German);
        const QString unit = bytes ? QStringLiteral("Bytes") : QStringLiteral("Zeichen");
        return QStringLiteral("Der Wert für das Feld %1 ist zu lang (%2 %4, höchstens %3 %4).")
            .arg(column, german.toString(length), german.toString(limit), unit);
    }
};

// Each length into VEREIN (60 characters), UGRUPPE (200) and TEXT (a blob); a text the server
// can take (up to 32,765 bytes) is refused by its field, a longer one before it is sent, each
// naming the field's own length in characters.
std::vector<LongText> LongTextCases()
{
    std::vector<LongText> cases;
    for (const qsizetype size : {qsizetype(32765), qsizetype(32766), qsizetype(65535), qsizetype(65536), qsizetype(65541), 50 * kMiB}) {
        const QString text(size, QLatin1Char('A'));
        cases.push_back({QStringLiteral("VEREIN"), text, size, 60, false});
        cases.push_back({QStringLiteral("UGRUPPE"), text, size, 200, false});
        cases.push_back({QStringLiteral("TEXT"), text});
    }
    // Characters are counted, not the bytes they travel as: umlauts take two.
    cases.push_back({QStringLiteral("VEREIN"), QString(60, QChar(u'ü'))});
    cases.push_back({QStringLiteral("VEREIN"), QString(61, QChar(u'ü')), 61, 60, false});
    cases.push_back({QStringLiteral("UGRUPPE"), QString(16383, QChar(u'ü')), 16383, 200, false});
    cases.push_back({QStringLiteral("TEXT"), QString(40000, QChar(u'ü'))});
    return cases;
}

QString StoredClubText(db::Database& database, const QString& column, const QString& number)
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement s(t, QStringLiteral("select %1 from T_VEREINE where VNR = ?").arg(column));
    db::ResultSet rows = s.open({number});
    return rows.next() ? rows.value(0).toString() : QStringLiteral("<keine Zeile>");
}

class SheetImportLongTexts : public test::DatabaseTest {};

TEST_F(SheetImportLongTexts, EachTextIsStoredWholeOrItsRowIsListedNamingRowAndField)
{
    const std::vector<LongText> cases = LongTextCases();
    exchange::SheetData data;
    data.header = QStringList{QStringLiteral("VNR"), QStringLiteral("VEREIN"), QStringLiteral("UGRUPPE"), QStringLiteral("TEXT")};
    // The procedure's other arguments come from columns the file may leave empty.
    for (const exchange::ImportArgument& argument : exchange::importArguments(exchange::ImportKind::Clubs)) {
        if (!data.header.contains(QString::fromLatin1(argument.column)))
            data.header << QString::fromLatin1(argument.column);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        exchange::SheetRow row;
        row.line = int(i) + 2;
        row.set(0, exchange::SheetCell::ofText(QString::number(1000 + i)));
        row.set(int(data.header.indexOf(cases[i].column)), exchange::SheetCell::ofText(cases[i].value));
        data.rows.push_back(std::move(row));
    }
    QStringList memo;
    const exchange::ImportResult result = UnitOfWork::run(db(), [&](db::Transaction& t) {
        return exchange::importSheetRows(t, exchange::ImportKind::Clubs, data, {[&](const QString& line) { memo << line; }, {}});
    });

    int refused = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const LongText& c = cases[i];
        SCOPED_TRACE(QStringLiteral("Zeile %1: %2, %3 Zeichen").arg(i + 2).arg(c.column).arg(c.value.size()).toStdString());
        const QString number = QString::number(1000 + i);
        const QString failure = QStringLiteral("Ausführungsfehler bei ID_VE  (Zeile %1): ").arg(i + 2) + c.refusal();
        if (c.length == 0) {
            EXPECT_TRUE(StoredClubText(db(), c.column, number) == c.value) << "stored whole";
        } else {
            ++refused;
            EXPECT_EQ(StoredClubText(db(), QStringLiteral("VNR"), number), QStringLiteral("<keine Zeile>"));
            EXPECT_TRUE(memo.contains(failure)) << failure.toStdString();
        }
    }
    EXPECT_EQ(result.failed, refused);
    EXPECT_EQ(result.sent, int(cases.size()) - refused);
}

// The memo shows every value of a row sent; one up to its field's length whole, a longer one by
// its first 100 characters and its length, so that a huge cell does not fill memo and protocol.
TEST_F(SheetImportLongTexts, TheMemoShowsAValueWholeUpToItsFieldsLengthElseItsBeginningAndLength)
{
    const QString hundred(100, QLatin1Char('A'));
    const struct {
        const char* column;
        QString value;
        QString shown;  // what the memo line shows after "column="
    } cases[] = {
        {"VEREIN", QString(131073, QLatin1Char('A')), hundred + QStringLiteral("… (131.073 Zeichen)")},
        {"NAME", QString(50 * kMiB, QLatin1Char('A')), hundred + QStringLiteral("… (52.428.800 Zeichen)")},
        {"TEXT", QString(2048, QLatin1Char('x')), QString(2048, QLatin1Char('x'))},
        {"TEXT", QString(2049, QLatin1Char('x')), QString(100, QLatin1Char('x')) + QStringLiteral("… (2.049 Zeichen)")},
        {"VEREIN", QString(60, QChar(u'ü')), QString(60, QChar(u'ü'))},
        {"VEREIN", QString(61, QChar(u'ü')), QString(61, QChar(u'ü')) + QStringLiteral(" (61 Zeichen)")},
        // A character beyond the basic plane counts once and is never split.
        {"VEREIN", QString(99, QLatin1Char('B')) + QString::fromUcs4(U"\U0001F33B").repeated(70),
         QString(99, QLatin1Char('B')) + QString::fromUcs4(U"\U0001F33B") + QStringLiteral("… (169 Zeichen)")},
    };
    exchange::SheetData data;
    for (const exchange::ImportArgument& argument : exchange::importArguments(exchange::ImportKind::Clubs))
        data.header << QString::fromLatin1(argument.column);
    for (size_t i = 0; i < std::size(cases); ++i) {
        exchange::SheetRow row;
        row.line = int(i) + 2;
        row.set(int(data.header.indexOf(QStringLiteral("VNR"))), exchange::SheetCell::ofText(QString::number(2000 + i)));
        row.set(int(data.header.indexOf(QString::fromLatin1(cases[i].column))), exchange::SheetCell::ofText(cases[i].value));
        data.rows.push_back(std::move(row));
    }
    QStringList memo;
    UnitOfWork::run(db(), [&](db::Transaction& t) {
        return exchange::importSheetRows(t, exchange::ImportKind::Clubs, data, {[&](const QString& line) { memo << line; }, {}});
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(QStringLiteral("Zeile %1: %2").arg(i + 2).arg(QString::fromLatin1(cases[i].column)).toStdString());
        const QString line = QStringLiteral("Zeile %1: VNR=%2; %3=").arg(i + 2).arg(2000 + i).arg(QString::fromLatin1(cases[i].column))
                             + cases[i].shown;
        EXPECT_TRUE(memo.contains(line)) << line.left(300).toStdString();
    }
    // Nothing in the memo comes near the long values' size.
    const qsizetype longest = std::max_element(memo.begin(), memo.end(), [](const QString& a, const QString& b) {
                                  return a.size() < b.size();
                              })->size();
    EXPECT_LT(longest, 2100);
}

class PackageImportLongTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ExecuteIBSQL(m_target.main.db(),
                                 QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (4, '104', 'Vorher')")));
        db::Transaction t(m_target.main.db(), db::Transaction::Mode::ReadOnly);
        m_club = readQuery(t, QStringLiteral("select * from T_VEREINE where ID_VE = 4"));
    }

    // Imports the club with the value in the column; the refusal, or empty when it was stored.
    QString import(const LongText& c)
    {
        RecordData club = m_club;
        const auto field = std::find_if(club.fields.begin(), club.fields.end(),
                                        [&](const FieldDef& f) { return f.name == c.column; });
        EXPECT_NE(field, club.fields.end());
        club.rows.front()[size_t(field - club.fields.begin())] = Value(c.value);
        QTemporaryDir folder;
        const QString archive = test::HandMadePackage(
            folder.path(),
            {{1, QString(), QStringLiteral("T_VEREINE"), {}, QStringLiteral("select * from T_VEREINE where ID_VE = 4"), {}, false}},
            {{QStringLiteral("T_VEREINE"), club}});
        try {
            PackageDatabases databases = m_target.databases();
            ImportPackage(databases, OpenPackage(archive), {});
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }

    test::Installation m_target;
    RecordData m_club;
};

TEST_F(PackageImportLongTexts, EachTextIsStoredWholeOrThePackageIsRefusedNamingRowKeyAndColumn)
{
    for (const LongText& c : LongTextCases()) {
        SCOPED_TRACE(QStringLiteral("%1, %2 Zeichen").arg(c.column).arg(c.value.size()).toStdString());
        const QString before = StoredClubText(m_target.main.db(), c.column, QStringLiteral("104"));
        const QString refusal = import(c);
        if (c.length == 0) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_TRUE(StoredClubText(m_target.main.db(), c.column, QStringLiteral("104")) == c.value) << "stored whole";
            continue;
        }
        EXPECT_EQ(refusal, QStringLiteral("Fehler beim Import von „Vereine“, Zeile 1 der Paketdatei (ID_VE = 4): ") + c.refusal()
                               + QStringLiteral("\nEs wurde nichts geändert."));
        EXPECT_TRUE(StoredClubText(m_target.main.db(), c.column, QStringLiteral("104")) == before) << "as it was";
    }
}

} // namespace
} // namespace qel
