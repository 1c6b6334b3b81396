#pragma once

#include <QString>

namespace qel {

// Literal formatters for SQL text the program writes itself (scripts, files, what it shows).
// They are never the way user data reaches a statement: that goes in as bound parameters.

// "12,5" → "12.5"; "" → "0"; exponent notation → four decimals ("1,5E-5" → "0.0000").
QString SQLFloatStr(const QString& number);
// "J" or "N".
QString BoolToJN(bool value);
// A valid German date text ("31.12.2024") in single quotes, anything else "NULL".
QString SQLDateStr(const QString& date);
// The text without single quotes.
QString StripQuotes(const QString& text);

} // namespace qel
