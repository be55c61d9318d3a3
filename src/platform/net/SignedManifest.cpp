/*
 * Checks a signed list of SHA-256 digests with OpenSSL and compares files on disk with it. The
 * signature is verified over the raw manifest bytes before any line is parsed, so no unsigned line
 * reaches the digest map. The error text doubles as the state: the object counts as valid only
 * while that text is empty, and a file is matched only after this has been tested.
 */
#include "platform/net/SignedManifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace rolvek {

namespace {

constexpr int Ed25519KeySize = 32;
constexpr int Ed25519SignatureSize = 64;

struct PkeyFree
{
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

QByteArray decodeBase64(const QByteArray& text)
{
    // Trimming lets the text end in a newline. A wrong character inside makes the whole decoding
    // fail, which comes back as an empty array, just as empty input does.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

Pkey loadPublicKey(const QString& publicKey)
{
    const QByteArray der = decodeBase64(publicKey.toLatin1());
    // The decoded length picks the form: 32 bytes are the bare key, while the DER form of an
    // Ed25519 key takes 44.
    if (der.size() == Ed25519KeySize)
        return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(der.constData()), der.size()));
    if (der.isEmpty())
        return {};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    Pkey key(d2i_PUBKEY(nullptr, &p, der.size()));
    // DER names its own algorithm, so an RSA key would parse here too; only Ed25519 goes on.
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    return key;
}

QByteArray rawSignature(const QByteArray& signature)
{
    // No clash with the text form: the base64 of 64 bytes has 88 characters, or 86 without
    // padding.
    if (signature.size() == Ed25519SignatureSize)
        return signature;
    const QByteArray decoded = decodeBase64(signature);
    return decoded.size() == Ed25519SignatureSize ? decoded : QByteArray();
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && !name.contains("..") && name != "." &&
           !name.startsWith('-');
}

} // namespace

bool SignedManifest::verifySignature(const QByteArray& data, const QByteArray& signature, const QString& publicKey,
                                     QString* why)
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    Pkey key = loadPublicKey(publicKey);
    if (!key)
        return fail(QStringLiteral("No valid update key is installed"));
    const QByteArray sig = rawSignature(signature);
    if (sig.isEmpty())
        return fail(QStringLiteral("The signature is missing or malformed"));
    MdCtx ctx(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so no digest is named and the data goes in whole through the
    // one-shot call below.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return fail(QStringLiteral("The signature cannot be checked"));
    const int rc = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), sig.size(),
                                    reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    // A mismatch gives 0 and other errors may give a negative value, so only 1 counts as verified.
    if (rc != 1)
        return fail(QStringLiteral("The signature does not match"));
    return true;
}

bool SignedManifest::parse(const QByteArray& manifest, QMap<QString, QByteArray>* digests, QString* why)
{
    static const QRegularExpression line(QStringLiteral("^([0-9a-fA-F]{64}) [ *](.+)$"));
    digests->clear();
    const QStringList lines = QString::fromUtf8(manifest).split('\n');
    for (QString text : lines) {
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.isEmpty())
            continue;
        const auto m = line.match(text);
        const QString name = m.hasMatch() ? m.captured(2) : QString();
        // A line that does not fit the pattern leaves the name empty, which isPlainFileName()
        // refuses, so this one test covers malformed lines, paths and repeated names.
        if (!isPlainFileName(name) || digests->contains(name)) {
            if (why)
                *why = QStringLiteral("The file list holds a line that is not allowed: %1").arg(text.left(120));
            // One bad line voids the list: entries read before it go as well.
            digests->clear();
            return false;
        }
        digests->insert(name, QByteArray::fromHex(m.captured(1).toLatin1()));
    }
    return true;
}

QByteArray SignedManifest::fileDigest(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    // A file of no bytes still has a 32-byte digest, so an empty result stands for a failed read
    // alone.
    return hash.result();
}

SignedManifest SignedManifest::verify(const QByteArray& manifest, const QByteArray& signature, const QString& publicKey)
{
    SignedManifest result;
    QString why;
    if (!verifySignature(manifest, signature, publicKey, &why)) {
        result.m_error = why;
        return result;
    }
    if (!parse(manifest, &result.m_digests, &why)) {
        result.m_error = why;
        return result;
    }
    // Cleared last: until here the text is the initial "Not verified", so a result that skipped a
    // step stays invalid.
    result.m_error.clear();
    return result;
}

bool SignedManifest::matches(const QString& name, const QString& filePath, QString* why) const
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!isValid())
        return fail(m_error);
    if (!m_digests.contains(name))
        return fail(QStringLiteral("%1 is not in the signed file list").arg(name));
    const QByteArray digest = fileDigest(filePath);
    if (digest.isEmpty())
        return fail(QStringLiteral("%1 cannot be read").arg(name));
    if (digest != m_digests.value(name))
        return fail(QStringLiteral("%1 does not match the signed file list").arg(name));
    return true;
}

} // namespace rolvek
