#pragma once

#include "shell/tools/ToolsEnvironment.h"

#include <QDialog>

class QListWidget;
class QTabBar;

namespace qel {

class TfrTabG;

// "Service: Direkter Tabellenzugriff": the program's tables of the main, bookkeeping, objects
// or user database, each opened in an editable grid; writes the grid's changes, activates
// the indices of the main database and opens the script runner on the chosen database.
class TfTabAccess : public QDialog {
    Q_OBJECT
public:
    enum class Target { Main = 0, Bookkeeping = 1, Objects = 2, User = 3 };

    explicit TfTabAccess(const ToolsEnvironment& env, QWidget* parent = nullptr);
    ~TfTabAccess() override;

    QTabBar* tabs() const { return m_tabs; }
    QListWidget* tables() const { return m_tables; }
    TfrTabG* grid() const { return m_grid; }
    // The database of the chosen tab; null when it is not available (bookkeeping not connected).
    db::Database* database() const { return m_database; }

public slots:
    void chooseDatabase(int tab);
    // Opens the table in the grid (double click on the list).
    void openTable(const QString& table);
    // "Daten in Datenbank schreiben": closes the grid's data (writing the changes).
    bool writeData();
    // "Indexdateien aktivieren".
    void activateIndices();
    // "Skript ausführen".
    void runScript();

protected:
    void reject() override;

private:
    ToolsEnvironment m_env;
    db::Database* m_database = nullptr;
    QTabBar* m_tabs = nullptr;
    QListWidget* m_tables = nullptr;
    TfrTabG* m_grid = nullptr;
};

// "Tabellenzugriff": the dialog, modal.
void ShowTableAccess(const ToolsEnvironment& env, QWidget* parent = nullptr);

} // namespace qel
