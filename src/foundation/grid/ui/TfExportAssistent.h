#pragma once

#include "foundation/grid/TableExport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace qel {

class TfrTabG;

// "Export-Assistent": the grid's rows into a text file with the user's choices: which columns
// (in the grid's order; the visible ones ticked), the separator, the encoding and whether a
// title row comes first.
class TfExportAssistent : public QDialog {
    Q_OBJECT
public:
    TfExportAssistent(TfrTabG& frame, const QString& proposedFile, QWidget* parent = nullptr);

    QListWidget* columnList() const { return m_columns; }
    QComboBox* separatorBox() const { return m_separator; }
    QComboBox* encodingBox() const { return m_encoding; }
    QCheckBox* titleRowBox() const { return m_titleRow; }
    QLineEdit* fileEdit() const { return m_file; }
    QString exportFile() const;

public slots:
    // Writes the file; true when written (errors are shown).
    bool exportClick();

private:
    TfrTabG& m_frame;
    std::vector<GridColumnDef> m_gridColumns;
    QListWidget* m_columns = nullptr;
    QComboBox* m_separator = nullptr;
    QComboBox* m_encoding = nullptr;
    QCheckBox* m_titleRow = nullptr;
    QLineEdit* m_file = nullptr;
};

} // namespace qel
