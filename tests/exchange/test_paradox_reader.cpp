// The reader of the predecessor's tables on tables written by pxlib's writer: every field kind
// the takeover reads, texts in the old code pages, memos inline, in shared and in own blocks.

#include "ParadoxFixtures.h"
#include "support/FinishedWithin.h"

#include "exchange/takeover/ParadoxBlockChain.h"
#include "exchange/takeover/ParadoxTable.h"
#include "foundation/core/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel::exchange {
namespace {

using test::PxColumn;
using test::PxType;

const QString kLongMemo = QStringLiteral("Bemerkung über die Gärten am Fluß, ") + QString(120, QLatin1Char('x'));
const QString kRichMemo = QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Arial;}} Sch\\'f6ne Gr\\'fc\\'dfe\\par }");

std::vector<PxColumn> mixedColumns()
{
    return {{QStringLiteral("NAME"), PxType::Alpha, 30},  {QStringLiteral("DATUM"), PxType::Date},
            {QStringLiteral("ANZ"), PxType::Short},      {QStringLiteral("MNR"), PxType::Long},
            {QStringLiteral("BETRAG"), PxType::Currency}, {QStringLiteral("FLAECHE"), PxType::Number},
            {QStringLiteral("AKTIV"), PxType::Logical},  {QStringLiteral("TEXT"), PxType::Memo, 20},
            {QStringLiteral("RTEXT"), PxType::FmtMemo, 15}, {QStringLiteral("STAND"), PxType::Timestamp},
            {QStringLiteral("LFD"), PxType::AutoInc}};
}

std::vector<VarArray> mixedRows()
{
    return {
        {QStringLiteral("Müller-Lüdenscheidt"), QDate(2012, 3, 4), 7, qint64(123456), Money::fromCents(1234), 0.1 + 0.2,
         true, kLongMemo, kRichMemo, QDateTime(QDate(2011, 12, 31), QTime(23, 59, 58)), qint64(1)},
        {QStringLiteral("O'Brien"), Value(), Value(), Value(), Money::fromUnits(-5), 1234.5678, false,
         QStringLiteral("kurz"), Value(), Value(), qint64(2)},
        {QStringLiteral("Straße"), QDate(1999, 12, 31), -3, qint64(-1), Value(), Value(), Value(), QString(5000, QLatin1Char('y')),
         Value(), Value(), qint64(3)},
    };
}

class ParadoxReader : public ::testing::TestWithParam<int> {
protected:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

TEST_P(ParadoxReader, ReadsEveryFieldKindInTheTablesCodePage)
{
    const int codePage = GetParam();
    test::WriteParadoxTable(path(QStringLiteral("MIXED.DB")), mixedColumns(), mixedRows(), codePage);

    ParadoxTable table(path(QStringLiteral("MIXED.DB")));
    EXPECT_EQ(table.codePage(), codePage);
    ASSERT_EQ(table.rowCount(), 3);
    QStringList names;
    for (const FieldDef& field : table.fields())
        names << field.name;
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("NAME,DATUM,ANZ,MNR,BETRAG,FLAECHE,AKTIV,TEXT,RTEXT,STAND,LFD"));

    const VarArray first = table.row(0);
    EXPECT_EQ(first[0], Value(QStringLiteral("Müller-Lüdenscheidt")));
    EXPECT_EQ(first[1], Value(QDate(2012, 3, 4)));
    EXPECT_EQ(first[2].toInt(), 7);
    EXPECT_EQ(first[3].toInt64(), 123456);
    EXPECT_EQ(first[4], Value(Money::fromCents(1234)));
    EXPECT_EQ(first[5].type(), Value::Type::Double);
    EXPECT_EQ(first[5].toDouble(), 0.1 + 0.2);
    EXPECT_EQ(first[6], Value(true));
    EXPECT_EQ(first[7], Value(kLongMemo));
    EXPECT_EQ(first[8], Value(kRichMemo));
    EXPECT_EQ(first[9], Value(QDateTime(QDate(2011, 12, 31), QTime(23, 59, 58))));
    EXPECT_EQ(first[10].toInt(), 1);

    const VarArray second = table.row(1);
    EXPECT_EQ(second[0], Value(QStringLiteral("O'Brien")));
    for (int empty : {1, 2, 3, 8, 9})
        EXPECT_TRUE(second[size_t(empty)].isEmpty()) << empty;
    EXPECT_EQ(second[4], Value(Money::fromUnits(-5)));
    EXPECT_EQ(second[6], Value(false));
    EXPECT_EQ(second[7], Value(QStringLiteral("kurz")));

    const VarArray third = table.row(2);
    EXPECT_EQ(third[0], Value(QStringLiteral("Straße")));
    EXPECT_EQ(third[2].toInt(), -3);
    EXPECT_EQ(third[7].toString().size(), 5000);
    EXPECT_TRUE(third[6].isEmpty());
}

