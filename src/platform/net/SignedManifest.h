#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace rolvek {

// The list of an update's files with their SHA-256 digests ("SHA256SUMS", as sha256sum writes it),
// trusted only when its Ed25519 signature ("SHA256SUMS.sig") verifies with the publisher's key.
class SignedManifest
{
public:
    // Checks the signature over the manifest's exact bytes and reads its lines. The key is the
    // base64 of a raw 32-byte Ed25519 public key or of its DER form (the body of the PEM that
    // `openssl pkey -pubout` writes); the signature is the raw 64 bytes or their base64.
    static SignedManifest verify(const QByteArray& manifest, const QByteArray& signature, const QString& publicKey);

    bool isValid() const { return m_error.isEmpty(); }
    // Why the manifest is not trusted; empty when it is.
    QString error() const { return m_error; }

    bool lists(const QString& name) const { return m_digests.contains(name); }
    QStringList names() const { return m_digests.keys(); }
    // True when the file's digest is the one listed under `name`; `why` says what did not match.
    bool matches(const QString& name, const QString& filePath, QString* why = nullptr) const;

    // Raw Ed25519 check, for the pieces above and the tests.
    static bool verifySignature(const QByteArray& data, const QByteArray& signature, const QString& publicKey,
                                QString* why = nullptr);
    // "<64 hex digits>  <name>" lines (" *" before the name for binary mode); false on any other line,
    // a repeated name, or a name that is not a plain file name.
    static bool parse(const QByteArray& manifest, QMap<QString, QByteArray>* digests, QString* why = nullptr);
    // The file's SHA-256 digest, empty when it cannot be read.
    static QByteArray fileDigest(const QString& filePath);

private:
    QString m_error = QStringLiteral("Not verified");
    QMap<QString, QByteArray> m_digests; // name -> digest bytes
};

} // namespace rolvek
