#pragma once

#include "foundation/core/Money.h"
#include "reports/TQELR.h"

#include <QByteArray>
#include <QString>

namespace qel {

// What the payment QR code of an invoice or reminder says: who is paid, how much, and the
// remittance text the member's banking app fills in.
struct GiroCodeInput {
    QString payeeName;  // the sender (club or federation)
    QString iban;       // as stored, blanks allowed
    QString bic;        // as stored; may be empty
    Money amount;       // the total to pay
    QString remittance; // "Re. ..." / "Mahn. ..."
};

// The code's fields, or why there is none ("Kein Girocode: IBAN des Absenders fehlt").
struct GiroCode {
    tGiroCode fields;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
    // The bytes the code carries (UTF-8, elements separated by LF).
    QByteArray bytes() const { return fields.TEXT().toUtf8(); }
};

// The most bytes a payment QR code may carry.
inline constexpr int GiroCodeMaxBytes = 331;
// The longest remittance text, in characters.
inline constexpr int GiroCodeMaxRemittance = 140;

// Builds the payload of an EPC credit-transfer code, version 002, UTF-8: the BIC when it has
// 8 or 11 characters (else empty), the payee's name cut to 70 characters, the IBAN upper-case
// without blanks (it must pass CheckIBAN), "EUR" and the amount rounded to cents in its
// shortest form with a point (12.50 → "EUR12.5"), no purpose code and no structured
// reference, and the remittance text cut to 140 characters and to what fits in 331 bytes.
// Line breaks inside a value become blanks, so that no value spills into the next element.
// A missing or invalid IBAN, a missing name, or an amount outside 0.01 to 999999999.99
// gives no code and the reason.
GiroCode GiroCodePayload(const GiroCodeInput& input);

} // namespace qel
