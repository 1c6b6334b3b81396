#pragma once

namespace qel {

class FormBinding;
class TfrTabG;

// Drops the pending edit of the frame's current row (through the binding when one is given);
// a new row leaves the grid.
void CancelGridRow(TfrTabG& frame, FormBinding* binding = nullptr);

} // namespace qel
