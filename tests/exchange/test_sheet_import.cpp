/*
 * Runs the sheet import end to end against a test database. Fixture sheets are written as
 * delimited text, XLS or XLSX, read back into SheetData, and imported as members, water meters,
 * readings, work hours, plots or clubs, each run inside one UnitOfWork::run transaction. The
 * SheetImport fixture seeds one club with VNR 0815 and twenty plots. It collects every progress
 * line into m_memo and reads tables back as " | "-joined strings, so whole rows compare as text.
 * SheetImportMeters adds two imported members on top. The tests check the sent, notSent and failed
 * counts, the stored rows, the memo lines, and the German messages that refuse a whole file while
 * the database stays as it was.
 */
#include "BiffFixtures.h"
#include "SheetFixtures.h"

#include "exchange/sheetimport/ImportArguments.h"
#include "exchange/sheetimport/SheetImport.h"
#include "exchange/sheets/DelimitedReader.h"
#include "exchange/sheets/ImportFile.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/sql/SqlHelpers.h"

#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QHash>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace qel {
namespace {

using exchange::ImportKind;
using exchange::SheetData;
using test::FixtureCell;
using test::FixtureRow;
using test::FixtureSheet;

// Header of every member sheet built here. sheetRow orders its cells by this list, and tests find
// a cell with kMemberColumns.indexOf, so positions in a FixtureRow follow this order; VNR is
// column 0.
const QStringList kMemberColumns = QStringLiteral(
    "VNR,MNR,ANREDE,NAME,VORNAME,GARTEN_NEU,ATT_NEU,SEIT,STRASSE,PLZ,ORT,GEBDATUM,EINTRITT,TEL_P,TEL_D,TEL_FUNK,FAX,"
    "EMAIL,BERUF,BANK,BLZ,KTO,ZAHLART,STATUS,ARCHIVSATZ,VERHEIRATET,P_ANREDE,P_NAME,P_VORNAME,P_GEBDATUM,H_DATUM,"
    "P_HANDY,HAFTPFLICHTV,UNFALLV,RECHTSSCHUTZV,ZBNR3,ZBEFREIT,ZEITUNG,KREISVORSTND,SOZIALLAGE,AUFNANTRAG,"
    "PACHTVERTRAG,ID_PZ,ID_MG,ID_VE,UGRUPPE,BIC,IBAN,AUSTRITT,AUSTRITTSGRUND,MANDATS_REF,BBEFREIT,P_MITPACHT,"
    "P_EMAIL,KTO_INHABER,PID_MG,F1,F2,F3,F4,ARBBEFREIT,ARBBEFR_TEXT").split(QLatin1Char(','));

// A row of the sheet from the cells named; every other column empty.
FixtureRow sheetRow(const QStringList& columns, const QHash<QString, FixtureCell>& cells)
{
    // Only the given columns are walked, so the row matches the header's order and width. A name
    // in cells that is not among the columns is silently dropped.
    FixtureRow row;
    for (const QString& column : columns)
        row.push_back(cells.value(column, FixtureCell(QString())));
    return row;
}

// Row i carries MNR i and GARTEN_NEU i, so member i is expected to hold garden i, one of the plots
// SetUp creates. Odd rows get Frau and a numeric PLZ 1067.0; even rows get Herr and the text
// "04109". The first test expects the number back as "01067" and the text unchanged. The "|" in
// VORNAME comes back as a line break in the expected rows, and the IBAN's blanks are dropped on
// import.
FixtureSheet memberSheet(int count = 20)
{
    FixtureSheet sheet{QStringLiteral("Mitglieder"), kMemberColumns, {}};
    for (int i = 1; i <= count; ++i) {
        // The first cell VNR "0815" is the VNR of the club SetUp inserts, which is how
        // importMembers finds the club.
        sheet.rows.push_back(sheetRow(kMemberColumns, {
            {QStringLiteral("VNR"), QStringLiteral("0815")},
            {QStringLiteral("MNR"), double(i)},
            {QStringLiteral("ANREDE"), i % 2 ? QStringLiteral("Frau") : QStringLiteral("Herr")},
            {QStringLiteral("NAME"), QStringLiteral("Müßig-Öztürk %1").arg(i)},
            {QStringLiteral("VORNAME"), QStringLiteral("Jörg|Änne")},
            {QStringLiteral("GARTEN_NEU"), double(i)},
            {QStringLiteral("SEIT"), QStringLiteral("-")},
            {QStringLiteral("STRASSE"), QStringLiteral("Gartenstraße %1").arg(i)},
            {QStringLiteral("PLZ"), i % 2 ? FixtureCell(1067.0) : FixtureCell(QStringLiteral("04109"))},
            {QStringLiteral("ORT"), QStringLiteral("Dresden")},
            {QStringLiteral("GEBDATUM"), QDate(1950 + i, 4, 15)},
            {QStringLiteral("EINTRITT"), QDate(2000, 1, i)},
            {QStringLiteral("ZEITUNG"), 0.0},
            {QStringLiteral("UGRUPPE"), QStringLiteral("GARTEN")},
            {QStringLiteral("BIC"), QStringLiteral("BYLADEM1001")},
            {QStringLiteral("IBAN"), QStringLiteral("DE02 1203 0000 0000 2020 51")},
            {QStringLiteral("KTO_INHABER"), QStringLiteral("Jörg Müßig")},
        }));
    }
    return sheet;
}

// Fixture that gives each test a fresh club with plots and helpers to import a sheet, capture the
// memo and read tables back as text.
class SheetImport : public test::DatabaseTest {
protected:
    // The club key has to exist before any plot, because addPlot inserts m_club as each plot's
    // ID_VE.
    void SetUp() override
    {
        // Keys come from the generator procedures the import itself draws from, so later inserted
        // rows cannot collide with these.
        m_club = newKey(QStringLiteral("P_GETNEXT_ID_VE"));
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, '0815', 'KGV Sonnenschein')"),
                     {m_club});
        // Creates gardens "1" to "20"; m_plots[k] holds the key of garden k+1, which is how tests
        // such as readingSheet turn an index into a plot key.
        for (int garden = 1; garden <= 20; ++garden)
            m_plots.push_back(addPlot(QString::number(garden)));
    }

    // Selects the column ID from the given procedure and converts it to int; the result is used as
    // a fresh key.
    int newKey(const QString& procedure)
    {
        return GetIBSQLResult(db(), QStringLiteral("ID"), QStringLiteral("select ID from ") + procedure).toInt();
    }

    // Inserts one plot of m_club with the given garden name and an empty ATT, and returns its
    // drawn key.
    int addPlot(const QString& garden)
    {
        const int plot = newKey(QStringLiteral("P_GETNEXT_ID_PARZ"));
        ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ATT) values (?, ?, ?, '')"),
                     {plot, m_club, garden});
        return plot;
    }

    // Every row of a query, each as its values joined by " | ".
    QStringList rows(const QString& sql, const db::Params& params = {})
    {
        // Reads in its own read transaction, so it sees only what an import has committed. A run
        // that threw leaves nothing visible here.
        return UnitOfWork::read(db(), [&](db::Transaction& t) {
            db::Statement statement(t, sql);
            db::ResultSet result = statement.open(params);
            QStringList lines;
            while (result.next()) {
                QStringList values;
                for (const Value& value : result.row())
                    values.append(value.isEmpty() ? QStringLiteral("NULL") : value.toString());
                lines.append(values.join(QStringLiteral(" | ")));
            }
            return lines;
        });
    }

    // One line per member ordered by MNR, then ID_MG. The last column lists the GARTEN of every
    // plot whose ID_MG is the member's, and it reads NULL for a member with no plot, as member 4
    // of the calc workbook shows.
    QStringList members()
    {
        return rows(QStringLiteral(
            "select MNR, ID_VE, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, GEBDATUM, EINTRITT, STATUS, ARCHIVSATZ, "
            "UGRUPPE, BIC, IBAN, KTO_INHABER, BBEFREIT, P_MITPACHT, ARBBEFREIT, "
            "(select list(P.GARTEN) from T_PARZ P where P.ID_MG = M.ID_MG) from T_MITGL M order by MNR, ID_MG"));
    }

    // The sheet is preselected from the file's base name. For Mitglieder.xlsx, whose sheets run
    // Mitglieder_2019, Mitglieder, Notizen, the twenty expected rows mean the exact name is taken,
    // not the first sheet. A negative index passes an empty sheet name, which is the case for
    // delimited files.
    SheetData read(exchange::ImportFormat format, const QString& file, QChar separator = QLatin1Char(';'))
    {
        const QStringList sheets = exchange::importSheetNames(format, file);
        const int sheet = exchange::preselectedSheet(sheets, exchange::importBaseName(file));
        return exchange::readImportFile(format, file, sheet < 0 ? QString() : sheets[sheet], separator);
    }

    // The club is looked up in the same transaction as the import. If findMemberClub throws,
    // nothing of the run is written; FirstRowChecks relies on this. With archive set, members
    // absent from the file are archived and their plots freed.
    exchange::ImportResult importMembers(const SheetData& data, bool archive = false)
    {
        return UnitOfWork::run(db(), [&](db::Transaction& t) {
            const int club = exchange::findMemberClub(t, data);
            return exchange::importMembers(t, data, club, archive, memo());
        });
    }

    // Runs one non-member import kind in a single transaction, so a refusal rolls back every row
    // before it, as ABadDateInRowThree expects.
    exchange::ImportResult importKind(ImportKind kind, const SheetData& data)
    {
        return UnitOfWork::run(db(), [&](db::Transaction& t) { return exchange::importSheetRows(t, kind, data, memo()); });
    }

    // The German message an import that must be refused stops with; empty when it went through.
    QString refusal(const std::function<void()>& import)
    {
        // Only qel::Error is caught here. Any other exception leaves this helper, which is why the
        // trigger test uses EXPECT_THROW directly. A run that goes through returns an empty
        // string, so comparing it with an expected message fails visibly.
        try {
            import();
        } catch (const Error& error) {
            return error.message();
        }
        return {};
    }
    QString refusal(ImportKind kind, const SheetData& data)
    {
        return refusal([&] { importKind(kind, data); });
    }

    // Every progress line goes into m_memo, and the second part of ImportProgress is left default.
    // Lines pile up across imports within one test, which is why tests clear m_memo before
    // checking a later run.
    exchange::ImportProgress memo()
    {
        return {[this](const QString& line) { m_memo.append(line); }, {}};
    }

    // Encodes the sheet as UTF-8 delimited bytes in memory and reads them straight back with the
    // same separator, with no file in between.
    SheetData delimited(const FixtureSheet& sheet, QChar separator = QLatin1Char(';'))
    {
        return exchange::readDelimitedText(test::delimitedBytes(sheet, separator, test::TextEncoding::Utf8), separator);
    }

    // Files live in a QTemporaryDir owned by the fixture and are removed with it.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    int m_club = 0;
    std::vector<int> m_plots;
    QStringList m_memo;
    // Scratch directory for fixture files; the file name matters for read()'s sheet preselection.
    QTemporaryDir m_dir;
};

