/*
 * Exercises the grid export end to end. A fixture builds a three-row record set holding texts with
 * umlauts, separators and quotes, amounts, dates, integers and nulls. It hides one column, swaps
 * two others and wraps the result in an export source named T_MITGL. Each test writes one format
 * with exportToFile into a temporary folder and reads it back with that format's own reader: raw
 * bytes, freexl, libzip with QXmlStreamReader, pdftotext, or the sheetCells helper. Further tests
 * cover atomic replacement of an existing file, creation of missing folders, the shared export
 * folder setting, neutralising formula-like cell texts, and the scoped C number format.
 */
#include "foundation/grid/TableExport.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/util/CNumberFormat.h"

#include "ProcessLocale.h"
#include "Workbooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <freexl.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace qel;

namespace {

// Builds a FieldDef from its four parts; size and scale default to 0, so only text lengths and the
// money scale of 4 need giving.
FieldDef field(const QString& name, Value::Type type, int size = 0, int scale = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.scale = scale;
    return f;
}

class GridExport : public ::testing::Test {
protected:
    // The rows are chosen to stress every writer: a text holding the CSV separator, a text with
    // embedded quotes, umlauts and ß, a negative amount, an amount too large for two decimals, and
    // a row whose date and integer are null.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        RecordData data;
        // BETRAG has scale 4, so Money::fromUnits counts ten-thousandths: fromUnits(-500) is
        // exported as -0,05 and fromUnits(98765432112345) as 9876543211,2345, while
        // fromCents(123456) is 1234,56.
        data.fields = {field("NAME", Value::Type::Text, 40), field("BETRAG", Value::Type::Money, 0, 4),
                       field("DATUM", Value::Type::Date), field("ANZ", Value::Type::Int), field("INTERN", Value::Type::Text, 10)};
        data.rows = {
            {QStringLiteral("Müller; Co"), Money::fromCents(123456), QDate(2024, 12, 31), 1234, QStringLiteral("x")},
            {QStringLiteral("Öztürk \"Ößä\""), Money::fromUnits(-500), QDate(2025, 1, 2), -7, QStringLiteral("y")},
            {QStringLiteral("Weiß"), Money::fromUnits(98765432112345), Value(), Value(), QStringLiteral("z")},
        };
        m_set.open(std::move(data));
        // defaultColumns yields one column per field in field order; the two edits below make the
        // exported order BETRAG, NAME, DATUM, ANZ, which every format test expects.
        std::vector<GridColumnDef> columns = defaultColumns(m_set.fields());
        columns[4].visible = false;  // hidden columns are not exported
        std::swap(columns[0], columns[1]);  // display order counts, not field order
        // The third argument is the table name the SQL format puts after INSERT INTO.
        m_source = makeExportSource(m_set, columns, QStringLiteral("T_MITGL"));
    }
    // All files go into m_dir, which QTemporaryDir removes with its contents when the fixture
    // ends.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    RecordSet m_set;
    ExportSource m_source;
};

// A failed open is recorded with EXPECT rather than ASSERT so the helper can still return; the
// caller then compares an empty byte array and fails there.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

TEST_F(GridExport, DelimitedTextKeepsUmlautsMoneyAndColumns)
{
    // Each case pairs a delimited format with the exact lines expected after the byte order mark.
    // Quoting depends on the separator: the semicolon file quotes "Müller; Co" because it holds a
    // semicolon, the tab file does not. Both quote the value with embedded quotes and double them.
    // Null date and integer give empty fields, and the trailing empty string comes from the CR LF
    // after the last row.
    const struct {
        ExportFormat format;
        QString name;
        QStringList lines;
    } cases[] = {
        {ExportFormat::TextSemicolon, "a.csv",
         {"BETRAG;NAME;DATUM;ANZ", "1234,56;\"Müller; Co\";31.12.2024;1234", "-0,05;\"Öztürk \"\"Ößä\"\"\";02.01.2025;-7",
          "9876543211,2345;Weiß;;", ""}},
        {ExportFormat::TextTab, "a.txt",
         {"BETRAG\tNAME\tDATUM\tANZ", "1234,56\tMüller; Co\t31.12.2024\t1234", "-0,05\t\"Öztürk \"\"Ößä\"\"\"\t02.01.2025\t-7",
          "9876543211,2345\tWeiß\t\t", ""}},
    };
    for (const auto& c : cases) {
        exportToFile(m_source, c.format, path(c.name));
        const QByteArray bytes = readAll(path(c.name));
        // Both delimited formats must start with the UTF-8 byte order mark; mid(3) skips those
        // three bytes before the text is split on CR LF.
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n")), c.lines);
    }
}

