#pragma once

#include "foundation/grid/ui/ListWindow.h"


#include <functional>
#include <memory>

namespace qel {

class PlotGridData;
class PlotGridTools;
class TfParzMask;
class TfrmOkCancel;

// The plot list "Parzellen": the plots of the current club (of all clubs with "Alle" or when
// none is chosen) with tenant, club, parcel and lessor, free plots in green and virtual ones in
// light blue; new plots (one or many), the plot form on a row, the jump to the last plot, the
// change journal while that setting is on, and the bulk commands of the function menu. It
// follows the current club.
class TfParzellen : public ClubListWindow {
    Q_OBJECT
public:
    // How the plot form is shown: modally in the program; tests drive it instead.
    using MaskRunner = std::function<int(TfParzMask& form)>;

    explicit TfParzellen(AppContext& context, QWidget* parent = nullptr);
    ~TfParzellen() override;

    PlotGridData& data() const;
    void setMaskRunner(MaskRunner runner);
    // The plot form while it is shown (null otherwise).
    TfParzMask* mask() const;
    // The club whose plots the list shows (0: every club).
    int shownClub() const;

public slots:
    // The jump to the last plot (UB4).
    void UB4Click();
    // The navigator's insert: a new plot, then the form on it.
    void NewPlot();
    // Double click: the plot form on the current row (nothing while one is open).
    void frTabGridDblClick();
    // The function menu.
    void CreateManyClick();
    void LastTenantChangeClick();
    void MeterSheetClick(QChar kind);
    void FreeAllClick();
    void ReadingOrderClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dropUnwritten() override;

private:
    void buildUi();
    void buildMenus();

    TfrmOkCancel* m_okCancel = nullptr;
    std::unique_ptr<PlotGridTools> m_plots;
    bool m_closed = false;
};

} // namespace qel