// The same twenty members are imported from six encodings and formats into one database; each run
// must report 20 sent, and the table must stay identical after every run.
TEST_F(SheetImport, TheSameMembersFromEveryFormatGiveTheSameRows)
{
    const FixtureSheet sheet = memberSheet();
    // Variants of one sheet: UTF-8 with a byte order mark, UTF-8 with bare "\n" line ends,
    // Windows-1252, and tab-separated text.
    test::writeBytes(path(QStringLiteral("bom.csv")), test::delimitedBytes(sheet, QLatin1Char(';'), test::TextEncoding::Utf8Bom));
    test::writeBytes(path(QStringLiteral("utf8.csv")), test::delimitedBytes(sheet, QLatin1Char(';'), test::TextEncoding::Utf8, QStringLiteral("\n")));
    test::writeBytes(path(QStringLiteral("ansi.csv")), test::delimitedBytes(sheet, QLatin1Char(';'), test::TextEncoding::Windows1252));
    test::writeBytes(path(QStringLiteral("tab.txt")), test::delimitedBytes(sheet, QLatin1Char('\t'), test::TextEncoding::Utf8));
    test::writeXls(path(QStringLiteral("Mitglieder.xls")), {sheet});
    // The XLSX workbook puts a two-row sheet Mitglieder_2019 first and an unrelated sheet last.
    // Taking the wrong sheet would give 2 or 1 rows instead of 20.
    FixtureSheet older = sheet;
    older.name = QStringLiteral("Mitglieder_2019");
    older.rows.resize(2);
    test::writeXlsx(path(QStringLiteral("Mitglieder.xlsx")),
                    {older, sheet, FixtureSheet{QStringLiteral("Notizen"), {QStringLiteral("X")}, {{QStringLiteral("y")}}}}, true);

    struct Source {
        exchange::ImportFormat format;
        QString file;
        QChar separator;
    };
    const Source sources[] = {
        {exchange::ImportFormat::Delimited, QStringLiteral("bom.csv"), QLatin1Char(';')},
        {exchange::ImportFormat::Delimited, QStringLiteral("utf8.csv"), QLatin1Char(';')},
        {exchange::ImportFormat::Delimited, QStringLiteral("ansi.csv"), QLatin1Char(';')},
        {exchange::ImportFormat::Delimited, QStringLiteral("tab.txt"), QLatin1Char('\t')},
        {exchange::ImportFormat::Xls, QStringLiteral("Mitglieder.xls"), QLatin1Char(';')},
        {exchange::ImportFormat::Xlsx, QStringLiteral("Mitglieder.xlsx"), QLatin1Char(';')},
    };
    QStringList first;
    for (const Source& source : sources) {
        // Each file into the same database: the rows are matched by member number, so each
        // import must leave exactly the rows the first one wrote.
        const exchange::ImportResult result = importMembers(read(source.format, path(source.file), source.separator));
        // Every run sends all 20 rows. After the first run these are updates, matched by member
        // number, not new members.
        EXPECT_EQ(result.sent, 20) << source.file;
        EXPECT_EQ(result.failed, 0) << source.file << m_memo.join(QLatin1Char('\n'));
        const QStringList now = members();
        // The first run's table is the reference every later format must reproduce exactly.
        if (first.isEmpty())
            first = now;
        EXPECT_EQ(now, first) << source.file;
    }
    ASSERT_EQ(first.size(), 20);
    // Row 1 shows the conversions: the numeric PLZ 1067 is padded to "01067", the "|" in VORNAME
    // arrives as "\r\n", the IBAN loses its blanks, ARCHIVSATZ is N, and the last column "1" is
    // garden 1 from GARTEN_NEU.
    EXPECT_EQ(first[0], QStringLiteral("1 | %1 | Frau | Müßig-Öztürk 1 | Jörg\r\nÄnne | Gartenstraße 1 | 01067 | Dresden | "
                                       "15.04.1951 | 01.01.2000 | A | N | GARTEN, | BYLADEM1001 | DE02120300000000202051 | "
                                       "Jörg Müßig | N | N | N | 1").arg(m_club));
    // The even row's PLZ was the text "04109" and keeps its leading zero.
    EXPECT_TRUE(first[1].contains(QStringLiteral(" | 04109 | "))) << first[1];
}

// A member sheet as LibreOffice Calc saves it in the old Excel format and in the newer one
// (tests/exchange/data): texts of many scripts, a first name of two lines, postal codes as
// numbers and as texts, dates as date cells and as formula results, a member number and a
// street computed by formulas, a place left empty by ="" (stored empty, as an empty cell is).
// Every row arrives as the spreadsheet showed it, alike from both files.
TEST_F(SheetImport, MembersOfACalcWorkbookArriveAsTheSpreadsheetShowedThem)
{
    // Row 1's first name holds a bare "\n", unlike the "\r\n" of the delimited fixtures. Row 3's
    // empty ORT is stored empty, not NULL, while row 4's missing dates and plot are NULL.
    const QStringList expected{
        QStringLiteral("1 | %1 | Frau | Müßig-Öztürk | Jörg\nÄnne | Gartenstraße 1 | 01067 | Dresden | 15.04.1951 | "
                       "01.01.2000 | A | N | GARTEN, | BYLADEM1001 | DE02120300000000202051 | Jörg Müßig | N | N | N | 1")
            .arg(m_club),
        QStringLiteral("2 | %1 | Herr | Łukasz Şahin | 王 | Am Bächlein 2 | 04109 | Görlitz | 01.05.1960 | 01.03.2010 | "
                       "A | N |  |  |  |  | N | N | N | 2")
            .arg(m_club),
        QStringLiteral("3 | %1 | Frau | Ärger 🌻 | Ilse | Weg 3 | 04109 |  | 31.12.1948 | NULL | A | N |  |  |  |  | N | "
                       "N | N | 3")
            .arg(m_club),
        QStringLiteral("4 | %1 |  | Ende | Otto | Platz 4 | 01067 | Dresden | NULL | NULL | A | N |  |  |  |  | N | N | N | "
                       "NULL")
            .arg(m_club),
    };
    // Both saved workbooks must produce the same four rows; each run overwrites the rows of the
    // run before it.
    for (const auto& [format, file] : {std::pair{exchange::ImportFormat::Xls, "calc_saved.xls"},
                                       std::pair{exchange::ImportFormat::Xlsx, "calc_saved.xlsx"}}) {
        // QEL_TESTS_SOURCE_DIR is a string literal joined at compile time with the data folder;
        // the sheet is named outright instead of being preselected.
        const QString path = QStringLiteral(QEL_TESTS_SOURCE_DIR "/exchange/data/") + QLatin1String(file);
        const exchange::ImportResult result =
            importMembers(exchange::readImportFile(format, path, QStringLiteral("Mitglieder"), QLatin1Char(';')));
        EXPECT_EQ(result.sent, 4) << file;
        EXPECT_EQ(result.failed, 0) << file << m_memo.join(QLatin1Char('\n'));
        EXPECT_EQ(members(), expected) << file;
    }
}