TEST_F(GridExport, SqlWritesInsertsAndCommit)
{
    // In the SQL file amounts use a decimal point, dates are quoted dd.MM.yyyy texts, nulls become
    // NULL, and texts sit in single quotes with their double quotes left as they are. Each
    // statement ends with CR LF and the file ends with COMMIT.
    exportToFile(m_source, ExportFormat::Sql, path("a.sql"));
    const QString text = QString::fromUtf8(readAll(path("a.sql")));
    EXPECT_TRUE(text.startsWith("INSERT INTO T_MITGL (BETRAG, NAME, DATUM, ANZ) VALUES (1234.56, 'Müller; Co', '31.12.2024', 1234);\r\n"));
    EXPECT_TRUE(text.contains("VALUES (-0.05, 'Öztürk \"Ößä\"', '02.01.2025', -7);"));
    EXPECT_TRUE(text.contains("VALUES (9876543211.2345, 'Weiß', NULL, NULL);"));
    EXPECT_TRUE(text.endsWith("COMMIT;\r\n"));
}

TEST_F(GridExport, XlsxHoldsTextsNumbersAndDates)
{
    exportToFile(m_source, ExportFormat::Xlsx, path("a.xlsx"));
    // sheetCells maps cell references such as A1 to their text. Column A is BETRAG and column B is
    // NAME because of the swap in SetUp.
    const auto cells = test::sheetCells(path("a.xlsx"));
    EXPECT_EQ(cells.at("A1"), "BETRAG");
    EXPECT_EQ(cells.at("B1"), "NAME");
    EXPECT_EQ(cells.at("B2"), "Müller; Co");
    EXPECT_EQ(cells.at("B3"), "Öztürk \"Ößä\"");
    EXPECT_EQ(cells.at("B4"), "Weiß");
    // Amounts are compared through Money::parse, so the test does not depend on how many decimals
    // the workbook writes for a number.
    EXPECT_EQ(Money::parse(cells.at("A2")), Money::fromCents(123456));
    EXPECT_EQ(Money::parse(cells.at("A3")), Money::fromUnits(-500));
    EXPECT_EQ(Money::parse(cells.at("A4")), Money::fromUnits(98765432112345));
    EXPECT_EQ(cells.at("C2"), "45657");  // 31.12.2024 as a spreadsheet date
    EXPECT_EQ(cells.at("D2"), "1234");
    // E1 is absent because the hidden INTERN column is not written. C4 is absent because the third
    // row's null date produces no cell at all rather than an empty one.
    EXPECT_EQ(cells.count("E1"), 0u);
    EXPECT_EQ(cells.count("C4"), 0u);
}

// The users' German locale makes the C library write "1234,56"; the workbook's numbers keep
// the point the format prescribes.
TEST_F(GridExport, XlsxNumbersKeepTheirPointUnderTheUsersLocale)
{
    // ProcessLocale switches the process to the German locale for its own lifetime. When that
    // locale cannot be set, why() gives the reason and the ASSERT stops the test.
    const test::ProcessLocale german(test::GermanLocale);
    ASSERT_TRUE(german.set()) << german.why();
    exportToFile(m_source, ExportFormat::Xlsx, path("a.xlsx"));
    const auto cells = test::sheetCells(path("a.xlsx"));
    // Under the German locale a C-library conversion would produce 1234,56; the expected 1234.56
    // shows the writer is unaffected.
    EXPECT_EQ(cells.at("A2"), "1234.56");
    EXPECT_EQ(cells.at("A3"), "-0.05");
}

