#pragma once

#include <QString>

namespace qel {

// True when the text is a BIC as banks accept it: four letters of the bank, two letters of
// the country, two characters of the place (the second not the letter O, which marks a test
// BIC), optionally three characters of the branch ([A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?).
// Capitals only; a blank anywhere makes it invalid.
bool CheckBIC(const QString& bic);

} // namespace qel
