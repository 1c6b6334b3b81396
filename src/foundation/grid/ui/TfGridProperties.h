#pragma once

#include "foundation/grid/EditColumns.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QFrame;

namespace qel {

class TfrTabG;

// "Gittereigenschaften": title, colour, alignment, width, visibility and number format of
// each column, and the number of fixed columns. Visibility changes show in the grid at once;
// OK applies everything, Cancel restores the columns as they were when the dialog opened.
class TfGridProperties : public QDialog {
    Q_OBJECT
public:
    TfGridProperties(TfrTabG& frame, QWidget* parent = nullptr);

    const T_ColArray& entries() const { return m_columns; }
    int currentEntry() const { return m_current; }
    void selectEntry(int index);

    // The editors of the selected entry (tests and the dialog itself use them).
    void setTitle(const QString& title);
    void setAlignment(int alignment);
    void setColumnWidth(int width);
    void setColor(WinColor color);
    void setEntryVisible(int index, bool visible);
    void setNumberFormat(bool thousands, int decimals);
    void setFixedColumns(int count);
    void setAllVisible(bool visible);

    // The group "Zahlenformat" as shown for the selected entry.
    bool numberGroupVisible() const;
    bool thousandsShown() const;
    int decimalsShown() const;
    int maxDecimalsShown() const;
    bool entryTicked(int index) const;

public slots:
    void okClick();
    void cancelClick();
    void standardClick();

private:
    void fill(bool keepCopy);
    void showEntry();
    void applyToGrid(const T_ColArray& columns);
    void applyVisibility(int index);

    TfrTabG& m_frame;
    T_ColArray m_columns;
    T_ColArray m_copy;
    int m_current = -1;
    bool m_updating = false;

    QListWidget* m_list = nullptr;
    QLineEdit* m_title = nullptr;
    QFrame* m_swatch = nullptr;
    QComboBox* m_alignment = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_fixed = nullptr;
    QGroupBox* m_numberGroup = nullptr;
    QSpinBox* m_decimals = nullptr;
    QCheckBox* m_thousands = nullptr;
    QCheckBox* m_all = nullptr;
};

} // namespace qel
