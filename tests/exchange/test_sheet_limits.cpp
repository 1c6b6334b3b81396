// Workbooks that would take the machine's memory: read within bounds or refused before anything
// is imported.

#include "BiffFixtures.h"
#include "SheetFixtures.h"

#include "exchange/sheets/ImportFile.h"
#include "foundation/core/Error.h"

#include "support/ProcessMemory.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <zip.h>

namespace qel {
namespace {

using exchange::ImportFormat;
using exchange::SheetData;

// A sheet part unpacked while it is packed: its head, a block repeated, its end.
struct GeneratedSheetPart {
    QByteArray head;
    QByteArray block;
    qint64 repeats = 0;
    QByteArray tail;
    qint64 position = 0;
    zip_error_t error;

    qint64 size() const { return head.size() + block.size() * repeats + tail.size(); }

    // Copies from `at` on as much as fits into `out`.
    qint64 copy(char* out, qint64 room) const
    {
        qint64 done = 0;
        qint64 at = position;
        while (done < room && at < size()) {
            const QByteArray* piece = &tail;
            qint64 offset = 0;
            if (at < head.size()) {
                piece = &head;
                offset = at;
            } else if (at < head.size() + block.size() * repeats) {
                piece = &block;
                offset = (at - head.size()) % block.size();
            } else {
                offset = at - head.size() - block.size() * repeats;
            }
            const qint64 n = std::min(room - done, qint64(piece->size()) - offset);
            std::memcpy(out + done, piece->constData() + offset, size_t(n));
            done += n;
            at += n;
        }
        return done;
    }
};

zip_int64_t GeneratedSheetSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* part = static_cast<GeneratedSheetPart*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        part->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = part->copy(static_cast<char*>(data), qint64(length));
        part->position += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = zip_uint64_t(part->size());
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&part->error, ZIP_ER_INVAL, 0);
        return -1;
    }
}

const char* const kLimitsWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"Daten\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char* const kLimitsRelations =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

// A workbook of one sheet "Daten" whose part (and shared strings, when given) is packed as it
// is generated, never held whole.
void WriteGeneratedWorkbook(const QString& path, GeneratedSheetPart& sheet, GeneratedSheetPart* strings = nullptr,
                            int level = 9)
{
    QFile::remove(path);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    const auto add = [&](const char* name, zip_source_t* source) {
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
    };
    add("xl/workbook.xml", zip_source_buffer(archive, kLimitsWorkbook, std::strlen(kLimitsWorkbook), 0));
    add("xl/_rels/workbook.xml.rels", zip_source_buffer(archive, kLimitsRelations, std::strlen(kLimitsRelations), 0));
    zip_error_init(&sheet.error);
    add("xl/worksheets/sheet1.xml", zip_source_function(archive, GeneratedSheetSource, &sheet));
    if (strings) {
        zip_error_init(&strings->error);
        add("xl/sharedStrings.xml", zip_source_function(archive, GeneratedSheetSource, strings));
    }
    ASSERT_EQ(zip_close(archive), 0);
    zip_error_fini(&sheet.error);
    if (strings)
        zip_error_fini(&strings->error);
}

const QByteArray kSheetHead = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

QByteArray InlineCell(const QByteArray& reference, const QByteArray& text)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The sheet of `rows` rows of about `rowBytes` bytes each below the header NAME: each row an
// "x" under the name and a text of A's beside it, under no name; without row and cell
// references (each follows the one before).
GeneratedSheetPart InflatedSheet(qint64 rows, int rowBytes)
{
    GeneratedSheetPart part;
    part.head = kSheetHead + "<row r=\"1\">" + InlineCell("A1", "NAME") + "</row>";
    part.block = "<row><c t=\"inlineStr\"><is><t>x</t></is></c><c t=\"inlineStr\"><is><t>" + QByteArray(rowBytes, 'A')
                 + "</t></is></c></row>";
    part.repeats = rows;
    part.tail = kSheetTail;
    return part;
}

