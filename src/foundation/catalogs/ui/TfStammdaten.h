#pragma once

#include "foundation/db/Database.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QMenu;
class QAction;
class QPlainTextEdit;
class QCloseEvent;

namespace qel {

class GridLayoutStore;
class RecordSet;
class TDM;
class TStorage;
class TfGemarkungsaetze;
class TfrTabG;
struct CatalogPage;

// "Stammdaten (Kataloge)": the catalogs (places, salutations, banks, functions, awards,
// districts, parcel classes, tax codes, member groups, meter classes, member status), one
// tab button each, edited in a data-grid frame over the catalog's table. A child window of
// the main window; its position is kept per user under "STAMMDATEN".
//
// Leaving "Orte" reloads the program's place list, leaving "Banken" its bank lists. On
// "Orte" only the places of the federal states of the settings are listed until "Alle" is
// pressed. On "Banken" a menu imports the bank code file or reloads the banks shipped with
// the program; both replace the whole table in one transaction. A double click on a district
// opens its yearly rates.
class TfStammdaten : public QWidget {
    Q_OBJECT
public:
    // How the district rates dialog is shown (tests answer it themselves).
    using RatesRunner = std::function<void(TfGemarkungsaetze&)>;

    // The module's main connection, user, business year and lists are used; `settings`
    // gives the federal states for "Orte" (may be null: all places).
    TfStammdaten(TDM& dm, const TStorage* settings, GridLayoutStore* layouts = nullptr, QWidget* parent = nullptr);
    ~TfStammdaten() override;

    void setRatesRunner(RatesRunner runner) { m_ratesRunner = std::move(runner); }
    // "Liste": the grid's rows printed with the tab's list report (the application context's
    // print service, AppContext::printRows). Without one the entry stays disabled.
    using ListPrinter = std::function<bool(RecordSet& rows, const QString& report)>;
    void setListPrinter(ListPrinter printer);
    // The template database the banks are reloaded from (default: the main template of the
    // connection settings).
    void setTemplateDatabase(const db::ConnectParams& params) { m_template = params; }

    TfrTabG* frStammDaten() const { return m_frame; }
    int currentTab() const { return m_current; }
    QAbstractButton* tabButton(int index) const;
    QAction* listAction() const { return m_listAction; }
    QAction* bankImportAction() const { return m_importAction; }
    QAction* bankResetAction() const { return m_resetAction; }
    QPlainTextEdit* logMemo() const { return m_memo; }

    QString DSName() const;    // the table of the current tab
    QString mn() const;        // its layout key
    QString Listname() const;  // its list report

public slots:
    // Changes to the tab; false (and the old tab stays) when its changes could not be written.
    bool selectTab(int index);
    // "Alle" on "Orte": all places, or those of the configured states again.
    void setAllPlaces(bool all);
    void GridDblClick();
    void BankImportClick();
    void BankResetClick();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openTab();
    void leaveTab();
    const CatalogPage& page() const;

    TDM& m_dm;
    const TStorage* m_settings;
    GridLayoutStore* m_layouts;
    db::ConnectParams m_template;
    TfrTabG* m_frame = nullptr;
    QButtonGroup* m_tabs = nullptr;
    QMenu* m_bankMenu = nullptr;
    QAction* m_importAction = nullptr;
    QAction* m_resetAction = nullptr;
    QAction* m_listAction = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    RatesRunner m_ratesRunner;
    ListPrinter m_listPrinter;
    int m_current = 0;
    bool m_allPlaces = false;
};

} // namespace qel
