// The XML data packet codec: every field type survives a round trip; the reader takes the
// packet in any attribute order and refuses what it cannot read.

#include "foundation/core/Error.h"
#include "foundation/xml/DataPacket.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <optional>
#include <limits>

using namespace qel;

namespace {

FieldDef field(const QString& name, Value::Type type, int size = 0, int precision = 0, int scale = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.precision = precision;
    f.scale = scale;
    return f;
}

QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

RecordData everyType()
{
    FieldDef id = field(QStringLiteral("ID"), Value::Type::Int, 0, 18);
    id.required = true;
    FieldDef shown = field(QStringLiteral("ANZEIGE"), Value::Type::Text, 10);
    shown.readOnly = true;
    RecordData data;
    data.fields = {id,
                   field(QStringLiteral("KLEIN"), Value::Type::Int, 0, 4),
                   field(QStringLiteral("MITTEL"), Value::Type::Int, 0, 9),
                   field(QStringLiteral("NAME"), Value::Type::Text, 60),
                   field(QStringLiteral("BETRAG"), Value::Type::Money, 0, 18, 4),
                   field(QStringLiteral("CENT"), Value::Type::Money, 0, 15, 2),
                   field(QStringLiteral("F"), Value::Type::Double, 0, 15),
                   field(QStringLiteral("JA"), Value::Type::Bool),
                   field(QStringLiteral("D"), Value::Type::Date),
                   field(QStringLiteral("T"), Value::Type::Time),
                   field(QStringLiteral("TS"), Value::Type::DateTime),
                   field(QStringLiteral("NOTIZ"), Value::Type::Text),
                   field(QStringLiteral("BILD"), Value::Type::Bytes),
                   field(QStringLiteral("CODE"), Value::Type::Bytes, 4),
                   shown};
    const Money maxMoney = Money::fromUnits(Money::MaxUnits);  // the largest amounts there are
    const Money minMoney = Money::fromUnits(-Money::MaxUnits);
    data.rows = {
        {qint64(1), 12, 123456, QStringLiteral("Müller-Lüdenscheidt, \"Zur Laube\" <&> 'ß' ÄÖÜ €"),
         *Money::parse(QStringLiteral("-1234.5678")), Money::fromCents(-1), 0.1, true, QDate(2024, 2, 29),
         QTime(23, 59, 58, 123), QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0, 7)),
         QStringLiteral("Zeile 1\nZeile 2\r\n\tEingerückt – Grüße"), Value::bytes(allBytes()),
         Value::bytes(QByteArray::fromHex("00ff0a0d")), QStringLiteral("x")},
        // NULL everywhere but the key.
        {std::numeric_limits<qint64>::max(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
         Value(), Value(), Value(), Value(), Value(), Value()},
        // Empty texts and blobs are not NULL; zero, negatives, extremes.
        {std::numeric_limits<qint64>::min(), -32768, 0, QString(), maxMoney, Money(), -1e-300, false,
         QDate(1, 1, 1), QTime(0, 0), QDateTime(QDate(2099, 1, 1), QTime(12, 0)), QString(),
         Value::bytes(QByteArray()), Value::bytes(QByteArray(4, '\0')), QString()},
        {qint64(-1), 0, -1, QStringLiteral("  führende und folgende Leerzeichen  "), minMoney,
         Money::fromCents(99999999999), 1.0 / 3.0, true, QDate(9999, 12, 31), QTime(12, 30, 0),
         QDateTime(QDate(2024, 10, 27), QTime(2, 30)), QStringLiteral("ä"), Value::bytes("\x01"), Value(), QString()},
    };
    return data;
}

