/*
 * Checks the sheet import readers against generated input: delimited text in several encodings and
 * line ends, .xlsx and .xls workbooks, and files that are damaged or hold cells that cannot be
 * taken over. Fixtures write the bytes or the workbook into a temporary directory. Then
 * readDelimitedText, readImportFile or importSheetNames either return a SheetData or throw an
 * Error whose German message is checked. A SheetData's header, rows (each with the file line it
 * began on) and refused lines are compared. cellTexts turns one read row into texts padded to the
 * header's width, so whole rows compare as lists. The last test covers which sheet is offered
 * first for a file name.
 */
#include "BiffFixtures.h"
#include "PackageFixtures.h"
#include "SheetFixtures.h"

#include "exchange/sheets/DelimitedReader.h"
#include "exchange/sheets/ImportFile.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/GridLayout.h"
#include "foundation/grid/TableExport.h"

#include "support/QtPrinters.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace qel {
namespace {

using exchange::ImportFormat;
using exchange::SheetData;
using test::FixtureSheet;

// Gives the texts of row number row. rowTexts gets the header's column count, so every list
// compared below has one entry per header name. For example, a row read from the single field "nur
// eins" under a three-name header compares as three texts, the last two empty.
QStringList cellTexts(const SheetData& data, size_t row)
{
    return exchange::rowTexts(data.rows.at(row), int(data.header.size()));
}

TEST(DelimitedReader, ReadsEveryEncodingAndLineEnd)
{
    // Sheet "x" has lower-case column names and letters outside ASCII, so each encoding must be
    // decoded right; the second row's last field is empty.
    const FixtureSheet sheet{QStringLiteral("x"), {QStringLiteral("name"), QStringLiteral("ort")},
                             {{QStringLiteral("Müßig"), QStringLiteral("Görlitz")}, {QStringLiteral("Öde"), QStringLiteral("")}}};
    // Three encodings times three line ends give nine inputs, and each must read to the same
    // header and rows.
    for (auto encoding : {test::TextEncoding::Utf8Bom, test::TextEncoding::Utf8, test::TextEncoding::Windows1252}) {
        for (const QString& end : {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")}) {
            const SheetData data = exchange::readDelimitedText(test::delimitedBytes(sheet, QLatin1Char(';'), encoding, end),
                                                               QLatin1Char(';'));
            // The header comes back upper-cased, although "name" and "ort" were written.
            EXPECT_EQ(data.header, (QStringList{QStringLiteral("NAME"), QStringLiteral("ORT")}));
            ASSERT_EQ(data.rows.size(), 2u);
            EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("Müßig"), QStringLiteral("Görlitz")}));
            EXPECT_EQ(cellTexts(data, 1), (QStringList{QStringLiteral("Öde"), QString()}));
            EXPECT_EQ(data.rows[1].line, 3);
        }
    }
}

TEST(DelimitedReader, WindowsCodePageCharactersBeyondLatin1)
{
    // 0x80 is the euro sign and 0x84 the low double quote in Windows-1252.
    const SheetData data = exchange::readDelimitedText(QByteArray("A;B\r\n\x80 12;\x84x\x93\r\n"), QLatin1Char(';'));
    // The bytes carry no mark and are not valid UTF-8. The expected texts show them taken as
    // Windows-1252, including characters that Latin-1 does not have.
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("€ 12"), QStringLiteral("„x“")}));
}

TEST(DelimitedReader, ApostrophesSeparatorsAndFieldCounts)
{
    const QByteArray bytes = "'PLZ'\t'MNR'\tNAME\n"
                             "'0815'\t'12\tohne Schluss\n"
                             "1\t2\t3\t4\n"
                             "nur eins\n"
                             "\n";
    const SheetData data = exchange::readDelimitedText(bytes, QLatin1Char('\t'));
    EXPECT_EQ(data.header, (QStringList{QStringLiteral("PLZ"), QStringLiteral("MNR"), QStringLiteral("NAME")}));
    ASSERT_EQ(data.rows.size(), 2u);
    // A leading apostrophe goes; a closing one only when it is one.
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("0815"), QStringLiteral("12"), QStringLiteral("ohne Schluss")}));
    // Fewer fields fill from the left.
    EXPECT_EQ(cellTexts(data, 1), (QStringList{QStringLiteral("nur eins"), QString(), QString()}));
    EXPECT_EQ(data.rows[1].line, 4);
    // More fields than the header: refused with its line.
    ASSERT_EQ(data.refused.size(), 1);
    // A refused line does not stop the import. It is listed in refused with its line as prefix,
    // while the other rows are still read.
    EXPECT_TRUE(data.refused[0].startsWith(QStringLiteral("Zeile 3:"))) << data.refused[0];
}

