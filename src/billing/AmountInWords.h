#pragma once

#include "foundation/core/Money.h"

#include <QString>

namespace qel {

// The words of 0 to 999 as a receipt spells them ("einhundertundzehn", "einundzwanzig"); empty
// for 0. A 1 at the end stays "ein" here (Inworten makes it "eins").
QString Worte(int value);

// An amount in German words for the receipt, rounded to cents: the groups "billion(en)",
// "milliarde(n)", "million(en)" and "tausend" joined without blanks, a 1 standing at the end
// as "eins", non-zero cents as " 50/100"; 0 is "Null", a negative amount "minus " + the words.
QString Inworten(const Money& amount);

} // namespace qel
