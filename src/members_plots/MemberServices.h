#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace qel {

namespace db { class Database; }
struct AppState;
class GridLayoutStore;
class TDM;
class TDM_QEL_SEL;
class TStorage;
class TVEREIN;

// What the member windows need of the program around them: the main database, the shared
// state, the settings, the current club and the few operations of the main window they call.
// main() fills it from the main window; tests fill what they use. The objects must outlive
// the windows; an operation left empty does what its comment says.
struct MemberServices {
    db::Database* db = nullptr;        // the main database (required)
    AppState* state = nullptr;         // pID_VE, pID_MG, gjahr, vVerband, CurrentUser (required)
    TStorage* vars = nullptr;          // settings; absent: the registered defaults
    TVEREIN* verein = nullptr;         // the current club object
    TDM* dm = nullptr;                 // bank and place lists; absent: read from `db`
    GridLayoutStore* layouts = nullptr;  // per-user column layouts; absent: kept in memory
    TDM_QEL_SEL* selection = nullptr;  // the pickers; absent: the member-group button is off

    // TfMain.Checkverein: true when a club is current; otherwise it tells the user.
    // Empty: pID_VE above 0, else the message "Bitte wählen Sie vorher den gewünschten Verein".
    std::function<bool()> checkVerein;
    // TfMain.cbVereineSet: the list made the member's club current. Empty: pID_VE := key.
    std::function<void(int idVe)> setCurrentClub;
    // TfMain.FormScale. Empty: nothing.
    std::function<void(QWidget& form)> formScale;
    // TfMain.Set_FF_Caption / Store_FF_Caption for the free-field labels (suffix "M").
    // Empty: the member form reads and writes the per-user values itself.
    std::function<void(QLabel& label, const QString& suffix)> setFreeFieldCaption;
    std::function<void(QLabel& label, const QString& suffix)> storeFreeFieldCaption;
    // TfMain.ShowIBSQLUnitab: a select shown in the table window. Empty: the BIC checks are off.
    std::function<void(db::Database& database, const QString& table, const QString& sql)> showTable;
    // TfMain.SetPercent. Empty: nothing.
    std::function<void(qint64 position, qint64 total)> setPercent;
    // The member sheet print (report STAMMBLATT_MG) of a member for a year. Empty: no button.
    std::function<void(int idMg, int year)> printMemberSheet;

    // The operations with their fallbacks.
    bool CheckVerein() const;
    void SetCurrentClub(int idVe) const;
    void FormScale(QWidget& form) const;
    void SetPercent(qint64 position, qint64 total) const;
    // The current user's name (upper case), for per-user values and layouts.
    QString user() const;
};

} // namespace qel
