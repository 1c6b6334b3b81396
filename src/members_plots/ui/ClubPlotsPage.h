#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace qel {

class AppContext;
class PlotGridData;
class PlotGridTools;
class TfParzMask;
class TfrTabG;

// The page "Parzellen" of the club form: the club's plots with the tenant's name and number
// (layout "VE_PARZ"), free plots in light green and virtual ones in light blue, new plots with
// the club's defaults, the plot form on a row, and the plot tools of host button 1. The grid is
// opened when the page is entered and closed (its changes written) when it is left.
class ClubPlotsPage : public QWidget {
    Q_OBJECT
public:
    // How the plot form is shown: modally in the program; tests drive it instead.
    using MaskRunner = std::function<int(TfParzMask& form)>;

    // `saveClub` writes the club form's own row first (its SaveClubRecord); false stops.
    ClubPlotsPage(AppContext& context, int idVe, std::function<bool()> saveClub, QWidget* parent = nullptr);
    ~ClubPlotsPage() override;

    // The page is shown: the grid opens on the club's plots.
    void enter();
    // The page is left: the grid closes with its changes written. False (error shown, grid
    // still open) when they could not be written.
    bool leave();

    TfrTabG* frTabParz() const { return m_frame; }
    PlotGridData* data() const;
    TfParzMask* mask() const;
    void setMaskRunner(MaskRunner runner);

public slots:
    void NewPlot();
    void frTabParzGridDblClick();
    void CreateManyClick();
    void LastTenantChangeClick();
    void ReadingOrderClick();

private:
    void buildUi();

    AppContext& m_context;
    int m_idVe;
    std::function<bool()> m_saveClub;
    TfrTabG* m_frame = nullptr;
    std::unique_ptr<PlotGridTools> m_plots;
    bool m_opened = false;
};

} // namespace qel
