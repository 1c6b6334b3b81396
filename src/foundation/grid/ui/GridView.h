#pragma once

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include <vector>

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
};

// The grid: a table view that reports the clicks the frame turns into marks (Ctrl toggles
// a row's mark, Shift marks the rows from the last click, a click on the row number toggles).
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    FilterHeader* filterHeader() const { return m_header; }

signals:
    void markToggleRequested(int row);
    void markRangeRequested(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    FilterHeader* m_header;
};

} // namespace qel
