/*
 * Stores a grid's column layout as comma text and builds grid columns from field definitions. The
 * text holds the column count plus one, the row count and the fixed column count, then seven items
 * per column. decodeGridLayout throws an Error on any missing or unreadable number. resolveColumns
 * fits a stored layout to the fields a dataset has now, while defaultColumns and listColumns make
 * columns without a layout; all of them put internal key fields after the others.
 */
#include "foundation/grid/GridLayout.h"

#include "foundation/core/Error.h"
#include "foundation/grid/CommaText.h"

#include <algorithm>

namespace qel {

namespace {

// Must match the seven items encodeGridLayout writes for each column, in the same order.
constexpr int ItemsPerColumn = 7;

int readNumber(const QStringList& items, qsizetype index)
{
    if (index >= items.size())
        throw Error(QStringLiteral("Das gespeicherte Spaltenlayout ist unvollständig."));
    bool ok = false;
    const int value = items[index].trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("Das gespeicherte Spaltenlayout ist nicht lesbar."));
    return value;
}

// Returns a reference into the caller's list, which must outlive its use; decodeGridLayout copies
// it at once.
const QString& readText(const QStringList& items, qsizetype index)
{
    if (index >= items.size())
        throw Error(QStringLiteral("Das gespeicherte Spaltenlayout ist unvollständig."));
    return items[index];
}

} // namespace

