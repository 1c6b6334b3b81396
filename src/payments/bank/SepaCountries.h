#pragma once

#include <QString>

namespace qel {

// The ISO 3166 country code of a country as the program stores it: an ISO code stays (upper-cased,
// trimmed), the international vehicle codes that member records carry and that differ from it
// become the ISO code of that country ("D" → "DE", "A" → "AT", "CH" stays, "RSM" → "SM").
// Anything else is returned upper-cased as it is (the caller decides whether it is a code).
QString IsoCountryOf(const QString& stored);

// True for a code of two letters A-Z.
bool IsIsoCountryCode(const QString& code);

// True when a bank of the country (ISO code, e.g. the first two letters of an IBAN) takes part in
// SEPA from outside the European Economic Area: then the payer's or payee's address must travel
// with the payment.
bool IsSepaOutsideEea(const QString& countryCode);

} // namespace qel
