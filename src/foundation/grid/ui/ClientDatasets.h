#pragma once

class QObject;

namespace qel {

// Writes the pending changes of the datasets and grid frames of a window (the owner and its
// children) and closes them. A failure to write reaches the caller; those data stay open.
void CloseClientDatasets(QObject* owner);

} // namespace qel
