#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

namespace qel {

class GridLayoutStore;
class TfrTabG;
class TfrmOkCancel;
namespace db { class Database; }

// The table editor "Tabellen-Editor": the rows of a select on a database in a data-grid
// frame under an OK/cancel bar; with a base table its rows can be edited, added and deleted
// and are written back to that table when the window closes. Created for one use.
class TfUnitabIBEditor : public QDialog {
    Q_OBJECT
public:
    using ExecHook = std::function<int(QDialog&)>;

    explicit TfUnitabIBEditor(QWidget* parent = nullptr);
    ~TfUnitabIBEditor() override;

    QString sql;
    QString Tabname;   // the base table; empty: view only, with one column per field
    QString username;  // whose column layout ("UTE_" + Tabname) is used
    db::Database* DB = nullptr;

    void setLayoutStore(GridLayoutStore* store);
    void setExecHook(ExecHook hook) { m_exec = std::move(hook); }

    // Opens the select (errors reach the caller before anything is shown), shows the window
    // modally with the normal cursor, then closes the grid's data, writing the changes back.
    int showModal();

    TfrTabG* frTab() const { return m_frTab; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }

private:
    TfrTabG* m_frTab = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
    ExecHook m_exec;
};

} // namespace qel