void expectSame(const RecordData& a, const RecordData& b)
{
    ASSERT_EQ(a.fields.size(), b.fields.size());
    for (size_t i = 0; i < a.fields.size(); ++i) {
        const FieldDef& x = a.fields[i];
        const FieldDef& y = b.fields[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.type, y.type) << x.name.toStdString();
        EXPECT_EQ(x.size, y.size) << x.name.toStdString();
        EXPECT_EQ(x.scale, y.scale) << x.name.toStdString();
        EXPECT_EQ(x.precision, y.precision) << x.name.toStdString();
        EXPECT_EQ(x.required, y.required) << x.name.toStdString();
        EXPECT_EQ(x.readOnly, y.readOnly) << x.name.toStdString();
    }
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (size_t r = 0; r < a.rows.size(); ++r)
        for (size_t c = 0; c < a.fields.size(); ++c)
            EXPECT_EQ(a.rows[r][c], b.rows[r][c]) << "row " << r << " field " << a.fields[c].name.toStdString()
                                                  << ": " << a.rows[r][c].toString().toStdString() << " / "
                                                  << b.rows[r][c].toString().toStdString();
}

TEST(DataPacket, EveryFieldTypeSurvivesARoundTrip)
{
    const RecordData data = everyType();
    const QByteArray xml = writeDataPacket(data);
    expectSame(data, readDataPacket(xml));

    // The form others read: UTF-8, the packet's elements, one attribute per non-NULL value.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(xml.contains("<DATAPACKET Version=\"2.0\">"));
    EXPECT_TRUE(xml.contains("<FIELD attrname=\"BETRAG\" fieldtype=\"fixed\" WIDTH=\"18\" DECIMALS=\"4\"/>"));
    EXPECT_TRUE(xml.contains("<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"60\"/>"));
    EXPECT_TRUE(xml.contains("<FIELD attrname=\"BILD\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"));
    EXPECT_TRUE(xml.contains("BETRAG=\"-1234.5678\" CENT=\"-0.01\" F=\"0.1\" JA=\"TRUE\" D=\"20240229\" "
                             "T=\"23:59:58123\" TS=\"19991231T00:00:00007\""));
    EXPECT_TRUE(xml.contains(QStringLiteral("Müller-Lüdenscheidt").toUtf8()));
    EXPECT_TRUE(xml.contains("<ROW ID=\"9223372036854775807\"/>"));
}

// 31 March 2024, 02:30 does not exist on a German clock; a timestamp holding it (a server
// on UTC writes such values) comes back as written instead of refusing the whole file.
TEST(DataPacket, ATimestampInTheHourTheClocksSkipComesBack)
{
    const QByteArray zoneBefore = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    RecordData data;
    data.fields = {field(QStringLiteral("TS"), Value::Type::DateTime)};
    data.rows = {{Value(wallClockDateTime(QDate(2024, 3, 31), QTime(2, 30)))}};
    const QByteArray xml = writeDataPacket(data);
    std::optional<RecordData> read;
    try {
        read = readDataPacket(xml);
    } catch (const Error& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    if (zoneBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
    tzset();
    EXPECT_TRUE(xml.contains("TS=\"20240331T02:30:00000\"")) << xml.toStdString();
    ASSERT_TRUE(read && read->rows.size() == 1);
    const QDateTime back = read->rows[0][0].toDateTime();
    EXPECT_EQ(back.date(), QDate(2024, 3, 31));
    EXPECT_EQ(back.time(), QTime(2, 30));
}

TEST(DataPacket, OddAndRepeatedFieldNamesKeepTheirNames)
{
    RecordData data;
    data.fields = {field(QStringLiteral("ID_MG"), Value::Type::Int, 0, 18), field(QStringLiteral("ID_MG"), Value::Type::Int, 0, 9),
                   field(QStringLiteral("RDB$X"), Value::Type::Text, 5), field(QStringLiteral("1. Wert"), Value::Type::Text, 5),
                   field(QStringLiteral("Größe"), Value::Type::Text, 5)};
    data.rows = {{1, 2, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}};
    expectSame(data, readDataPacket(writeDataPacket(data)));
}

TEST(DataPacket, TheReaderIsTolerantOfOrderAndExtras)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
  <FIELD fieldtype="fixed" DECIMALS="2" attrname="BETRAG" WIDTH="15" extra="x"/>
  <FIELD WIDTH="20" fieldtype="string" attrname="NAME"/>
  <FIELD fieldtype="i4" attrname="NR"/>
</FIELDS><PARAMS LCID="1031" CHANGE_LOG="1 0 4"/></METADATA>
<ROWDATA>
  <ROW RowState="4" NAME="Ärger" BETRAG="12,5"/>
  <ROW NR="7" BETRAG="0.12345"/>
</ROWDATA></DATAPACKET>)";
    const RecordData data = readDataPacket(xml);
    ASSERT_EQ(data.fields.size(), 3u);
    EXPECT_EQ(data.fields[0].type, Value::Type::Money);
    EXPECT_EQ(data.fields[0].scale, 2);
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(data.rows[0][0], Value(Money::fromCents(1250)));
    EXPECT_EQ(data.rows[0][1], Value(QStringLiteral("Ärger")));
    EXPECT_TRUE(data.rows[0][2].isEmpty());
    EXPECT_TRUE(data.rows[1][1].isEmpty());
    EXPECT_EQ(data.rows[1][2], Value(7));
    EXPECT_EQ(data.rows[1][0], Value(Money::fromUnits(1235)));  // half away from zero to four decimals
}