// Sets the unpacked size the archive states for an entry, in its local header and in its
// directory entry, as a hand-made archive could.
void StateUnpackedSize(const QString& path, const QByteArray& entry, quint32 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const auto patch = [&](const QByteArray& signature, int sizeAt, int nameLengthAt, int nameAt) {
        int found = 0;
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            const auto nameLength = quint16(quint8(bytes[at + nameLengthAt]) | quint8(bytes[at + nameLengthAt + 1]) << 8);
            if (bytes.mid(at + nameAt, nameLength) != entry)
                continue;
            for (int i = 0; i < 4; ++i)
                bytes[at + sizeAt + i] = char((size >> (8 * i)) & 0xFF);
            ++found;
        }
        EXPECT_EQ(found, 1) << signature.toHex().toStdString();
    };
    patch(QByteArray("PK\x03\x04", 4), 22, 26, 30);
    patch(QByteArray("PK\x01\x02", 4), 24, 28, 46);
    file.seek(0);
    file.write(bytes);
}

QString ReadRefusal(ImportFormat format, const QString& path)
{
    try {
        exchange::readImportFile(format, path, QStringLiteral("Daten"), QLatin1Char(';'));
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

class SheetLimits : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// 5,000 rows each with one cell in the last column (XFD): only the cells under a named column
// are kept, so a row is as wide as the header's names, not as the sheet. Measured with
// /usr/bin/time -v on this test alone: a peak of 40 MB for the whole test program, of which
// 38 MB the program's start.
TEST_F(SheetLimits, CellsFarToTheRightWidenNoRow)
{
    struct Case {
        const char* name;
        QByteArray header;      // the header row's cells
        QByteArray cells;       // each row's cells, "#" standing for the row number
        QStringList names;      // the header read
        QStringList firstRow;   // the first row read; empty: no row
    };
    const Case cases[] = {
        {"nur unter keiner Überschrift", InlineCell("A1", "NAME"), InlineCell("XFD#", "x"), {QStringLiteral("NAME")}, {}},
        {"Überschriften in A und XFD", InlineCell("A1", "Name") + InlineCell("XFD1", "Rest"),
         InlineCell("A#", "Müller") + InlineCell("C#", "ohne") + InlineCell("XFD#", "x"),
         {QStringLiteral("NAME"), QStringLiteral("REST")}, {QStringLiteral("Müller"), QStringLiteral("x")}},
        {"Lücke in den Überschriften", InlineCell("A1", "NAME") + InlineCell("C1", "ORT"),
         InlineCell("A#", "Müller") + InlineCell("B#", "weg") + InlineCell("C#", "Görlitz"),
         {QStringLiteral("NAME"), QStringLiteral("ORT")}, {QStringLiteral("Müller"), QStringLiteral("Görlitz")}},
    };
    for (const Case& c : cases) {
        QByteArray rows = "<row r=\"1\">" + c.header + "</row>";
        for (int r = 2; r <= 5001; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\">" + QByteArray(c.cells).replace("#", QByteArray::number(r)) + "</row>";
        GeneratedSheetPart part;
        part.head = kSheetHead + rows + kSheetTail;
        const QString file = path(QStringLiteral("breit.xlsx"));
        WriteGeneratedWorkbook(file, part);
        const SheetData data = exchange::readImportFile(ImportFormat::Xlsx, file, QStringLiteral("Daten"), QLatin1Char(';'));
        EXPECT_EQ(data.header, c.names) << c.name;
        if (c.firstRow.isEmpty()) {
            EXPECT_TRUE(data.rows.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(data.rows.size(), 5000u) << c.name;
        for (const exchange::SheetRow& row : data.rows)
            ASSERT_EQ(row.held().size(), size_t(c.names.size())) << c.name;
        EXPECT_EQ(exchange::rowTexts(data.rows.front(), int(c.names.size())), c.firstRow) << c.name;
        EXPECT_EQ(data.rows.back().line, 5001) << c.name;
    }
}

// A small file whose sheet unpacks to about 700 MB is refused by the size its archive states,
// before anything is unpacked; one whose archive states a small size is refused once 100 MB
// have been unpacked. Measured with /usr/bin/time -v on this test alone: a peak of 54 MB for
// the whole test program, making the files included.
TEST_F(SheetLimits, AnInflatedSheetIsRefusedWithinBoundedMemory)
{
    const QString inflated = path(QStringLiteral("aufgeblaeht.xlsx"));
    GeneratedSheetPart big = InflatedSheet(700 * 1000, 1000);
    ASSERT_GT(big.size(), 700LL * 1000 * 1000);
    WriteGeneratedWorkbook(inflated, big);
    EXPECT_LT(QFile(inflated).size(), 2 * 1024 * 1024);
    const QString tooLarge = QStringLiteral("ist der Teil xl/worksheets/sheet1.xml entpackt größer als 100 MB");
    EXPECT_TRUE(ReadRefusal(ImportFormat::Xlsx, inflated).contains(tooLarge)) << ReadRefusal(ImportFormat::Xlsx, inflated);

    const QString understated = path(QStringLiteral("kleingeredet.xlsx"));
    GeneratedSheetPart larger = InflatedSheet(110 * 1000, 1000);
    WriteGeneratedWorkbook(understated, larger);
    StateUnpackedSize(understated, "xl/worksheets/sheet1.xml", 4096);
    EXPECT_TRUE(ReadRefusal(ImportFormat::Xlsx, understated).contains(tooLarge)) << ReadRefusal(ImportFormat::Xlsx, understated);

    // Just below the limit the sheet is read.
    const QString large = path(QStringLiteral("gross.xlsx"));
    GeneratedSheetPart below = InflatedSheet(90 * 1000, 1000);
    WriteGeneratedWorkbook(large, below);
    const SheetData data = exchange::readImportFile(ImportFormat::Xlsx, large, QStringLiteral("Daten"), QLatin1Char(';'));
    ASSERT_EQ(data.rows.size(), 90000u);
    EXPECT_EQ(data.rows.back().line, 90001);
    EXPECT_EQ(exchange::cellText(data.rows.back().cell(0)), QStringLiteral("x"));
}

// The name of a column (from 0): A, B, ..., XFD.
QByteArray ColumnName(int column)
{
    QByteArray name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(char('A' + (n - 1) % 26));
    return name;
}

// The rows below the header: rows 2 to 5,001, each holding one text "Wert <row>" in column A,
// B or C by turns.
constexpr int kOneCellRows = 5000;

int OneCellColumn(int row)
{
    return row % 3;
}

// A sheet of those rows below a header naming the first `names` columns S1, S2, ...
GeneratedSheetPart OneCellSheet(int names)
{
    GeneratedSheetPart part;
    part.head = kSheetHead + "<row r=\"1\">";
    for (int c = 0; c < names; ++c)
        part.head += InlineCell(ColumnName(c) + "1", "S" + QByteArray::number(c + 1));
    part.head += "</row>";
    for (int r = 2; r < 2 + kOneCellRows; ++r)
        part.head += "<row r=\"" + QByteArray::number(r) + "\">"
                     + InlineCell(ColumnName(OneCellColumn(r)) + QByteArray::number(r), "Wert " + QByteArray::number(r))
                     + "</row>";
    part.tail = kSheetTail;
    return part;
}

// The same as delimited text.
QByteArray OneCellText(int names)
{
    QByteArrayList header;
    for (int c = 0; c < names; ++c)
        header << "S" + QByteArray::number(c + 1);
    QByteArray text = header.join(';') + "\r\n";
    for (int r = 2; r < 2 + kOneCellRows; ++r)
        text += QByteArray(OneCellColumn(r), ';') + "Wert " + QByteArray::number(r) + "\r\n";
    return text;
}

// A header naming all 16,384 columns of a sheet (or of a text file) makes no row wider than
// what the file holds in it: each of the 5,000 rows keeps its one cell, as under a header of
// three names, and the reading stays far below the memory of a seat.
TEST(SheetMemory, AHeaderOfEveryColumnKeepsEachRowAsSmallAsItsCells)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        ImportFormat format;
        int names;
    };
    const Case cases[] = {
        {"Arbeitsmappe, 16.384 Überschriften", ImportFormat::Xlsx, 16384},
        {"Arbeitsmappe, drei Überschriften", ImportFormat::Xlsx, 3},
        {"Textdatei, 16.384 Überschriften", ImportFormat::Delimited, 16384},
        {"Textdatei, drei Überschriften", ImportFormat::Delimited, 3},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(c.format == ImportFormat::Xlsx ? QStringLiteral("breit.xlsx") : QStringLiteral("breit.csv"));
        if (c.format == ImportFormat::Xlsx) {
            GeneratedSheetPart part = OneCellSheet(c.names);
            WriteGeneratedWorkbook(file, part);
        } else {
            test::writeBytes(file, OneCellText(c.names));
        }
        EXPECT_LT(QFileInfo(file).size(), 1024 * 1024) << c.name;
        ASSERT_TRUE(test::resetPeakMemory());
        const SheetData data = exchange::readImportFile(c.format, file, QStringLiteral("Daten"), QLatin1Char(';'));
        const qint64 peak = test::peakMegabytes();
        EXPECT_LT(peak, 300) << c.name;
        std::printf("%s: Spitze %lld MB\n", c.name, peak);
        ASSERT_EQ(data.header.size(), c.names) << c.name;
        EXPECT_EQ(data.header.back(), QStringLiteral("S%1").arg(c.names)) << c.name;
        ASSERT_EQ(data.rows.size(), size_t(kOneCellRows)) << c.name;
        for (const exchange::SheetRow& row : data.rows) {
            QStringList expected{QString(), QString(), QString()};
            expected[OneCellColumn(row.line)] = QStringLiteral("Wert %1").arg(row.line);
            ASSERT_EQ(row.held().size(), 1u) << c.name << " Zeile " << row.line;
            ASSERT_EQ(exchange::rowTexts(row, 3), expected) << c.name;
        }
        EXPECT_EQ(data.rows.back().line, kOneCellRows + 1) << c.name;
    }
}

// An old Excel file's records and shared strings of no content (an empty record takes four
// bytes, an empty string three) cost the reader no more than a small multiple of their bytes:
// the reader keeps four bytes of index for a record and for a string, and a text of its own only
// for a string a cell uses.
TEST(SheetMemory, OldExcelRecordsAndStringsOfNoContentCostASmallMultipleOfTheirBytes)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int emptyRecords;
        int emptyStrings;
    };
    const Case cases[] = {
        {"5 Mio. leere Einträge", 5000 * 1000, 0},
        {"6 Mio. leere gemeinsame Texte", 0, 6000 * 1000},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("leer.xls"));
        {
            test::BiffSheetWriter sheet;
            sheet.text(0, 0, QStringLiteral("NAME"));
            sheet.text(1, 0, QStringLiteral("Müller"));
            sheet.emptyRecords(c.emptyRecords);
            sheet.unreferencedEmptyStrings(c.emptyStrings);
            sheet.write(file, QStringLiteral("Daten"));
        }
        const qint64 megabytes = QFileInfo(file).size() / (1024 * 1024);
        ASSERT_GE(megabytes, 15) << c.name;
        ASSERT_TRUE(test::resetPeakMemory());
        const qint64 before = test::peakMegabytes();
        const SheetData data = exchange::readImportFile(ImportFormat::Xls, file, QStringLiteral("Daten"), QLatin1Char(';'));
        const qint64 grown = test::peakMegabytes() - before;
        std::printf("%s (%lld MB): %lld MB mehr\n", c.name, megabytes, grown);
        EXPECT_LT(grown, 3 * megabytes) << c.name;
        ASSERT_EQ(data.rows.size(), 1u) << c.name;
        EXPECT_EQ(exchange::rowTexts(data.rows.front(), 1), QStringList{QStringLiteral("Müller")}) << c.name;
    }
}

