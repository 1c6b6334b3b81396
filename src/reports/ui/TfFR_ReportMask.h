#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qel {

class FormBinding;
class Prompter;
class RecordSet;
class TfrmOkCancel;
class TQELR;

// Edits one row of the report definitions (the current row of the list's data): name,
// module, note, running number, active flag, file name and the definition, which it loads
// from or writes to a file of the report folder and hands to the designer. OK posts the row.
class TfFR_ReportMask : public QDialog {
    Q_OBJECT
public:
    // `fileMode`: prints read the files of the report folder (embedded); otherwise the
    // database row (server). The note says which.
    TfFR_ReportMask(RecordSet& row, TQELR* module, Prompter& prompter, const QString& reportFolder, bool fileMode,
                    QWidget* parent = nullptr);
    ~TfFR_ReportMask() override;

    QLineEdit* fileNameEdit() const { return m_fileName; }
    QPlainTextEdit* definitionEdit() const { return m_definition; }
    QLabel* note() const { return m_note; }
    TfrmOkCancel* buttons() const { return m_buttons; }

public slots:
    // Leaving the file-name field: no folder, upper case, without ".FR3".
    void fileNameLeft();
    void loadDefinitionFromFile();
    void writeDefinitionToFile();
    void openDesigner();
    bool ok();

private:
    RecordSet& m_row;
    TQELR* m_module;
    Prompter& m_prompter;
    QString m_folder;
    FormBinding* m_binding;
    QLabel* m_id;
    QLineEdit* m_name;
    QLineEdit* m_module_;
    QLineEdit* m_info;
    QSpinBox* m_lfd;
    QCheckBox* m_active;
    QLineEdit* m_fileName;
    QPlainTextEdit* m_definition;
    QLabel* m_note;
    TfrmOkCancel* m_buttons;
};

} // namespace qel
