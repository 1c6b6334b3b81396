#pragma once

#include "shell/tools/SqlStatementList.h"
#include "shell/tools/ToolsEnvironment.h"

#include <QWidget>
#include <functional>

class QToolButton;

namespace qel {

class TfrTabG;
class TfrmOkCancel;
class TfSQLMask;

// "SQL-Statements": the stored statements of T_SQL_STATEMENTS, filtered by edition ("A",
// "VE", "VB") and database ("S", "F"); a new row gets its defaults and opens the statement
// dialog at once, a double click opens it for the row; "Vorgaben laden" brings the shipped
// statements. A child window of the main window.
class TfSQLStatements : public QWidget {
    Q_OBJECT
public:
    // How the statement dialog is run (tests answer it themselves); returns its result.
    using MaskRunner = std::function<int(TfSQLMask&)>;

    explicit TfSQLStatements(const ToolsEnvironment& env, QWidget* parent = nullptr);
    ~TfSQLStatements() override;

    void setMaskRunner(MaskRunner runner) { m_runMask = std::move(runner); }

    TfrTabG* grid() const { return m_grid; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }
    QToolButton* button(const QString& caption) const;
    StatementEdition edition() const { return m_edition; }
    StatementDatabase databaseFilter() const { return m_database; }

public slots:
    // Reloads the list with the current filter.
    void loadList();
    void setEdition(qel::StatementEdition edition);
    // "F" needs the bookkeeping database; without it the filter stays as it was.
    bool setDatabaseFilter(qel::StatementDatabase database);
    // A new statement: defaults, then the dialog.
    void newStatement();
    // The dialog for the current row; afterwards the list is written, reloaded and the row
    // found again.
    void editStatement();
    // "Vorgaben laden".
    void loadTemplates();

private:
    void updateButtons();
    int runMask();

    ToolsEnvironment m_env;
    TfrTabG* m_grid = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
    StatementEdition m_edition = StatementEdition::All;
    StatementDatabase m_database = StatementDatabase::Main;
    MaskRunner m_runMask;
    bool m_newPending = false;
};

} // namespace qel
