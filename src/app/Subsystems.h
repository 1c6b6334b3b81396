#pragma once

namespace qel {

class TfMain;

// Registers the windows and commands of every subsystem with the main window (each through
// its own register function) and enables their menu entries. main() calls it once; the
// wiring test runs the same.
void registerSubsystems(TfMain& main);

} // namespace qel