// Shows that SQL-like cell text lands as plain data, and that an ID_MG cell that is not an integer
// fails its row without changing any member.
TEST_F(SheetImport, InjectionIsStoredAsTextAndABadKeyTouchesNothing)
{
    // The name holds the separator of a semicolon file: this one is separated by tabs.
    FixtureSheet sheet = memberSheet(3);
    // A name with a quote, a statement and a comment marker; the test expects it stored verbatim.
    sheet.rows[0][size_t(kMemberColumns.indexOf(QStringLiteral("NAME")))] = QStringLiteral("x'); delete from T_MITGL; --");
    importMembers(delimited(sheet, QLatin1Char('\t')));
    const QStringList before = members();
    ASSERT_EQ(before.size(), 3);
    EXPECT_TRUE(before[0].contains(QStringLiteral(" | x'); delete from T_MITGL; -- | "))) << before[0];

    // Row index 1 is member 2. Its unreadable key makes the whole row fail, so its changed NAME
    // "geändert" must not be stored either.
    sheet.rows[1][size_t(kMemberColumns.indexOf(QStringLiteral("ID_MG")))] = QStringLiteral("1 or 1=1");
    sheet.rows[1][size_t(kMemberColumns.indexOf(QStringLiteral("NAME")))] = QStringLiteral("geändert");
    // Cleared so the memo check below sees only this second run.
    m_memo.clear();
    const exchange::ImportResult result = importMembers(delimited(sheet, QLatin1Char('\t')));
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(members(), before);
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Konvertierungsfehler bei ID_MG 1 or 1=1 (Zeile 3, Spalte ID_MG: "
                                               "„1 or 1=1“ ist keine ganze Zahl)")))
        << m_memo.join(QLatin1Char('\n'));
}

TEST_F(SheetImport, AFailingRowIsListedAndTheOthersArrive)
{
    FixtureSheet sheet = memberSheet(3);
    // 61 characters against NAME's limit of 60. Row index 1 becomes "Zeile 3" in the memo.
    sheet.rows[1][size_t(kMemberColumns.indexOf(QStringLiteral("NAME")))] = QString(61, QLatin1Char('x'));
    const exchange::ImportResult result = importMembers(delimited(sheet));
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(result.failed, 1);
    // Only members 1 and 3 are stored; the failing row leaves no partial member behind.
    EXPECT_EQ(members().size(), 2);
    // A new member has no key yet: its row names it, with the reason.
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Ausführungsfehler bei Zeile 3 (neues Mitglied): Der Wert für das Feld NAME ist zu "
                                               "lang (61 Zeichen, höchstens 60 Zeichen).")))
        << m_memo.join(QLatin1Char('\n'));
}

// A value too long for its field is refused naming the field's own length, however long the
// value; the memo's line of the row names it, and the row of a member who has a key by its key.
TEST_F(SheetImport, AMemberValueTooLongIsNamedWithItsFieldsLength)
{
    // Members 1 to 3 exist first, so the third row below can name member 3 by its ID_MG.
    importMembers(delimited(memberSheet(3)));
    FixtureSheet sheet = memberSheet(3);
    // 40000 characters, which the memo writes with German grouping as "40.000"; the limit quoted
    // is still 60.
    sheet.rows[0][size_t(kMemberColumns.indexOf(QStringLiteral("NAME")))] = QString(40000, QLatin1Char('N'));
    sheet.rows[1][size_t(kMemberColumns.indexOf(QStringLiteral("ARBBEFR_TEXT")))] = QString(200000, QLatin1Char('T'));
    // Key of member 3, written into the third row's ID_MG. The memo then names that row by "ID_MG
    // <key>", while the first two rows carry no ID_MG and are called "neues Mitglied" although
    // their MNR exist.
    const QString member = rows(QStringLiteral("select ID_MG from T_MITGL where MNR = 3")).value(0);
    sheet.rows[2][size_t(kMemberColumns.indexOf(QStringLiteral("ID_MG")))] = member;
    // One character over ARBBEFR_TEXT's 200, so it fails just past the limit.
    sheet.rows[2][size_t(kMemberColumns.indexOf(QStringLiteral("ARBBEFR_TEXT")))] = QString(201, QLatin1Char('T'));
    m_memo.clear();
    const exchange::ImportResult result = importMembers(delimited(sheet));
    EXPECT_EQ(result.failed, 3);
    const QStringList expected{
        QStringLiteral("Ausführungsfehler bei Zeile 2 (neues Mitglied): Der Wert für das Feld NAME ist zu lang (40.000 Zeichen, "
                       "höchstens 60 Zeichen)."),
        QStringLiteral("Ausführungsfehler bei Zeile 3 (neues Mitglied): Der Wert für das Feld ARBBEFR_TEXT ist zu lang "
                       "(200.000 Zeichen, höchstens 200 Zeichen)."),
        QStringLiteral("Ausführungsfehler bei ID_MG %1 (Zeile 4): Der Wert für das Feld ARBBEFR_TEXT ist zu lang (201 Zeichen, "
                       "höchstens 200 Zeichen).").arg(member)};
    for (const QString& line : expected)
        EXPECT_TRUE(m_memo.contains(line)) << line.toStdString() << "\n" << m_memo.join(QLatin1Char('\n')).left(3000).toStdString();
}

// Birth dates written with two-digit years (a spreadsheet's short display) lie in the past;
// another date keeps the window of date input.
TEST_F(SheetImport, ABirthDateWithATwoDigitYearLiesInThePast)
{
    // Two-digit years: a birth date "41" is expected to become 1941 and "99" 1999, both for
    // GEBDATUM and P_GEBDATUM.
    FixtureSheet sheet = memberSheet(2);
    sheet.rows[0][size_t(kMemberColumns.indexOf(QStringLiteral("GEBDATUM")))] = QStringLiteral("02.02.41");
    sheet.rows[0][size_t(kMemberColumns.indexOf(QStringLiteral("P_GEBDATUM")))] = QStringLiteral("31.12.99");
    sheet.rows[1][size_t(kMemberColumns.indexOf(QStringLiteral("GEBDATUM")))] = QStringLiteral("31.12.99");
    // Digits without dots, "020241", are read as day, month, two-digit year and land in 1941 as
    // well.
    sheet.rows[1][size_t(kMemberColumns.indexOf(QStringLiteral("P_GEBDATUM")))] = QStringLiteral("020241");
    // H_DATUM is not a birth date, so its year 30 is expected in the 2000s.
    sheet.rows[1][size_t(kMemberColumns.indexOf(QStringLiteral("H_DATUM")))] = QStringLiteral("01.06.30");
    const exchange::ImportResult result = importMembers(delimited(sheet));
    EXPECT_EQ(result.failed, 0) << m_memo.join(QLatin1Char('\n'));
    EXPECT_EQ(rows(QStringLiteral("select MNR, GEBDATUM, P_GEBDATUM, H_DATUM from T_MITGL order by MNR")),
              (QStringList{QStringLiteral("1 | 02.02.1941 | 31.12.1999 | NULL"),
                           QStringLiteral("2 | 31.12.1999 | 02.02.1941 | 01.06.2030")}));
}

