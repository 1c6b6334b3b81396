#pragma once

#include "exchange/takeover/TakeoverRun.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qel {

class AppContext;

// "Import WUP-Daten": takes over the tables of the predecessor program. The user names the
// folder of its tables and of one year's bookkeeping, ticks the steps and starts the run; each
// step runs in a transaction of its own, rows that cannot be taken are listed in the error memo
// and the protocol file.
class TfWUPImport : public QDialog {
    Q_OBJECT
public:
    explicit TfWUPImport(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* sourceFolderEdit() const { return m_source; }
    QLineEdit* bookkeepingFolderEdit() const { return m_bookkeeping; }
    QRadioButton* federationChoice() const { return m_fromFederation; }
    QRadioButton* clubChoice() const { return m_fromClub; }
    QLineEdit* clublessEdit() const { return m_clubless; }
    QListWidget* stepList() const { return m_steps; }
    QPlainTextEdit* memo() const { return m_memo; }
    QPlainTextEdit* errorMemo() const { return m_errors; }
    QLabel* sourceCount() const { return m_sourceCount; }
    QLabel* writtenCount() const { return m_writtenCount; }
    QLabel* errorCount() const { return m_errorCount; }
    QPushButton* convertButton() const { return m_convert; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Names a run that ended before its last step (cut off, neither cancelled nor failed) and
    // one going on at another seat; hidden when there is none.
    QLabel* runNotice() const { return m_runNotice; }
    int bookkeepingYear() const { return m_bookkeepingYear; }

    // The window's commands, as its buttons run them.
    void selectAll();
    void clearAll();
    void convert();
    void cancel();
    void showProtocol();
    void closeWindow();
    void chooseSourceFolder();
    void chooseBookkeepingFolder();

    // Error line: into the error memo and the protocol file.
    void AddError(const QString& text);
    // Whether the bookkeeping folder is of the business year (tells the user when not).
    bool CheckGleicheJahre();
    QString Bool2Text(bool value) const { return exchange::Bool2Text(value); }

protected:
    // Escape and the window's close button wait for a running step.
    void reject() override;

private:
    void buildUi();
    void folderLeft();
    void setCounters(int rows, int written, int errors);
    void showRecordedRuns();
    exchange::TakeoverSettings settings() const;

    AppContext& m_context;
    bool m_cancelled = false;
    bool m_running = false;
    int m_bookkeepingYear = 0;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_bookkeeping = nullptr;
    QRadioButton* m_fromFederation = nullptr;
    QRadioButton* m_fromClub = nullptr;
    QLabel* m_clublessLabel = nullptr;
    QLineEdit* m_clubless = nullptr;
    QListWidget* m_steps = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPlainTextEdit* m_errors = nullptr;
    QLabel* m_sourceCount = nullptr;
    QLabel* m_writtenCount = nullptr;
    QLabel* m_errorCount = nullptr;
    QLabel* m_runNotice = nullptr;
    QPushButton* m_convert = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Opens the window modally (menu "WUP-Import").
void OpenWupImport(AppContext& context);

} // namespace qel
