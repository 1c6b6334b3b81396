/*
 * Writes the address list table of the temporary database as delimited text: a title row of field
 * names, then one line per row. It also checks that such a list exists and has rows, and rebuilds
 * the list from the rows marked in a shown record set. AddressFileText does the formatting, and
 * WriteAddressFile reads the table and writes that text through writeFileAtomically.
 */
#include "reports/serial/AddressFile.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/TableExport.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/serial/AddressSearch.h"

#include <QFile>

#include <algorithm>

namespace qel {

namespace {

QString addressCellText(const FieldDef& field, const Value& value)
{
    // Only money values get special formatting: DELEGIERTE in its short form, any other money
    // column with two decimals and a comma separator.
    if (value.type() != Value::Type::Money)
        return value.toString();
    // Delegates are counted, amounts shown in cents.
    if (field.name == QLatin1String("DELEGIERTE"))
        return value.toMoney().toShortString(QLatin1Char(','));
    return value.toMoney().toString(2, QLatin1Char(','));
}

} // namespace

QString AddressFileText(const RecordData& list, QChar separator)
{
    QString out;
    QStringList cells;
    for (const FieldDef& f : list.fields)
        cells << delimitedField(f.name, separator);
    // Every line, the last included, ends in a line feed; a list without rows gives the title line
    // alone.
    out += cells.join(separator) + QLatin1Char('\n');
    for (const VarArray& row : list.rows) {
        cells.clear();
        for (size_t i = 0; i < list.fields.size(); ++i)
            cells << delimitedField(addressCellText(list.fields[i], row[i]), separator);
        out += cells.join(separator) + QLatin1Char('\n');
    }
    return out;
}

void CheckAddressList(TADBs& temp)
{
    const QString list = QString::fromLatin1(AddressListTable);
    if (!temp.tableExists(list))
        throw Error(QStringLiteral("Stellen Sie bitte erst eine Adressenliste zusammen!"));
    // An existing table with zero rows is refused as well.
    if (temp.GetAbsSQLResult(QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from TRECH")).toInt64() == 0)
        throw Error(QStringLiteral("Adressliste leer!"));
}

void WriteAddressFile(TADBs& temp, const QString& fileName, QChar separator)
{
    // An empty list still gives the title line: a serial mail whose recipients all lacked an
    // address leaves the word processor a data source without rows.
    if (!temp.tableExists(QString::fromLatin1(AddressListTable)))
        throw Error(QStringLiteral("Stellen Sie bitte erst eine Adressenliste zusammen!"));
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("Name für Adress-Datei leer!"));
    // The whole text is built and encoded before writing, so a failing query throws before any
    // file is touched.
    const QByteArray bytes = AddressFileText(temp.readQuery(QStringLiteral("select * from TRECH")), separator).toUtf8();
    writeFileAtomically(fileName, [&](const QString& path) {
        QFile file(path);
        // On a failed open, a short write or a failed flush, the message names the target file
        // rather than the path passed to the callback.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
            throw Error(QStringLiteral("Die Adressdatei %1 konnte nicht geschrieben werden: %2").arg(fileName, file.errorString()));
    });
}

void KeepMarkedAddresses(TADBs& temp, const RecordSet& shown)
{
    const QString list = QString::fromLatin1(AddressListTable);
    std::vector<RecordSet::RowId> marked = shown.marks();
    // Rows are numbered as they were read: the list's own order.
    std::sort(marked.begin(), marked.end());
    RecordData kept;
    kept.fields = temp.tableFields(list);
    const int sel = shown.fieldIndex(QStringLiteral("SEL"));
    for (RecordSet::RowId id : marked) {
        VarArray row;
        for (const FieldDef& f : kept.fields) {
            const int index = shown.fieldIndex(f.name);
            // Columns are matched by name; SEL is set to 1 in every kept row.
            row.push_back(index == sel ? Value(qint64(1)) : index >= 0 ? shown.valueOf(id, index) : Value());
        }
        kept.rows.push_back(std::move(row));
    }
    // The list is created again with its own fields and only the marked rows are inserted, so
    // unmarked rows are gone.
    temp.createTable(list, kept.fields);
    temp.insertRows(list, kept.rows);
}

} // namespace qel
