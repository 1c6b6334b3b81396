#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <utility>
#include <QList>

namespace qel {

class GridLayoutStore;
class TADBs;
class TfrTabG;
class TfrmOkCancel;
namespace db { class Database; }

// The universal table window: the result of a select on a Firebird database, or a table of
// the temporary database, in a data-grid frame under an OK/cancel bar, shown modally. One
// instance lives from start to exit; the main window gives it the main database and the
// user once connected. Whichever button closes it, the grid's data are closed afterwards,
// writing changes back when a base table was given.
class TfUniTab2 : public QDialog {
    Q_OBJECT
public:
    // How the window is shown modally (tests answer it themselves); returns the result.
    using ExecHook = std::function<int(QDialog&)>;

    explicit TfUniTab2(TADBs* temporary = nullptr, QWidget* parent = nullptr);
    ~TfUniTab2() override;

    void setTempDatabase(TADBs* temporary) { m_temporary = temporary; }
    void setLayoutStore(GridLayoutStore* store);
    void setExecHook(ExecHook hook) { m_exec = std::move(hook); }
    // Print entries of the caller (caption, action) in the frame's print menu during the next
    // ShowTMPUnitab2 only.
    using ExtraPrint = std::pair<QString, std::function<void()>>;
    void setExtraPrints(QList<ExtraPrint> prints) { m_extraPrints = std::move(prints); }

    QString g_exportpath;  // kept for the frame's exports
    QString g_username;    // whose column layouts are used
    db::Database* DB = nullptr;
    QString sTitel;        // caption on activation (not for ShowIBSQLUnitab2)
    bool readonly = false; // view only: no insert/delete, no cell edits (stays as last set)

    void Set_FB_DB(db::Database& database) { DB = &database; }

    // Shows the select `s` of DB, `tablename` as its base table (empty: view only), with the
    // caption. A failing select throws before the window is shown. Returns the modal result.
    int ShowIBSQLUnitab2(const QString& s, const QString& tablename, const QString& caption);
    // Shows the temporary table `tn` with one column per field (its structure changes from
    // use to use); edits are written to it.
    int ShowTMPUnitab2(const QString& tn);

    void Open_FB_Query(const QString& sql, const QString& tablename);
    void Open_FB_Tab(const QString& tablename);
    void Open_ABS_Query(const QString& sql, const QString& tn);
    void Open_ABS_Tab(const QString& tn);
    // Closes the grid's data when open (writing changes back).
    void CloseCD();

    // The activation step: warnings for a missing user or database, caption, read-only mode.
    void FormActivate();

    TfrTabG* frTab() const { return m_frTab; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int runModal();

    TADBs* m_temporary;
    TfrTabG* m_frTab = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
    ExecHook m_exec;
    QList<ExtraPrint> m_extraPrints;
    QString m_ownCaption;
    bool m_hasOwnCaption = false;
};

} // namespace qel
