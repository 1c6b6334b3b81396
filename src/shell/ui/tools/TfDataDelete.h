#pragma once

#include "shell/tools/OldDataDeletion.h"
#include "shell/tools/ToolsEnvironment.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace qel {

// "alte Daten löschen": deletes the chosen kinds of data up to and including a year, each
// kind in one transaction with its positions, after a question, and reports what went.
class TfDataDelete : public QDialog {
    Q_OBJECT
public:
    explicit TfDataDelete(const ToolsEnvironment& env, QWidget* parent = nullptr);

    QSpinBox* yearEdit() const { return m_year; }
    QCheckBox* box(OldDataKind kind) const { return m_boxes.value(kind); }
    QCheckBox* allBox() const { return m_all; }
    QPushButton* deleteButton() const { return m_delete; }
    // The report of the last run.
    const OldDataReport& lastReport() const { return m_report; }

public slots:
    // "Alle ankreuzen/löschen": every kind to the box's state.
    void allToggled(bool checked);
    // "Jetzt angekreuzte Daten  löschen".
    void deleteNow();

private:
    ToolsEnvironment m_env;
    QSpinBox* m_year = nullptr;
    QMap<OldDataKind, QCheckBox*> m_boxes;
    QCheckBox* m_all = nullptr;
    QPushButton* m_delete = nullptr;
    OldDataReport m_report;
};

// "Alte Daten löschen": the dialog, modal.
void ShowDataDelete(const ToolsEnvironment& env, QWidget* parent = nullptr);

} // namespace qel