// Shared strings read within bounds or refused: of millions of texts only those the cells use
// are kept; a text longer than any cell holds refuses the workbook before it is held whole.
TEST(SheetMemory, SharedStringsTakeOnlyWhatTheCellsUse)
{
    QTemporaryDir dir;
    const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    const QByteArray header = kSheetHead + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>" + InlineCell("B1", "ORT") + "</row>";
    const auto shared = [](const QByteArray& reference, qint64 number) {
        return "<c r=\"" + reference + "\" t=\"s\"><v>" + QByteArray::number(number) + "</v></c>";
    };
    constexpr qint64 letters = 5800 * 1000;
    struct Case {
        const char* name;
        GeneratedSheetPart strings;
        QByteArray rows;
        std::vector<QStringList> read;  // the rows read
        QString refusal;                // or the refusal contains it
    };
    Case cases[] = {
        {"5,8 Mio. Texte aus einem Buchstaben",
         {sst + "<si><t>NAME</t></si><si><t>Müller</t></si>", "<si><t>a</t></si>", letters,
          "<si><t>Görlitz</t></si></sst>"},
         "<row r=\"2\">" + shared("A2", 1) + shared("B2", letters + 2) + "</row><row r=\"3\">" + shared("A3", 2)
             + InlineCell("B3", "x") + "</row>",
         {{QStringLiteral("Müller"), QStringLiteral("Görlitz")}, {QStringLiteral("a"), QStringLiteral("x")}}, {}},
        {"ein Text von 95 MB", {sst + "<si><t>NAME</t></si><si><t>", QByteArray(1024 * 1024, 'A'), 95, "</t></si></sst>"},
         "<row r=\"2\">" + shared("A2", 1) + "</row>", {},
         QStringLiteral("enthält der Teil xl/sharedStrings.xml mehr als 1 MB Text am Stück")},
        {"ein Text von 95 MB, den keine Zelle nutzt",
         {sst + "<si><t>NAME</t></si><si><t>Maier</t></si><si><t>", QByteArray(1024 * 1024, 'A'), 95, "</t></si></sst>"},
         "<row r=\"2\">" + shared("A2", 1) + "</row>", {{QStringLiteral("Maier"), QString()}}, {}},
        {"ein Text aus 4 Stücken von je 600 KB",
         {sst + "<si><t>NAME</t></si><si>", "<r><t>" + QByteArray(600 * 1024, 'A') + "</t></r>", 4, "</si></sst>"},
         "<row r=\"2\">" + shared("A2", 1) + "</row>", {},
         QStringLiteral("Der gemeinsame Text Nr. 1 der Arbeitsmappe ist länger als 1.048.576 Zeichen")},
    };
    for (Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("texte.xlsx"));
        GeneratedSheetPart sheet;
        sheet.head = header + c.rows + kSheetTail;
        WriteGeneratedWorkbook(file, sheet, &c.strings, 1);
        EXPECT_LT(QFileInfo(file).size(), 1024 * 1024) << c.name;
        ASSERT_TRUE(test::resetPeakMemory());
        QString refusal;
        SheetData data;
        try {
            data = exchange::readImportFile(ImportFormat::Xlsx, file, QStringLiteral("Daten"), QLatin1Char(';'));
        } catch (const Error& e) {
            refusal = e.message();
        }
        const qint64 peak = test::peakMegabytes();
        EXPECT_LT(peak, 300) << c.name;
        std::printf("%s: Spitze %lld MB\n", c.name, peak);
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(refusal.contains(c.refusal)) << c.name << ": " << refusal.toStdString();
            continue;
        }
        ASSERT_TRUE(refusal.isEmpty()) << c.name << ": " << refusal.toStdString();
        EXPECT_EQ(data.header, (QStringList{QStringLiteral("NAME"), QStringLiteral("ORT")})) << c.name;
        ASSERT_EQ(data.rows.size(), c.read.size()) << c.name;
        for (size_t r = 0; r < c.read.size(); ++r)
            EXPECT_EQ(exchange::rowTexts(data.rows[r], 2), c.read[r]) << c.name;
    }
}

} // namespace
} // namespace qel
