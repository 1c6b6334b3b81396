#pragma once

#include <QWidget>

#include <functional>

namespace qel {

class AppContext;
class TfrTabG;

// The billing basis the clubs report to the federation (T_VE_ABR_BASIS), where
// "Solldaten für Verein ermitteln" takes quantities and prices from: on the club form's
// billing page the club's row of the year, on the federation form every club's row of the
// year. A club without a row is passed over by that run, so a row is added on purpose:
// "Neu" adds the club's row (on the federation form after choosing a club that has none),
// every value 0 until typed in.
class ClubBasisPage : public QWidget {
    Q_OBJECT
public:
    // `clubKey` gives the club, or nothing (an empty function) for the view over all clubs.
    ClubBasisPage(AppContext& context, std::function<int()> clubKey, std::function<int()> year,
                  QWidget* parent = nullptr);

    // Entering opens the rows of the year; leaving writes them (false: they could not be
    // written, the message was shown).
    void enter();
    bool leave();

    // "Neu": the club's row of the year (the club chosen first in the view over all clubs).
    void NewBasis();

    // The club chosen for a new row in the view over all clubs (tests answer it); default:
    // the program's picker over the clubs without a row of the year. 0: cancelled.
    std::function<int(int year)> pickClub;

    TfrTabG* grid() const { return m_grid; }
    bool allClubs() const { return !m_clubKey; }

private:
    int choose(int year);

    AppContext& m_context;
    std::function<int()> m_clubKey;
    std::function<int()> m_year;
    TfrTabG* m_grid = nullptr;
};

} // namespace qel