// A spreadsheet's CSV export writes empty fields up to its widest row: after the header's last
// name they are no columns, and below it they refuse no row; a value there still does.
TEST(DelimitedReader, TrailingSeparatorsAreNoColumns)
{
    // A header of three names is followed by 300 empty fields. "Maier" ends with one empty field,
    // "Schulz" has two fields and 300 empty ones, and "Krause" has a value in its fifth field.
    const QByteArray bytes = "NAME;ORT;PLZ" + QByteArray(300, ';') + "\r\n"
                             "Maier;Berlin;10115;\r\n"
                             "Schulz;K\xC3\xB6ln" + QByteArray(300, ';') + "\r\n"
                             "Krause;Bonn;53111;;x\r\n";
    const SheetData data = exchange::readDelimitedText(bytes, QLatin1Char(';'));
    EXPECT_EQ(data.header, (QStringList{QStringLiteral("NAME"), QStringLiteral("ORT"), QStringLiteral("PLZ")}));
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("Maier"), QStringLiteral("Berlin"), QStringLiteral("10115")}));
    // Schulz gives only NAME and ORT, so PLZ is filled as empty, and his 300 trailing empty fields
    // cause no refusal.
    EXPECT_EQ(cellTexts(data, 1), (QStringList{QStringLiteral("Schulz"), QStringLiteral("Köln"), QString()}));
    // "Krause;Bonn;53111;;x" counts five fields up to its last value. The header counts as three
    // columns, not the 303 fields its line has.
    EXPECT_EQ(data.refused, QStringList{QStringLiteral("Zeile 4: 5 Felder, die Kopfzeile hat nur 3 Spalten; nicht übernommen.")});
    // Under a header without trailing separators as well.
    const SheetData two = exchange::readDelimitedText("NAME;ORT\r\nMaier;Berlin;\r\n", QLatin1Char(';'));
    ASSERT_EQ(two.rows.size(), 1u);
    EXPECT_EQ(cellTexts(two, 0), (QStringList{QStringLiteral("Maier"), QStringLiteral("Berlin")}));
    EXPECT_TRUE(two.refused.isEmpty());
}

TEST(DelimitedReader, AFileWithoutHeaderIsRefused)
{
    // Two empty lines give no header at all, which is an error rather than an empty table.
    EXPECT_THROW(exchange::readDelimitedText(QByteArray("\r\n\r\n"), QLatin1Char(';')), Error);
}

// Gives each test its own temporary directory and two fixture sheets. m_sheet has a text, a
// number, a date and a text column, and its second row holds an apostrophe-quoted number text and
// an empty INFO. m_notes has a single column and a single row.
class WorkbookReaders : public ::testing::Test {
protected:
    // Files go into m_dir, which QTemporaryDir removes by default when the fixture is destroyed.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;

    // Rows 0 and 2 differ only in GUTHABEN, 12.34 against 0.1.
    const FixtureSheet m_sheet{
        QStringLiteral("Zähler"),
        {QStringLiteral("ZNUMMER"), QStringLiteral("GUTHABEN"), QStringLiteral("DATUM"), QStringLiteral("INFO")},
        {{QStringLiteral("z_4711"), 12.34, QDate(2024, 2, 29), QStringLiteral("Gärtnerweg")},
         {QStringLiteral("'0815'"), 1067.0, QDate(1999, 12, 31), QStringLiteral("")},
         {QStringLiteral("z_4711"), 0.1, QDate(2024, 2, 29), QStringLiteral("Gärtnerweg")}}};
    const FixtureSheet m_notes{QStringLiteral("Notizen"), {QStringLiteral("TEXT")}, {{QStringLiteral("nichts")}}};
};