// The file's mandate references are stored as they are; those a bank file would refuse are named.
TEST_F(SheetImport, MandateReferencesAreKeptAndThoseABankFileRefusesAreListed)
{
    FixtureSheet sheet = memberSheet(3);
    // Index of MANDATS_REF; only the first two rows get one, the third stays empty and is stored
    // as an empty string.
    const size_t reference = size_t(kMemberColumns.indexOf(QStringLiteral("MANDATS_REF")));
    sheet.rows[0][reference] = QStringLiteral("MÜSSIG-1");
    // A blank inside the reference is stored and, by the single listed line below, not reported.
    sheet.rows[1][reference] = QStringLiteral("MUESSIG 2");
    importMembers(delimited(sheet));
    EXPECT_EQ(rows(QStringLiteral("select MNR, MANDATS_REF from T_MITGL order by MNR")),
              (QStringList{"1 | MÜSSIG-1", "2 | MUESSIG 2", "3 | "}));
    const QStringList listed = m_memo.filter(QStringLiteral("Mandatsreferenz: "));
    ASSERT_EQ(listed.size(), 1) << m_memo.join(QLatin1Char('\n'));
    // The memo line names member 1 by number, name and first name, with the "|" of VORNAME shown
    // as a blank, and quotes the character that is refused.
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("Mandatsreferenz: Mitglied 1 Müßig-Öztürk 1, Jörg Änne: Die Mandatsreferenz "
                                                    "„MÜSSIG-1“ enthält das Zeichen „Ü“")))
        << listed[0];
}

TEST_F(SheetImport, FirstRowChecksOfTheMembersClub)
{
    struct Case {
        QString vnr;
        QString idVe;
        QString message;
    };
    // Three first rows that cannot find a club: an unknown VNR, a VNR of two quote marks, and an
    // empty VNR with ID_VE 0. Each expects its own message.
    const Case cases[] = {
        {QStringLiteral("4711"), QString(), QStringLiteral("Verein mit VNR 4711 nicht gefunden")},
        {QStringLiteral("''"), QString(), QStringLiteral("Erste Zeile ohne VNR, keine Zuordnung möglich!")},
        {QString(), QStringLiteral("0"), QStringLiteral("Erste Zeile ohne ID_VE, keine Zuordnung möglich!")},
    };
    for (const Case& c : cases) {
        FixtureSheet sheet = memberSheet(1);
        sheet.rows[0][size_t(kMemberColumns.indexOf(QStringLiteral("VNR")))] = c.vnr;
        sheet.rows[0][size_t(kMemberColumns.indexOf(QStringLiteral("ID_VE")))] = c.idVe;
        SheetData data = delimited(sheet);
        // Column 0 is VNR. The two-quote text is put into the read data directly, so the delimited
        // encoding and reader play no part in what the import sees.
        if (c.vnr == QLatin1String("''"))
            data.rows[0].set(0, exchange::SheetCell::ofText(QStringLiteral("''")));
        EXPECT_EQ(refusal([&] { importMembers(data); }), c.message);
    }
    // None of the refused runs stored a member.
    EXPECT_TRUE(members().isEmpty());
}

TEST_F(SheetImport, AMissingColumnIsNamedBeforeAnyRow)
{
    FixtureSheet sheet = memberSheet(2);
    // Only the header name changes; the rows keep their width, so the column is missing by name
    // alone.
    sheet.header[kMemberColumns.indexOf(QStringLiteral("ARBBEFR_TEXT"))] = QStringLiteral("ANDERES");
    EXPECT_EQ(refusal([&] { importMembers(delimited(sheet)); }), QStringLiteral("Spalte ARBBEFR_TEXT fehlt in der Datei"));
    // The check runs before any row, so not even the valid rows arrive.
    EXPECT_TRUE(members().isEmpty());
}

TEST_F(SheetImport, MembersMissingFromTheFileAreArchivedAndTheirPlotsFreed)
{
    // Members 1 to 5 each take the garden of their number, giving five occupied plots.
    importMembers(delimited(memberSheet(5)));
    ASSERT_EQ(rows(QStringLiteral("select count(*) from T_PARZ where ID_MG > 0")), QStringList{QStringLiteral("5")});
    // Each occupied plot gets a garden-house insurance row for the year 2026, so the freeing below
    // can be seen on it.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ_LAUBENVERS (ID_PZ, JAHR) select ID_PZ, 2026 from T_PARZ where ID_MG > 0"));
    FixtureSheet three = memberSheet(3);
    // With archive on, members 4 and 5 are absent from the three-row file.
    importMembers(delimited(three), true);
    EXPECT_EQ(rows(QStringLiteral("select MNR, ARCHIVSATZ from T_MITGL order by MNR")),
              (QStringList{QStringLiteral("1 | N"), QStringLiteral("2 | N"), QStringLiteral("3 | N"), QStringLiteral("4 | J"),
                           QStringLiteral("5 | J")}));
    EXPECT_EQ(rows(QStringLiteral("select GARTEN from T_PARZ where ID_MG > 0 order by 1")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Three open leases remain; the freed plots' leases were given an end.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from T_PARZ_PACHT where ENDE is null")), QStringList{QStringLiteral("3")});
    // Freed plots lose their garden-house insurance, as when the lease book frees a plot.
    EXPECT_EQ(rows(QStringLiteral("select P.GARTEN, L.AKTIVIERT from T_PARZ_LAUBENVERS L join T_PARZ P on P.ID_PZ = L.ID_PZ "
                                  "order by P.GARTEN")),
              (QStringList{QStringLiteral("1 | J"), QStringLiteral("2 | J"), QStringLiteral("3 | J"), QStringLiteral("4 | N"),
                           QStringLiteral("5 | N")}));
}

// A member whose row the run could not store is in the file all the same: it keeps its archive
// flag and its plot, whether the database refused the row or a cell could not be read.
TEST_F(SheetImport, AMemberWhoseRowFailsIsNotTakenForMissing)
{
    importMembers(delimited(memberSheet(5)));
    // Member 5 is archived beforehand, to show that a failing row keeps the flag it had.
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set ARCHIVSATZ = 'J' where MNR = 5"));
    FixtureSheet sheet = memberSheet(5);
    // Row index 3 is member 4: a name the database refuses.
    sheet.rows[3][size_t(kMemberColumns.indexOf(QStringLiteral("NAME")))] = QString(61, QLatin1Char('x'));
    // Member 5 gets an impossible date, a cell that cannot be read.
    sheet.rows[4][size_t(kMemberColumns.indexOf(QStringLiteral("GEBDATUM")))] = QStringLiteral("31.02.1955");
    // Erasing after the edits keeps the indexes above pointing at members 4 and 5.
    sheet.rows.erase(sheet.rows.begin() + 2);  // member 3 is missing
    // Members 1 and 2 are sent; members 4 and 5 fail; only member 3 counts as missing and is
    // archived.
    const exchange::ImportResult result = importMembers(delimited(sheet), true);
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(result.failed, 2);
    EXPECT_EQ(rows(QStringLiteral("select MNR, ARCHIVSATZ from T_MITGL order by MNR")),
              (QStringList{QStringLiteral("1 | N"), QStringLiteral("2 | N"), QStringLiteral("3 | J"), QStringLiteral("4 | N"),
                           QStringLiteral("5 | J")}));
    // Only member 3's plot is freed; the plots of the failing members 4 and 5 stay held.
    EXPECT_EQ(rows(QStringLiteral("select GARTEN from T_PARZ where ID_MG > 0 order by 1")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from T_PARZ_PACHT where ENDE is null")), QStringList{QStringLiteral("4")});
}

TEST_F(SheetImport, AFailureWhileFreeingPlotsLeavesMembersAndPlotsAsTheyWere)
{
    importMembers(delimited(memberSheet(5)));
    const QStringList membersBefore = members();
    const QStringList plotsBefore = rows(QStringLiteral("select ID_PZ, ID_MG from T_PARZ order by ID_PZ"));
    // The exception and trigger make any update that sets a plot's ID_MG to 0 fail, which happens
    // only while plots are being freed.
    ExecuteIBSQL(db(), QStringLiteral("create exception E_TEST_FREI 'Freigabe gesperrt'"));
    ExecuteIBSQL(db(), QStringLiteral("create trigger T_TEST_FREI for T_PARZ before update as begin "
                                      "if (new.ID_MG = 0) then exception E_TEST_FREI; end"));
    // The archive run for three members throws while freeing plots 4 and 5.
    EXPECT_THROW(importMembers(delimited(memberSheet(3)), true), std::exception);
    // Members 1 to 3 were updated earlier in the same run, yet the table matches the snapshot, so
    // the member rows and the freeing are rolled back together.
    EXPECT_EQ(members(), membersBefore);
    EXPECT_EQ(rows(QStringLiteral("select ID_PZ, ID_MG from T_PARZ order by ID_PZ")), plotsBefore);
}

// Meters, readings and work hours of two plots of one member.
class SheetImportMeters : public SheetImport {
protected:
    // Two members take gardens 1 and 2, so m_plots[0] and m_plots[1] have tenants for the meter
    // imports.
    void SetUp() override
    {
        SheetImport::SetUp();
        importMembers(delimited(memberSheet(2)));
        m_member = GetIBSQLResult(db(), QStringLiteral("ID_MG"), QStringLiteral("select ID_MG from T_MITGL where MNR = 1")).toInt();
    }

    // Three meters. The second row has no ID_PZ and is expected on m_plots[0], carried from the
    // row above. ZNUMMER is stored without its "z_" prefix. A missing AKTIV becomes J, a missing
    // GUTHABEN 0, and an empty EICHJAHR NULL.
    FixtureSheet meterSheet()
    {
        const QStringList columns{QStringLiteral("ID_PZ"), QStringLiteral("ZNUMMER"), QStringLiteral("AKTIV"), QStringLiteral("DATUM"),
                                  QStringLiteral("ANFSTAND"), QStringLiteral("INFO"), QStringLiteral("GUTHABEN"),
                                  QStringLiteral("EICHJAHR"), QStringLiteral("HERSTELLER"), QStringLiteral("TYPENBEZ"),
                                  QStringLiteral("GUELTIG_BIS")};
        FixtureSheet sheet{QStringLiteral("WASSERZAEHLERDATEN"), columns, {}};
        sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("ID_PZ"), QString::number(m_plots[0])},
                                                {QStringLiteral("ZNUMMER"), QStringLiteral("z_4711")},
                                                {QStringLiteral("AKTIV"), QStringLiteral("J")},
                                                {QStringLiteral("DATUM"), QStringLiteral("01.01.2024")},
                                                {QStringLiteral("ANFSTAND"), QStringLiteral("100,5")},
                                                {QStringLiteral("GUTHABEN"), QStringLiteral("12,34")},
                                                {QStringLiteral("EICHJAHR"), QStringLiteral("2030")}}));
        sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("ZNUMMER"), QStringLiteral("z_4712")},
                                                {QStringLiteral("AKTIV"), QStringLiteral("N")},
                                                {QStringLiteral("DATUM"), QStringLiteral("01.01.2024")},
                                                {QStringLiteral("ANFSTAND"), QStringLiteral("0")},
                                                {QStringLiteral("EICHJAHR"), QStringLiteral("")}}));
        sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("ID_PZ"), QString::number(m_plots[1])},
                                                {QStringLiteral("ZNUMMER"), QStringLiteral("z_0815")},
                                                {QStringLiteral("DATUM"), QStringLiteral("02.01.2024")},
                                                {QStringLiteral("ANFSTAND"), QStringLiteral("7")},
                                                {QStringLiteral("EICHJAHR"), QStringLiteral("2031")}}));
        return sheet;
    }

    // Each entry is six strings in the order given by the comment in the loop. The plot index is
    // turned into a key through m_plots, and an empty index leaves ID_PZ empty so the plot is
    // carried forward.
    FixtureSheet readingSheet(const QList<QStringList>& lines)
    {
        const QStringList columns{QStringLiteral("POS_ZABL_W"), QStringLiteral("GARTEN"), QStringLiteral("ZNUMMER"),
                                  QStringLiteral("ALT_DATUM"), QStringLiteral("ALT_STAND"), QStringLiteral("NEU_STAND"),
                                  QStringLiteral("NEU_DATUM"), QStringLiteral("ID_PZ"), QStringLiteral("BEM")};
        FixtureSheet sheet{QStringLiteral("WASSERABLESUNGEN"), columns, {}};
        for (const QStringList& line : lines) {
            // ID_PZ (index of the plot or empty), meter, old reading, new reading, new date, remark
            const QString plot = line[0].isEmpty() ? QString() : QString::number(m_plots[size_t(line[0].toInt())]);
            sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("ID_PZ"), plot}, {QStringLiteral("ZNUMMER"), line[1]},
                                                    {QStringLiteral("ALT_STAND"), line[2]}, {QStringLiteral("NEU_STAND"), line[3]},
                                                    {QStringLiteral("NEU_DATUM"), line[4]}, {QStringLiteral("BEM"), line[5]}}));
        }
        return sheet;
    }

    // Readings ordered by plot, meter and date, so runs can be compared line by line.
    QStringList readings()
    {
        return rows(QStringLiteral("select ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH, BEM from T_PARZ_WZ_ABL "
                                   "order by ID_PZ, ZNUMMER, DATUM"));
    }

    int m_member = 0;
};

