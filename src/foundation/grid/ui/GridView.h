#pragma once

#include <QHeaderView>
#include <QTableView>

#include <vector>

class QLineEdit;

namespace qel {

// The title row of a grid with the filter bar below the titles: one line edit per column
// that follows the column's position, width and visibility.
class FilterHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FilterHeader(QWidget* parent = nullptr);

    // One edit per column; existing texts are dropped.
    void setFilterCount(int count);
    int filterCount() const { return int(m_editors.size()); }
    QString filterText(int column) const;
    // Sets the text without reporting a change.
    void setFilterText(int column, const QString& text);
    void setFilterColor(const QColor& color);
    QColor filterColor() const { return m_color; }

    QSize sizeHint() const override;

    // A header that shows the same filters (the frozen columns' titles): texts, count and
    // colour set here go there too, and what is typed there is reported here.
    void setFollower(FilterHeader* follower);

signals:
    void filterChanged(int column, const QString& text);

public slots:
    void adjustPositions();

protected:
    void updateGeometries() override;

private:
    int editorHeight() const;
    std::vector<QLineEdit*> m_editors;
    QColor m_color;
    FilterHeader* m_follower = nullptr;
};

class FrozenColumnsView;

// The grid: a table view that reports the clicks the frame turns into marks (Ctrl toggles
// a row's mark, Shift marks the rows from the last click, a click on the row number toggles).
//
// Frozen columns: the first n visible columns stay at the left edge while the others scroll.
// A second view lies over the left part of this one: it shares model, selection, current cell
// and delegates and shows only those columns; rows, scrolling, widths, order and titles follow
// this view. The keyboard stays with this view, which moves through all columns and scrolls
// so that the current cell is never hidden under the frozen part.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;
    FilterHeader* filterHeader() const { return m_header; }

    void setModel(QAbstractItemModel* model) override;
    // 0 unfreezes. At most all visible columns but one are frozen.
    void setFrozenColumnCount(int count);
    int frozenColumnCount() const { return m_frozenCount; }
    // The columns frozen now (model columns, display order).
    QList<int> frozenColumns() const;
    // The view over the frozen columns (shown only while some are frozen).
    QTableView* frozenView() const;
    bool isColumnFrozen(int column) const;

    // A mouse press on a cell, of this view or the frozen one: Ctrl and Shift clicks mark.
    void reportMarkClick(const QModelIndex& index, QMouseEvent* event);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    using QTableView::edit;
    // The cell editor still open (here or in the frozen columns) hands its text to the model
    // and closes. A click on a button that takes no focus leaves the editor open, and a model
    // reset afterwards would drop what was typed.
    void commitOpenEditor();

signals:
    void markToggleRequested(int row);
    void markRangeRequested(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class FrozenColumnsView;  // goes on through all columns when Tab leaves a frozen cell
    // Columns shown, order, widths and row heights of the frozen view as in this one.
    void syncFrozen();
    void placeFrozen();
    int frozenWidth() const;

    FilterHeader* m_header;
    FrozenColumnsView* m_frozen = nullptr;
    int m_frozenCount = 0;
    bool m_syncing = false;
};

} // namespace qel