TEST(DataPacket, WhatCannotBeReadOrWrittenIsRefused)
{
    const char* unreadable[] = {
        "kein XML",
        "<ANDERES/>",
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"12x\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"date\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"20240230\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"fixed\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"99999999999999999\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"bin.hex\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"*nicht base64*\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\"><ROWDATA><ROW A=\"1\"",
    };
    for (const char* xml : unreadable)
        EXPECT_THROW(readDataPacket(QByteArray(xml)), Error) << xml;

    // A control character XML cannot carry is reported, not dropped.
    RecordData data;
    data.fields = {field(QStringLiteral("NAME"), Value::Type::Text, 10)};
    data.rows = {{QStringLiteral("a\x01" "b")}};
    try {
        writeDataPacket(data);
        FAIL() << "control character accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NAME"))) << e.message().toStdString();
    }
}

TEST(DataPacket, RowsBeforeTheirFieldsOrNotMatchingThemAreRefused)
{
    const char* refused[] = {
        // rows before the metadata
        "<DATAPACKET Version=\"2.0\"><ROWDATA><ROW A=\"1\" B=\"x\"/></ROWDATA>"
        "<METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"B\" fieldtype=\"string\"/></FIELDS>"
        "</METADATA></DATAPACKET>",
        // a field declared after the first rows: those rows would be one value short
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"1\"/></ROWDATA>"
        "<METADATA><FIELDS><FIELD attrname=\"B\" fieldtype=\"string\"/></FIELDS></METADATA></DATAPACKET>",
        // the same field name twice: a row could not say which one it means
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"1\"/></ROWDATA></DATAPACKET>",
        // a row attribute that names no field of the packet
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"1\" B=\"fremd\"/></ROWDATA></DATAPACKET>",
        // rows, but no fields at all
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/></METADATA><ROWDATA><ROW A=\"1\"/></ROWDATA></DATAPACKET>",
    };
    for (const char* xml : refused)
        EXPECT_THROW(readDataPacket(QByteArray(xml)), Error) << xml;

    // The row state of the client dataset's change log is no field, and stays allowed.
    const RecordData data = readDataPacket(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW RowState=\"4\" A=\"1\"/></ROWDATA></DATAPACKET>");
    ASSERT_EQ(data.rows.size(), 1u);
    EXPECT_EQ(data.rows[0].size(), 1u);
}

TEST(DataPacket, AFileIsReplacedOnlyByACompleteOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T_X_intern.xml"));
    const RecordData data = everyType();
    saveDataPacket(data, path);
    expectSame(data, loadDataPacket(path));

    RecordData bad;
    bad.fields = {field(QStringLiteral("NAME"), Value::Type::Text, 10)};
    bad.rows = {{QStringLiteral("\x02")}};
    EXPECT_THROW(saveDataPacket(bad, path), Error);
    expectSame(data, loadDataPacket(path));
    EXPECT_THROW(loadDataPacket(dir.filePath(QStringLiteral("fehlt.xml"))), Error);
}

} // namespace
