#pragma once

#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/GridColors.h"
#include "foundation/grid/GridLayout.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QPointer>

#include <functional>
#include <vector>

namespace qel {

class SortState;

// What a host's cell-colour handler learns about the cell being drawn.
struct CellContext {
    int row = -1;                // position in the view
    RecordSet::RowId id = 0;     // the row's key
    int field = -1;              // field index in the RecordSet
    QString fieldName;
    Value value;
};

// The Qt table model of a grid over a RecordSet. Its columns are the layout's columns in
// display order (hidden ones included; the view hides them); its rows are the set's view.
// Edits go into the set's edit buffer (the row enters Edit and is posted when the grid
// moves to another row or the frame posts); an edit the set refuses is reported through
// editFailed and changes nothing.
class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellHandler = std::function<void(const CellContext&, CellColors&)>;

    explicit GridTableModel(QObject* parent = nullptr);

    void setRecordSet(RecordSet* set);
    RecordSet* recordSet() const { return m_set; }

    void setColumns(std::vector<GridColumnDef> columns);
    const std::vector<GridColumnDef>& columns() const { return m_columns; }
    // The model column of a field (case-insensitive), -1 when none.
    int columnOf(const QString& fieldName) const;
    // The RecordSet field of a model column, -1 when none.
    int fieldOf(int column) const;

    void setColors(const GridColors& colors);
    const GridColors& colors() const { return m_colors; }
    void setCellHandler(CellHandler handler) { m_cellHandler = std::move(handler); }
    void setSortState(const SortState* state);
    // A grid without a base table shows its data but takes no edits.
    void setEditable(bool editable) { m_editable = editable; }
    // Only these fields take edits in the grid (empty: every field the set lets change); for
    // a list edited through a form that still lets a flag be typed in place.
    void setEditableFields(const QStringList& fields);
    // The values a column bound to a catalog takes: an edit to another value is refused
    // (editFailed), one that differs only in case takes the catalog's spelling, an empty cell
    // stays allowed.
    void setCatalog(const QString& fieldName, QStringList values);
    // A catalog that depends on the row: the values listed under the row's value of
    // `keyField` (trimmed); a row whose key has no list takes no value but an empty one.
    void setKeyedCatalog(const QString& fieldName, const QString& keyField, QHash<QString, QStringList> values);
    void clearCatalogs()
    {
        m_catalogs.clear();
        m_keyedCatalogs.clear();
    }
    // The catalog of a model column, null when it has none (or one that depends on the row).
    const QStringList* catalogOf(int column) const;
    // The catalog of a cell: the column's, or the one of the cell's row; null when none.
    const QStringList* catalogAt(const QModelIndex& index) const;

    // The words a column shows for its values (a table's name as a user calls it); the values
    // themselves, their filters and their edits stay as they are.
    using ShownText = std::function<QString(const Value&)>;
    void setShownText(const QString& fieldName, ShownText shown) { m_shownTexts.insert(fieldName.toUpper(), std::move(shown)); }

    // The colours the frame paints a cell with (host handler, then the frame's rule).
    CellColors cellColors(int row, int column) const;
    // The text a cell shows.
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void editFailed(const QString& message);

private:
    void rebuildFieldMap();
    void connectSet();

    QPointer<RecordSet> m_set;
    std::vector<GridColumnDef> m_columns;
    std::vector<int> m_fieldOfColumn;
    GridColors m_colors = GridColors{}.completed();
    CellHandler m_cellHandler;
    const SortState* m_sortState = nullptr;
    bool m_editable = true;
    QStringList m_editableFields; // upper case; empty: all
    QHash<QString, QStringList> m_catalogs; // by upper-case field name
    struct KeyedCatalog {
        QString keyField;
        QHash<QString, QStringList> values;
    };
    QHash<QString, KeyedCatalog> m_keyedCatalogs; // by upper-case field name
    QList<QMetaObject::Connection> m_connections;
    mutable QHash<QString, QString> m_plainOfRtf; // rich texts as the cells show them
    QHash<QString, ShownText> m_shownTexts;        // by upper-case field name
};

} // namespace qel
