#pragma once

#include "exchange/sheetimport/ImportKind.h"
#include "exchange/sheetimport/SheetImport.h"
#include "exchange/sheets/ImportFile.h"
#include "exchange/sheets/SheetData.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qel {

class AppContext;
class TfrTabG;

// "Excel-Import von Offline-Daten": loads a spreadsheet or delimited file into the review
// table TEMP, shows it, and imports its rows of the chosen kind in one run. Mode "VB" (the
// federation form) offers clubs and land parcels, mode "VE" (the club form) members and plots,
// and in the club edition meters, readings and work hours.
class TfXLSImport : public QDialog {
    Q_OBJECT
public:
    TfXLSImport(AppContext& context, const QString& mode, QWidget* parent = nullptr);
    ~TfXLSImport() override;

    // For tests and the opener: the controls a user works with.
    QComboBox* kindBox() const { return m_kind; }
    QComboBox* formatBox() const { return m_format; }
    QComboBox* sheetBox() const { return m_sheet; }
    QLineEdit* fileEdit() const { return m_file; }
    QLineEdit* separatorEdit() const { return m_separator; }
    QRadioButton* tabChoice() const { return m_tab; }
    QCheckBox* archiveBox() const { return m_archive; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* importButton() const { return m_import; }
    QListWidget* columnList() const { return m_columns; }
    QPlainTextEdit* memo() const { return m_memo; }
    TfrTabG* reviewGrid() const { return m_grid; }
    QLabel* sheetLabel() const { return m_sheetLabel; }
    QWidget* separatorBox() const { return m_separatorBox; }

    // The chosen file, as the chooser sets it (the sheet list follows).
    void setFile(const QString& path);
    // "Import-Daten öffnen"; false when nothing could be loaded (the reason was shown).
    bool loadReview();
    // "Import starten".
    void startImport();

private:
    void buildUi();
    void fillKinds();
    void kindChanged();
    void formatChanged();
    void separatorChoiceChanged();
    void chooseFile();
    void sheetChosen();
    void closeReview();
    void fillReviewTable();
    void addMemo(const QString& line);
    void showPendingMemo();
    // The memo lines and progress steps of a run.
    exchange::ImportProgress runProgress();
    exchange::ImportKind kind() const;
    exchange::ImportFormat format() const;
    QChar separator() const;
    bool runMembers();

    AppContext& m_context;
    QString m_mode;
    QList<exchange::ImportKind> m_kinds;
    exchange::SheetData m_data;
    bool m_loaded = false;
    bool m_openingFile = false; // a file's sheets are being listed (its message may be showing)
    bool m_running = false;     // an import runs: its memo lines wait in m_pendingMemo
    QStringList m_pendingMemo;
    QElapsedTimer m_shown;      // since the memo and progress were last shown

    QComboBox* m_kind = nullptr;
    QLineEdit* m_file = nullptr;
    QComboBox* m_format = nullptr;
    QLabel* m_sheetLabel = nullptr;
    QComboBox* m_sheet = nullptr;
    QWidget* m_separatorBox = nullptr;
    QRadioButton* m_delimiter = nullptr;
    QRadioButton* m_tab = nullptr;
    QButtonGroup* m_separatorChoice = nullptr;
    QLineEdit* m_separator = nullptr;
    QCheckBox* m_archive = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_import = nullptr;
    TfrTabG* m_grid = nullptr;
    QListWidget* m_columns = nullptr;
    QPlainTextEdit* m_memo = nullptr;
};

// Opens the import window modally for mode "VB" or "VE".
void OpenXlsImport(AppContext& context, const QString& mode, QWidget* parent = nullptr);

} // namespace qel
