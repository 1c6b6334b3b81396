#pragma once

#include "shell/tools/ToolsEnvironment.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPair>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qel {

class DateEdit;
class FormBinding;
class RecordSet;
class TfrmOkCancel;

// "SQL-Statement": one stored statement of the list (the list's current row) with "Ausführen".
// Only queries run, read-only, with their :PARAMETERS asked in a table and bound as values;
// the result goes to the temporary table TEMP and is shown with the statement's reports in
// the print menu. OK saves the row; Cancel puts back what the dialog showed.
class TfSQLMask : public QDialog {
    Q_OBJECT
public:
    // The parameter table ("Tabelle"): pairs of name (with its colon) and value, edited in
    // place; false when the user cancelled.
    using ParameterEditor = std::function<bool(QList<QPair<QString, QString>>& rows)>;

    TfSQLMask(RecordSet& statement, const ToolsEnvironment& env, QWidget* parent = nullptr);
    ~TfSQLMask() override;

    void setParameterEditor(ParameterEditor editor) { m_editParameters = std::move(editor); }
    // The values entered so far, offered again at the next run while the dialog is open.
    const QMap<QString, QString>& parameterValues() const { return m_values; }

    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* sqlEdit() const { return m_sql; }
    QComboBox* databaseBox() const { return m_db; }
    QComboBox* editionBox() const { return m_edition; }
    QLineEdit* reportsEdit() const { return m_reports; }
    QPushButton* runButton() const { return m_run; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }
    FormBinding& binding() const { return *m_binding; }

public slots:
    // "Ausführen". False when nothing was shown (refused, cancelled, no rows, an error).
    bool run();

private:
    bool askParameters(const QStringList& names);

    RecordSet& m_set;
    ToolsEnvironment m_env;
    std::unique_ptr<FormBinding> m_binding;
    ParameterEditor m_editParameters;
    QMap<QString, QString> m_values;

    QLineEdit* m_name = nullptr;
    QComboBox* m_edition = nullptr;
    QLineEdit* m_info = nullptr;
    DateEdit* m_date = nullptr;
    QComboBox* m_db = nullptr;
    QLineEdit* m_reports = nullptr;
    QPlainTextEdit* m_sql = nullptr;
    QLabel* m_id = nullptr;
    QPushButton* m_run = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

// The parameter table as a dialog ("Tabelle").
bool EditParameterTable(QList<QPair<QString, QString>>& rows, QWidget* parent = nullptr);

} // namespace qel
