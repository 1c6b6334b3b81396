#pragma once

#include "foundation/core/Money.h"
#include "foundation/app/ClubSyncReceiver.h"
#include "foundation/grid/ui/ListWindow.h"

#include <QDate>

#include <functional>

class QAbstractItemDelegate;
class QMenu;

namespace qel {

namespace db { class Transaction; }
class AppContext;
class TfVereinsMask;

// "Vereine": every club in the data-grid frame. A click on a row makes the club current in
// the main window (and, with the synchronisation button down, in the open land-parcel, member,
// plot and lessor lists); a double click opens the club form; a new row draws a key and opens
// the form for the new club, which becomes current once it is saved (cancelled, the club current
// before stays so); deleting a row deletes the club with all its data in one
// transaction. The function button renumbers a club and runs the updates over all clubs.
// A child window of the main window, once; its position is kept per user under "VEREINE_Z",
// the grid's layout under "VEREINE".
class TfVereine : public ListWindow, public ClubSyncReceiver {
    Q_OBJECT
public:
    static inline const QString ListSql = QStringLiteral("select V.* from T_VEREINE V  ");
    static inline const QString FormKey = QStringLiteral("VEREINE_Z");
    // The kinds of list window a click tells with the synchronisation button down: land
    // parcels, members, plots, lessors.
    static QStringList SyncKinds();

    // How the club form is shown (default: modally); tests answer it themselves.
    using FormRunner = std::function<int(TfVereinsMask&)>;

    explicit TfVereine(AppContext& context, QWidget* parent = nullptr);
    ~TfVereine() override;

    void setFormRunner(FormRunner runner) { m_runner = std::move(runner); }
    QMenu* functionMenu() const { return m_functions; }
    bool formOpen() const { return m_formOpen; }

    // Message 35677: moves to the row of the main window's current club (no reload).
    void clubSynchro(int idVe) override;

    // The unit price and the quantity of one target charge of a club (the club charge dialog
    // calls these); a failure is shown with the statement.
    bool SetEBetrag(int ve, int ka, int jahr, const QString& det, const QDate& datum, Money preis);
    bool SetBMenge(int ve, int ka, int jahr, const QString& det, const QDate& datum, double bmenge);

public slots:
    // A click on a row (or a choice in the search box).
    void GridClick();
    // Double click: the club form for the current row.
    void OpenClub();
    // Host button 4: the club last opened from this list (LASTVID).
    void OpenLastClub();
    // The navigator's insert: a new club, then its form.
    void NewClub();
    // The function menu.
    void UpdateAllClubs();
    void SetVnrAsMandateReference();
    void CompleteInvoiceRecipients();
    void RenumberClub();

protected:
    // The club of the current row becomes the program's current club.
    void leaving() override;

private:
    void openList();
    void locateClub(int idVe);
    void protectKeyColumn();
    void prepareNewClub();
    void afterInsertAction();
    void deleteClub();
    // Writes the list's changes, runs `work` in one transaction, reopens the list.
    void runOverAllClubs(const std::function<void(db::Transaction&)>& work);
    bool readFlag(const QString& key) const;

    QMenu* m_functions = nullptr;
    QAbstractItemDelegate* m_keyDelegate = nullptr;
    FormRunner m_runner;
    bool m_formOpen = false;
    bool m_newClubPending = false;
    int m_clubBeforeNew = -1;  // the current club while a new one is made
    QString m_newClubError;
    bool m_deletedInDatabase = false;
};

} // namespace qel
