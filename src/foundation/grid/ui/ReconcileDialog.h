#pragma once

#include "foundation/dataset/RowReconcile.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace qel {

// "Datensatz nicht gespeichert": a row the database refused while a list's changes were
// written. It shows the row's fields with the changed and the loaded values and the
// database's reason; the user corrects values and tries again, skips the row (it stays
// changed), drops its change, or cancels the whole write (also Escape): nothing is written.
class ReconcileDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReconcileDialog(const RefusedRow& row, QWidget* parent = nullptr);

    RowDecision decision() const { return m_decision; }
    QTableWidget* fields() const { return m_table; }
    QLabel* reason() const { return m_reason; }
    // The changed value of a field as the user types it (only fields that can be written).
    void setValueText(int field, const QString& text);
    bool valueEditable(int field) const;

public slots:
    void retryClick();
    void skipClick();
    void dropClick();
    void cancelClick();

private:
    RowDecision m_decision;
    VarArray m_values;
    QStringList m_shown;
    QTableWidget* m_table = nullptr;
    QLabel* m_reason = nullptr;
};

// The decider the program installs: the dialog above the active window.
RowDecision DecideRefusedRow(const RefusedRow& row);

} // namespace qel
