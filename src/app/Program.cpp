/*
 * Builds the program's long-lived modules around the main window, each from objects made before
 * it, and hands them to the window as one bundle of pointers. The destructor takes them down
 * window first, then in the reverse order of construction.
 */
#include "app/Program.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/pickers/ui/DialogChooser.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/unitab/ui/TfUniTab2.h"
#include "reports/TQELR.h"

namespace qel {

Program::Program(const TfMain::Roots& roots)
{
    // The window comes first because every module below is built from its state, context, Vars or
    // club, and the chooser and table window take it as parent.
    m_main = std::make_unique<TfMain>(roots);
    TfMain& main = *m_main;
    m_temp = std::make_unique<TADBs>();
    m_dm = std::make_unique<TDM>(main.state(), &main.aVerein());
    m_bookkeeping = std::make_unique<TDMBu>(main.state(), *m_dm, main.context(), &main.aVerein());
    // The layout store, pickers and reports all work on the data module's IB connection, so m_dm
    // must exist before them.
    m_layouts = std::make_unique<DbGridLayoutStore>(m_dm->IB());
    m_pickers = std::make_unique<TDM_QEL_SEL>(m_dm->IB(), main.state(),
                                              std::make_unique<DialogChooser>(m_layouts.get(), &main));
    m_reports = std::make_unique<TQELR>(m_dm->IB(), *m_temp, main.Vars(), main.state());
    // Plain new with the window as parent: it is not reset in the destructor and goes with m_main.
    m_uniTab = new TfUniTab2(m_temp.get(), &main);
    m_uniTab->setLayoutStore(m_layouts.get());

    ProgramModules modules;
    modules.temp = m_temp.get();
    modules.dm = m_dm.get();
    modules.bookkeeping = m_bookkeeping.get();
    modules.pickers = m_pickers.get();
    modules.reports = m_reports.get();
    modules.uniTab = m_uniTab;
    // The bundle carries plain pointers; the unique_ptr members here keep owning the modules.
    main.attachModules(modules);
}

Program::~Program()
{
    // The window and its child windows go before the modules they use.
    m_main.reset();
    // Pickers go before the layout store their chooser points to, and bookkeeping before the data
    // module it was built on.
    m_reports.reset();
    m_pickers.reset();
    m_layouts.reset();
    m_bookkeeping.reset();
    m_dm.reset();
    m_temp.reset();
}

} // namespace qel