TEST_F(WorkbookReaders, XlsxCellsStringsDatesFormulasAndSheets)
{
    test::writeXlsx(path(QStringLiteral("a.xlsx")), {m_sheet, m_notes}, true);
    // Sheet names come back in workbook order, with the umlaut of "Zähler" intact.
    EXPECT_EQ(exchange::importSheetNames(ImportFormat::Xlsx, path(QStringLiteral("a.xlsx"))),
              (QStringList{QStringLiteral("Zähler"), QStringLiteral("Notizen")}));
    const SheetData data = exchange::readImportFile(ImportFormat::Xlsx, path(QStringLiteral("a.xlsx")),
                                                    QStringLiteral("Zähler"), QLatin1Char(';'));
    // There are five header entries though m_sheet names four columns: the written file holds one
    // more column, whose first value reads as "6".
    EXPECT_EQ(data.header.size(), 5);
    ASSERT_EQ(data.rows.size(), 3u);
    // Numbers read with a point, and dates as day.month.year with two-digit day and month; for
    // example, 29 February 2024 reads as "29.02.2024".
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("z_4711"), QStringLiteral("12.34"), QStringLiteral("29.02.2024"),
                                           QStringLiteral("Gärtnerweg"), QStringLiteral("6")}));
    // Both apostrophes of a quoted spreadsheet text go, the leading zero stays.
    EXPECT_EQ(cellTexts(data, 1)[0], QStringLiteral("0815"));
    // 1067.0 reads as "1067" with no fraction, and 0.1 reads as "0.1" rather than as a longer
    // expansion of the stored double.
    EXPECT_EQ(cellTexts(data, 1)[1], QStringLiteral("1067"));
    EXPECT_EQ(cellTexts(data, 2)[1], QStringLiteral("0.1"));
    // Besides its text, a date cell keeps the Date kind. The column types are named from the read
    // data: column 1 as "Float" and column 2 as "DateTime".
    EXPECT_EQ(data.rows[0].cell(2).kind, exchange::SheetCell::Kind::Date);
    EXPECT_EQ(exchange::columnTypeName(data, 1), QStringLiteral("Float"));
    EXPECT_EQ(exchange::columnTypeName(data, 2), QStringLiteral("DateTime"));
    // A second sheet of the same file is read on its own, by name.
    const SheetData notes = exchange::readImportFile(ImportFormat::Xlsx, path(QStringLiteral("a.xlsx")),
                                                     QStringLiteral("Notizen"), QLatin1Char(';'));
    EXPECT_EQ(cellTexts(notes, 0), QStringList{QStringLiteral("nichts")});
}

TEST_F(WorkbookReaders, XlsCellsAndSheets)
{
    test::writeXls(path(QStringLiteral("a.xls")), {m_sheet, m_notes});
    EXPECT_EQ(exchange::importSheetNames(ImportFormat::Xls, path(QStringLiteral("a.xls"))),
              (QStringList{QStringLiteral("Zähler"), QStringLiteral("Notizen")}));
    const SheetData data = exchange::readImportFile(ImportFormat::Xls, path(QStringLiteral("a.xls")),
                                                    QStringLiteral("Zähler"), QLatin1Char(';'));
    ASSERT_EQ(data.rows.size(), 3u);
    // The .xls read gives four texts per row, without the fifth column of the .xlsx test.
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("z_4711"), QStringLiteral("12.34"), QStringLiteral("29.02.2024"),
                                           QStringLiteral("Gärtnerweg")}));
    // The apostrophes and the number text are handled as in .xlsx, and the empty INFO reads as an
    // empty text.
    EXPECT_EQ(cellTexts(data, 1), (QStringList{QStringLiteral("0815"), QStringLiteral("1067"), QStringLiteral("31.12.1999"), QString()}));
}

