#pragma once

#include "members_plots/ui/ParcelUiSupport.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace qel {

class AppContext;
class TfFlurstckMask;
class TfrTabG;

// The page "Flurstücke" of the club form: the club's land parcels with their lessor's name,
// place and payment dates. The grid opens when the page is entered and closes (writing what
// is pending) when it is left. New parcels belong to the club; a double click opens the
// parcel form. The host saves its club row first (`saveClub`).
class ClubParcelsPage : public QWidget {
    Q_OBJECT
public:
    explicit ClubParcelsPage(AppContext& context, QWidget* parent = nullptr);
    ~ClubParcelsPage() override;

    void setClub(int idVe) { m_idVe = idVe; }
    int club() const { return m_idVe; }
    // The host's save of its own row before a form opens; false stops the opening.
    void setSaveClub(std::function<bool()> save) { m_saveClub = std::move(save); }
    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }

    // The page is entered / left. leave() is false when pending changes could not be written.
    void enter();
    bool leave();

    TfrTabG* frTabFlurst() const { return m_frame; }
    TfFlurstckMask* mask() const;

public slots:
    // The grid's insert: a new parcel of the club and the form on it.
    void NewParcel();
    void frTabFlurstGridDblClick();

private:
    void openForm(qint64 idFl);

    AppContext& m_context;
    int m_idVe = 0;
    TfrTabG* m_frame = nullptr;
    DialogRunner m_runner;
    std::function<bool()> m_saveClub;
    QPointer<TfFlurstckMask> m_mask;
};

} // namespace qel
