#pragma once

#include <QString>

namespace qel {

// Program and bookkeeping passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes,
// in the form "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".

inline constexpr int kPasswordIterations = 600000;

// A fresh salt each time, so the same password never gives the same text twice.
QString HashPassword(const QString& password, int iterations = kPasswordIterations);
// Compares in constant time; false for an empty or malformed stored text.
bool VerifyPassword(const QString& password, const QString& stored);

// What the settings store keeps for a password entered in the settings dialog: its hash,
// or the empty text for no password (no protection).
QString PWcode(const QString& password);

} // namespace qel