TEST_F(SheetImportMeters, MetersCarryThePlotForward)
{
    importKind(ImportKind::WaterMeters, delimited(meterSheet()));
    // ASTAND keeps the decimal comma, giving 100,5. The second meter sits on m_plots[0] although
    // its row named no plot.
    EXPECT_EQ(rows(QStringLiteral("select ID_PZ, ZNUMMER, AKTIV, ANGELEGT, ASTAND, GUTHABEN, EICHJAHR from T_PARZ_WZ order by ZNUMMER")),
              (QStringList{QStringLiteral("%1 | 0815 | J | 02.01.2024 | 7 | 0 | 2031").arg(m_plots[1]),
                           QStringLiteral("%1 | 4711 | J | 01.01.2024 | 100,5 | 12,34 | 2030").arg(m_plots[0]),
                           QStringLiteral("%1 | 4712 | N | 01.01.2024 | 0 | 0 | NULL").arg(m_plots[0])}));
    // Imported again: the same meters.
    importKind(ImportKind::WaterMeters, delimited(meterSheet()));
    // A second run matches the three meters instead of adding them.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from T_PARZ_WZ")), QStringList{QStringLiteral("3")});
    // Water meters touch only T_PARZ_WZ; the T_PARZ_EZ table stays empty.
    EXPECT_TRUE(rows(QStringLiteral("select count(*) from T_PARZ_EZ")) == QStringList{QStringLiteral("0")});
}

TEST_F(SheetImportMeters, ReadingsCarryForwardAreIdempotentAndKeepTheOrder)
{
    // Readings refer to meters, so the meters must be imported first.
    importKind(ImportKind::WaterMeters, delimited(meterSheet()));
    const FixtureSheet sheet = readingSheet({
        {QStringLiteral("0"), QStringLiteral("z_4711"), QStringLiteral("100,5"), QStringLiteral("150,25"), QStringLiteral("01.06.2024"), QStringLiteral("Gartentür|offen")},
        {QString(), QStringLiteral("z_4712"), QStringLiteral("0"), QStringLiteral("0"), QString(), QString()},
        {QStringLiteral("1"), QStringLiteral("z_0815"), QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("01.06.2024"), QString()},
    });
    // Three outcomes from three rows. Meter 4711 goes from 100,5 to 150,25 and is stored. Meter
    // 4712 stays at 0 and is not sent. Meter 0815 falls from 7 to 5, fails, and is listed.
    const exchange::ImportResult result = importKind(ImportKind::WaterReadings, delimited(sheet));
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.notSent, 1);
    EXPECT_EQ(result.failed, 1);
    const QStringList once = readings();
    // The consumption 150,25 − 100,5 = 49,75 is stored, and the remark's "|" arrives as "\r\n".
    EXPECT_EQ(once, QStringList{QStringLiteral("%1 | 4711 | 01.06.2024 | 100,5 | 150,25 | 49,75 | Gartentür\r\noffen")
                                    .arg(m_plots[0])});
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Keine Zählerstandsänderung 4712"))) << m_memo.join(QLatin1Char('\n'));
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Ablesung f. Zähler 0815 vom 01.06.2024 nicht übernommen: der neue Stand 5 "
                                               "liegt unter dem letzten Stand.")))
        << m_memo.join(QLatin1Char('\n'));
    // Imported again: nothing new, and the summary does not count the rows as taken.
    const exchange::ImportResult again = importKind(ImportKind::WaterReadings, delimited(sheet));
    EXPECT_EQ(readings(), once);
    EXPECT_EQ(again.sent, 0);
    // On the second run 4711 counts as already present and 4712 again as unchanged, so two rows
    // are not sent.
    EXPECT_EQ(again.notSent, 2);
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Ablesung f. Zähler 4711 vom 01.06.2024 ist schon vorhanden.")))
        << m_memo.join(QLatin1Char('\n'));
    // An older date than the newest reading is listed, not stored.
    m_memo.clear();
    // The meter named "4711" without its prefix finds the same meter. Its date is older than the
    // newest stored reading, so it is not stored.
    importKind(ImportKind::WaterReadings, delimited(readingSheet({{QStringLiteral("0"), QStringLiteral("4711"), QString(),
                                                                   QStringLiteral("160"), QStringLiteral("01.05.2024"), QString()}})));
    EXPECT_EQ(readings(), once);
    EXPECT_TRUE(m_memo.last().startsWith(QStringLiteral("Ablesung f. Zähler 4711 vom 01.05.2024 nicht übernommen"))) << m_memo.last();
}