INSTANTIATE_TEST_SUITE_P(CodePages, ParadoxReader, ::testing::Values(1252, 850));

// A table of an older format names no code page (0 in its header): its texts are read as
// Windows-1252, umlauts included, and a text as long as its field stays whole.
TEST(ParadoxFiles, ATableWithoutCodePageIsReadAsWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALT.DB"));
    test::WriteParadoxTable(path, {{QStringLiteral("NAME"), PxType::Alpha, 10}},
                            {{QStringLiteral("Größe Mül")}, {QStringLiteral("€€€€€€€€")}}, 1252);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(0x6A));
        ASSERT_EQ(file.read(2), QByteArray("\xe4\x04", 2)) << "the header's code page 1252";
        file.seek(0x6A);
        file.write(QByteArray(2, '\0'));
    }
    ParadoxTable table(path);
    EXPECT_EQ(table.codePage(), 1252);
    EXPECT_EQ(table.row(0).at(0), Value(QStringLiteral("Größe Mül")));
    EXPECT_EQ(table.row(1).at(0), Value(QStringLiteral("€€€€€€€€")));
}

TEST(ParadoxFiles, TablesAreFoundWithoutRegardToCase)
{
    QTemporaryDir dir;
    test::WriteParadoxTable(dir.filePath(QStringLiteral("VEREINE.DB")), {{QStringLiteral("VNR"), PxType::Alpha, 10}}, {});
    test::WriteParadoxTable(dir.filePath(QStringLiteral("anrede.db")), {{QStringLiteral("ANREDE"), PxType::Alpha, 10}}, {});
    EXPECT_EQ(QFileInfo(FindTableFile(dir.path(), QStringLiteral("vereine"))).fileName(), QStringLiteral("VEREINE.DB"));
    EXPECT_EQ(QFileInfo(FindTableFile(dir.path(), QStringLiteral("VEREINE.DB"))).fileName(), QStringLiteral("VEREINE.DB"));
    EXPECT_EQ(QFileInfo(FindTableFile(dir.path(), QStringLiteral("ANREDE"))).fileName(), QStringLiteral("anrede.db"));
    EXPECT_TRUE(FindTableFile(dir.path(), QStringLiteral("VPACHT")).isEmpty());
    EXPECT_TRUE(FindTableFile(QString(), QStringLiteral("VPACHT")).isEmpty());
}

TEST(ParadoxFiles, AFileThatIsNoTableIsNamedInTheError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KAPUTT.DB"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kein Paradox");
    file.close();
    try {
        ParadoxTable table(path);
        FAIL() << "no error";
    } catch (const Error& failure) {
        EXPECT_TRUE(failure.message().contains(path)) << failure.message().toStdString();
    }
}

// A table whose header does not fit it is refused whole, before a row is read: a field longer
// than its record, a field of no known type, a file cut short.
TEST(ParadoxFiles, ADamagedTableIsRefusedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("M.DB"));
    std::vector<VarArray> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back({QStringLiteral("Name%1").arg(i), Value(qint64(i))});
    const auto write = [&] {
        test::WriteParadoxTable(path, {{QStringLiteral("NAME"), PxType::Alpha, 10}, {QStringLiteral("NR"), PxType::Long}}, rows);
    };
    const auto refusal = [&]() -> QString {
        try {
            ParadoxTable table(path);
        } catch (const Error& failure) {
            return failure.message();
        }
        return {};
    };
    write();
    EXPECT_EQ(refusal(), QString());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(0x78));
        ASSERT_EQ(file.read(2), QByteArray("\x01\x0a", 2)) << "the first field's type and length";
        file.seek(0x79);
        file.write(QByteArray(1, char(255)));
    }
    EXPECT_EQ(refusal(), QStringLiteral("Die Tabelle %1 ist beschädigt (die Felder sind länger als ein Satz) und kann "
                                        "nicht übernommen werden.").arg(path));
    write();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(0x78);
        file.write(QByteArray(1, char(7)));
    }
    EXPECT_EQ(refusal(), QStringLiteral("Die Tabelle %1 ist beschädigt (das Feld NAME hat den unbekannten Typ 7) und kann "
                                        "nicht übernommen werden.").arg(path));
    write();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.resize(file.size() - 100);
    }
    EXPECT_TRUE(refusal().contains(QStringLiteral("beschädigt"))) << refusal().toStdString();
}

