#pragma once

namespace qel {

// A list window that follows the current club. When the current club changes, the main
// window calls clubSynchro on every open window of the six following kinds (land parcels,
// members, plots, lessors, invoices, clubs), one after the other, each before the next is
// told: a list reloads its rows for the club, the club list moves to the club's row.
// `idVe` is the current club's key: 0 for none chosen (federation level), -1 for none since
// the start. A window of another kind is never called, even when it implements this.
class ClubSyncReceiver {
public:
    virtual ~ClubSyncReceiver() = default;
    virtual void clubSynchro(int idVe) = 0;
};

} // namespace qel
