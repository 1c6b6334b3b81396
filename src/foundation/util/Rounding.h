#pragma once

#include <QtGlobal>

// Rounding of amounts and quantities. Money is rounded on the decimal value a double
// stands for (its shortest round-trip text), half away from zero, so that 12.3445 gives
// 12.34 and 2.675 gives 2.68 however the double happens to lie in binary.
namespace qel {

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
// Throws qel::Error outside the 32-bit range.
qint32 RoundHalfUp(double value);

// Nearest integer of the decimal value, halves away from zero.
// Throws qel::Error for values outside the 64-bit range and for NaN or infinity.
qint64 RoundInt64(double value);

// The decimal value rounded to the given number of decimal places, halves away from zero.
double RoundDecimals(int decimals, double value);

// RoundDecimals(2, value): the rounding of every money amount.
double RoundCents(double value);

} // namespace qel