// Number formatting in the C library: the user's decimal comma outside, the point inside, and
// the comma again afterwards.
TEST(CNumberFormat, GivesThePointForItsLifetimeOnly)
{
    // Same locale switch as above; without it the first expectation of a decimal comma could not
    // hold.
    const test::ProcessLocale german(test::GermanLocale);
    ASSERT_TRUE(german.set()) << german.why();
    // The lambda formats afresh at each call, so every expectation sees the locale in force at
    // that moment.
    const auto formatted = [] {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", 1.5);
        return std::string(text);
    };
    EXPECT_EQ(formatted(), "1,50");
    {
        // While numbers exists, snprintf writes a point and strtod reads one; after the closing
        // brace the comma is back.
        const CNumberFormat numbers;
        EXPECT_EQ(formatted(), "1.50");
        EXPECT_EQ(std::strtod("2.25", nullptr), 2.25);
    }
    EXPECT_EQ(formatted(), "1,50");
}

// The old Excel format, read back by a reader of its own: titles and values of the visible
// columns in display order, numbers and dates as numbers.
TEST_F(GridExport, XlsIsABiff8WorkbookWithTitlesAndValues)
{
    // freexl checks the result as an independent reader: one sheet, BIFF version 8, and 4 by 4
    // cells, that is the title row plus three data rows over the four visible columns.
    exportToFile(m_source, ExportFormat::Xls, path("a.xls"));
    const void* handle = nullptr;
    ASSERT_EQ(freexl_open(QFile::encodeName(path("a.xls")).constData(), &handle), FREEXL_OK);
    unsigned int sheets = 0;
    ASSERT_EQ(freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets), FREEXL_OK);
    EXPECT_EQ(sheets, 1u);
    unsigned int version = 0;
    ASSERT_EQ(freexl_get_info(handle, FREEXL_BIFF_VERSION, &version), FREEXL_OK);
    EXPECT_EQ(version, unsigned(FREEXL_BIFF_VER_8));
    ASSERT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short columns = 0;
    ASSERT_EQ(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
    EXPECT_EQ(rows, 4u);
    EXPECT_EQ(columns, 4u);
    // Reads one cell by zero-based row and column. A failing read is recorded but the value is
    // still returned, so later checks report their own mismatch.
    auto cell = [&](unsigned row, unsigned short column) {
        FreeXL_CellValue value;
        EXPECT_EQ(freexl_get_cell_value(handle, row, column, &value), FREEXL_OK);
        return value;
    };
    // Titles and texts may come either as shared strings or as inline text cells; both are
    // accepted, and the row and column are printed on a mismatch.
    auto text = [&](unsigned row, unsigned short column) {
        const FreeXL_CellValue value = cell(row, column);
        EXPECT_TRUE(value.type == FREEXL_CELL_SST_TEXT || value.type == FREEXL_CELL_TEXT) << row << "/" << column;
        return QString::fromUtf8(value.value.text_value);
    };
    EXPECT_EQ(text(0, 0), "BETRAG");
    EXPECT_EQ(text(0, 1), "NAME");
    EXPECT_EQ(text(0, 2), "DATUM");
    EXPECT_EQ(text(0, 3), "ANZ");
    EXPECT_EQ(text(1, 1), "Müller; Co");
    EXPECT_EQ(text(2, 1), "Öztürk \"Ößä\"");
    EXPECT_EQ(text(3, 1), "Weiß");
    // Amounts are read back as doubles, so 1234,56 and -0,05 are compared with EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(cell(1, 0).value.double_value, 1234.56);
    EXPECT_DOUBLE_EQ(cell(2, 0).value.double_value, -0.05);
    // The date is a date cell, which freexl renders as ISO text.
    const FreeXL_CellValue date = cell(1, 2);
    ASSERT_EQ(date.type, FREEXL_CELL_DATE);
    EXPECT_STREQ(date.value.text_value, "2024-12-31");
    // An integer may be stored either as an int cell or as a double, depending on the record the
    // writer picks, so both are accepted for -7.
    const FreeXL_CellValue count = cell(2, 3);
    if (count.type == FREEXL_CELL_INT)
        EXPECT_EQ(count.value.int_value, -7);
    else
        EXPECT_DOUBLE_EQ(count.value.double_value, -7);
    // The null date of the third data row must leave its cell empty.
    EXPECT_EQ(cell(3, 2).type, FREEXL_CELL_NULL);
    freexl_close(handle);
}

