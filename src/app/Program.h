#pragma once

#include "shell/ui/MainWindow.h"

#include <memory>

namespace qel {

class DbGridLayoutStore;
class TADBs;
class TDM;
class TDMBu;
class TDM_QEL_SEL;
class TQELR;
class TfUniTab2;

// The program's long-lived objects in their order: the main window, the temporary tables,
// the main data module, the bookkeeping module (built on the main data module), the pickers,
// the report module and the universal table window; handed to the main window, which gives
// them to the subsystems through its context. They are destroyed in the reverse order, the window first.
class Program {
public:
    explicit Program(const TfMain::Roots& roots = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TfMain& mainWindow() { return *m_main; }
    AppContext& context() { return m_main->context(); }
    WindowRegistry& registry() { return m_main->registry(); }

private:
    std::unique_ptr<TfMain> m_main;
    std::unique_ptr<TADBs> m_temp;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TDMBu> m_bookkeeping;
    std::unique_ptr<DbGridLayoutStore> m_layouts;
    std::unique_ptr<TDM_QEL_SEL> m_pickers;
    std::unique_ptr<TQELR> m_reports;
    TfUniTab2* m_uniTab = nullptr; // a child of the main window
};

} // namespace qel
