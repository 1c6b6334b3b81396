/*
 * Hashes and checks passwords with PBKDF2-HMAC-SHA256 through OpenSSL. HashPassword draws a random
 * 16-byte salt, derives a 32-byte hash and joins scheme, iteration count, salt and hash with "$".
 * VerifyPassword splits that text, derives again with the stored count and salt, and compares the
 * results.
 */
#include "foundation/settings/PasswordHash.h"

#include "foundation/core/Error.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace qel {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations, int length)
{
    // The password is hashed as its UTF-8 bytes.
    const QByteArray secret = password.toUtf8();
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw Error(QStringLiteral("Das Paßwort kann nicht verschlüsselt werden."));
    return out;
}

} // namespace

QString HashPassword(const QString& password, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw Error(QStringLiteral("Das Paßwort kann nicht verschlüsselt werden."));
    const QByteArray hash = derive(password, salt, iterations, kHashBytes);
    // Base64 never contains "$", so the four parts split back cleanly.
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

bool VerifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    // The count is taken from the stored text, so hashes made with another iteration count still
    // verify.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations, kHashBytes);
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
}

QString PWcode(const QString& password)
{
    // An empty password stays empty instead of being hashed.
    return password.isEmpty() ? QString() : HashPassword(password);
}

} // namespace qel
