#pragma once

#include "billing/CostTypeStatusPresets.h"
#include "billing/ui/BillingUiSupport.h"
#include "foundation/grid/ui/ListWindow.h"

#include <QPointer>

class QAction;
class QTabWidget;

namespace qel {

class PageSwitch;
class TfKostartgruppe;
class TfKostensaetze;
class TfrTabG;
class TfrmOkCancel;

// The window "Kostenarten und Kostensätze": the cost types of the edition's level ("V" in the
// federation edition, "M" in the club edition) on the page "Kostenarten", with the status
// presets on the host button "Kostenarten Voreinstellen", and the cost-type groups on the page
// "KA-Gruppen". New rows and a double click open the edit dialog or the group dialog; after OK
// the row (with the cost type's price history) is written in one transaction and the list stays
// on it. Inactive cost types are drawn on silver.
class TfKostenarten : public ListWindow {
    Q_OBJECT
public:
    enum Page { Kostenarten, Gruppen };

    explicit TfKostenarten(AppContext& context, QWidget* parent = nullptr);
    ~TfKostenarten() override;

    const QString& level() const { return m_level; }
    TfrTabG* frTabGruppen() const { return m_groups; }
    QTabWidget* PageControl() const { return m_pages; }
    void setDialogRunner(ModalRunner runner) { m_runner = std::move(runner); }
    // The dialogs while they are shown (null otherwise).
    TfKostensaetze* editDialog() const;
    TfKostartgruppe* groupDialog() const;
    // The entries of "Kostenarten Voreinstellen" in menu order, and "Kostenarten-Übersicht"
    // (enabled with the report module).
    QList<QAction*> presetActions() const { return m_presetActions; }
    QAction* overviewAction() const { return m_overview; }
    // Room for the grid's columns and the buttons above it when the window opens.
    QSize sizeHint() const override { return {900, 600}; }

public slots:
    // The navigator's insert on the page "Kostenarten": a new cost type, then the edit dialog.
    void NewCostType();
    // Double click: the edit dialog on the current cost type.
    void EditCostType();
    void NewGroup();
    void EditGroup();
    // A status preset on the cost types of this window's level, the list read again.
    void ApplyPreset(KaPreset preset);
    // "Kostenarten-Übersicht": the grid's rows into TEMP and the report STAMM_KOSTENARTEN.
    void PrintOverview();

protected:
    // The group page's grid goes with the window as the cost types' grid does.
    void leaving() override;

private:
    void buildUi();
    bool leavePage(int index);
    void enterPage(int index);
    void openCostTypes();
    void openGroups();
    void runEditDialog(int idKa);
    void runGroupDialog();
    // The grid's delete: a cost type rows still use is refused (with the message).
    bool mayDelete(const std::vector<RecordSet::RowId>& rows);

    QString m_level;
    ModalRunner m_runner;
    QTabWidget* m_pages = nullptr;
    TfrTabG* m_groups = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
    QList<QAction*> m_presetActions;
    QAction* m_overview = nullptr;
    QPointer<TfKostensaetze> m_edit;
    QPointer<TfKostartgruppe> m_groupDialog;
    PageSwitch* m_pageSwitch = nullptr;
};

} // namespace qel