// An empty text, a title included, is no cell of the old Excel format: a shared string of no
// characters makes readers of the format (libfreexl among them) refuse the whole workbook.
TEST_F(GridExport, XlsWritesNoCellForAnEmptyText)
{
    // Two text columns with one empty value in each row; the second title is also cleared below,
    // so row 0 tests an empty title.
    RecordData data;
    data.fields = {field("NAME", Value::Type::Text, 40), field("VORNAME", Value::Type::Text, 40)};
    data.rows = {{QStringLiteral("Müller"), QString()}, {QString(), QStringLiteral("Änne")}};
    RecordSet set;
    set.open(std::move(data));
    ExportSource source = makeExportSource(set, defaultColumns(set.fields()), QStringLiteral("T_MITGL"));
    source.columns[1].title.clear();
    exportToFile(source, ExportFormat::Xls, path("leer.xls"));
    const void* handle = nullptr;
    ASSERT_EQ(freexl_open(QFile::encodeName(path("leer.xls")).constData(), &handle), FREEXL_OK);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    const auto type = [&](unsigned row, unsigned short column) {
        FreeXL_CellValue value;
        EXPECT_EQ(freexl_get_cell_value(handle, row, column, &value), FREEXL_OK);
        return value.type;
    };
    // Expected layout: every non-empty text is a shared-string cell, and every empty text or title
    // reads as NULL, that is no cell written.
    EXPECT_EQ(type(0, 0), FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(type(0, 1), FREEXL_CELL_NULL);
    EXPECT_EQ(type(1, 0), FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(type(1, 1), FREEXL_CELL_NULL);
    EXPECT_EQ(type(2, 0), FREEXL_CELL_NULL);
    EXPECT_EQ(type(2, 1), FREEXL_CELL_SST_TEXT);
    freexl_close(handle);
}

TEST_F(GridExport, PdfShowsTheDisplayedTexts)
{
    // pdftotext with -layout writes the page text to standard output (the "-" argument). The test
    // needs that tool on the PATH and allows it 30 seconds.
    exportToFile(m_source, ExportFormat::Pdf, path("a.pdf"));
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("a.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0);
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    for (const char* expected : {"BETRAG", "NAME", "Müller; Co", "Öztürk \"Ößä\"", "Weiß", "1.234,56", "-0,05",
                                 "9.876.543.211,23", "31.12.2024", "1234"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The hidden column's title must not appear anywhere in the text.
    EXPECT_FALSE(text.contains("INTERN"));
}

TEST_F(GridExport, FailedExportLeavesNoHalfFile)
{
    // An existing file with old content is created first, so the test can show a failed write
    // leaves it untouched.
    const QString target = path("alt.csv");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alte Daten");
    }
    // The callback receives the temporary path, writes part of a file there and then throws.
    // writeFileAtomically must pass the Error on, keep the target as it was and remove the partial
    // file.
    EXPECT_THROW(writeFileAtomically(target,
                                     [](const QString& temp) {
                                         QFile f(temp);
                                         f.open(QIODevice::WriteOnly);
                                         f.write("halb");
                                         throw Error(QStringLiteral("Abbruch"));
                                     }),
                 Error);
    EXPECT_EQ(readAll(target), "alte Daten");
    // QDir::Hidden is included so that a leftover temporary file would be listed even if its name
    // starts with a dot.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"alt.csv"});

    // A folder that cannot be made (a file stands in its place): an error naming the file
    // and the reason, nothing written.
    QFile blocker(path("datei"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "datei" is an ordinary file, so a folder of that name cannot be created for this path.
    const QString impossible = path("datei/neu.xlsx");
    try {
        exportToFile(m_source, ExportFormat::Xlsx, impossible);
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message must contain the full target path and the German reason text, and no file
        // may appear at that path.
        EXPECT_TRUE(e.message().contains(impossible)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("lässt sich nicht anlegen")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(impossible));
    // Removing the blocker keeps the later directory listing down to alt.csv.
    QFile::remove(path("datei"));

    // A successful export replaces the old file completely.
    exportToFile(m_source, ExportFormat::TextSemicolon, target);
    EXPECT_TRUE(readAll(target).contains("Weiß"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"alt.csv"});
}

TEST_F(GridExport, AMissingExportFolderIsCreated)
{
    // A fresh home has no export folder: the first export makes it.
    const QString target = path("QEL-Export/Unterordner/MITGL.CSV");
    // Both missing folder levels below the temporary directory are created by exportToFile itself.
    exportToFile(m_source, ExportFormat::TextSemicolon, target);
    EXPECT_TRUE(readAll(target).contains("Weiß"));
}

TEST(ExportFolder, TheSettingIsUsedAndAnEmptyOneGivesAVisibleFolderInTheHome)
{
    // The folder is process-wide state: an explicit path is returned as set, and an empty setting
    // falls back to QEL-Export in the home directory, whose name does not start with a dot. The
    // test ends with the setting empty.
    setSharedExportFolder(QStringLiteral("/srv/daten/exporte"));
    EXPECT_EQ(sharedExportFolder(), "/srv/daten/exporte");
    setSharedExportFolder(QString());
    EXPECT_EQ(sharedExportFolder(), QDir::home().filePath("QEL-Export"));
    EXPECT_FALSE(QFileInfo(sharedExportFolder()).fileName().startsWith('.'));
}

TEST(ExportCells, FormulasAreNeutralizedNumbersStay)
{
    // Texts starting with =, +, - or @ get a leading apostrophe unless the whole text is a number
    // in either notation ("-12,50", "+3", "-1.234,56"). A lone "-" stays as it is, while "--" is
    // not a number and is quoted. An empty text and an = inside a text stay unchanged.
    const struct { const char* text; const char* written; } cases[] = {
        {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"}, {"+49 30 1234", "'+49 30 1234"},
        {"-Rabatt", "'-Rabatt"},  {"@SUM(A1)", "'@SUM(A1)"},       {"-12,50", "-12,50"},
        {"+3", "+3"},             {"-1.234,56", "-1.234,56"},     {"Müller", "Müller"},
        {"", ""},                 {"a=b", "a=b"},                 {"=1", "'=1"},
        {"-", "-"},               {"--", "'--"},
    };
    // The input is printed on failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(neutralizedCell(QString::fromUtf8(c.text)), QString::fromUtf8(c.written)) << c.text;
}

TEST(ExportCells, SpreadsheetCellsQuoteNumberTextsAndFlattenLines)
{
    // Texts that read as numbers (leading zeros, decimal comma or point, signs) are wrapped in
    // single quotes, while mixed text such as "12 Äpfel" is not. Each of CR LF, LF and CR becomes
    // "|", so a trailing newline leaves a trailing "|". Passing false turns the number quoting
    // off.
    EXPECT_EQ(spreadsheetCellText("00123"), "'00123'");
    EXPECT_EQ(spreadsheetCellText("12,50"), "'12,50'");
    EXPECT_EQ(spreadsheetCellText("-3.5"), "'-3.5'");
    EXPECT_EQ(spreadsheetCellText("12 Äpfel"), "12 Äpfel");
    EXPECT_EQ(spreadsheetCellText("Zeile 1\r\nZeile 2\n"), "Zeile 1|Zeile 2|");
    EXPECT_EQ(spreadsheetCellText("0815", false), "0815");
}

TEST_F(GridExport, FormulaTextsAreNeutralizedInTextFiles)
{
    RecordData data;
    data.fields = {field("NAME", Value::Type::Text, 40), field("BETRAG", Value::Type::Money, 0, 4)};
    // The first NAME is a formula-like text containing the separator characters of other formats;
    // the second is a number-like text, and the second row's amount is null.
    data.rows = {{QStringLiteral("=cmd|' /C calc'!A0"), Money::fromCents(-1250)}, {QStringLiteral("-12,50"), Value()}};
    RecordSet set;
    set.open(std::move(data));
    // Without a table name argument, makeExportSource is used only for its columns here.
    const ExportSource source = makeExportSource(set, defaultColumns(set.fields()));
    exportToFile(source, ExportFormat::TextSemicolon, path("f.csv"));
    const QStringList lines = QString::fromUtf8(readAll(path("f.csv")).mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    // The formula text gets its apostrophe. The amount -1250 cents is written as -12,50 without
    // one, because it is a number.
    EXPECT_EQ(lines[1], "'=cmd|' /C calc'!A0;-12,50");
    // A number-like text stays unquoted, and the null amount leaves an empty last field.
    EXPECT_EQ(lines[2], "-12,50;");
}

// One file of a zip archive.
QByteArray zipEntry(zip_t* archive, const char* name)
{
    // The entry's uncompressed size from zip_stat sizes the buffer. A missing entry, a failed open
    // or a short read all give an empty array, the same as an empty entry.
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) != 0)
        return {};
    zip_file_t* f = zip_fopen(archive, name, 0);
    if (!f)
        return {};
    QByteArray data(qsizetype(st.size), '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    return n == zip_int64_t(st.size) ? data : QByteArray();
}

TEST_F(GridExport, OpenDocumentIsAZipWithMimetypeFirstAndTheRowsInContentXml)
{
    // An OpenDocument spreadsheet must start with an uncompressed mimetype entry.
    exportToFile(m_source, ExportFormat::Ods, path("a.ods"));
    const QByteArray bytes = readAll(path("a.ods"));
    // Programs recognise the format by the stored mimetype at the start of the file.
    EXPECT_EQ(bytes.mid(30, 8), "mimetype");
    EXPECT_EQ(bytes.mid(38, 46), "application/vnd.oasis.opendocument.spreadsheet");

    int error = 0;
    // ZIP_CHECKCONS makes libzip verify the archive's consistency on open, so a malformed central
    // directory fails here.
    zip_t* archive = zip_open(QFile::encodeName(path("a.ods")).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << "error " << error;
    EXPECT_STREQ(zip_get_name(archive, 0, 0), "mimetype");
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(archive, 0, 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
    EXPECT_FALSE(zipEntry(archive, "META-INF/manifest.xml").isEmpty());
    const QByteArray content = zipEntry(archive, "content.xml");
    zip_close(archive);

    QXmlStreamReader xml(content);
    QList<QStringList> rows;
    QList<QStringList> values;
    // Each table-row opens a new list. For each table-cell the displayed text goes into rows and
    // the typed value into values. Only one of office:value and office:date-value is present per
    // cell, so concatenating them yields whichever is set.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"table-row") {
            rows.append(QStringList());
            values.append(QStringList());
        } else if (xml.isStartElement() && xml.name() == u"table-cell") {
            const auto a = xml.attributes();
            values.last() << (a.value("office:value").toString() + a.value("office:date-value").toString());
            // IncludeChildElements collects the text of the cell's text:p children.
            rows.last() << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"BETRAG", "NAME", "DATUM", "ANZ"}));
    EXPECT_EQ(rows[1][1], "Müller; Co");
    EXPECT_EQ(rows[2][1], "Öztürk \"Ößä\"");
    // The amount keeps its four decimals as a number value, the date is an ISO date value and the
    // integer is plain.
    EXPECT_EQ(values[1][0], "1234.5600") << "amounts are numbers";
    EXPECT_EQ(values[1][2], "2024-12-31") << "dates are dates";
    EXPECT_EQ(values[2][3], "-7");
    // The null date in the second data row still occupies a cell, but with no text.
    EXPECT_EQ(rows[3][2], "") << "no date is an empty cell";
}

// A value of several lines (stored with CR LF, or LF or CR alone) is one paragraph per line
// in the OpenDocument file, as spreadsheet programs show line breaks; no CR is left.
TEST_F(GridExport, OpenDocumentWritesEachLineOfAValueAsAParagraph)
{
    RecordData data;
    data.fields = {field("BEM", Value::Type::Text, 200)};
    // The same two lines stored with CR LF, with LF and with CR, plus a single-line value for
    // comparison.
    data.rows = {{QStringLiteral("Zeile eins\r\nZeile zwei")}, {QStringLiteral("Zeile eins\nZeile zwei")},
                 {QStringLiteral("Zeile eins\rZeile zwei")}, {QStringLiteral("eine Zeile")}};
    RecordSet set;
    set.open(std::move(data));
    exportToFile(makeExportSource(set, defaultColumns(set.fields())), ExportFormat::Ods, path("lines.ods"));
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path("lines.ods")).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr) << "error " << error;
    const QByteArray content = zipEntry(archive, "content.xml");
    zip_close(archive);
    // A CR must be gone both as a raw byte and as the character reference an XML writer would emit
    // for it.
    EXPECT_FALSE(content.contains('\r'));
    EXPECT_FALSE(content.contains("&#13;"));

    QXmlStreamReader xml(content);
    // A new list starts at every table-cell; each following p element is added to the latest cell.
    QList<QStringList> cells; // the paragraphs of each cell
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"table-cell")
            cells.append(QStringList());
        else if (xml.isStartElement() && xml.name() == u"p")
            cells.last() << xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // One column, so five cells: the title plus four rows. Each multi-line value must split into
    // exactly two paragraphs.
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells[0], QStringList{"BEM"});
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(cells[row], (QStringList{"Zeile eins", "Zeile zwei"})) << row;
    EXPECT_EQ(cells[4], QStringList{"eine Zeile"});
}

TEST_F(GridExport, XmlSpreadsheetHoldsTitlesAndTypedValues)
{
    exportToFile(m_source, ExportFormat::SpreadsheetXml, path("a.xml"));
    QXmlStreamReader xml(readAll(path("a.xml")));
    QList<QStringList> rows;
    QStringList types;
    bool workbook = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // The root must be a Workbook element in the spreadsheet namespace; the flag records
        // whether it was.
        if (xml.isStartElement() && xml.name() == u"Workbook")
            workbook = xml.namespaceUri() == u"urn:schemas-microsoft-com:office:spreadsheet";
        if (xml.isStartElement() && xml.name() == u"Row")
            rows.append(QStringList());
        // For each Data element its ss:Type attribute and its text are collected. Cells without a
        // Data element contribute nothing, so the rows only hold cells that carry values.
        if (xml.isStartElement() && xml.name() == u"Data") {
            types << xml.attributes().value("urn:schemas-microsoft-com:office:spreadsheet", "Type").toString();
            rows.last() << xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(workbook);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"BETRAG", "NAME", "DATUM", "ANZ"}));
    // Amounts carry four decimals with a point, and dates become ISO date-times at midnight.
    EXPECT_EQ(rows[1], (QStringList{"1234.5600", "Müller; Co", "2024-12-31T00:00:00", "1234"}));
    // The first four types belong to the title row, so mid(4, 4) gives the types of the first data
    // row.
    EXPECT_EQ(types.mid(4, 4), (QStringList{"Number", "String", "DateTime", "Number"}));
    // The last row has only two values because its null date and integer produce no Data element.
    EXPECT_EQ(rows[3], (QStringList{"9876543211.2345", "Weiß"}));
}

} // namespace
