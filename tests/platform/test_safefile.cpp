#include "SmallDisk.h"
#include "TestSupport.h"

#include "platform/files/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rolvek;

namespace {

QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

// Everything in the folder but the one file: a temporary file left behind shows here.
QStringList othersIn(const QString& folder, const QString& name)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(name);
    return names;
}

int modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

const QString WriterArgument = "--write-and-die";

// A report being written when the program is killed: half of the file out, then SIGKILL.
int runKilledWriter(const QString& path)
{
    SafeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(pattern(3 * 1024 * 1024, 'k'));
    ::raise(SIGKILL);
    return 2;
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A new file of 71,680 bytes over an old one of 30,000, with this much room left: it is
    // replaced only when all of it fits; otherwise the old file stays byte for byte and the
    // failure says the disk is full. Written in pieces of 1,000 bytes, the last of them (the
    // buffered tail) failing is the case that QSaveFile reports as success.
    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<bool>("fits");
        const qint64 kib = 1024;
        for (const auto kind : {test::SmallDisk::Injected, test::SmallDisk::Tmpfs}) {
            const char* name = kind == test::SmallDisk::Tmpfs ? "tmpfs" : "injected";
            // clang-format off
            QTest::addRow("%s, full", name)          << int(kind) << qint64(0)        << false;
            QTest::addRow("%s, 4 KiB free", name)    << int(kind) << 4 * kib          << false;
            QTest::addRow("%s, 20 KiB free", name)   << int(kind) << 20 * kib         << false;
            QTest::addRow("%s, 28 KiB free", name)   << int(kind) << 28 * kib         << false;
            QTest::addRow("%s, 64 KiB free", name)   << int(kind) << 64 * kib         << false;
            QTest::addRow("%s, 68 KiB free", name)   << int(kind) << 68 * kib         << false;
            QTest::addRow("%s, 1 byte short", name)  << int(kind) << qint64(71679)    << false;
            QTest::addRow("%s, 72 KiB free", name)   << int(kind) << 72 * kib         << true;
            QTest::addRow("%s, 1 MiB free", name)    << int(kind) << 1024 * kib       << true;
            // clang-format on
        }
    }
    void fullDiskKeepsOldFile()
    {
        QFETCH(int, kind);
        QFETCH(qint64, freeBytes);
        QFETCH(bool, fits);
        test::SmallDisk disk{test::SmallDisk::Kind(kind)};
        QVERIFY2(disk.isValid(), test::SmallDisk::NotReady);
        // Page-granular room makes "1 byte short" a whole page short, and a tmpfs page more room.
        if (disk.kind() == test::SmallDisk::Tmpfs && freeBytes % 4096 != 0)
            freeBytes -= freeBytes % 4096;
        const QByteArray old = pattern(30000, 'a');
        const QByteArray next = pattern(71680, 'n');
        const QString path = disk.file("old.bin");
        test::writeFile(path, old);
        disk.leaveFree(freeBytes);

        SafeFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        bool allWritten = true;
        for (qsizetype at = 0; at < next.size(); at += 1000)
            allWritten = file.write(next.mid(at, 1000)) >= 0 && allWritten;
        const bool committed = file.commit();
        disk.lift();
        qInfo("%s: %lld bytes free, new file of %lld: %s; file holds %lld bytes", qPrintable(disk.kindName()),
              freeBytes, qint64(next.size()), committed ? "replaced" : "refused, old file kept",
              qint64(test::fileBytes(path).size()));

        QCOMPARE(committed, fits);
        QCOMPARE(test::fileBytes(path), fits ? next : old);
        QCOMPARE(othersIn(disk.path(), "old.bin"), QStringList());
        if (!fits) {
            QVERIFY(!allWritten || file.error() != QFileDevice::NoError);
            QCOMPARE(file.error(), QFileDevice::ResourceError);
            QVERIFY2(file.errorString().contains("No space left on device"), qPrintable(file.errorString()));
        }
    }

    // A sync that fails means the bytes may not be on the disk: nothing is replaced.
    void failedSyncKeepsOldFile()
    {
        test::SmallDisk disk;
        QVERIFY2(disk.isValid(), test::SmallDisk::NotReady);
        const QString path = disk.file("old.bin");
        test::writeFile(path, "old");
        disk.leaveFree(1 << 20, true);
        QString why;
        QVERIFY(!writeFileSafely(path, "new", &why));
        disk.lift();
        QCOMPARE(test::fileBytes(path), QByteArray("old"));
        QCOMPARE(othersIn(disk.path(), "old.bin"), QStringList());
        QVERIFY2(why.contains("Input/output error"), qPrintable(why));
    }

    // Written out and synced, but until commit() the old file is what readers see.
    void completeLeavesOldFileUntilCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("f.txt");
        test::writeFile(path, "old");
        {
            SafeFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("new text");
            QVERIFY(file.complete());
            QCOMPARE(test::fileBytes(path), QByteArray("old"));
            QCOMPARE(othersIn(dir.path(), "f.txt").size(), 1);
            // Dropped without commit: the written copy goes too.
        }
        QCOMPARE(test::fileBytes(path), QByteArray("old"));
        QCOMPARE(othersIn(dir.path(), "f.txt"), QStringList());
        SafeFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("new text");
        QVERIFY(file.complete());
        QVERIFY(file.commit());
        QCOMPARE(test::fileBytes(path), QByteArray("new text"));
    }

    // A writer that goes back to fill in a length it wrote as a placeholder.
    void seekBackOverwrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("f.bin");
        SafeFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0000");
        file.write(pattern(100000, 'x'));
        QVERIFY(file.seek(0));
        file.write("LEN=");
        QVERIFY(file.seek(file.size()));
        file.write("END");
        QCOMPARE(file.size(), qint64(100007));
        QVERIFY(file.commit());
        const QByteArray bytes = test::fileBytes(path);
        QCOMPARE(bytes.size(), 100007);
        QVERIFY(bytes.startsWith("LEN=x"));
        QVERIFY(bytes.endsWith("END"));
    }

    void modes_data()
    {
        QTest::addColumn<int>("oldMode"); // -1: no old file
        QTest::addColumn<int>("asked");   // -1: none asked
        QTest::addColumn<int>("expected");
        // clang-format off
        QTest::newRow("old file's mode kept")   << 0640 << -1    << 0640;
        QTest::newRow("asked mode over an old") << 0644 << 0600  << 0600;
        QTest::newRow("new file, asked mode")   << -1   << 0755  << 0755;
        // clang-format on
    }
    void modes()
    {
        QFETCH(int, oldMode);
        QFETCH(int, asked);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("f.txt");
        if (oldMode >= 0) {
            test::writeFile(path, "old");
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)) == 0);
        }
        std::optional<QFileDevice::Permissions> permissions;
        if (asked == 0600)
            permissions = QFile::ReadOwner | QFile::WriteOwner;
        else if (asked == 0755)
            permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
        QString why;
        QVERIFY2(writeFileSafely(path, "new", &why, permissions), qPrintable(why));
        QCOMPARE(modeOf(path), expected);
    }

    // A link at the name is followed: its target gets the new bytes and the link stays a link.
    void linkIsFollowed()
    {
        QTemporaryDir dir;
        test::writeFile(dir.filePath("target.txt"), "old");
        QVERIFY(QFile::link(dir.filePath("target.txt"), dir.filePath("link.txt")));
        QVERIFY(writeFileSafely(dir.filePath("link.txt"), "new"));
        QVERIFY(QFileInfo(dir.filePath("link.txt")).isSymLink());
        QCOMPARE(test::fileBytes(dir.filePath("target.txt")), QByteArray("new"));
    }

    void unwritablePlaces_data()
    {
        QTest::addColumn<QString>("relative");
        // clang-format off
        QTest::newRow("a folder at the name") << "folder";
        QTest::newRow("no such folder")       << "missing/f.txt";
        QTest::newRow("no name")              << "";
        // clang-format on
    }
    void unwritablePlaces()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("folder");
        SafeFile file(relative.isEmpty() ? QString() : dir.filePath(relative));
        QVERIFY(!file.open(QIODevice::WriteOnly));
        QVERIFY(!file.errorString().isEmpty());
        QVERIFY(!file.commit());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"folder"});
    }

    // Killed in the middle of writing a report: beside the old file the user finds nothing.
    void killedWriteLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Contacts.pdf");
        test::writeFile(path, "old report");
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {WriterArgument, path});
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        QCOMPARE(test::fileBytes(path), QByteArray("old report"));
        QCOMPARE(othersIn(dir.path(), "Contacts.pdf"), QStringList());
    }

    // What a killed writer of an earlier run left beside the file goes with the next write of it;
    // a file another writer is still writing, and other people's files, stay.
    void earlierLeftoversGoWithTheNextWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Contacts.pdf");
        const QString leftover = dir.filePath(".Contacts.pdf.1x2y3z.tmp");
        const QString beingWritten = dir.filePath(".Contacts.pdf.4k5m6n.tmp");
        const QStringList others{".Other.pdf.1x2y3z.tmp", "Contacts.pdf.tmp", "notes.tmp"};
        test::writeFile(leftover, "cut");
        test::writeFile(beingWritten, "growing");
        for (const QString& name : others)
            test::writeFile(dir.filePath(name), "theirs");
        const int held = ::open(QFile::encodeName(beingWritten).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        QVERIFY(writeFileSafely(path, "new report"));
        ::close(held);
        QCOMPARE(test::fileBytes(path), QByteArray("new report"));
        QVERIFY(!QFile::exists(leftover));
        QVERIFY(QFile::exists(beingWritten));
        for (const QString& name : others)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == WriterArgument)
        return runKilledWriter(args.value(2));
    TestSafeFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_safefile.moc"