// Formula cells of an old Excel file hold the results the spreadsheet saved with them: a
// number, a text (in the record after the formula), an empty text, a truth value; a row of
// formulas only is a row. A text of no characters is an empty cell. A formula the file saved no
// result for is named by row and column, unless it stands beyond the named columns.
TEST_F(WorkbookReaders, XlsFormulasGiveTheirSavedResultsAndEmptyTextsAreEmptyCells)
{
    // Row and column numbers are zero-based: row 0 holds the four names and rows 1 to 3 the data.
    test::BiffSheetWriter sheet;
    sheet.text(0, 0, QStringLiteral("NAME"));
    sheet.text(0, 1, QStringLiteral("GSA"));
    sheet.text(0, 2, QStringLiteral("ORT"));
    sheet.text(0, 3, QStringLiteral("AKTIV"));
    sheet.formulaText(1, 0, QStringLiteral("Müßig"));
    sheet.formulaNumber(1, 1, 0.125);
    sheet.text(1, 2, QStringLiteral("Görlitz"));
    sheet.formulaBoolean(1, 3, true);
    sheet.formulaText(2, 0, QStringLiteral("Öztürk"));
    sheet.formulaNumber(2, 1, 0.25);
    // Row 2's ORT is a formula whose saved result is a text of no characters, and it reads as an
    // empty cell.
    sheet.formulaEmptyText(2, 2);
    sheet.formulaBoolean(2, 3, false);
    sheet.text(3, 0, QStringLiteral("Maier"));
    // An explicit empty text cell, which must read as empty just like a missing one.
    sheet.text(3, 1, QString());
    sheet.number(3, 2, 4711);
    sheet.formulaWithoutResult(3, 5);  // beyond the named columns
    const QString file = path(QStringLiteral("formeln.xls"));
    sheet.write(file, QStringLiteral("Parzellen"));
    // The one sheet's name is the one given to write.
    EXPECT_EQ(exchange::importSheetNames(ImportFormat::Xls, file), QStringList{QStringLiteral("Parzellen")});
    const SheetData data = exchange::readImportFile(ImportFormat::Xls, file, QStringLiteral("Parzellen"), QLatin1Char(';'));
    EXPECT_EQ(data.header, (QStringList{QStringLiteral("NAME"), QStringLiteral("GSA"), QStringLiteral("ORT"), QStringLiteral("AKTIV")}));
    // There are three rows: the formula in row 3 beyond AKTIV adds no column and raises no error.
    ASSERT_EQ(data.rows.size(), 3u);
    EXPECT_EQ(cellTexts(data, 0), (QStringList{QStringLiteral("Müßig"), QStringLiteral("0.125"), QStringLiteral("Görlitz"),
                                           QStringLiteral("WAHR")}));
    EXPECT_EQ(cellTexts(data, 1), (QStringList{QStringLiteral("Öztürk"), QStringLiteral("0.25"), QString(), QStringLiteral("FALSCH")}));
    EXPECT_EQ(data.rows[1].line, 3);
    // Maier's empty GSA text and missing AKTIV both read as empty texts, and the number 4711 reads
    // without a fraction.
    EXPECT_EQ(cellTexts(data, 2), (QStringList{QStringLiteral("Maier"), QString(), QStringLiteral("4711"), QString()}));

    // A formula without its result under a named column.
    test::BiffSheetWriter unsaved;
    unsaved.text(0, 0, QStringLiteral("NAME"));
    unsaved.text(0, 1, QStringLiteral("ORT"));
    unsaved.text(1, 0, QStringLiteral("Maier"));
    // The formula at zero-based row 1, column 1 has no saved result and lies under ORT, so the
    // whole read fails. Row 1 is reported as "Zeile 2" and column 1 as "Spalte B".
    unsaved.formulaWithoutResult(1, 1);
    unsaved.text(2, 0, QStringLiteral("Schulz"));
    const QString unsavedFile = path(QStringLiteral("ungerechnet.xls"));
    unsaved.write(unsavedFile, QStringLiteral("Mitglieder"));
    try {
        exchange::readImportFile(ImportFormat::Xls, unsavedFile, QStringLiteral("Mitglieder"), QLatin1Char(';'));
        // Reached only if no Error was thrown.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Zeile 2, Spalte B: Die Formel der Zelle hat keinen gespeicherten Wert. Bitte "
                                                  "die Datei im Tabellenkalkulationsprogramm öffnen, neu berechnen und speichern."));
    }
}

// The program's own export in the old format: its shared texts run on through several records,
// a long text split between them, and an empty text is no cell. Read back whole, every text as
// it was.
TEST_F(WorkbookReaders, XlsTextsAcrossRecordsOfTheProgramsExportAreReadWhole)
{
    // Two text fields for the export. RecordData is filled first and then handed to a RecordSet,
    // which the export reads from.
    RecordData data;
    FieldDef name;
    name.name = QStringLiteral("NAME");
    name.type = Value::Type::Text;
    FieldDef remark = name;
    remark.name = QStringLiteral("BEMERKUNG");
    data.fields = {name, remark};
    QStringList names;
    QStringList remarks;
    for (int i = 0; i < 400; ++i) {
        names << (i % 2 ? QStringLiteral("Müßig-Öztürk %1").arg(i) : QStringLiteral("Maier %1").arg(i));
        // Row 7's remark is 20000 'ä' plus "Ende", 20004 characters in all, and its tail must come
        // back too. Row 9's remark is empty, and odd rows mix in letters beyond ASCII.
        remarks << (i == 7 ? QString(20000, QChar(u'ä')) + QStringLiteral("Ende") : i == 9 ? QString() : QStringLiteral("Beet %1").arg(i));
        data.rows.push_back({names.last(), remarks.last()});
    }
    RecordSet set;
    set.open(std::move(data));
    // The export uses defaultColumns of the set's fields and writes the sheet named T_MITGL, the
    // name read back below.
    exportToFile(makeExportSource(set, defaultColumns(set.fields()), QStringLiteral("T_MITGL")), ExportFormat::Xls,
                 path(QStringLiteral("export.xls")));
    const SheetData read = exchange::readImportFile(ImportFormat::Xls, path(QStringLiteral("export.xls")),
                                                    QStringLiteral("T_MITGL"), QLatin1Char(';'));
    EXPECT_EQ(read.header, (QStringList{QStringLiteral("NAME"), QStringLiteral("BEMERKUNG")}));
    // All 400 rows come back, row 9 with its empty remark among them.
    ASSERT_EQ(read.rows.size(), 400u);
    for (size_t r = 0; r < read.rows.size(); ++r) {
        const QStringList texts = cellTexts(read, r);
        EXPECT_EQ(texts[0], names[qsizetype(r)]) << r;
        // Compared with == so that a mismatch of the 20004-character text prints only its length
        // and the row, not the whole text.
        EXPECT_TRUE(texts[1] == remarks[qsizetype(r)]) << r << ": " << texts[1].size() << " Zeichen";
    }
}

