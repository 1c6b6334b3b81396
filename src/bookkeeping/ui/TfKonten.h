#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QCloseEvent;
class QDialog;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qel {

class AppContext;
class TfrTabG;

// "Kontenübersicht": the accounts and account groups of one business year (or of all years
// with "Alle"), the account dialog, the delivered chart, the copy into a new year, balance
// recalculation, ledger accounts per lessor or club and the prints. A locked year is shown
// read-only. A child window of the main window.
class TfKonten : public QWidget {
    Q_OBJECT
public:
    // How the account dialog and the year dialog are run (tests answer them).
    using DialogRunner = std::function<int(QDialog&)>;

    explicit TfKonten(AppContext& context, QWidget* parent = nullptr);

    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }

    QSpinBox* EGJahr() const { return m_year; }
    QPushButton* BitBtn4() const { return m_copy; }
    QPushButton* BitBtn1() const { return m_template; }
    TfrTabG* frTabKonten() const { return m_accounts; }
    TfrTabG* frTabKoGr() const { return m_groups; }
    QTabWidget* pages() const { return m_pages; }
    QMenu* functionMenu() const { return m_functions; }
    int year() const;
    bool isLocked() const;

public slots:
    // Asks for the delivered chart and groups when the year has none (done when opened).
    void FormCreate();
    void EGJahrChange();
    void frTabKontenUB1Click();
    // "Daten in neues Jahr kopieren"
    void BitBtn4Click();
    // "Standardkontenrahmen übernehmen"
    void BitBtn1Click();
    // The account dialog for the current row; a new row first with the shown year.
    void frTabKontenGridDblClick();
    void newAccount();
    void recalcOne();
    void recalcAll();
    void ledgerAccountsForLessors();
    void ledgerAccountsForClubs();
    void printAccountList();
    void printChart();
    void printStatement();
    void printMarkedStatements();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openGrids();
    void applyLock();
    void createLedgerAccounts(bool lessors);
    void relocate(const QString& account);
    void recalcFromCurrentRow(const std::function<void(const QString&, int)>& recalc);
    int runDialog(QDialog& dialog);

    AppContext& m_context;
    QSpinBox* m_year = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_template = nullptr;
    QTabWidget* m_pages = nullptr;
    TfrTabG* m_accounts = nullptr;
    TfrTabG* m_groups = nullptr;
    QMenu* m_functions = nullptr;
    DialogRunner m_dialogRunner;
    bool m_dialogOpen = false;
};

} // namespace qel
