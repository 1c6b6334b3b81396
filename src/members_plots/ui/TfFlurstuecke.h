#pragma once

#include "members_plots/ui/ParcelUiSupport.h"

namespace qel {

class TfFlurstckMask;

// The parcel list "Flurstücke": the land parcels of the current club with lessor and club, or
// of all clubs ("Alle", or no club chosen), in the grid frame; new parcels and the parcel form
// on the current row. It follows the current club (clubSynchro).
class TfFlurstuecke : public ClubRowFormList<TfFlurstckMask> {
    Q_OBJECT
public:
    explicit TfFlurstuecke(AppContext& context, QWidget* parent = nullptr);

public slots:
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
};

} // namespace qel
