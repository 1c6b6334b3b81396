/*
 * Builds a BIFF8 workbook stream by hand and stores it in an OLE2 compound file through libgsf.
 * Each cell method appends a finished record to m_cells at once, and text cells also add their
 * string to m_strings. Cells therefore appear in the sheet in the order they are called. write()
 * puts the workbook globals first: beginning record, code page, sheet entry, shared strings and
 * end record. The sheet's own records follow, and the sheet entry is patched with where they
 * start. Every formula cell carries the same fixed tokens; only the result saved with it varies.
 */
#include "BiffFixtures.h"

#include <QFile>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <gtest/gtest.h>

#include <cstring>

namespace qel::test {

namespace {

// Bytes go out little-endian whatever the host order; the same holds for put32 and put64.
void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The double's bit pattern is copied into an integer, so its eight bytes can be written
// little-endian like any other value.
void put64(QByteArray& out, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    out.append(bytes, 8);
}

// A string with a 16-bit length, its characters in UTF-16.
void putWide(QByteArray& out, const QString& text, bool shortLength = false)
{
    // The sheet list gives a name a one-byte length and the string table a two-byte one; both
    // count UTF-16 units, not bytes.
    if (shortLength)
        out.append(char(text.size()));
    else
        put16(out, quint16(text.size()));
    out.append(char(1));
    for (const QChar c : text)
        put16(out, c.unicode());
}

// A record is its type, its body length and the body; an empty body still gives four bytes.
void putRecord(QByteArray& out, quint16 type, const QByteArray& body)
{
    put16(out, type);
    put16(out, quint16(body.size()));
    out.append(body);
}

QByteArray cellHead(int row, int column)
{
    QByteArray body;
    put16(body, quint16(row));
    put16(body, quint16(column));
    put16(body, 15);  // the default cell format
    return body;
}

QByteArray bof(quint16 kind)
{
    QByteArray body;
    put16(body, 0x0600);
    put16(body, kind);
    put16(body, 0x0DBB);
    put16(body, 0x07CC);
    put32(body, 0);
    put32(body, 6);
    return body;
}

// The tokens of the formula "=1/8".
QByteArray oneEighth()
{
    return QByteArray("\x1E\x01\x00\x1E\x08\x00\x06", 7);
}

} // namespace

void BiffSheetWriter::text(int row, int column, const QString& value)
{
    // Equal texts share one table entry, and the cell stores the index of the first match. A
    // second cell with the same text reuses it, and so does an empty text once
    // unreferencedEmptyStrings has added one.
    qsizetype index = m_strings.indexOf(value);
    if (index < 0) {
        index = m_strings.size();
        m_strings.append(value);
    }
    QByteArray body = cellHead(row, column);
    put32(body, quint32(index));
    putRecord(m_cells, 0x00FD, body);
}

void BiffSheetWriter::number(int row, int column, double value)
{
    QByteArray body = cellHead(row, column);
    put64(body, value);
    putRecord(m_cells, 0x0203, body);
}

void BiffSheetWriter::formula(int row, int column, const QByteArray& result)
{
    // After the cell head come the 8-byte saved result, the flags, four zero bytes, the token
    // length and the tokens. The tokens always compute 1/8, so a reader that shows the given
    // result has taken the saved one rather than computing it.
    QByteArray body = cellHead(row, column);
    body.append(result);
    put16(body, 0x0002);  // calculate on load
    put32(body, 0);
    const QByteArray tokens = oneEighth();
    put16(body, quint16(tokens.size()));
    body.append(tokens);
    putRecord(m_cells, 0x0006, body);
}

void BiffSheetWriter::formulaNumber(int row, int column, double result)
{
    QByteArray value;
    put64(value, result);
    formula(row, column, value);
}

void BiffSheetWriter::formulaText(int row, int column, const QString& result)
{
    // The text itself goes into the record appended right after the formula cell, so nothing may
    // be written between the two.
    formula(row, column, QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8));
    QByteArray body;
    putWide(body, result);
    putRecord(m_cells, 0x0207, body);
}

void BiffSheetWriter::formulaEmptyText(int row, int column)
{
    formula(row, column, QByteArray("\x03\x00\x00\x00\x00\x00\xFF\xFF", 8));
}

void BiffSheetWriter::formulaBoolean(int row, int column, bool result)
{
    QByteArray value("\x01\x00\x00\x00\x00\x00\xFF\xFF", 8);
    // The truth value sits in the third byte of the result.
    value[2] = result ? 1 : 0;
    formula(row, column, value);
}

void BiffSheetWriter::formulaWithoutResult(int row, int column)
{
    // Same result bytes as formulaText, but no string record follows.
    formula(row, column, QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8));
}

void BiffSheetWriter::emptyRecords(int count)
{
    for (int i = 0; i < count; ++i)
        putRecord(m_cells, 0x0001, {});
}

void BiffSheetWriter::unreferencedEmptyStrings(int count)
{
    for (int i = 0; i < count; ++i)
        m_strings.append(QString());
}

void BiffSheetWriter::write(const QString& path, const QString& name) const
{
    QByteArray globals;
    putRecord(globals, 0x0809, bof(0x0005));
    QByteArray codePage;
    put16(codePage, 1200);
    putRecord(globals, 0x0042, codePage);
    // The sheet's place is known once the globals are: its offset is filled in below.
    const qsizetype sheetEntry = globals.size() + 4;
    QByteArray sheetList;
    put32(sheetList, 0);
    sheetList.append(char(0));  // visible
    sheetList.append(char(0));  // a worksheet
    putWide(sheetList, name, true);
    putRecord(globals, 0x0085, sheetList);
    QByteArray strings;
    put32(strings, quint32(m_strings.size()));
    put32(strings, quint32(m_strings.size()));
    for (const QString& text : m_strings)
        putWide(strings, text);
    // A record holds at most 8,224 bytes: the rest follows in CONTINUE records.
    constexpr qsizetype RecordBytes = 8224;
    // Continuation records split the strings by size only. For example, 10,000 bytes go out as
    // 8,224 under the table's own type and 1,776 in one continuation record.
    for (qsizetype at = 0; at < strings.size(); at += RecordBytes)
        putRecord(globals, at == 0 ? 0x00FC : 0x003C, strings.mid(at, RecordBytes));
    putRecord(globals, 0x000A, {});
    // The sheet's records follow the globals directly in the stream, so the globals' final length
    // is the sheet's offset.
    qToLittleEndian(quint32(globals.size()), globals.data() + sheetEntry);

    QByteArray stream = globals;
    putRecord(stream, 0x0809, bof(0x0010));
    stream.append(m_cells);
    putRecord(stream, 0x000A, {});

    gsf_init();
    GError* error = nullptr;
    GsfOutput* file = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    ASSERT_NE(file, nullptr) << (error ? error->message : "");
    GsfOutfile* container = gsf_outfile_msole_new(file);
    GsfOutput* workbook = gsf_outfile_new_child(container, "Workbook", FALSE);
    ASSERT_TRUE(gsf_output_write(workbook, size_t(stream.size()), reinterpret_cast<const guint8*>(stream.constData())));
    ASSERT_TRUE(gsf_output_close(workbook));
    ASSERT_TRUE(gsf_output_close(GSF_OUTPUT(container)));
    // Closing the container may already have closed the file under it, so the file is closed here
    // only if it is still open.
    if (!gsf_output_is_closed(file))
        gsf_output_close(file);
    g_object_unref(workbook);
    g_object_unref(container);
    g_object_unref(file);
}

} // namespace qel::test
