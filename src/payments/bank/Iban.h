#pragma once

#include <QString>

// IBAN routines without database access: print form, ISO 7064 MOD 97-10 check and the
// German-form IBAN built from bank code and account number. "Blank" is the space character.
namespace qel {

// The IBAN without blanks in groups of four separated by single blanks
// ("DE89 3704 0044 0532 0130 00"); every character is kept, whatever the length.
QString FormatIBAN(const QString& iban);

// The remainder modulo 97 of a decimal number given as text, of any length.
// Throws qel::Error when the text is empty or holds anything but the digits 0 to 9.
int Mod97Digits(const QString& digits);

// True when the IBAN is valid: upper-cased, 5 to 34 characters, exactly 22 when it begins
// with "DE", and the check of the rearranged text (characters 5 to the end, then 1 to 4;
// letters count as 10 to 35) leaves 1. Any other character, a blank included, makes it
// invalid. Never throws.
bool CheckIBAN(const QString& iban);

// The IBAN as typed or pasted, ready for the check: every kind of blank removed (also the
// non-breaking and zero-width ones that pasted text brings along), letters upper-cased.
QString NormalizeIBAN(const QString& text);

// Why CheckIBAN refuses the IBAN, said for the user: a character that does not belong, no
// country letters, a length that does not fit the country (or 5 to 34), check digits that do
// not fit. Empty when CheckIBAN accepts it (or the text is empty). Give it the normalized
// IBAN.
QString IbanProblem(const QString& iban);

// The number of characters the IBANs of a country have; 0 when the country is not known.
int IbanLengthOf(const QString& countryCode);

// The IBAN of bank code and account number: country code from characters 5 and 6 of the
// BIC, the account number padded with zeros to ten characters, check digits 98 minus the
// remainder; with a blank after the check digits and after the bank code
// ("DE89 37040044 0532013000"). Empty when an argument is empty. Throws qel::Error when
// the bank code is not eight digits, when the account number holds other characters than
// letters and digits, when the BIC has no country letters at characters 5 and 6, or when
// the account number has more than ten characters after its leading zeros.
QString BuildIBAN(const QString& bic, const QString& bankCode, const QString& account);

} // namespace qel