QString encodeGridLayout(const GridLayout& layout)
{
    QStringList columnItems;
    int written = 0;
    for (const GridColumnDef& c : layout.columns) {
        // Columns without a field name are left out and not counted.
        if (c.fieldName.isEmpty())
            continue;
        ++written;
        columnItems << c.fieldName << QString::number(c.color) << QString::number(c.width) << c.displayFormat
                    << c.title << QString::number(c.alignment)
                    << (c.visible ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The first item is the number of columns written plus one, so two named columns give 3,
    // followed by 14 column items.
    QStringList items{QString::number(written + 1), QString::number(layout.rowCount),
                      QString::number(layout.fixedColumns)};
    items += columnItems;
    return joinCommaText(items);
}

GridLayout decodeGridLayout(const QString& text)
{
    const QStringList items = splitCommaText(text);
    GridLayout layout;
    const int columnCount = readNumber(items, 0);
    layout.rowCount = readNumber(items, 1);
    layout.fixedColumns = readNumber(items, 2);
    qsizetype p = 3;
    // Reads columnCount - 1 columns, so a count of 0 or 1 gives none. Items past those columns are
    // ignored.
    for (int i = 0; i < columnCount - 1; ++i, p += ItemsPerColumn) {
        GridColumnDef c;
        c.fieldName = readText(items, p);
        c.color = WinColor(readNumber(items, p + 1));
        c.width = readNumber(items, p + 2);
        c.displayFormat = readText(items, p + 3);
        c.title = readText(items, p + 4);
        // An alignment out of range is clamped to 0..2 rather than rejected. Any visibility text
        // other than "0" reads as visible.
        c.alignment = std::clamp(readNumber(items, p + 5), 0, 2);
        c.visible = readText(items, p + 6) != QLatin1String("0");
        layout.columns.push_back(std::move(c));
    }
    return layout;
}

bool isNumericField(const FieldDef& field)
{
    return field.type == Value::Type::Int || field.type == Value::Type::Money
        || field.type == Value::Type::Double;
}

bool isIntegerField(const FieldDef& field)
{
    return field.type == Value::Type::Int;
}

QString defaultDisplayFormat(const FieldDef& field)
{
    if (!isNumericField(field))
        return {};
    // Integers are years, numbers and keys: "2026", not "2.026". Amounts keep their separators.
    return isIntegerField(field) ? QStringLiteral("0") : QStringLiteral(",0.00");
}

GridColumnDef defaultColumn(const FieldDef& field)
{
    GridColumnDef c;
    c.fieldName = field.name;
    c.title = field.label();
    // A field's own format is used only for a numeric field; other fields get none.
    c.displayFormat = field.displayFormat.isEmpty() ? defaultDisplayFormat(field)
                                                    : (isNumericField(field) ? field.displayFormat : QString());
    c.alignment = isNumericField(field) ? 1 : 0;
    c.visible = field.visible;
    int chars = 10;
    switch (field.type) {
    case Value::Type::Text: chars = field.size > 0 ? std::clamp(field.size, 4, 30) : 30; break;
    case Value::Type::Date: chars = 10; break;
    case Value::Type::DateTime: chars = 18; break;
    case Value::Type::Bool: chars = 4; break;
    default: chars = 12; break;
    }
    // Eight pixels per character, at least as wide as the label, plus 8. A text field of size 50
    // (clamped to 30) titled "Name" gets 248.
    c.width = std::max(chars * 8, int(field.label().size()) * 8) + 8;
    return c;
}

// An Int field whose name is ID_ followed by at least one more character, in any case; a bare ID_
// is not a key.
bool isInternalKeyField(const FieldDef& field)
{
    // A key is a number: ID_LISTE (a list of cost types a user reads) is data.
    return field.type == Value::Type::Int && field.name.startsWith(QLatin1String("ID_"), Qt::CaseInsensitive)
           && field.name.size() > 3;
}

namespace {

// A default column; a key without a title of its own (a bare ID_VE) is hidden: the grid
// properties show it to whoever wants it.
GridColumnDef defaultListColumn(const FieldDef& field)
{
    GridColumnDef c = defaultColumn(field);
    if (isInternalKeyField(field) && field.displayLabel.isEmpty())
        c.visible = false;
    return c;
}

// One column per field made by `make`, in field order with the internal keys last.
std::vector<GridColumnDef> keysLast(const FieldDefs& fields, GridColumnDef (*make)(const FieldDef&))
{
    std::vector<GridColumnDef> columns;
    columns.reserve(fields.size());
    // Two passes over the fields, non-keys first and then keys, keep field order within each
    // group.
    for (const bool keys : {false, true})
        for (const FieldDef& f : fields)
            if (isInternalKeyField(f) == keys)
                columns.push_back(make(f));
    return columns;
}

} // namespace

std::vector<GridColumnDef> defaultColumns(const FieldDefs& fields)
{
    return keysLast(fields, &defaultColumn);
}

std::vector<GridColumnDef> listColumns(const FieldDefs& fields)
{
    return keysLast(fields, &defaultListColumn);
}

std::vector<GridColumnDef> resolveColumns(const GridLayout& layout, const FieldDefs& fields)
{
    auto fieldOf = [&](const QString& name) -> const FieldDef* {
        for (const FieldDef& f : fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    };
    std::vector<GridColumnDef> columns;
    std::vector<const FieldDef*> used;
    for (const GridColumnDef& stored : layout.columns) {
        const FieldDef* field = fieldOf(stored.fieldName);
        // Stored columns whose field is gone are dropped, and a second stored column for the same
        // field is ignored. Names match case-insensitively.
        if (!field || std::find(used.begin(), used.end(), field) != used.end())
            continue;
        used.push_back(field);
        GridColumnDef c = stored;
        // The field's own spelling of the name replaces the stored one.
        c.fieldName = field->name;
        // A title that is only the field's name was stored before the field had words of its
        // own: the words now stand there. A title the user gave stays.
        if (!field->displayLabel.isEmpty() && (stored.title.isEmpty() || stored.title.compare(field->name, Qt::CaseInsensitive) == 0))
            c.title = field->displayLabel;
        if (!isNumericField(*field))
            c.displayFormat.clear();
        else if (c.displayFormat.isEmpty())
            c.displayFormat = defaultDisplayFormat(*field);
        // A column shows only if both the layout and the field allow it.
        c.visible = stored.visible && field->visible;
        columns.push_back(std::move(c));
    }
    // Fields the layout did not name are appended as list columns, non-keys first, so a new key
    // field without a title arrives hidden.
    for (const bool keys : {false, true})
        for (const FieldDef& f : fields)
            if (isInternalKeyField(f) == keys && std::find(used.begin(), used.end(), &f) == used.end())
                columns.push_back(defaultListColumn(f));
    return columns;
}

} // namespace qel
