#pragma once

#include "foundation/grid/GridLayout.h"
#include "foundation/grid/RowFilter.h"

#include <QDialog>

#include <vector>

class QLineEdit;

namespace qel {

// "Filter Einstellungen": a pattern per column ("%" any text, "_" one character).
class GridFilterDialog : public QDialog {
    Q_OBJECT
public:
    GridFilterDialog(const std::vector<GridColumnDef>& columns, const FilterConditions& current,
                     QWidget* parent = nullptr);
    FilterConditions conditions() const;
    QLineEdit* patternEdit(const QString& field) const;

private:
    std::vector<std::pair<QString, QLineEdit*>> m_edits;
};

} // namespace qel
