#pragma once

#include "members_plots/ui/ParcelUiSupport.h"


#include "foundation/grid/ui/ListWindow.h"

#include <QPointer>

class QAction;

namespace qel {

class TfFlurstckMask;

// The parcel list "Flurstücke": the land parcels of the current club with lessor and club, or
// of all clubs ("Alle", or no club chosen), in the grid frame; new parcels and the parcel form
// on the current row. It follows the current club (clubSynchro).
class TfFlurstuecke : public ClubListWindow {
    Q_OBJECT
public:
    explicit TfFlurstuecke(AppContext& context, QWidget* parent = nullptr);


    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    // The parcel form while it is shown (null otherwise).
    TfFlurstckMask* mask() const;
    // The print entries (enabled with the report module).
    QList<QAction*> printActions() const { return m_printActions; }

public slots:
    // "Alle".
    void UB1Click();
    // The navigator's insert: a new parcel of the current club, then the form on it.
    void NewParcel();
    // Double click: the parcel form on the current row (nothing while one is open).
    void frTabGridDblClick();
    // The grid's rows (as filtered and ordered) into TEMP for the list of parcels; the number
    // of rows.
    int ParcelListToTemp();

private:
    void buildUi();
    void openForm(qint64 idFl);

    DialogRunner m_runner;
    QPointer<TfFlurstckMask> m_mask;
    QList<QAction*> m_printActions;
    bool m_all = false;
};

} // namespace qel
