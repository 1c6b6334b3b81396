#pragma once

#include "foundation/app/ClubSyncReceiver.h"
#include "foundation/dataset/RecordSet.h"

#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace qel {

class AppContext;
struct AppState;
class TfrTabG;

// A list window of the work area: the grid frame filling it, the key of the current row kept
// in the program state while the user scrolls (and cleared when the window goes), the place the
// user left it in, the user's scale, and a close that writes what it can and drops what the
// database refused. A window adds only its buttons, menus, columns and forms:
//
//     TfXyz::TfXyz(AppContext& context, QWidget* parent)
//         : ListWindow(context, QStringLiteral("Xyz"), QStringLiteral("fXyz"), QStringLiteral("XYZ_Z"), parent)
//     {
//         frTab()->setupUB(1, ...);                            // its own buttons
//         OpenBoundGrid(*frTab(), context, ..., QStringLiteral("T_XYZ"), QStringLiteral("XYZ"));
//         keepCurrentKey(QStringLiteral("ID_XY"), &AppState::pID_XY);
//         placeAndScale();
//     }
//
// ListWindow itself keeps no layout store for the grid and sets no club follower: a window
// that wants them says so.
class ListWindow : public QWidget {
    Q_OBJECT
public:
    // The current key of the program state the window keeps (e.g. &AppState::pID_FL).
    using StateKey = int AppState::*;

    // `placeKey` names the stored place of the window (per user).
    ListWindow(AppContext& context, const QString& title, const QString& objectName, QString placeKey,
               QWidget* parent = nullptr);
    ~ListWindow() override;

    TfrTabG* frTab() const { return m_frame; }

public slots:
    // Reads the rows again (the select runs anew; order and filter stay); a failure is shown.
    void ReloadList();

protected:
    // Below the frame: a window's legend or button bar goes here.
    QVBoxLayout* windowLayout() const { return m_layout; }
    // The state key follows the current row's `keyField` from now on and is 0 once the window
    // is closed.
    void keepCurrentKey(const QString& keyField, StateKey slot);
    // Puts the window where the user left it (the designed place when that cannot be read) and
    // scales it; the last step of a window's set-up.
    void placeAndScale();
    // Runs as the window closes, before its data are closed: a window keeps what it wants of
    // the current row (the last one chosen, say). Nothing by default.
    virtual void leaving() {}
    // What a close drops when the database refuses the pending changes (the error was shown):
    // they cannot be kept beyond the window. By default the data set's change log.
    virtual void dropUnwritten();
    // The rows are read again because the current club changed (the main window's message).
    void followClub();

    void closeEvent(QCloseEvent* event) override;

    AppContext& m_context;
    TfrTabG* m_frame = nullptr;

private:
    void clearCurrentKey();

    QVBoxLayout* m_layout = nullptr;
    QString m_placeKey;
    StateKey m_stateKey = nullptr;
    RecordSet::HookId m_keyHook = 0;
};

// A list window of the current club's rows: they are read again when the current club changes.
// While a row's form is open the list waits (reading it again would post the form's unfinished
// edit and take the row from under the form); it follows once the form and its way back are done.
class ClubListWindow : public ListWindow, public ClubSyncReceiver {
    Q_OBJECT
public:
    using ListWindow::ListWindow;
    void clubSynchro(int idVe) override;

public slots:
    // "Alle" (host button 1) went up or down: the rows are read again. A window that keeps
    // the choice elsewhere too overrides it and calls this one.
    virtual void UB1Click();

protected:
    // Host button 1 "Alle": down, the list shows the rows of every club; `hint` says what.
    void addShowAll(const QString& hint);
    bool showsAll() const;
    // Runs a row's form with its way back (`formAndWayBack`); a club change meanwhile is
    // followed afterwards.
    void whileRowFormOpen(const std::function<void()>& formAndWayBack);

private:
    bool m_formOpen = false;
    bool m_clubChangedMeanwhile = false;
};

} // namespace qel
