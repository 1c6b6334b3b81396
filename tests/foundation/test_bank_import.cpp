// The import of the bank code file and the reload of the banks shipped with the program.

#include "TestDatabase.h"

#include "foundation/catalogs/BankFile.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

QString fixture()
{
    return QStringLiteral(QEL_TESTS_SOURCE_DIR "/foundation/data/bankleitzahlen.txt");
}

class BankImport : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(fixture()));
        ASSERT_TRUE(ExecuteIBSQL(db(), "delete from T_BANKEN")); // one bank of our own instead of the shipped list
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, BANK, KURZBEZ, BIC) values (?, ?, ?, ?)",
                                 {"99999999", "Alte Bank", "Alte Bank", "ALTEDEFFXXX"}));
    }

    // The bank table, one text per row, ordered by bank code.
    QStringList banks()
    {
        QStringList rows;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, "select BLZ, BANK, KURZBEZ, BIC, PLZ, ORT, PAN from T_BANKEN order by BLZ");
        db::ResultSet r = s.open();
        while (r.next()) {
            QStringList values;
            for (const Value& v : r.row())
                values << (v.isEmpty() ? QStringLiteral("NULL") : v.toString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    // A main entry of a bank as the Bundesbank writes it.
    static QString goodLine()
    {
        return QStringLiteral("12030000") + "1" + QString("Deutsche Kreditbank Berlin").leftJustified(58) + "10117" +
               QString("Berlin").leftJustified(35) + QString("DKB Berlin").leftJustified(27) + "12345" + "BYLADEM1001" +
               "09000006U000000000";
    }

    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // The fixture with one more line at the end, written as Latin-1.
    QString fixtureWith(const QString& extraLine, const char* name = "blz.txt")
    {
        QFile source(fixture());
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile target(path);
        EXPECT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(source.readAll() + extraLine.toLatin1() + "\r\n");
        return path;
    }

    // The file is refused with a message that begins "Fehler bei: " + `line` and names
    // `reason`, and the bank table stays as it was.
    void expectRefused(const QString& path, const char* line, const char* reason)
    {
        const QStringList before = banks();
        try {
            const BankImportResult result = ImportBankFile(db(), path);
            ADD_FAILURE() << "imported " << result.banks << " banks";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Fehler bei: ") + QString::fromLatin1(line)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(reason))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("nicht geändert")) << e.message().toStdString();
        }
        EXPECT_EQ(banks(), before);
    }

    QTemporaryDir m_dir;
};

const QStringList Imported = {
    "10020890|UniCredit Bank - HypoVereinsbank|UniCredit Bank-HypoVereinbk|HYVEDEMM488|10896|Berlin|22014",
    "37040044|Commerzbank|Commerzbank Köln|COBADEFFXXX|50447|Köln|13020",
    "79090000|Volksbank Vor'm Deich Würzburg eG|VB Vor'm Deich Würzburg|GENODEF1WU1|97070|Würzburg|63016",
    "86050200|Sparkasse Mittelsachsen|Spk Mittelsachsen|SOLADES1MFL|09648|Mittweida|NULL",
};

TEST_F(BankImport, ReplacesTheTableByTheMainEntriesOfTheFile)
{
    QStringList logged;
    const BankImportResult result =
        ImportBankFile(db(), fixture(), [&](int line, const QString& text) { logged << QString::number(line) + text.left(9); });
    EXPECT_EQ(result.lines, 5);
    EXPECT_EQ(result.banks, 4);  // the branch line (flag 2) is skipped
    EXPECT_EQ(banks(), Imported);
    EXPECT_EQ(logged, (QStringList{"1100208901", "2100208902", "3370400441", "4860502001", "5790900001"}));
}

TEST_F(BankImport, ABrokenLineLeavesTheOldBanksAndNamesTheLine)
{
    const QString good = goodLine();
    struct Case {
        const char* name;
        QString line;
        const char* reason;
    };
    const Case cases[] = {
        {"cut short", good.left(120), "zu kurz"},
        {"bank code with a letter", QString(good).replace(3, 1, "O"), "Bankleitzahl"},
        {"columns shifted after the name", QString(good).remove(20, 1), "Postleitzahl"},
        {"postal code not a number", QString(good).replace(67, 5, "1O117"), "Postleitzahl"},
    };
    const QStringList before = banks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ImportBankFile(db(), fixtureWith(c.line));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("Fehler bei: Zeile 6: ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        }
        EXPECT_EQ(banks(), before);
    }
    // The same line whole is fine.
    ImportBankFile(db(), fixtureWith(good));
    EXPECT_EQ(banks().size(), 5);
}

TEST_F(BankImport, ARefusedWriteRollsBackAndShowsTheStatement)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), "create exception E_BANK_TEST 'abgelehnt'"));
    ASSERT_TRUE(ExecuteIBSQL(db(), "create trigger T_BANKEN_TEST for T_BANKEN before insert as begin "
                                   "if (new.BLZ = '86050200') then exception E_BANK_TEST; end"));
    const QStringList before = banks();
    try {
        ImportBankFile(db(), fixture());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(
            "Fehler bei: Zeile 4: execute procedure P_WRITE_BANK('SOLADES1MFL','86050200','Sparkasse Mittelsachsen',"
            "'Spk Mittelsachsen','09648','Mittweida',NULL)"))
            << e.message().toStdString();
    }
    EXPECT_EQ(banks(), before);
}

