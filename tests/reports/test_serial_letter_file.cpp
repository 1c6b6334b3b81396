// The address file of serial letters read back as a mail merge reads it: every line has the
// title line's columns, whatever the values hold; the template chooser's pattern.

#include "foundation/core/Money.h"
#include "foundation/dataset/FieldDef.h"
#include "reports/serial/AddressFile.h"
#include "reports/serial/WordProcessor.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// A reader of delimited text as word processors read the data source of a mail merge: values
// in double quotes may hold the separator, line breaks and doubled quotes.
std::vector<QStringList> readDelimitedRecords(const QString& text, QChar separator)
{
    std::vector<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else
                quoted = false;
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
        } else if (c == u'\n') {
            fields << field;
            field.clear();
            records.push_back(fields);
            fields.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !fields.isEmpty())
        records.push_back(fields << field);
    return records;
}

RecordData addressRows()
{
    RecordData data;
    for (const char* name : {"VNR", "NAME", "VORNAME", "DELEGIERTE", "RESUMME", "SEL"}) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        data.fields.push_back(f);
    }
    data.fields[3].type = data.fields[4].type = Value::Type::Money;
    data.fields[5].type = Value::Type::Int;
    data.rows = {
        {Value(), QStringLiteral("Meier; Söhne\tund Töchter"), QStringLiteral("Anna \"Anni\""), Money::fromInt(6),
         Money::fromCents(1250), qint64(0)},
        {QStringLiteral("00101"), QStringLiteral("Zeilen\numbruch"), Value(), Money(), Money::fromUnits(500050), qint64(1)},
        {Value(), Value(), Value(), Value(), Value(), Value()},
    };
    return data;
}

TEST(SerialLetterAddressFile, EveryLineHasTheTitleLinesColumnsForBothSeparators)
{
    const RecordData data = addressRows();
    for (const QChar separator : {QChar(u'\t'), QChar(u';')}) {
        const std::vector<QStringList> records = readDelimitedRecords(AddressFileText(data, separator), separator);
        ASSERT_EQ(records.size(), 4u) << int(separator.unicode());
        EXPECT_EQ(records[0], QStringList({"VNR", "NAME", "VORNAME", "DELEGIERTE", "RESUMME", "SEL"}));
        for (const QStringList& record : records)
            EXPECT_EQ(record.size(), records[0].size()) << record.join(u'|').toStdString();
        EXPECT_EQ(records[1], QStringList({"", "Meier; Söhne\tund Töchter", "Anna \"Anni\"", "6", "12,50", "0"}));
        EXPECT_EQ(records[2], QStringList({"00101", "Zeilen\numbruch", "", "0", "50,01", "1"}));
        EXPECT_EQ(records[3], QStringList({"", "", "", "", "", ""}));
    }
    // A row whose first column is empty starts with the separator.
    const QStringList lines = AddressFileText(data, u';').split(u'\n');
    EXPECT_TRUE(lines[1].startsWith(u';')) << lines[1].toStdString();
    EXPECT_EQ(lines[1].count(u';') - 1, lines[0].count(u';')); // one ";" inside the quoted name
}

TEST(SerialLetterWordProcessor, TheTemplatePatternTakesTheTypeInAnyCase)
{
    EXPECT_EQ(TemplatePattern(QStringLiteral(".DOT")), QStringLiteral("*.DOT"));
    EXPECT_EQ(TemplatePattern(QStringLiteral("Vorlage.ott  ")), QStringLiteral("*.ott"));
    EXPECT_EQ(TemplatePattern(QString()), QStringLiteral("*.*"));
    EXPECT_EQ(TemplateFilter(QStringLiteral(".DOT")), QStringLiteral("Serienbrief-Vorlagen (*.DOT *.dot)"));
    EXPECT_EQ(TemplateFilter(QStringLiteral(".ott")), QStringLiteral("Serienbrief-Vorlagen (*.OTT *.ott)"));
    EXPECT_EQ(TemplateFilter(QString()), QStringLiteral("Serienbrief-Vorlagen (*.*)"));
    EXPECT_EQ(DefaultAddressFile(QStringLiteral("/home/anna/Vorlagen/")), QStringLiteral("/home/anna/Vorlagen/MergeDat.txt"));
}

} // namespace
} // namespace qel
