/*
 * Adapts a RecordSet to Qt's table model for a grid. The layout's columns are mapped once to set
 * field indexes, and the set's rows become the model's rows. The set's signals are forwarded as
 * the matching begin/end reset, insert and remove calls and as dataChanged, so views follow the
 * set without polling. A cell's text comes from a per-field shown-text function, a cached plain
 * form of RTF, or the column's display format; its colours come from the host handler and then the
 * colour rule. Edits are checked against the editable rules and catalogs before they go into the
 * set's edit buffer, and refusals are emitted as editFailed.
 */
#include "foundation/grid/GridTableModel.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/grid/DisplayFormat.h"
#include "foundation/grid/SortState.h"
#include "foundation/util/RtfText.h"

#include <QLocale>

#include <algorithm>

namespace qel {

GridTableModel::GridTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridTableModel::setRecordSet(RecordSet* set)
{
    // Old connections are dropped inside the reset, so no signal of the previous set reaches the
    // model once m_set changes; the field map is rebuilt before endResetModel so views see
    // consistent columns.
    beginResetModel();
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_set = set;
    connectSet();
    rebuildFieldMap();
    endResetModel();
}

void GridTableModel::connectSet()
{
    // Without a set no connection is made, and rowCount reports 0.
    if (!m_set)
        return;
    RecordSet* s = m_set;
    // Each pair of set signals drives one begin/end pair, so the set must send the "about to"
    // signal before the finished one, or Qt's calls would be unbalanced.
    m_connections << connect(s, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
    m_connections << connect(s, &RecordSet::reset, this, [this] {
        // A reset can change the field indexes, so the map is rebuilt before the view asks again.
        rebuildFieldMap();
        endResetModel();
    });
    m_connections << connect(s, &RecordSet::rowAboutToBeInserted, this,
                             [this](int row) { beginInsertRows({}, row, row); });
    m_connections << connect(s, &RecordSet::rowInserted, this, [this](int) { endInsertRows(); });
    m_connections << connect(s, &RecordSet::rowAboutToBeRemoved, this,
                             [this](int row) { beginRemoveRows({}, row, row); });
    m_connections << connect(s, &RecordSet::rowRemoved, this, [this](int) { endRemoveRows(); });
    m_connections << connect(s, &RecordSet::rowChanged, this, [this](int row) {
        // A row outside the current range, or no columns at all, would give invalid indexes.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    m_connections << connect(s, &RecordSet::marksChanged, this, [this] {
        if (rowCount() > 0 && columnCount() > 0) {
            // Marks change only the colours and the check mark in the row header, so only those
            // roles and the vertical header are refreshed.
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                             {Qt::BackgroundRole, Qt::ForegroundRole});
            emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
        }
    });
}

void GridTableModel::setColumns(std::vector<GridColumnDef> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    rebuildFieldMap();
    endResetModel();
}

void GridTableModel::rebuildFieldMap()
{
    // Every column starts unmapped (-1); with no set it stays so, fieldOf returns -1 and the cells
    // show nothing.
    m_fieldOfColumn.assign(m_columns.size(), -1);
    if (!m_set)
        return;
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_fieldOfColumn[i] = m_set->fieldIndex(m_columns[i].fieldName);
}

int GridTableModel::columnOf(const QString& fieldName) const
{
    // Linear search; with two columns on one field, the first wins.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int GridTableModel::fieldOf(int column) const
{
    // An out-of-range column gives -1 rather than failing, so callers may pass any index.
    return column >= 0 && column < int(m_fieldOfColumn.size()) ? m_fieldOfColumn[size_t(column)] : -1;
}

void GridTableModel::setColors(const GridColors& colors)
{
    // Stores the completed form, as the member initialiser does, then repaints the backgrounds of
    // all cells.
    m_colors = colors.completed();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void GridTableModel::setSortState(const SortState* state)
{
    m_sortState = state;
    // The pointer is kept, not copied; sort arrows are part of the header text, so every
    // horizontal header refreshes.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int GridTableModel::rowCount(const QModelIndex& parent) const
{
    // A child index gives 0 (flat table); a missing or closed set shows no rows.
    return parent.isValid() || !m_set || !m_set->isOpen() ? 0 : m_set->rowCount();
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString GridTableModel::displayText(int row, int column) const
{
    const int field = fieldOf(column);
    if (field < 0 || !m_set)
        return {};
    const Value& value = m_set->value(row, field);
    // A shown-text function takes precedence over RTF handling and the display format; it is
    // looked up by upper-case field name, as setShownText stores it.
    if (!m_shownTexts.isEmpty())
        if (const auto shown = m_shownTexts.constFind(m_columns[size_t(column)].fieldName.toUpper());
            shown != m_shownTexts.constEnd())
            return (*shown)(value);
    // A rich text (the form sets' letterheads and texts) shows its words on one line, not its
    // control words.
    if (value.type() == Value::Type::Text && value.toString().startsWith(QLatin1String("{\\rtf"))) {
        const QString rtf = value.toString();
        auto known = m_plainOfRtf.constFind(rtf);
        if (known == m_plainOfRtf.constEnd()) {
            // The cache is keyed by the whole RTF text and emptied once it holds more than 1000
            // entries, which bounds its memory; it is mutable because this method is const.
            if (m_plainOfRtf.size() > 1000)
                m_plainOfRtf.clear();
            // Lines are trimmed and blank ones dropped, e.g. "Name", "  ", " Street " become "Name
            // · Street".
            QStringList lines = RtfToPlainText(rtf).split(u'\n', Qt::SkipEmptyParts);
            for (QString& line : lines)
                line = line.trimmed();
            lines.removeAll(QString());
            known = m_plainOfRtf.insert(rtf, lines.join(QStringLiteral(" · ")));
        }
        return *known;
    }
    // The display format is empty for non-numeric columns in the layout rules, so those show their
    // plain value.
    return formatValue(value, m_columns[size_t(column)].displayFormat);
}

CellColors GridTableModel::cellColors(int row, int column) const
{
    CellColors cell;
    const GridColumnDef& def = m_columns.at(size_t(column));
    // The column colour is the base; the host handler may change it, then applyCellRule gets the
    // row's mark state and its 1-based row number.
    cell.background = toQColor(def.color);
    const RecordSet::RowId id = m_set->idAt(row);
    if (m_cellHandler) {
        CellContext context;
        context.row = row;
        context.id = id;
        context.field = fieldOf(column);
        context.fieldName = def.fieldName;
        // A column without a field leaves the context value at its default.
        if (context.field >= 0)
            context.value = m_set->value(row, context.field);
        m_cellHandler(context, cell);
    }
    return applyCellRule(cell, m_colors, m_set->isMarked(id), row + 1);
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    // A row past rowCount, as during a reset, gives an empty variant.
    if (!index.isValid() || !m_set || index.row() >= rowCount())
        return {};
    const int column = index.column();
    const int field = fieldOf(column);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), column);
    case Qt::EditRole:
        if (field < 0)
            return {};
        {
            const Value v = m_set->value(index.row(), field);
            // Money goes through formatValue with no format, other types through toString, so the
            // editor starts from that text.
            return v.type() == Value::Type::Money ? formatValue(v, QString()) : v.toString();
        }
    case Qt::TextAlignmentRole: {
        const int a = m_columns[size_t(column)].alignment;
        // Alignment 1 is right, 2 is centred, any other value is left.
        const Qt::Alignment h = a == 1 ? Qt::AlignRight : (a == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        return cellColors(index.row(), column).background;
    case Qt::ForegroundRole: {
        const QColor font = cellColors(index.row(), column).font;
        // No valid font colour gives an empty variant, so the view uses its default text colour.
        return font.isValid() ? QVariant(font) : QVariant();
    }
    default:
        return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole || !m_set)
            return {};
        // Row headers are 1-based, and a marked row gets a check-mark prefix.
        const QString number = QString::number(section + 1);
        return m_set->isMarked(m_set->idAt(section)) ? QStringLiteral("\u2713 ") + number : number;
    }
    if (section < 0 || section >= columnCount())
        return {};
    const GridColumnDef& def = m_columns[size_t(section)];
    if (role == Qt::DisplayRole) {
        // The title falls back to the field name; direction "A" adds an up arrow and any other
        // non-empty direction a down arrow; the key's position follows only when more than one key
        // sorts, e.g. "Name ▲2".
        QString title = def.title.isEmpty() ? def.fieldName : def.title;
        if (m_sortState) {
            const QString dir = m_sortState->direction(def.fieldName);
            if (!dir.isEmpty()) {
                title += dir == QLatin1String("A") ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
                if (m_sortState->keys().size() > 1)
                    title += QString::number(m_sortState->position(def.fieldName));
            }
        }
        return title;
    }
    if (role == Qt::ForegroundRole)
        return QColor(Qt::darkBlue);
    return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int field = fieldOf(index.column());
    // Every condition must hold: model editable, set writable, column mapped, field not read-only,
    // not blob or bytes, and listed when a list of editable fields is set.
    if (m_editable && m_set && !m_set->isReadOnly() && field >= 0) {
        const FieldDef& def = m_set->field(field);
        if (!def.readOnly && !def.isBlob() && def.type != Value::Type::Bytes
            && (m_editableFields.isEmpty() || m_editableFields.contains(def.name.toUpper())))
            f |= Qt::ItemIsEditable;
    }
    return f;
}

void GridTableModel::setEditableFields(const QStringList& fields)
{
    m_editableFields.clear();
    // Stored upper-case so that flags() compares names without regard to case.
    for (const QString& field : fields)
        m_editableFields << field.toUpper();
}

void GridTableModel::setCatalog(const QString& fieldName, QStringList values)
{
    // Replaces any earlier catalog of the same field.
    m_catalogs.insert(fieldName.toUpper(), std::move(values));
}

const QStringList* GridTableModel::catalogOf(int column) const
{
    // Only fixed catalogs are looked up here; catalogAt handles the keyed ones.
    if (m_catalogs.isEmpty() || column < 0 || column >= int(m_columns.size()))
        return nullptr;
    auto it = m_catalogs.constFind(m_columns[size_t(column)].fieldName.toUpper());
    return it == m_catalogs.constEnd() ? nullptr : &it.value();
}

void GridTableModel::setKeyedCatalog(const QString& fieldName, const QString& keyField,
                                     QHash<QString, QStringList> values)
{
    m_keyedCatalogs.insert(fieldName.toUpper(), KeyedCatalog{keyField, std::move(values)});
}

const QStringList* GridTableModel::catalogAt(const QModelIndex& index) const
{
    if (const QStringList* fixed = catalogOf(index.column()))
        return fixed;
    if (m_keyedCatalogs.isEmpty() || !m_set || !index.isValid() || index.column() >= int(m_columns.size()))
        return nullptr;
    auto it = m_keyedCatalogs.constFind(m_columns[size_t(index.column())].fieldName.toUpper());
    if (it == m_keyedCatalogs.constEnd())
        return nullptr;
    // The shared empty list means "no value allowed": setData then refuses every non-blank text,
    // since nothing matches.
    static const QStringList none;
    const int keyField = m_set->fieldIndex(it->keyField);
    // A missing key field or a row out of range also allows only an empty cell.
    if (keyField < 0 || index.row() >= m_set->rowCount())
        return &none;
    // The row's key is trimmed, so a key "A1 " finds the list stored under "A1".
    auto values = it->values.constFind(m_set->value(index.row(), keyField).toString().trimmed());
    return values == it->values.constEnd() ? &none : &values.value();
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Going through flags() makes setData enforce the same rules the view uses.
    if (role != Qt::EditRole || !index.isValid() || !m_set || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int field = fieldOf(index.column());
    QString text = value.toString();
    // Blank text skips the catalog check, so a cell can always be cleared.
    if (const QStringList* catalog = catalogAt(index); catalog && !text.trimmed().isEmpty()) {
        const QString typed = text.trimmed();
        const auto match = std::find_if(catalog->cbegin(), catalog->cend(), [&](const QString& entry) {
            return entry.compare(typed, Qt::CaseInsensitive) == 0;
        });
        if (match == catalog->cend()) {
            const GridColumnDef& column = m_columns[size_t(index.column())];
            emit editFailed(QStringLiteral("„%1“ steht nicht in der Liste für „%2“. Bitte einen Eintrag der Liste wählen.")
                                .arg(typed, column.title.isEmpty() ? column.fieldName : column.title));
            return false;
        }
        // A match that differs only in case takes the catalog's spelling, e.g. "yes" becomes
        // "Yes".
        text = *match;
    }
    try {
        // The one-argument value and setValue calls below work on the current row, so the edited
        // row must be made current first.
        if (m_set->currentRow() != index.row())
            m_set->setCurrentRow(index.row());
        const Value newValue(text);
        // Unchanged text on a row that is not already being edited returns true without putting
        // the row into edit mode.
        if (m_set->value(field).toString() == newValue.toString() && !m_set->isEditing())
            return true;
        m_set->edit();
        m_set->setValue(field, newValue);
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const Error& e) {
        emit editFailed(e.message());
        return false;
    }
}

} // namespace qel