TEST_F(BankImport, AFileThatCannotBeReadChangesNothing)
{
    EXPECT_THROW(ImportBankFile(db(), m_dir.filePath("fehlt.txt")), Error);
    EXPECT_THROW(ImportBankFile(db(), m_dir.path()), Error);
    EXPECT_EQ(banks().size(), 1);
}

TEST_F(BankImport, AFileWithoutASingleBankOrAWrongBicChangesNothing)
{
    const QString good = goodLine();
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"empty", writeFile("leer.txt", QByteArray()), "keine"},
        {"blank lines only", writeFile("leerzeilen.txt", "\r\n  \r\n"), "keine"},
        {"branch lines only", writeFile("filialen.txt", QString(good).replace(8, 1, "2").toLatin1() + "\r\n"), "keine"},
        {"not a bank code file", writeFile("fremd.txt", "Name;Vorname\r\nMuster;Erika\r\n"), "kein Satz"},
        {"BIC with a blank inside", fixtureWith(QString(good).replace(143, 1, " "), "bic_blank.txt"), "BIC"},
        {"BIC of wrong letters", fixtureWith(QString(good).replace(139, 11, "BYLA-EM1001"), "bic_zeichen.txt"), "BIC"},
        {"BIC cut to seven characters", fixtureWith(QString(good).left(146) + "    " + good.mid(150)), "BIC"},
    };
    const QStringList before = banks();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const BankImportResult result = ImportBankFile(db(), c.path);
            ADD_FAILURE() << "imported " << result.banks << " banks";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.reason))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("nicht geändert")) << e.message().toStdString();
        }
        EXPECT_EQ(banks(), before);
    }
    // A bank without BIC (blank columns) and an eight-character BIC are fine.
    ImportBankFile(db(), fixtureWith(QString(good).replace(139, 11, "           ")));
    EXPECT_EQ(banks().size(), 5);
    ImportBankFile(db(), fixtureWith(QString(good).replace(139, 11, "BYLADEM1   ")));
    EXPECT_EQ(banks().size(), 5);
}

