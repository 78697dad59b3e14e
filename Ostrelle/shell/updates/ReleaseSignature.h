#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Ed25519 signatures of release archives (libsodium), checked against the
// build's public key before anything of a download is used.
namespace ReleaseSignature {

// A 32-byte public key from 64 hex digits or base64; none when malformed.
std::optional<QByteArray> publicKey(const QString &text);

// Whether `signature` (64 bytes) signs `data` under `key` (32 bytes).
bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &key);

} // namespace ReleaseSignature
