#pragma once

#include <QWidget>

#include <functional>

class QDialog;

namespace qel {

class AppContext;
class TfrTabG;

// The club form's page "Vorstand/Wahlfunktionen": the club's board (T_VE_VORSTAND) with the
// members' names, addresses and phones; the active entries or, with "Ak" released, the
// others. A new row (the club, active, from today) and a double click open the board-member
// dialog TfVorstMask; the row is written when the dialog ends with OK, in one transaction
// with the clearing of its chair position from the club's former holder, and the grid is
// read again. Members whose member row is archived show their name in grey.
class ClubBoardPage : public QWidget {
    Q_OBJECT
public:
    ClubBoardPage(AppContext& context, std::function<int()> clubKey, QWidget* parent = nullptr);
    ~ClubBoardPage() override;

    // Entering the page: "Ak" down, the active entries. Leaving: the grid closed.
    void enter();
    bool leave();
    // LoadBoardGrid: the entries of the current "Ak" state.
    void LoadBoardGrid();

    // Runs the board-member dialog (tests answer it); default: exec().
    std::function<int(QDialog&)> dialogRunner;
    // The print entry "Vereinsstammblatt Funktionen" (the form writes its club row first).
    std::function<void()> printOfficialsSheet;

    TfrTabG* grid() const { return m_grid; }
    bool activeOnly() const { return VAktivMode; }

public slots:
    void newBoardMember();
    void editBoardMember();
    // The host buttons "Archivdaten" and "Ak".
    void archiveClick();
    void activeClick();

private:
    void saveRow();

    AppContext& m_context;
    std::function<int()> m_clubKey;
    TfrTabG* m_grid = nullptr;
    bool VAktivMode = true;
    bool m_dialogOpen = false;
};

} // namespace qel