TEST_F(BankImport, ALineThatIsNoRecordRefusesTheWholeFile)
{
    const QString good = goodLine();
    // Random bytes, the same in every run.
    QByteArray noise;
    quint32 state = 4711;
    for (int i = 0; i < 4000; ++i) {
        state = state * 1664525u + 1013904223u;
        noise += char(state >> 24);
    }
    const struct {
        const char* name;
        QString path;
        const char* line;  // the line named, empty where the file as a whole is refused
        const char* reason;
    } cases[] = {
        {"one bank and junk lines", writeFile("muell.txt", good.toLatin1() + "\r\nHallo Welt\r\n" + QByteArray(200, '#') + "\r\n"),
         "Zeile 2: ", "achtstellige"},
        {"junk after the real file", fixtureWith(QStringLiteral("Ende der Datei"), "ende.txt"), "Zeile 6: ", "achtstellige"},
        {"flag neither 1 nor 2", fixtureWith(QString(good).replace(8, 1, "3"), "drei.txt"), "Zeile 6: ", "Spalte 9"},
        {"flag blank", fixtureWith(QString(good).replace(8, 1, " "), "blank.txt"), "Zeile 6: ", "Spalte 9"},
        {"bank code alone", fixtureWith(QStringLiteral("12030000"), "blz_allein.txt"), "Zeile 6: ", "Spalte 9"},
        {"seven digits", fixtureWith(QString(good).replace(7, 1, " "), "sieben.txt"), "Zeile 6: ", "achtstellige"},
        {"a branch line cut short", fixtureWith(QString(good).replace(8, 1, "2").left(40), "filiale.txt"), "Zeile 6: ", "40 Zeichen lang"},
        {"a line longer than a record", fixtureWith(good + "X", "lang.txt"), "Zeile 6: ", "169 Zeichen lang"},
        {"empty", writeFile("leer.txt", QByteArray()), "", "keine"},
        {"random bytes", writeFile("zufall.txt", noise), "Zeile ", "kein Satz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ExecuteIBSQL(db(), "delete from T_BANKEN"));
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, BANK, KURZBEZ, BIC) values (?, ?, ?, ?)",
                                 {"99999999", "Alte Bank", "Alte Bank", "ALTEDEFFXXX"}));
        expectRefused(c.path, c.line, c.reason);
    }
}

// Lines end in CR LF, LF or CR alone, each read as the same lines; where the line breaks are
// lost, or a record is cut short in a CR file, the line is named before anything changes.
TEST_F(BankImport, EveryKindOfLineBreakIsReadAndALineNotOfTheRecordLengthIsNamed)
{
    QFile source(fixture());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray crLf = source.readAll();
    const auto withBreak = [&](const QByteArray& lineBreak) { return QByteArray(crLf).replace("\r\n", lineBreak); };
    for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(lineBreak).toHex().toStdString());
        ASSERT_TRUE(ExecuteIBSQL(db(), "delete from T_BANKEN"));
        QStringList logged;
        const BankImportResult result = ImportBankFile(db(), writeFile("umbruch.txt", withBreak(lineBreak)),
                                                       [&](int line, const QString& text) {
                                                           logged << QString::number(line) + text.left(9) + QString::number(text.size());
                                                       });
        EXPECT_EQ(result.lines, 5);
        EXPECT_EQ(result.banks, 4);
        EXPECT_EQ(banks(), Imported);
        EXPECT_EQ(logged, (QStringList{"1100208901168", "2100208902168", "3370400441168", "4860502001168", "5790900001168"}));
    }

    QByteArray cutInCrFile = withBreak("\r");
    cutInCrFile.remove(168 + 1 + 100, 20);  // the second line (a branch) loses 20 characters
    const struct {
        const char* name;
        QByteArray bytes;
        const char* line;
        const char* reason;
    } cases[] = {
        {"CR file with a line cut short", cutInCrFile, "Zeile 2: ", "148 Zeichen lang; jeder Satz der Bankleitzahlendatei hat 168"},
        {"line breaks lost", withBreak(""), "Zeile 1: ", "840 Zeichen lang"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(writeFile("kaputt.txt", c.bytes), c.line, c.reason);
    }
}