// The library follows the chain of data blocks without bounds: a chain that loops or leaves the
// file is refused before the library reads it, at once, with the header and the blocks
// named. So is a chain that holds other records than the header counts (the library would
// read rows that are not there, or leave rows out without a word).
TEST(ParadoxFiles, ALoopingOrBrokenBlockChainIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KETTE.DB"));
    std::vector<VarArray> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back({QStringLiteral("Name%1").arg(i), Value(qint64(i))});
    // 14-byte records, the header and each of the two data blocks 2,048 bytes long.
    constexpr qint64 block1 = 0x800;
    constexpr qint64 block2 = 0x1000;
    const struct {
        const char* what;
        qint64 at;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"a block that follows itself", block1, QByteArray("\x01\x00", 2),
         "die Kette ihrer Datenblöcke kehrt von Block 1 zu Block 1 zurück"},
        {"two blocks that follow each other", block2, QByteArray("\x01\x00", 2),
         "die Kette ihrer Datenblöcke kehrt von Block 2 zu Block 1 zurück"},
        {"a block followed by one past the file's end", block1, QByteArray("\x63\x00", 2),
         "Block 1 verweist auf Block 99 hinter dem Ende der Datei"},
        {"a first block past the file's end", 0x0E, QByteArray("\x09\x00", 2),
         "ihr Kopf verweist auf Block 9 hinter dem Ende der Datei"},
        {"a previous block past the file's end", block2 + 2, QByteArray("\x50\x00", 2),
         "Block 2 verweist auf Block 80 hinter dem Ende der Datei"},
        {"records reaching past their block", block1 + 4, QByteArray("\x00\x08", 2),
         "Block 1 gibt für seine Sätze 2062 Bytes an, die nicht in den Block passen"},
        {"more records counted than the blocks hold", 0x06, QByteArray("\x2c\x01\x00\x00", 4),
         "ihr Kopf zählt 300 Sätze, ihre Datenblöcke enthalten 200"},
        {"fewer records counted than the blocks hold", 0x06, QByteArray("\x64\x00\x00\x00", 4),
         "ihr Kopf zählt 100 Sätze, ihre Datenblöcke enthalten 200"},
    };
    // The refusal, or the number of rows read.
    const auto open = [path] {
        try {
            ParadoxTable table(path);
            for (int i = 0; i < table.rowCount(); ++i)
                table.row(i);
            return QString::number(table.rowCount());
        } catch (const Error& failure) {
            return failure.message();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteParadoxTable(path, {{QStringLiteral("NAME"), PxType::Alpha, 10}, {QStringLiteral("NR"), PxType::Long}}, rows);
        ASSERT_EQ(QFileInfo(path).size(), 3 * 2048);
        ASSERT_EQ(test::FinishedWithin<QString>(std::chrono::seconds(1), open), QStringLiteral("200"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(c.at));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        const std::optional<QString> refusal = test::FinishedWithin<QString>(std::chrono::seconds(1), open);
        ASSERT_TRUE(refusal.has_value()) << "still reading after a second";
        EXPECT_EQ(*refusal, QStringLiteral("Die Tabelle %1 ist beschädigt (%2) und kann nicht übernommen werden.")
                                .arg(path, QString::fromUtf8(c.why)));
    }
}

// A header that counts more fields than its descriptions can fit in would have the library read
// field descriptions from past the header (seconds long for tens of thousands of them) and name a
// field of whatever bytes it found there: the count is refused before the library is asked, at
// once, with the count named. The header's own count still opens.
TEST(ParadoxFiles, AFieldCountTheHeaderCannotHoldIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FELDER.DB"));
    std::vector<VarArray> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({QStringLiteral("Name%1").arg(i), Value(qint64(i))});
    const auto open = [path] {
        try {
            ParadoxTable table(path);
            return QStringLiteral("%1 Felder, %2 Sätze").arg(table.fields().size()).arg(table.rowCount());
        } catch (const Error& failure) {
            return failure.message();
        }
    };
    const struct {
        quint16 count;
        const char* outcome;  // %1: the path
    } cases[] = {
        {2, "2 Felder, 300 Sätze"},
        {65535, "Die Tabelle %1 ist beschädigt (ihr Kopf nennt 65535 Felder, deren Beschreibungen nicht in seine 2048 "
                "Bytes passen) und kann nicht übernommen werden."},
        {16000, "Die Tabelle %1 ist beschädigt (ihr Kopf nennt 16000 Felder, deren Beschreibungen nicht in seine 2048 "
                "Bytes passen) und kann nicht übernommen werden."},
        {260, "Die Tabelle %1 ist beschädigt (ihr Kopf nennt 260 Felder, deren Beschreibungen nicht in seine 2048 "
              "Bytes passen) und kann nicht übernommen werden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        test::WriteParadoxTable(path, {{QStringLiteral("NAME"), PxType::Alpha, 10}, {QStringLiteral("NR"), PxType::Long}}, rows);
        ASSERT_EQ(QFileInfo(path).size(), 8 * 1024);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(0x21));
            ASSERT_EQ(file.read(2), QByteArray("\x02\x00", 2)) << "the header's own count";
            ASSERT_TRUE(file.seek(0x21));
            const char count[2] = {char(c.count & 0xff), char(c.count >> 8)};
            ASSERT_EQ(file.write(count, 2), 2);
        }
        const QString expected = c.count == 2 ? QString::fromUtf8(c.outcome) : QString::fromUtf8(c.outcome).arg(path);
        // Refused by the check that runs before the library opens the table.
        if (c.count != 2) {
            try {
                CheckParadoxBlockChain(path);
                ADD_FAILURE() << "not refused before the library";
            } catch (const Error& failure) {
                EXPECT_EQ(failure.message(), expected);
            }
        }
        const std::optional<QString> outcome = test::FinishedWithin<QString>(std::chrono::seconds(1), open);
        ASSERT_TRUE(outcome.has_value()) << "still reading after a second";
        EXPECT_EQ(*outcome, expected);
    }
}

