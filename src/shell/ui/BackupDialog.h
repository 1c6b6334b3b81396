#pragma once

#include "shell/backup/ToolLog.h"

#include "shell/backup/BackupNames.h"
#include "shell/backup/BackupSetup.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace qel {

namespace db { class Database; }

// "Datensicherung und -rücksicherung": backs up one of the three databases (main, objects,
// bookkeeping of the current client) through the server's backup service or gbak, and
// restores a backup file over it. The database kind comes from the opener ("S", "O", "F";
// anything else is the main database).
class TfBackup : public QDialog {
    Q_OBJECT
public:
    TfBackup(const BackupSetup& setup, const QString& kindLetter, QWidget* parent = nullptr);
    ~TfBackup() override;

    BackupKind kind() const { return m_kind; }

    QLineEdit* databaseEdit() const { return m_database; }
    QLineEdit* fileNameEdit() const { return m_fileName; }
    QLineEdit* folderEdit() const { return m_folder; }
    QLineEdit* hostEdit() const { return m_host; }
    QLabel* folderLabel() const { return m_folderLabel; }
    QTabBar* kindTabs() const { return m_kinds; }
    QTabWidget* pages() const { return m_pages; }
    QPlainTextEdit* memo() const { return m_memo; }
    // The backup tool's own lines as it wrote them.
    QPlainTextEdit* toolMemo() const { return m_toolMemo; }
    QCheckBox* metadataOnlyBox() const { return m_metadataOnly; }
    QCheckBox* deactivateIndexesBox() const { return m_deactivateIndexes; }
    QCheckBox* noValidityBox() const { return m_noValidity; }
    QPushButton* backupButton() const { return m_backupButton; }
    QPushButton* restoreButton() const { return m_restoreButton; }
    QPushButton* gbakButton() const { return m_gbakButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    // Whether a backup or restore is running.
    bool busy() const { return m_busy; }

public slots:
    void backup();
    void backupWithGbak();
    void restore();
    // A file chosen or typed into the file name edit: its folder goes to the folder edit.
    void fileNameChanged();

protected:
    void reject() override;

private:
    class Busy;
    void buildForm();
    void chooseDatabase(int tab);
    void pageChanged(int page);
    void chooseFile();
    void log(const QString& line);
    // The check before a backup; the backup folder with its delimiter, or empty when it failed.
    QString checkBeforeBackup();
    db::Database* connection() const;
    // The folder edit's text; the manual backup folder when it is empty.
    QString chosenFolder() const;
    QString serverHostLabel() const;
    void reportOrphanedInvoices(db::Database& database);

    BackupSetup m_setup;
    BackupKind m_kind = BackupKind::Main;
    db::Database* m_bookkeeping = nullptr;
    bool m_busy = false;

    QLineEdit* m_database = nullptr;
    QLineEdit* m_fileName = nullptr;
    QToolButton* m_chooseFile = nullptr;
    QLineEdit* m_folder = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLabel* m_hostLabel = nullptr;
    QLineEdit* m_host = nullptr;
    QTabBar* m_kinds = nullptr;
    QTabWidget* m_pages = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPlainTextEdit* m_toolMemo = nullptr;
    ToolLog m_toolLog;
    QCheckBox* m_metadataOnly = nullptr;
    QCheckBox* m_deactivateIndexes = nullptr;
    QCheckBox* m_noValidity = nullptr;
    QPushButton* m_backupButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_gbakButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

// The main window's command: the dialog for the kind ("S", "O", "F" or empty), modal, released
// when it closes.
void ShowBackup(const QString& kindLetter, const BackupSetup& setup, QWidget* parent = nullptr);

} // namespace qel