TEST_F(BankImport, AFileWithFewerThanAThousandBanksIsAskedAbout)
{
    const QStringList before = banks();
    QList<int> asked;
    for (const bool yes : {false, true}) {
        try {
            ImportBankFile(db(), fixture(), {}, [&](int n) {
                asked << n;
                return yes;
            });
            EXPECT_TRUE(yes);
        } catch (const Abort&) {
            EXPECT_FALSE(yes);
        }
        EXPECT_EQ(banks(), yes ? Imported : before);
    }
    EXPECT_EQ(asked, (QList<int>{4, 4}));
    EXPECT_TRUE(FewBanksQuestion(4).contains("nur 4 Banken"));

    // A thousand banks are the real file: nothing to ask.
    QByteArray full;
    for (int i = 0; i < FullBankFileBanks; ++i) {
        const QString line = QString::number(10000000 + i) + "1" + QString("Bank %1").arg(i).leftJustified(58) + "10117" +
                             QString("Berlin").leftJustified(35) + QString("Bank %1").arg(i).leftJustified(27) + "12345" +
                             "BYLADEM1001" + "09000006U000000000";
        full += line.toLatin1() + "\r\n";
        full += QString(line).replace(8, 1, "2").toLatin1() + "\r\n";  // a branch of it
    }
    const QString path = writeFile("voll.txt", full);
    asked.clear();
    const BankImportResult result = ImportBankFile(db(), path, {}, [&](int n) {
        asked << n;
        return false;
    });
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(result.banks, FullBankFileBanks);
    EXPECT_EQ(banks().size(), FullBankFileBanks);
}

TEST_F(BankImport, AFileInUtf8KeepsItsUmlautsInEveryColumn)
{
    const QString line = QStringLiteral("79090000") + "1" + QString("Volksbank Würzburg Süd").leftJustified(58) +
                         "97070" + QString("Würzburg-Höchberg").leftJustified(35) + QString("VB Würzb. Süd").leftJustified(27) +
                         "63016" + "GENODEF1WU1" + "09000006U000000000";
    const QString path = m_dir.filePath("utf8.txt");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(line.toUtf8() + "\r\n");
    out.close();
    ImportBankFile(db(), path);
    EXPECT_EQ(banks(), QStringList{"79090000|Volksbank Würzburg Süd|VB Würzb. Süd|GENODEF1WU1|97070|Würzburg-Höchberg|63016"});
}

TEST_F(BankImport, StatementTextQuotesItsValues)
{
    const auto record = parseBankFileLine(QString("79090000") + "1" + QString("Vor'm Deich").leftJustified(58) + "97070" +
                                              QString("Würzburg").leftJustified(35) + QString("VB").leftJustified(27) +
                                              "     " + "GENODEF1WU1",
                                          1);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(bankWriteStatementText(*record),
              "execute procedure P_WRITE_BANK('GENODEF1WU1','79090000','Vor''m Deich','VB','97070','Würzburg',NULL)");
    for (const char* skipped : {"", "   ", "100208902UniCredit"})
        EXPECT_FALSE(parseBankFileLine(QString::fromUtf8(skipped), 1).has_value()) << skipped;
    // No record of the file: neither a main entry nor a branch.
    for (const char* refused : {"10020890 UniCredit", "10020890", "1002089 1UniCredit", "Hallo"})
        EXPECT_THROW(parseBankFileLine(QString::fromUtf8(refused), 1), Error) << refused;
}

TEST_F(BankImport, ResetLoadsTheTemplatesBanksInOneStep)
{
    test::TestDatabase templ;
    ASSERT_TRUE(ExecuteIBSQL(templ.db(), "delete from T_BANKEN")); // a template with one bank
    ASSERT_TRUE(ExecuteIBSQL(templ.db(), "execute procedure P_WRITE_BANK(?, ?, ?, ?, ?, ?, ?)",
                             {"COBADEFFXXX", "37040044", "Commerzbank", "Commerzbank Köln", "50447", "Köln", "13020"}));
    const db::ConnectParams params = templ.db().params();
    EXPECT_EQ(ResetBanksFromTemplate(db(), params), 1);
    EXPECT_EQ(banks(), QStringList{Imported[1]});

    db::ConnectParams missing;
    missing.database = m_dir.filePath("FEHLT.FDB");
    EXPECT_THROW(ResetBanksFromTemplate(db(), missing), Error);
    EXPECT_EQ(banks(), QStringList{Imported[1]});
}

} // namespace
} // namespace qel