// An encrypted table hides its block chain, so it is refused before the library reads it;
// its key stands at 0x5C behind the mark FF00FF00 at 0x25, or at 0x25 in tables before
// version 4. A table the library cannot open is named in German, the library's own words
// after it.
TEST(ParadoxFiles, AnEncryptedTableOrOneTheLibraryCannotOpenIsNamedInGerman)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GEHEIM.DB"));
    const auto refusalAfter = [&](qint64 at, const QByteArray& bytes) {
        test::WriteParadoxTable(path, {{QStringLiteral("NAME"), PxType::Alpha, 10}}, {{QStringLiteral("Maier")}});
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(at);
        file.write(bytes);
        file.close();
        try {
            ParadoxTable table(path);
        } catch (const Error& failure) {
            return failure.message();
        }
        return QString();
    };
    const QString encrypted = QStringLiteral("Die Tabelle %1 ist verschlüsselt (mit einem Kennwort geschützt) oder ihr "
                                             "Kopf ist beschädigt und kann nicht übernommen werden.").arg(path);
    EXPECT_EQ(refusalAfter(0x25, QByteArray("\x00\xff\x00\xff", 4)), QString()) << "the mark alone";
    EXPECT_EQ(refusalAfter(0x5C, QByteArray("\x06\xdd\x7a\xfe", 4)), encrypted);
    EXPECT_EQ(refusalAfter(0x25, QByteArray("\x06\xdd\x7a\xfe", 4)), encrypted);

    const QString unknownVersion = refusalAfter(0x39, QByteArray("\x77", 1));
    EXPECT_TRUE(unknownVersion.startsWith(QStringLiteral("Die Tabelle %1 kann nicht gelesen werden: ihr Kopf beschreibt "
                                                         "keine lesbare Paradox-Tabelle (Meldung der Lesebibliothek: \"")
                                              .arg(path)))
        << unknownVersion.toStdString();
    EXPECT_TRUE(unknownVersion.endsWith(QStringLiteral("\").")));
}

// A memo whose pointer leads nowhere makes its row unreadable, with row and field named; the
// other rows are read as before.
TEST(ParadoxFiles, ABrokenMemoSpoilsOnlyItsRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MEMO.DB"));
    test::WriteParadoxTable(path, {{QStringLiteral("NAME"), PxType::Alpha, 10}, {QStringLiteral("TEXT"), PxType::Memo, 20}},
                            {{QStringLiteral("eins"), kLongMemo}, {QStringLiteral("zwei"), kLongMemo + QStringLiteral("!")}});
    // The memo file loses everything after its first block: the memos' pointers lead nowhere.
    QFile memo(dir.filePath(QStringLiteral("MEMO.MB")));
    ASSERT_TRUE(memo.open(QIODevice::ReadWrite));
    memo.resize(4096);
    memo.close();

    ParadoxTable table(path);
    try {
        table.row(0);
        FAIL() << "no error";
    } catch (const Error& failure) {
        EXPECT_TRUE(failure.message().startsWith(QStringLiteral("Satz 1, Feld TEXT:"))) << failure.message().toStdString();
    }
    EXPECT_THROW(table.row(1), Error);

    // Without the memo file the inline texts still read; the others name the missing file.
    test::WriteParadoxTable(path, {{QStringLiteral("NAME"), PxType::Alpha, 10}, {QStringLiteral("TEXT"), PxType::Memo, 20}},
                            {{QStringLiteral("kurz"), QStringLiteral("klein")}, {QStringLiteral("lang"), kLongMemo}});
    QFile::remove(dir.filePath(QStringLiteral("MEMO.MB")));
    ParadoxTable withoutMemo(path);
    EXPECT_EQ(withoutMemo.row(0)[1], Value(QStringLiteral("klein")));
    EXPECT_THROW(withoutMemo.row(1), Error);
}

} // namespace
} // namespace qel::exchange