TEST_F(WorkbookReaders, UnreadableFilesGiveAGermanMessage)
{
    // Files of a few plain text bytes, which are neither a zip archive nor an old workbook.
    test::writeBytes(path(QStringLiteral("kaputt.xlsx")), "kein Archiv");
    test::writeBytes(path(QStringLiteral("kaputt.xls")), "kein Excel");
    for (auto format : {ImportFormat::Xls, ImportFormat::Xlsx}) {
        // Each format gets its own broken file, and listing the sheets is enough to be refused.
        const QString file = path(format == ImportFormat::Xls ? QStringLiteral("kaputt.xls") : QStringLiteral("kaputt.xlsx"));
        try {
            exchange::importSheetNames(format, file);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            // Only this part of the message is required, for both formats alike.
            EXPECT_TRUE(error.message().contains(QStringLiteral("keine lesbare Excel-Datei"))) << error.message();
        }
    }
}

// A damaged .xls that lists no readable sheet is named so, instead of opening with an empty
// choice of sheets: a sheet list record of one sheet, or of the second of two, damaged.
TEST_F(WorkbookReaders, AWorkbookWithoutAReadableSheetIsNamed)
{
    // One damage case: a description for the failure output, the sheets written, and the index of
    // the sheet list record that damageXlsSheetList damages.
    struct Case {
        const char* name;
        std::vector<FixtureSheet> sheets;
        int damaged;  // the list record damaged
    };
    // The first case has one sheet whose record is damaged; the second has two sheets with the
    // second one's record damaged.
    const Case cases[] = {{"ein Blatt", {m_sheet}, 0}, {"zwei Blätter, das zweite beschädigt", {m_notes, m_sheet}, 1}};
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("beschaedigt.xls"));
        // The same file name is written anew for each case.
        test::writeXls(file, c.sheets);
        // Before the damage the file must list every sheet, so a refusal below comes from the
        // damage and not from the written file.
        ASSERT_EQ(exchange::importSheetNames(ImportFormat::Xls, file).size(), qsizetype(c.sheets.size())) << c.name;
        test::damageXlsSheetList(file, c.damaged);
        // The message names the file's full path and must start the refusal, both for listing and
        // for reading.
        const QString named = QStringLiteral("Die Datei %1 enthält kein lesbares Tabellenblatt; sie ist wohl beschädigt.").arg(file);
        // Runs step and returns the Error's message, or an empty text if step threw none; an empty
        // text then fails the startsWith checks below.
        const auto refusal = [](const std::function<void()>& step) {
            try {
                step();
            } catch (const Error& error) {
                return error.message();
            }
            return QString();
        };
        const QString listing = refusal([&] { exchange::importSheetNames(ImportFormat::Xls, file); });
        EXPECT_TRUE(listing.startsWith(named)) << c.name << ": " << listing.toStdString();
        // Reading asks for m_sheet by name, which is the sheet of the damaged record in both
        // cases.
        const QString reading = refusal([&] { exchange::readImportFile(ImportFormat::Xls, file, m_sheet.name, QLatin1Char(';')); });
        EXPECT_TRUE(reading.startsWith(named)) << c.name << ": " << reading.toStdString();
    }
    // The same for a workbook of the newer format whose list of sheets is empty.
    const QString empty = path(QStringLiteral("ohne_blatt.xlsx"));
    // A zip with only two parts: the workbook part, whose sheets element is empty, and its
    // relationships part, which has no relationship.
    test::WriteZip(empty, {{QStringLiteral("xl/workbook.xml"),
                            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>"},
                           {QStringLiteral("xl/_rels/workbook.xml.rels"),
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"}});
    try {
        exchange::importSheetNames(ImportFormat::Xlsx, empty);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // Only the start of the message, which names the file, is required here.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Die Datei %1 enthält kein lesbares Tabellenblatt").arg(empty)))
            << error.message();
    }
}

// A small workbook written part by part: the sheet's XML, its styles (cellXfs with one number
// format each) and its shared texts, each left out when empty.
void WriteWorkbook(const QString& path, const QString& sheetRows, const QStringList& numberFormats = {},
                   const std::optional<QStringList>& sharedStrings = std::nullopt)
{
    // The workbook has one sheet "Daten", whose relationship rId1 points to worksheets/sheet1.xml;
    // the tests ask for the sheet by that name.
    std::vector<test::PackageEntry> entries;
    entries.push_back({QStringLiteral("xl/workbook.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
                       "spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships\"><sheets><sheet name=\"Daten\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"});
    entries.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                       "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                       "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"});
    // cellXfs starts with a style of number format 0 at index 0, so numberFormats[k] becomes style
    // index k+1. For example, formats {"14"} make a cell with s="1" use format 14.
    QString styles = QStringLiteral("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs>"
                                    "<xf numFmtId=\"0\"/>");
    for (const QString& format : numberFormats)
        styles += QStringLiteral("<xf numFmtId=\"%1\"/>").arg(format);
    entries.push_back({QStringLiteral("xl/styles.xml"), (styles + QStringLiteral("</cellXfs></styleSheet>")).toUtf8()});
    // With no value, the shared texts part is left out of the archive altogether, while an empty
    // list still writes an sst without entries. Each text is placed between <t> tags as given.
    if (sharedStrings) {
        QString strings = QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
        for (const QString& text : *sharedStrings)
            strings += QStringLiteral("<si><t>%1</t></si>").arg(text);
        entries.push_back({QStringLiteral("xl/sharedStrings.xml"), (strings + QStringLiteral("</sst>")).toUtf8()});
    }
    // sheetRows are complete row elements placed inside sheetData, the header row included.
    entries.push_back({QStringLiteral("xl/worksheets/sheet1.xml"),
                       (QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                       "<sheetData>") + sheetRows + QStringLiteral("</sheetData></worksheet>")).toUtf8()});
    test::WriteZip(path, entries);
}

// Returns text encoded as UTF-16 in the given byte order and preceded by a byte order mark, so the
// reader must tell the encoding from the mark.
QByteArray Utf16WithMark(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// Delimited text as spreadsheet programs write it, the program's own exports, and workbooks
// whose cells or archive cannot be read: the rows read, or the refusal naming the place.
TEST(ImportFiles, QuotedTextWorkbooksAndBrokenCellsAsOneTable)
{
    QTemporaryDir dir;
    // The program's own export of a row with a formula-like text, a number kept as text, the
    // separator and quotes.
    const QStringList own = {QStringLiteral("=SUMME(A1)"), QStringLiteral("0815"), QStringLiteral("a;b"),
                             QStringLiteral("Er sagte \"ja\""), QStringLiteral("-")};
    // Each value goes through the program's export steps: its spreadsheet text, then
    // neutralizedCell, then quoting for the ';' separator. The case "eigener Export" expects the
    // original values back, "=SUMME(A1)" and "-" included.
    QStringList ownCells;
    for (const QString& value : own)
        ownCells << delimitedField(neutralizedCell(spreadsheetCellText(value)), QLatin1Char(';'));
    const QByteArray ownExport = "\xEF\xBB\xBF" "A;B;C;D;E\r\n" + ownCells.join(u';').toUtf8() + "\r\n";
    // A sheet entry whose packed data are damaged: the archive is written, then bytes in the
    // middle of the (large, only) sheet entry are changed.
    const QString damaged = dir.filePath(QStringLiteral("beschaedigt.xlsx"));
    {
        // A header and rows 2 to 2999 with one number each make a large sheet entry; for example,
        // r=2 gives 2*7919 % 10007 = 5831.
        QString rows = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>NAME</t></is></c></row>");
        for (int r = 2; r < 3000; ++r)
            rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%2</v></c></row>").arg(r).arg(r * 7919 % 10007);
        WriteWorkbook(damaged, rows);
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // XOR with a nonzero value changes every one of the 64 bytes that start at the file's
        // middle.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
        // The changed bytes overwrite the file in place. The block ends the QFile's lifetime, so
        // the file is closed before the cases read it.
        file.seek(0);
        file.write(bytes);
    }
    // Every workbook case shares this header row of the three names A, B and C.
    const QString header = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>A</t></is></c>"
                                          "<c r=\"B1\" t=\"inlineStr\"><is><t>B</t></is></c>"
                                          "<c r=\"C1\" t=\"inlineStr\"><is><t>C</t></is></c></row>");
    // Writes a workbook into dir with the header row first and returns its path. It runs while
    // cases is built, so each file exists before the loop reads it.
    const auto workbook = [&](const QString& name, const QString& row, const QStringList& formats = {},
                              const std::optional<QStringList>& strings = std::nullopt) {
        const QString path = dir.filePath(name);
        WriteWorkbook(path, header + row, formats, strings);
        return path;
    };

    // One import case. For ImportFormat::Delimited, text is written to a file and path is unused;
    // for workbooks, path names a file already written. An empty refusal means the read must
    // succeed with exactly rows; otherwise it must throw an Error whose message holds refusal.
    struct Case {
        const char* name;
        ImportFormat format;
        QString path;            // a workbook
        QByteArray text;         // delimited text
        QChar separator;
        std::vector<QStringList> rows;
        QString refusal;         // the message contains it; then no rows
    };
    const Case cases[] = {
        {"Trennzeichen in Anführungszeichen", ImportFormat::Delimited, {}, "NR;NAME;ORT\r\n2;\"Schmidt; Karl\";Berlin\r\n",
         u';', {{QStringLiteral("2"), QStringLiteral("Schmidt; Karl"), QStringLiteral("Berlin")}}, {}},
        {"verdoppelte Anführungszeichen", ImportFormat::Delimited, {}, "NR;NAME;ORT\r\n3;\"Quote \"\"x\"\"; y\";Bonn\r\n",
         u';', {{QStringLiteral("3"), QStringLiteral("Quote \"x\"; y"), QStringLiteral("Bonn")}}, {}},
        {"Zeilenumbruch im Wert", ImportFormat::Delimited, {}, "NR;NAME;ORT\r\n4;\"Zeile 1\r\nZeile 2\";Ulm\r\n5;x;y\r\n",
         u';', {{QStringLiteral("4"), QStringLiteral("Zeile 1\nZeile 2"), QStringLiteral("Ulm")},
                {QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("y")}}, {}},
        {"Tabulator mit Anführungszeichen", ImportFormat::Delimited, {}, "A\tB\n\"x\ty\"\tz\n", u'\t',
         {{QStringLiteral("x\ty"), QStringLiteral("z")}}, {}},
        {"nicht geschlossenes Anführungszeichen", ImportFormat::Delimited, {}, "NR;NAME\r\n1;a\r\n2;\"offen;b\r\n3;c\r\n",
         u';', {}, QStringLiteral("Zeile 3: Das Anführungszeichen, das hier einen Wert beginnt, wird nicht geschlossen.")},
        {"Windows-1252 in Anführungszeichen", ImportFormat::Delimited, {}, "NAME;ORT\r\n\"M\xFCller; Hans\";G\xF6rlitz\r\n",
         u';', {{QStringLiteral("Müller; Hans"), QStringLiteral("Görlitz")}}, {}},
        {"UTF-16 LE mit Markierung", ImportFormat::Delimited, {},
         Utf16WithMark(QStringLiteral("NAME;ORT\r\n\"Müßig; Ö\";Görlitz\r\n"), QStringConverter::Utf16LE), u';',
         {{QStringLiteral("Müßig; Ö"), QStringLiteral("Görlitz")}}, {}},
        {"UTF-16 BE mit Markierung", ImportFormat::Delimited, {},
         Utf16WithMark(QStringLiteral("NAME;ORT\r\nÄrger;Zürich\r\n"), QStringConverter::Utf16BE), u';',
         {{QStringLiteral("Ärger"), QStringLiteral("Zürich")}}, {}},
        {"eigener Export", ImportFormat::Delimited, {}, ownExport, u';', {own}, {}},
        {"Verweis auf fehlenden gemeinsamen Text", ImportFormat::Xlsx,
         workbook(QStringLiteral("text.xlsx"), QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c>"
                                                              "<c r=\"B2\" t=\"s\"><v>7</v></c></row>"),
                  {}, QStringList{QStringLiteral("da")}),
         {}, u';', {}, QStringLiteral("Zeile 2, Spalte B: Die Zelle verweist auf den gemeinsamen Text Nr. 7, den die Datei nicht enthält")},
        {"Datumszelle 1e300", ImportFormat::Xlsx,
         workbook(QStringLiteral("datum.xlsx"), QStringLiteral("<row r=\"2\"><c r=\"A2\" s=\"1\"><v>1e300</v></c></row>"),
                  {QStringLiteral("14")}),
         {}, u';', {}, QStringLiteral("Zeile 2, Spalte A: Der Wert 1e300 der Datumszelle ist kein Datum.")},
        {"Formel ohne gespeicherten Wert", ImportFormat::Xlsx,
         workbook(QStringLiteral("formel.xlsx"), QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>1</v></c>"
                                                                "<c r=\"C2\"><f>A2*2</f></c></row>")),
         {}, u';', {}, QStringLiteral("Zeile 2, Spalte C: Die Formel der Zelle hat keinen gespeicherten Wert.")},
        {"ohne gemeinsame Texte, Texte in der Zelle", ImportFormat::Xlsx,
         workbook(QStringLiteral("inline.xlsx"), QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Gärten</t></is></c>"
                                                                "<c r=\"B2\"><v>12.5</v></c><c r=\"C2\" t=\"str\"><f>A2</f><v>Gärten</v></c></row>")),
         {}, u';', {{QStringLiteral("Gärten"), QStringLiteral("12.5"), QStringLiteral("Gärten")}}, {}},
        {"ohne gemeinsame Texte, Verweis darauf", ImportFormat::Xlsx,
         workbook(QStringLiteral("ohne.xlsx"), QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>")),
         {}, u';', {}, QStringLiteral("Zeile 2, Spalte A: Die Zelle verweist auf einen gemeinsamen Text, aber die Datei enthält "
                                      "keine gemeinsamen Texte (xl/sharedStrings.xml fehlt).")},
        {"beschädigte gepackte Daten", ImportFormat::Xlsx, damaged, {}, u';', {}, QStringLiteral("beschädigt")},
        {"Zellentext aus Stücken, länger als eine Zelle fasst", ImportFormat::Xlsx,
         workbook(QStringLiteral("lang.xlsx"), QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is>")
                                                   + QStringLiteral("<r><t>%1</t></r>").arg(QString(600 * 1024, u'x')).repeated(2)
                                                   + QStringLiteral("</is></c></row>")),
         {}, u';', {}, QStringLiteral("Zeile 2, Spalte A: Der Text der Zelle ist länger als 1.048.576 Zeichen")},
        {"Zellentext von mehr als 1 MB am Stück", ImportFormat::Xlsx,
         workbook(QStringLiteral("stueck.xlsx"), QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>%1</t></is></c></row>")
                                                     .arg(QString(1024 * 1024 + 1, u'x'))),
         {}, u';', {}, QStringLiteral("enthält der Teil xl/worksheets/sheet1.xml mehr als 1 MB Text am Stück")},
    };
    // All delimited cases use the same datei.csv, written anew each time.
    for (const Case& c : cases) {
        QString path = c.path;
        if (c.format == ImportFormat::Delimited) {
            path = dir.filePath(QStringLiteral("datei.csv"));
            test::writeBytes(path, c.text);
        }
        try {
            // Every case asks for the sheet "Daten", the name WriteWorkbook gives its sheet.
            const SheetData data = exchange::readImportFile(c.format, path, QStringLiteral("Daten"), c.separator);
            EXPECT_TRUE(c.refusal.isEmpty()) << c.name << ": read";
            // On success the row count must match before rows are compared, and no line may be
            // refused.
            ASSERT_EQ(data.rows.size(), c.rows.size()) << c.name;
            for (size_t r = 0; r < c.rows.size(); ++r)
                EXPECT_EQ(cellTexts(data, r), c.rows[r]) << c.name;
            EXPECT_TRUE(data.refused.isEmpty()) << c.name;
        } catch (const Error& e) {
            // An Error is expected only for cases that name a refusal.
            EXPECT_FALSE(c.refusal.isEmpty()) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.refusal)) << c.name << ": " << e.message().toStdString();
            // The archive's own (English) words never reach the user.
            EXPECT_FALSE(e.message().contains(QStringLiteral("error"), Qt::CaseInsensitive)) << c.name;
        }
    }
    // A quoted value's line breaks keep the record on the line it began.
    const SheetData broken = exchange::readDelimitedText("NR;NAME\r\n4;\"a\r\nb\"\r\n5;c\r\n", QLatin1Char(';'));
    ASSERT_EQ(broken.rows.size(), 2u);
    EXPECT_EQ(broken.rows[0].line, 2);
    EXPECT_EQ(broken.rows[1].line, 4);
}

TEST(ImportFile, PreselectsTheLastSheetNamedLikeTheFile)
{
    // The base name keeps only the part of the file name before its first dot, so
    // "Mitglieder.2024.xlsx" gives "Mitglieder".
    EXPECT_EQ(exchange::importBaseName(QStringLiteral("/tmp/Mitglieder.2024.xlsx")), QStringLiteral("Mitglieder"));
    const QStringList sheets{QStringLiteral("Mitglieder_alt"), QStringLiteral("Notizen"), QStringLiteral("Mitglieder"),
                             QStringLiteral("Tabelle1")};
    // Index 2 is the sheet named exactly "Mitglieder"; "Mitglieder_alt" at index 0 only begins
    // with that name and is not chosen.
    EXPECT_EQ(exchange::preselectedSheet(sheets, QStringLiteral("Mitglieder")), 2);
    // With no sheet of that name, the result is -1.
    EXPECT_EQ(exchange::preselectedSheet(sheets, QStringLiteral("Zähler")), -1);
}

} // namespace
} // namespace qel
