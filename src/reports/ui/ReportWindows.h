#pragma once

namespace qel {

class AppContext;
class TQELR;
class WindowRegistry;

// The report windows under their menu keys (the template window "TfFR_Reports", the designer
// command "cmd:ReportDesigner"), and the preview, print and designer windows of the report
// module of the context.
void registerReportWindows(WindowRegistry& registry, AppContext& context);

// Only the module's windows (preview as a child of the main window, print dialog, designer).
void installReportModuleWindows(TQELR& module, AppContext& context);

} // namespace qel
