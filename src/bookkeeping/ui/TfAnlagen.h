#pragma once

#include "bookkeeping/Assets.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/ListWindow.h"

class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace qel {

class TDMBu;
class TfAnlagenMask;

// "Anlagen-Verzeichnis": the fixed assets of a register year (or of all years with "Alle"),
// their initial booking, depreciation, its deletion, disposal and deletion, the copy into a
// new year, the asset mask and the two asset prints. A locked year is shown read-only.
class TfAnlagen : public ListWindow {
    Q_OBJECT
public:
    explicit TfAnlagen(AppContext& context, QWidget* parent = nullptr);

    // How the mask and the dialogs are run (tests drive them).
    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }

    QSpinBox* EGJahr() const { return m_year; }
    QPushButton* BitBtn4() const { return m_copy; }
    QMenu* functionMenu() const { return m_functions; }
    int year() const;
    bool isLocked() const;
    // The current row as stored; nothing without one.
    std::optional<Asset> currentAsset();

public slots:
    void EGJahrChange();
    void AlleClick();
    // "Daten in neues Jahr kopieren"
    void BitBtn4Click();
    // The mask for the current row; a new asset with the mask when `isNew`.
    void openMask(bool isNew = false);
    void newAsset();
    // "Neue Anlage buchen (Erstbuchung)"
    void AnlageBuchen();
    // "Abschreibung buchen (aktuelle Anlage)"; true when booked.
    bool AfABuchen();
    // "Alle Abschreibungen buchen"
    void AlleAfABuchen();
    // "Abschreibungsbuchung löschen (aktuelle Anlage)"
    void AfALoeschen();
    // "Anlage ausbuchen"
    void AnlageAusbuchen();
    // "Anlage löschen"
    void AnlageLoeschen();
    void printPlan();
    void printList();
    // The GWG hint of an old limit in a year after 2017.
    void FormActivate();
    // The year lock on the list, the navigator and the functions.
    void Set_Sperre();

protected:
    void changeEvent(QEvent* event) override;

private:
    void openList();
    // The current row for a function; a disposed asset only says so ("Anlage verkauft!").
    std::optional<Asset> assetNotDisposed();
    void relocate(int idAnl);
    AssetSettings assetSettings() const;
    TDMBu& books();

    QSpinBox* m_year = nullptr;
    QToolButton* m_all = nullptr;
    QPushButton* m_copy = nullptr;
    QMenu* m_functions = nullptr;
    DialogRunner m_runner;
    QPointer<TfAnlagenMask> m_mask;
    bool m_busy = false;
};

} // namespace qel
