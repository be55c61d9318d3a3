#pragma once

// A signing key made for a test, as the publisher of updates makes one, and the files it signs.
// Shared by the manifest and the update-check tests.

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace rolvek::test {

inline QByteArray runOpenssl(const QStringList& args)
{
    QProcess p;
    p.start("openssl", args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("openssl %s failed: %s", qPrintable(args.join(' ')), p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// One line of a SHA256SUMS file, as sha256sum writes it.
inline QByteArray sumLine(const QByteArray& content, const QByteArray& name, const char* mode = "  ")
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + mode + name + "\n";
}

struct Signer
{
    QTemporaryDir dir;
    QString keyFile = dir.filePath("update-key.pem");

    explicit Signer(const QString& algorithm = "ed25519")
    {
        runOpenssl({"genpkey", "-algorithm", algorithm, "-out", keyFile});
    }
    // The body of the public PEM: the base64 of the key's DER form.
    QString publicKey() const
    {
        QByteArray body;
        for (const QByteArray& line : runOpenssl({"pkey", "-in", keyFile, "-pubout"}).split('\n'))
            if (!line.startsWith("-----"))
                body += line.trimmed();
        return QString::fromLatin1(body);
    }
    // The last 32 bytes of the DER form are the raw key.
    QString rawPublicKey() const
    {
        return QString::fromLatin1(QByteArray::fromBase64(publicKey().toLatin1()).right(32).toBase64());
    }
    QByteArray sign(const QByteArray& data) const
    {
        const QString in = dir.filePath("data"), out = dir.filePath("data.sig");
        writeBytes(in, data);
        runOpenssl({"pkeyutl", "-sign", "-inkey", keyFile, "-rawin", "-in", in, "-out", out});
        return fileBytes(out);
    }
};

} // namespace rolvek::test
