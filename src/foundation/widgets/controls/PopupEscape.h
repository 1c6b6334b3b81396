#pragma once

namespace qel {

// An Escape pressed while a drop-down list, a calendar or a completion list is open closes
// that list and nothing else: no shortcut of the window below (the cancel button's Escape)
// may take the key. Installed once for the application; calling it again does nothing.
void KeepEscapeInPopups();

} // namespace qel