TEST_F(SheetImportMeters, ABadDateInRowThreeLeavesNothingImported)
{
    importKind(ImportKind::WaterMeters, delimited(meterSheet()));
    // Rows 1 and 2 are valid; row index 2 has an impossible date and is "Zeile 4" in the message.
    FixtureSheet sheet = readingSheet({
        {QStringLiteral("0"), QStringLiteral("z_4711"), QStringLiteral("100,5"), QStringLiteral("110"), QStringLiteral("01.06.2024"), QString()},
        {QString(), QStringLiteral("z_4712"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("01.06.2024"), QString()},
        {QStringLiteral("1"), QStringLiteral("z_0815"), QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("31.06.2024"), QString()},
        {QString(), QStringLiteral("z_0815"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("01.07.2024"), QString()},
        {QString(), QStringLiteral("z_0815"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("01.08.2024"), QString()},
    });
    EXPECT_EQ(refusal(ImportKind::WaterReadings, delimited(sheet)),
              QStringLiteral("Zeile 4, Spalte NEU_DATUM: 31.06.2024 ist kein gültiges Datum!\n"
                             "Keine Übernahme möglich!"));
    // The valid rows before the bad one are gone as well, because the whole run is refused.
    EXPECT_TRUE(readings().isEmpty());
}

TEST_F(SheetImportMeters, WorkHoursCarryTheMemberForward)
{
    const QStringList columns{QStringLiteral("MNR"), QStringLiteral("NAME"), QStringLiteral("DATUM"), QStringLiteral("STUNDEN"),
                              QStringLiteral("BEMERKUNG"), QStringLiteral("ID_MG")};
    FixtureSheet sheet{QStringLiteral("Pflichtstunden"), columns, {}};
    // Every row has MNR 1; only the first gives ID_MG, and the rows after it carry that member
    // forward.
    const auto add = [&](const QString& member, const QString& date, const QString& hours, const QString& remark) {
        sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("MNR"), QStringLiteral("1")}, {QStringLiteral("ID_MG"), member},
                                                {QStringLiteral("DATUM"), date}, {QStringLiteral("STUNDEN"), hours},
                                                {QStringLiteral("BEMERKUNG"), remark}}));
    };
    add(QString::number(m_member), QStringLiteral("06.04.2024"), QStringLiteral("2,5"), QStringLiteral("Hecke"));
    add(QString(), QStringLiteral("06.04.2024"), QStringLiteral("1"), QStringLiteral("Weg"));
    add(QString(), QStringLiteral("07.04.2024"), QStringLiteral("0"), QString());
    // An exact repeat of the second row; it is not sent, just as the zero-hour row is not.
    add(QString(), QStringLiteral("06.04.2024"), QStringLiteral("1"), QStringLiteral("Weg"));
    const exchange::ImportResult first = importKind(ImportKind::WorkHours, delimited(sheet));
    EXPECT_EQ(first.sent, 2);
    EXPECT_EQ(first.notSent, 2);
    const exchange::ImportResult again = importKind(ImportKind::WorkHours, delimited(sheet));
    // POS numbers the entries of one member on one date, 1 and 2; the repeat did not take a third
    // position.
    EXPECT_EQ(rows(QStringLiteral("select ID_MG, DATUM, POS, STUNDEN, BEMERKUNG from T_MITGL_ARBL order by DATUM, POS")),
              (QStringList{QStringLiteral("%1 | 06.04.2024 | 1 | 2,5 | Hecke").arg(m_member),
                           QStringLiteral("%1 | 06.04.2024 | 2 | 1 | Weg").arg(m_member)}));
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Bei MNR=1 0 Stunden, keine Übernahme")));
    // The repeated row and the second run store nothing, and the summary says so.
    EXPECT_EQ(again.sent, 0);
    // The second run finds all four rows stored already or zero, so none is sent.
    EXPECT_EQ(again.notSent, 4);
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Arbeitsstunden f. ID_MG %1 vom 06.04.2024 (1 Std.) sind schon vorhanden.")
                                    .arg(m_member)))
        << m_memo.join(QLatin1Char('\n'));
}

// A text longer than its field stops the meter, reading, work-hour and plot imports naming the
// row, the file's column it came from and the field's own length, however long the text (here
// 200,000 characters, the last a blank); the memo's line of the row names the same. Nothing of
// the file is imported. A long text for a blob field is stored whole.
TEST_F(SheetImportMeters, ATextTooLongForItsFieldStopsTheImportNamingRowColumnAndLength)
{
    // 199999 letters plus a trailing blank make 200.000 in the messages, so the blank is counted
    // in the length.
    const QString tooLong = QString(199999, QLatin1Char('A')) + QLatin1Char(' ');
    // Builds the expected message for a column and its limit, with the length written as
    // "200.000".
    const auto refused = [](const char* column, int limit) {
        return QStringLiteral("Der Wert für das Feld %1 ist zu lang (200.000 Zeichen, höchstens %2 Zeichen).")
            .arg(QLatin1String(column)).arg(limit);
    };

    FixtureSheet meters = meterSheet();
    // HERSTELLER's limit is 60, and the first data row is "Zeile 2".
    meters.rows.front()[size_t(meters.header.indexOf(QStringLiteral("HERSTELLER")))] = tooLong;
    EXPECT_EQ(refusal(ImportKind::WaterMeters, delimited(meters)), QStringLiteral("Zeile 2: ") + refused("HERSTELLER", 60));
    // The memo names the failing row by its plot key and row, and gives the same reason as the
    // refusal.
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Ausführungsfehler bei ID_PZ %1 (Zeile 2): ").arg(m_plots[0]) + refused("HERSTELLER", 60)))
        << m_memo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from T_PARZ_WZ")), QStringList{QStringLiteral("0")});

    // A clean meter import, needed before readings can refer to meter z_4711.
    importKind(ImportKind::WaterMeters, delimited(meterSheet()));
    const FixtureSheet readings = readingSheet({{QStringLiteral("0"), QStringLiteral("z_4711"), QStringLiteral("100,5"),
                                                 QStringLiteral("110"), QStringLiteral("01.06.2024"), tooLong}});
    EXPECT_EQ(refusal(ImportKind::WaterReadings, delimited(readings)), QStringLiteral("Zeile 2: ") + refused("BEM", 200));
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Ausführungsfehler bei ID_PZ %1 (Zeile 2): ").arg(m_plots[0]) + refused("BEM", 200)))
        << m_memo.join(QLatin1Char('\n')).toStdString();
    // this-> is needed because the local FixtureSheet named readings hides the member function.
    EXPECT_TRUE(this->readings().isEmpty());

    const QStringList columns{QStringLiteral("MNR"), QStringLiteral("DATUM"), QStringLiteral("STUNDEN"),
                              QStringLiteral("BEMERKUNG"), QStringLiteral("ID_MG")};
    FixtureSheet hours{QStringLiteral("Pflichtstunden"), columns, {}};
    hours.rows.push_back(sheetRow(columns, {{QStringLiteral("MNR"), QStringLiteral("1")}, {QStringLiteral("ID_MG"), QString::number(m_member)},
                                            {QStringLiteral("DATUM"), QStringLiteral("06.04.2024")},
                                            {QStringLiteral("STUNDEN"), QStringLiteral("2")}, {QStringLiteral("BEMERKUNG"), tooLong}}));
    EXPECT_EQ(refusal(ImportKind::WorkHours, delimited(hours)), QStringLiteral("Zeile 2: ") + refused("BEMERKUNG", 200));
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Ausführungsfehler bei ID_MG %1 (Zeile 2): ").arg(m_member) + refused("BEMERKUNG", 200)))
        << m_memo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from T_MITGL_ARBL")), QStringList{QStringLiteral("0")});

    // Plots: the location (VARCHAR(100)) refused, the remark (a blob) stored whole; the memo shows
    // each by its beginning and its length as the file holds it.
    const QStringList plotColumns = QStringLiteral("VNR,ID_VE,ID_PZ,GARTEN,LAGE,BEMERKUNG").split(QLatin1Char(','));
    FixtureSheet plots{QStringLiteral("Parzellen"), plotColumns, {}};
    plots.rows.push_back(sheetRow(plotColumns, {{QStringLiteral("VNR"), QStringLiteral("0815")},
                                                {QStringLiteral("ID_VE"), QString::number(m_club)},
                                                {QStringLiteral("ID_PZ"), QString::number(m_plots[2])},
                                                {QStringLiteral("GARTEN"), QStringLiteral("3")},
                                                {QStringLiteral("LAGE"), tooLong}}));
    for (const QString& column : exchange::requiredImportColumns(ImportKind::Plots)) {
        if (!plots.header.contains(column)) {
            plots.header << column;
            plots.rows[0].push_back(QString());
        }
    }
    m_memo.clear();
    // LAGE holds up to 100 characters, and the refusal gives the full 200.000.
    EXPECT_EQ(refusal(ImportKind::Plots, delimited(plots)), QStringLiteral("Zeile 2: ") + refused("LAGE", 100));
    // The memo shows a long value as its first 100 characters, an ellipsis and its length in the
    // file.
    const QString shown = QStringLiteral("LAGE=") + QString(100, QLatin1Char('A')) + QStringLiteral("… (200.000 Zeichen)");
    EXPECT_TRUE(std::any_of(m_memo.begin(), m_memo.end(), [&](const QString& line) { return line.contains(shown); }))
        << m_memo.join(QLatin1Char('\n')).left(2000).toStdString();
    EXPECT_TRUE(m_memo.contains(QStringLiteral("Ausführungsfehler bei ID_PZ %1 (Zeile 2): ").arg(m_plots[2]) + refused("LAGE", 100)))
        << m_memo.join(QLatin1Char('\n')).left(2000).toStdString();
    // The refused run left the plot's LAGE empty or NULL, as before.
    EXPECT_EQ(rows(QStringLiteral("select coalesce(LAGE, '') from T_PARZ where ID_PZ = ?"), {m_plots[2]}), QStringList{QString()});

    plots.rows[0][size_t(plots.header.indexOf(QStringLiteral("LAGE")))] = QStringLiteral("Am Bach");
    // The same long text goes into BEMERKUNG, a blob, which has no length to exceed.
    plots.rows[0][size_t(plots.header.indexOf(QStringLiteral("BEMERKUNG")))] = tooLong;
    m_memo.clear();
    importKind(ImportKind::Plots, delimited(plots));
    EXPECT_TRUE(std::any_of(m_memo.begin(), m_memo.end(), [&](const QString& line) {
        return line.contains(QStringLiteral("BEMERKUNG=") + QString(100, QLatin1Char('A')) + QStringLiteral("… (200.000 Zeichen)"));
    })) << m_memo.join(QLatin1Char('\n')).left(2000).toStdString();
    // Read back in a separate transaction to compare the stored text with the input character for
    // character.
    const QString stored = UnitOfWork::read(db(), [&](db::Transaction& t) {
        db::Statement select(t, QStringLiteral("select BEMERKUNG from T_PARZ where ID_PZ = ?"));
        return select.execute({m_plots[2]})[0].toString();
    });
    // Same length and same content, so nothing was cut, not even the trailing blank.
    EXPECT_EQ(stored.size(), tooLong.size());
    EXPECT_TRUE(stored == tooLong) << "stored whole";
}

