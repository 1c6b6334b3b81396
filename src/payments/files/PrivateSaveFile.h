#pragma once

#include <QSaveFile>

namespace qel {

// Opens a bank file or its note for writing through QSaveFile with mode 0600 from the first
// byte: nothing reaches the target until commit(), so a failure leaves no half file and keeps
// the previous one. False when the file cannot be created (the folder is missing or not
// writable).
bool openPrivateSave(QSaveFile& file);

} // namespace qel
