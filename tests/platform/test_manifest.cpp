/*
 * Tests how a signed list of SHA-256 sums is verified, parsed and compared with files on disk,
 * with real keys and signatures made by the openssl command at run time. initTestCase builds two
 * signers, one good list and its signature, and the later tests read these without changing them.
 * Refusal tests alter one thing at a time and look for a fragment of the error, so that a refusal
 * for the wrong reason fails too.
 */
#include "TestSupport.h"

#include "platform/net/SignedManifest.h"
#include "test_manifest_signer.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace rolvek;

using test::Signer;
using test::sumLine;

class TestManifest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the other slots, including the `_data` slots that use the
    // signers. If a check fails here, the remaining tests are not run.
    void initTestCase()
    {
        m_signer = std::make_unique<Signer>();
        m_other = std::make_unique<Signer>();
        // One line uses the two blanks of text mode and one the " *" of binary mode, so both forms
        // pass through every test that uses this list.
        m_manifest = sumLine("zip bytes", "Update.zip") + sumLine("read me", "ReadMe.txt", " *");
        m_signature = m_signer->sign(m_manifest);
        // An Ed25519 signature has a fixed length of 64 bytes; the row that cuts it to 63 relies
        // on this.
        QCOMPARE(m_signature.size(), 64);
    }

    void verifiesAndMatches_data()
    {
        QTest::addColumn<bool>("rawKey");
        QTest::addColumn<bool>("base64Signature");
        // clang-format off
        QTest::newRow("DER key, raw signature") << false << false;
        QTest::newRow("raw key, raw signature") << true << false;
        QTest::newRow("DER key, base64 signature") << false << true;
        // clang-format on
    }
    void verifiesAndMatches()
    {
        QFETCH(bool, rawKey);
        QFETCH(bool, base64Signature);
        const QString key = rawKey ? m_signer->rawPublicKey() : m_signer->publicKey();
        // The newline imitates a signature kept in a text file; verify() has to accept it after
        // the base64.
        const QByteArray sig = base64Signature ? m_signature.toBase64() + "\n" : m_signature;
        const SignedManifest m = SignedManifest::verify(m_manifest, sig, key);
        QVERIFY2(m.isValid(), qPrintable(m.error()));
        // The names come back sorted, although the list has Update.zip first.
        QCOMPARE(m.names(), (QStringList{"ReadMe.txt", "Update.zip"}));

        QTemporaryDir dir;
        test::writeBytes(dir.filePath("Update.zip"), "zip bytes");
        QString why;
        QVERIFY2(m.matches("Update.zip", dir.filePath("Update.zip"), &why), qPrintable(why));
    }

    void refusesSignature_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("why");
        const QString key = m_signer->publicKey();
        QByteArray tampered = m_manifest;
        // Changes one hex digit inside the first digest, 'a' to 'b' and anything else to 'a', so
        // the text always differs yet remains a well-formed list. Only the signature can give it
        // away.
        tampered[3] = tampered[3] == 'a' ? 'b' : 'a';
        // clang-format off
        QTest::newRow("tampered list") << tampered << m_signature << key << "does not match";
        // The added line is itself valid, so this shows that the signature covers the whole list
        // and not just its first lines.
        QTest::newRow("list grown") << m_manifest + sumLine("x", "Update") << m_signature << key << "does not match";
        QTest::newRow("other key") << m_manifest << m_signature << m_other->publicKey() << "does not match";
        // One byte short of 64: reported as malformed rather than as a mismatch.
        QTest::newRow("signature cut") << m_manifest << m_signature.left(63) << key << "missing or malformed";
        QTest::newRow("no signature") << m_manifest << QByteArray() << key << "missing or malformed";
        QTest::newRow("no key installed") << m_manifest << m_signature << QString() << "No valid update key";
        // The '*' is not in the base64 alphabet.
        QTest::newRow("garbage key") << m_manifest << m_signature << "not*base64" << "No valid update key";
        // clang-format on
    }
    void refusesSignature()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QByteArray, signature);
        QFETCH(QString, key);
        QFETCH(QString, why);
        const SignedManifest m = SignedManifest::verify(manifest, signature, key);
        QVERIFY(!m.isValid());
        QVERIFY2(m.error().contains(why), qPrintable(m.error()));
        // A refused list gives out no names, so a caller cannot go on with its entries by mistake.
        QVERIFY(m.names().isEmpty());
        QTemporaryDir dir;
        test::writeBytes(dir.filePath("Update.zip"), "zip bytes");
        // The file holds exactly the listed bytes; the match must fail because the list was
        // refused.
        QVERIFY(!m.matches("Update.zip", dir.filePath("Update.zip")));
    }

    void refusesKeyOfAnotherKind()
    {
        // A well-formed key of the wrong algorithm must be reported as an invalid key, not as a
        // signature that fails to match.
        Signer rsa("rsa");
        const SignedManifest m = SignedManifest::verify(m_manifest, m_signature, rsa.publicKey());
        QVERIFY(!m.isValid());
        QVERIFY(m.error().contains("No valid update key"));
    }

    void fileChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        // clang-format off
        QTest::newRow("tampered file") << "Update.zip" << QByteArray("zip bytez") << "does not match";
        // The content is right and the name is the start of a listed one, so names must be
        // compared whole.
        QTest::newRow("file not listed") << "Update" << QByteArray("zip bytes") << "not in the signed file list";
        // The empty content tells the test not to create the file, which leaves a listed name with
        // nothing on disk.
        QTest::newRow("file missing") << "ReadMe.txt" << QByteArray() << "cannot be read";
        // clang-format on
    }
    void fileChecks()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const SignedManifest m = SignedManifest::verify(m_manifest, m_signature, m_signer->publicKey());
        QVERIFY(m.isValid());
        QTemporaryDir dir;
        if (!content.isEmpty())
            test::writeBytes(dir.filePath(name), content);
        QString reason;
        QVERIFY(!m.matches(name, dir.filePath(name), &reason));
        QVERIFY2(reason.contains(why), qPrintable(reason));
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        // The number of entries expected, or -1 where parse() must refuse the list.
        QTest::addColumn<int>("count");
        // Has the length of a SHA-256 digest in hex. parse() sees no files, so any 64 hex digits
        // will do.
        const QByteArray hex(64, 'a');
        // clang-format off
        QTest::newRow("text and binary mode") << QByteArray(hex + "  a.txt\n" + hex + " *b.zip\n") << 2;
        // The second, blank line is skipped and not counted as an entry.
        QTest::newRow("CR LF lines") << QByteArray(hex + "  a.txt\r\n\r\n") << 1;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("parent folder") << QByteArray(hex + "  ../rolvek\n") << -1;
        // Two dots are refused even inside a name, where they do not lead to a parent folder.
        QTest::newRow("dots inside") << QByteArray(hex + "  a..b\n") << -1;
        QTest::newRow("subfolder") << QByteArray(hex + "  sub/a\n") << -1;
        QTest::newRow("absolute") << QByteArray(hex + "  /etc/passwd\n") << -1;
        QTest::newRow("backslash") << QByteArray(hex + "  a\\b\n") << -1;
        QTest::newRow("option-like") << QByteArray(hex + "  -rf\n") << -1;
        QTest::newRow("short digest") << QByteArray(QByteArray(63, 'a') + "  a\n") << -1;
        QTest::newRow("one blank") << QByteArray(hex + " a\n") << -1;
        // Refused although both digests agree: a name may occur only once.
        QTest::newRow("repeated name") << QByteArray(hex + "  a\n" + hex + "  a\n") << -1;
        // clang-format on
    }
    void parse()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(int, count);
        QMap<QString, QByteArray> digests;
        QCOMPARE(SignedManifest::parse(manifest, &digests), count >= 0);
        // After a refusal the map must be empty: -1 becomes 0 here. In the repeated-name row the
        // first line is good by itself, yet it may not be left behind.
        QCOMPARE(int(digests.size()), qMax(count, 0));
    }

    // A correctly signed list that names a path is still refused.
    void signedButUnsafeNameRefused()
    {
        const QByteArray manifest = sumLine("x", "../../bin/sh");
        // The signature is genuine, so the refusal can only come from the check on names.
        const SignedManifest m = SignedManifest::verify(manifest, m_signer->sign(manifest), m_signer->publicKey());
        QVERIFY(!m.isValid());
        QVERIFY(m.error().contains("not allowed"));
    }

private:
    // Held by pointer because making a Signer runs openssl; initTestCase creates them, and each
    // keeps its key in a temporary folder for as long as it lives.
    std::unique_ptr<Signer> m_signer;
    std::unique_ptr<Signer> m_other;
    QByteArray m_manifest;
    QByteArray m_signature;
};

// No window is needed, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestManifest)
#include "test_manifest.moc"