// Plot areas written with German digit grouping are read as a German reader reads them; a value
// with more decimals than its field stops the import naming row, column and value, and nothing of
// the file stays.
TEST_F(SheetImport, GroupedNumbersAreReadAsWrittenAndNoneIsRounded)
{
    const QStringList columns = QStringLiteral("VNR,ID_VE,ID_PZ,GARTEN,ATT,ID_FL,ID_MG,MNR,ID_VP,KL,BEREICH,POS_ZABL_W,POS_ZABL_E,"
                                               "FLAECHE,LAGE,BEMERKUNG,ELT,WASSER,LFLAECHE,GSA,GSB,F1,F2,F3,F4")
                                    .split(QLatin1Char(','));
    FixtureSheet sheet{QStringLiteral("Parzellen"), columns, {}};
    // Areas with a dot as thousands grouping: "1.235" is expected as 1235 and "950" as is.
    const QStringList areas{QStringLiteral("1.235"), QStringLiteral("1.000"), QStringLiteral("2.750"), QStringLiteral("950")};
    // Shares mixing both styles: "1.234,56" gives 1234,56; "0.3500" gives 0,35 because the
    // trailing zeros fit two decimals; "12,5" and "12.5" both give 12,5.
    const QStringList shares{QStringLiteral("1.234,56"), QStringLiteral("0.3500"), QStringLiteral("12,5"), QStringLiteral("12.5")};
    for (int i = 0; i < 4; ++i) {
        sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("VNR"), QStringLiteral("0815")},
                                                {QStringLiteral("ID_VE"), QString::number(m_club)},
                                                {QStringLiteral("ID_PZ"), QString::number(m_plots[size_t(i)])},
                                                {QStringLiteral("GARTEN"), QString::number(i + 1)},
                                                {QStringLiteral("FLAECHE"), areas[i]},
                                                {QStringLiteral("LFLAECHE"), shares[i]}}));
    }
    const exchange::ImportResult result = importKind(ImportKind::Plots, delimited(sheet));
    EXPECT_EQ(result.sent, 4) << m_memo.join(QLatin1Char('\n'));
    EXPECT_EQ(rows(QStringLiteral("select FLAECHE, LFLAECHE from T_PARZ where ID_PZ in (?, ?, ?, ?) order by ID_PZ"),
                   {m_plots[0], m_plots[1], m_plots[2], m_plots[3]}),
              (QStringList{QStringLiteral("1235 | 1234,56"), QStringLiteral("1000 | 0,35"), QStringLiteral("2750 | 12,5"),
                           QStringLiteral("950 | 12,5")}));

    // "1.2345" needs four decimals where the field takes two. It is refused as "Zeile 4" rather
    // than rounded.
    sheet.rows[2][size_t(columns.indexOf(QStringLiteral("LFLAECHE")))] = QStringLiteral("1.2345");
    // New areas for every row, so a partial write would show in the check below.
    for (FixtureRow& row : sheet.rows)
        row[size_t(columns.indexOf(QStringLiteral("FLAECHE")))] = QStringLiteral("400");
    EXPECT_EQ(refusal(ImportKind::Plots, delimited(sheet)),
              QStringLiteral("Zeile 4, Spalte LFLAECHE: „1.2345“ hat mehr Nachkommastellen, als das Feld aufnimmt (höchstens 2); "
                             "gerundet wird nicht"));
    // Plot 0 still holds 1235 although its row precedes the failing one, so nothing of the refused
    // file stayed.
    EXPECT_EQ(rows(QStringLiteral("select FLAECHE from T_PARZ where ID_PZ = ?"), {m_plots[0]}), QStringList{QStringLiteral("1235")});
}

// A plot sheet saved by a spreadsheet in the old Excel format whose share is the formula =1/8
// and whose location is a formula giving a text: the saved results are stored.
TEST_F(SheetImport, FormulaResultsOfAnOldExcelFileAreImported)
{
    // Writes a BIFF file cell by cell, with formula cells that carry cached results.
    test::BiffSheetWriter sheet;
    QStringList columns{QStringLiteral("VNR"), QStringLiteral("ID_VE"), QStringLiteral("ID_PZ"), QStringLiteral("GARTEN"),
                        QStringLiteral("GSA"), QStringLiteral("LAGE")};
    // Adds every required plot column the list lacks; their cells stay unwritten.
    for (const QString& column : exchange::requiredImportColumns(ImportKind::Plots)) {
        if (!columns.contains(column))
            columns << column;
    }
    // Row 0 is the header; row 1 holds the one data row.
    for (int c = 0; c < columns.size(); ++c)
        sheet.text(0, c, columns[c]);
    sheet.text(1, 0, QStringLiteral("0815"));
    sheet.number(1, 1, m_club);
    sheet.number(1, 2, m_plots[6]);
    sheet.text(1, 3, QStringLiteral("7"));
    // A number formula whose saved result is 0.125; the import is expected to store that result as
    // 0,125.
    sheet.formulaNumber(1, 4, 0.125);
    sheet.formulaText(1, 5, QStringLiteral("Am Bächlein"));
    const QString file = path(QStringLiteral("Parzellen.xls"));
    // The sheet is named like the file's base name, so read() preselects it.
    sheet.write(file, QStringLiteral("Parzellen"));
    const exchange::ImportResult result = importKind(ImportKind::Plots, read(exchange::ImportFormat::Xls, file));
    EXPECT_EQ(result.sent, 1) << m_memo.join(QLatin1Char('\n'));
    EXPECT_EQ(rows(QStringLiteral("select GSA, LAGE from T_PARZ where ID_PZ = ?"), {m_plots[6]}),
              QStringList{QStringLiteral("0,125 | Am Bächlein")});
}

