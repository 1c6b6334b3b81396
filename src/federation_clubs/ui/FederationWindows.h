#pragma once

#include <functional>

class QDialog;

namespace qel {

class AppContext;
class WindowRegistry;

// The federation form for the main window's "Verband" (key "TfVerband"): modal, on the
// federation's row. `run` shows it (default: exec()); a table that cannot be read is shown
// as a message instead.
void OpenFederationForm(AppContext& context, int idVb = 0, const std::function<int(QDialog&)>& run = {});

// The windows and commands of the federation: called once from main().
void registerFederationWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
