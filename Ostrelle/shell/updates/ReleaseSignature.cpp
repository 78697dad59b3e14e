/*
 * Decodes the public key from text and checks detached Ed25519 signatures with libsodium, refusing
 * wrong lengths before the library reads the buffers.
 */
#include "ReleaseSignature.h"

#include <sodium.h>

namespace ReleaseSignature {
namespace {

bool ready()
{
    // Runs once, at the first check; sodium_init() returns 1 when the library was initialised
    // already, so only a negative result is failure.
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

} // namespace

std::optional<QByteArray> publicKey(const QString &text)
{
    const QByteArray raw = text.trimmed().toLatin1();
    QByteArray key;
    // The length decides first, since hex digits are valid base64 too.
    if (raw.size() == 2 * int(crypto_sign_PUBLICKEYBYTES)) {
        key = QByteArray::fromHex(raw);
        // fromHex() skips characters that are no hex digits; encoding the result again exposes
        // them.
        if (key.toHex() != raw.toLower())
            return std::nullopt;
    } else if (const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors)) {
        key = decoded.decoded;
    }
    if (key.size() != int(crypto_sign_PUBLICKEYBYTES))
        return std::nullopt;
    return key;
}

bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &key)
{
    if (!ready() || signature.size() != int(crypto_sign_BYTES) || key.size() != int(crypto_sign_PUBLICKEYBYTES))
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(key.constData()))
        == 0;
}

} // namespace ReleaseSignature
