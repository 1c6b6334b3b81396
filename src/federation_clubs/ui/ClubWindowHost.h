#pragma once

#include <QtGlobal>

class QLabel;
class QObject;
class QString;
class QWidget;

namespace qel {

namespace db { class Database; }
struct AppState;
class GridLayoutStore;
class TDM;
class TDM_QEL_SEL;
class TStorage;
class TVEREIN;

// What the club windows need of the main window and the program's long-lived objects. The
// program hands them the main window through ClubWindows.h; tests give a stand-in. Keeping
// the windows to this interface lets them run without the main window, headless.
class ClubWindowHost {
public:
    virtual ~ClubWindowHost() = default;

    // Shared state (edition, business year, current club pID_VE, user) and the current club.
    virtual AppState& state() = 0;
    virtual TVEREIN& currentClub() = 0;
    // The settings (section QEL); may lack keys a test did not register.
    virtual TStorage& settings() = 0;
    virtual db::Database& mainDatabase() = 0;
    // The data module with the place and bank lists; null when there is none.
    virtual TDM* dataModule() = 0;
    // Where grids keep their column layouts; null: in memory only.
    virtual GridLayoutStore* layoutStore() = 0;
    // The pickers; null until they exist.
    virtual TDM_QEL_SEL* pickers() = 0;
    // The owner of the modal forms.
    virtual QWidget* window() = 0;

    // The main window's shared operations.
    virtual void formScale(QWidget& form) = 0;
    virtual void setPagePainter(QWidget* control) = 0;
    virtual void setPercent(qint64 position, qint64 total) = 0;
    virtual void setFreeFieldCaption(QLabel& label, const QString& suffix) = 0;
    virtual void storeFreeFieldCaption(QLabel& label, const QString& suffix) = 0;
    virtual void closeClientDatasets(QObject* owner) = 0;

    // Tells the open land-parcel, member, plot and lessor lists the club (message 35677).
    virtual void syncClubFollowers(int idVe) = 0;
    // Shows the club in the main window's club box.
    virtual void showClubInBox(int idVe) = 0;
    // Opens the bookkeeping database of the current club; false when that failed.
    virtual bool connectBookkeeping() = 0;
};

} // namespace qel
