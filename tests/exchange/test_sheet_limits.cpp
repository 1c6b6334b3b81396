// Workbooks that would take the machine's memory: read within bounds or refused before anything
// is imported.

#include "SheetFixtures.h"

#include "exchange/sheets/ImportFile.h"
#include "foundation/core/Error.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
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

// A workbook of one sheet "Daten" whose part is packed as it is generated, never held whole.
void WriteGeneratedWorkbook(const QString& path, GeneratedSheetPart& sheet)
{
    QFile::remove(path);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    const auto add = [&](const char* name, zip_source_t* source) {
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    };
    add("xl/workbook.xml", zip_source_buffer(archive, kLimitsWorkbook, std::strlen(kLimitsWorkbook), 0));
    add("xl/_rels/workbook.xml.rels", zip_source_buffer(archive, kLimitsRelations, std::strlen(kLimitsRelations), 0));
    zip_error_init(&sheet.error);
    add("xl/worksheets/sheet1.xml", zip_source_function(archive, GeneratedSheetSource, &sheet));
    ASSERT_EQ(zip_close(archive), 0);
    zip_error_fini(&sheet.error);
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
            ASSERT_EQ(row.cells.size(), size_t(c.names.size())) << c.name;
        QStringList first;
        for (const exchange::SheetCell& cell : data.rows.front().cells)
            first << exchange::cellText(cell);
        EXPECT_EQ(first, c.firstRow) << c.name;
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
    EXPECT_EQ(exchange::cellText(data.rows.back().cells.front()), QStringLiteral("x"));
}

} // namespace
} // namespace qel
