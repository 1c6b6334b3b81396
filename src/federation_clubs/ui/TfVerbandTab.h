#pragma once

#include "foundation/app/ClubSyncReceiver.h"
#include "foundation/grid/ui/ListWindow.h"

#include <functional>

class QDialog;
class QMenu;

namespace qel {

// "Verbände": every row of T_VERBAND in the data-grid frame. A double click opens the
// federation form for the row; a new row draws its key and opens the form for it. The
// function menu empties the table ("Leeren", after a question) or imports the federations of
// the garden-house insurance database; both keep the federation the program works as (key 1).
// A child window of the main window, once; position and grid layout under "VERBANDSTAB".
// The lessor list's controls (transfers, lessor sheets, lease lists) have no meaning over
// federation rows and are not offered.
class TfVerbandTab : public ListWindow, public ClubSyncReceiver {
    Q_OBJECT
public:
    static inline const QString FormKey = QStringLiteral("VERBANDSTAB");

    explicit TfVerbandTab(AppContext& context, QWidget* parent = nullptr);
    ~TfVerbandTab() override;

    QMenu* functionMenu() const { return m_functions; }
    // How the federation form is shown (default: modally); tests answer it themselves.
    std::function<int(QDialog&)> formRunner;
    // The mdb-export program the import runs (tests give a recorded one).
    QString mdbExport = QStringLiteral("mdb-export");

    // Message 35677: reloads the rows.
    void clubSynchro(int idVe) override;

public slots:
    void OpenFederation();
    void NewFederation();
    void Reload();
    void Clear();
    void Import();

private:
    void openList();
    int currentKey() const;

    QMenu* m_functions = nullptr;
};

} // namespace qel