TEST_F(SheetImport, PlotRowsNeedTheirKeyAndFindTheTenantByNumber)
{
    importMembers(delimited(memberSheet(2)));
    const QStringList columns = QStringLiteral("VNR,ID_VE,ID_PZ,GARTEN,ATT,ID_FL,ID_MG,MNR,ID_VP,KL,BEREICH,POS_ZABL_W,POS_ZABL_E,"
                                               "FLAECHE,LAGE,BEMERKUNG,ELT,WASSER,LFLAECHE,GSA,GSB,F1,F2,F3,F4")
                                    .split(QLatin1Char(','));
    FixtureSheet sheet{QStringLiteral("Parzellen"), columns, {}};
    // The tenant is given by MNR 2 only, with no ID_MG; the check below joins T_MITGL to confirm
    // that member 2 became the tenant.
    sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("VNR"), QStringLiteral("0815")},
                                            {QStringLiteral("ID_VE"), QString::number(m_club)},
                                            {QStringLiteral("ID_PZ"), QString::number(m_plots[4])},
                                            {QStringLiteral("GARTEN"), QStringLiteral("5")},
                                            {QStringLiteral("MNR"), QStringLiteral("2")},
                                            {QStringLiteral("FLAECHE"), QStringLiteral("312,75")},
                                            {QStringLiteral("GSA"), QStringLiteral("12,34")},
                                            {QStringLiteral("LAGE"), QStringLiteral("Am Bächlein")}}));
    importKind(ImportKind::Plots, delimited(sheet));
    EXPECT_EQ(rows(QStringLiteral("select P.FLAECHE, P.GSA, P.LAGE, M.MNR from T_PARZ P join T_MITGL M on M.ID_MG = P.ID_MG "
                                  "where P.ID_PZ = ?"), {m_plots[4]}),
              QStringList{QStringLiteral("312,75 | 12,34 | Am Bächlein | 2")});
    // Empty connection cells are no connection given: NULL, not a blank.
    EXPECT_EQ(rows(QStringLiteral("select iif(ELT is null, 'NULL', ELT), iif(WASSER is null, 'NULL', WASSER) from T_PARZ "
                                  "where ID_PZ = ?"), {m_plots[4]}),
              QStringList{QStringLiteral("NULL | NULL")});
    // A second row without its key stops the run, and the first row goes back too.
    sheet.rows[0][size_t(columns.indexOf(QStringLiteral("FLAECHE")))] = QStringLiteral("400");
    // A copy of the first row whose ID_PZ is cleared. Its refusal as "Zeile 3" rolls back the
    // first row too, so FLAECHE stays 312,75.
    sheet.rows.push_back(sheet.rows[0]);
    sheet.rows[1][size_t(columns.indexOf(QStringLiteral("ID_PZ")))] = QString();
    EXPECT_EQ(refusal(ImportKind::Plots, delimited(sheet)),
              QStringLiteral("Zeile 3: Zeile ohne zuordenbare ID_PZ, keine Übernahme möglich!"));
    EXPECT_EQ(rows(QStringLiteral("select FLAECHE from T_PARZ where ID_PZ = ?"), {m_plots[4]}), QStringList{QStringLiteral("312,75")});
    // A number that names no member stops the run as well: taken as "no tenant" it would end the
    // plot's lease.
    sheet.rows.resize(1);
    sheet.rows[0][size_t(columns.indexOf(QStringLiteral("MNR")))] = QStringLiteral("77");
    EXPECT_EQ(refusal(ImportKind::Plots, delimited(sheet)),
              QStringLiteral("Zeile 2, Spalte MNR: kein Mitglied mit der MNR 77 im Verein!\n"
                             "Keine Übernahme möglich!"));
    EXPECT_EQ(rows(QStringLiteral("select P.FLAECHE, M.MNR from T_PARZ P join T_MITGL M on M.ID_MG = P.ID_MG where P.ID_PZ = ?"),
                   {m_plots[4]}),
              QStringList{QStringLiteral("312,75 | 2")});
}

TEST_F(SheetImport, ClubsAreMatchedByNumberOrCreatedWithADrawnKey)
{
    const QStringList columns = QStringLiteral(
        "ID_VE,VNR,VEREIN,NAME,ZUSATZ,STRASSE,PLZ,ORT,TEL1,TEL2,FAX,EMAIL,INET,BANK,BLZ,BIC,KTO,IBAN,GARTENHEIME,PLAETZE,"
        "GEGRUENDET,STANDORT,FLAECHE_OEFF,FLAECHE_KG,FLAECHE_GES,FLAECHE_A,FLAECHE_B,FLAECHE_C,FLAECHE_S,PARZELLEN,"
        "LEERSTEHEND,VIRTUELL,FLAECHE_LEER,FLAECHE_BELEGT,VREGISTER,REGNR,REGDATUM,RVN_ZEILE1,RANREDE,RNAME,RZUSATZ,"
        "RVORNAME,RSTRASSE,RPLZ,RORT,REMAIL,RID_MG,STEUERNR,FINANZAMT,FSTRASSE,FPLZ,FORT,STPFLICHT,TEXT,F1,F2,F3,F4,F5,"
        "F6,ANLNR,KARTNR,ID_MG1,ZBNR2,RECHTSSCHUTZVERS,VHAFTPFLICHTVERS,KOLLUNFALLVERS,REFORMULAR,MAHNFORMULAR,ZAHLART,"
        "MITFIBU,LA_STEUER_GEM,LA_KG_GEM,WAHLPERIODE,N_WAHLTERMIN,ZAHLUNGSMODUS,GEWERBLICHGENUTZT,SEPA_DATUM,"
        "GLAEUBIGER_ID,MANDATS_REF,UGRUPPE,KL,PREFIX_RE,TX_STEUER_GEM,TX_KG_GEM").split(QLatin1Char(','));
    FixtureSheet sheet{QStringLiteral("Vereine"), columns, {}};
    // VNR 0815 matches the club from SetUp, so this row updates it. The short PLZ "1067" is padded
    // to 01067, and the lower-case IBAN with blanks is stored upper-case without them.
    sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("VNR"), QStringLiteral("0815")},
                                            {QStringLiteral("VEREIN"), QStringLiteral("KGV Sonnenschein e.V.")},
                                            {QStringLiteral("PLZ"), QStringLiteral("1067")},
                                            {QStringLiteral("FLAECHE_GES"), QStringLiteral("12345,67")},
                                            {QStringLiteral("IBAN"), QStringLiteral("de02 1203 0000 0000 2020 51")},
                                            {QStringLiteral("GEGRUENDET"), QStringLiteral("01.05.1921")}}));
    // An impossible founding date makes this row fail, giving failed 1 and no row for 0816.
    sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("VNR"), QStringLiteral("0816")},
                                            {QStringLiteral("VEREIN"), QStringLiteral("KGV Größenwahn")},
                                            {QStringLiteral("GEGRUENDET"), QStringLiteral("30.02.1921")}}));
    // A new VNR creates a club with a drawn key. Its empty PLZ and date are NULL, FLAECHE_GES is 0
    // and the IBAN is empty.
    sheet.rows.push_back(sheetRow(columns, {{QStringLiteral("VNR"), QStringLiteral("0817")},
                                            {QStringLiteral("VEREIN"), QStringLiteral("KGV Übersee")}}));
    const exchange::ImportResult result = importKind(ImportKind::Clubs, delimited(sheet));
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(rows(QStringLiteral("select VNR, VEREIN, PLZ, FLAECHE_GES, IBAN, GEGRUENDET from T_VEREINE order by VNR")),
              (QStringList{QStringLiteral("0815 | KGV Sonnenschein e.V. | 01067 | 12345,67 | DE02120300000000202051 | 01.05.1921"),
                           QStringLiteral("0817 | KGV Übersee | NULL | 0 |  | NULL")}));
    // The matched club kept its key m_club; the update did not create a second row for VNR 0815.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from T_VEREINE where ID_VE = ?"), {m_club}), QStringList{QStringLiteral("1")});
}

} // namespace
} // namespace qel
