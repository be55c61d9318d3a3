// Start to the main window shown and idle, against an empty Qt QMainWindow program and, for
// scale, one with a menu, a status line and ten buttons (the empty one draws no text, so it never loads a
// font). Each run is a fresh process (offscreen, pauses off), the three alternating; each ratio is
// the median of the ratios of ours to the peer run right after it, printed with the load. The program
// runs from a copy of the program folder (build-rel/bin) with a throwaway home; each child prints
// the time from its main() to the first idle turn of its event loop and its peak memory, and the
// parent adds the process's wall time.
//
//   cmake --build build-rel --target rolvek bench_startup && build-rel/bench/bench_startup [runs]
//   QT_QPA_PLATFORM=xcb build-rel/bench/bench_startup      (on the X display, e.g. Xvfb with openbox)

#include "PairedRuns.h"
#include "platform/windows/DesignedLook.h"
#include "shell/Module1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QElapsedTimer g_sinceMain;

// The first idle turn of the event loop: the time and the peak memory, then out at once.
void reportWhenIdle()
{
    QTimer::singleShot(0, [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%.2f %ld\n", g_sinceMain.nsecsElapsed() / 1e6, usage.ru_maxrss);
        std::fflush(stdout);
        std::_Exit(0);
    });
}

int runProgram(int argc, char** argv)
{
    rolvek::readFontConfigurationAhead();
    QApplication app(argc, argv);
    rolvek::useDesignedLook();
    rolvek::Main();
    reportWhenIdle();
    return app.exec();
}

int runEmptyWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    reportWhenIdle();
    return app.exec();
}

// The empty window draws no text; this one shows a menu, a status line and ten buttons, as the
// main window does, so it also pays for the first font, as every window with text does.
int runWindowWithText(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("&File");
    window.statusBar()->showMessage("Please select an item from the menu bar");
    auto* buttons = new QWidget(&window);
    auto* layout = new QGridLayout(buttons);
    for (int i = 0; i < 10; ++i)
        layout->addWidget(new QPushButton(QString("Button %1").arg(i + 1), buttons), i / 5, i % 5);
    window.setCentralWidget(buttons);
    window.show();
    reportWhenIdle();
    return app.exec();
}

struct Run
{
    double inside = 0, wall = 0;
    long rssKiB = 0;
};

Run runChild(const QString& program, const QString& mode, const QString& home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen unless the benchmark is given a platform (QT_QPA_PLATFORM=xcb under a window manager).
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ROLVEK_NO_PAUSE", "1");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", home);
    child.setProcessEnvironment(env);
    QElapsedTimer wall;
    wall.start();
    child.start(program, {mode});
    child.waitForFinished(60000);
    Run r;
    r.wall = wall.nsecsElapsed() / 1e6;
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    if (out.size() == 2) {
        r.inside = out[0].toDouble();
        r.rssKiB = out[1].toLong();
    } else {
        std::fprintf(stderr, "%s: %s\n", qPrintable(mode), child.readAllStandardError().constData());
    }
    return r;
}

int runBenchmark(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    // The program folder beside the benchmark's folder, copied so its databases stay as built.
    const QString built = QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath();
    QTemporaryDir folder;
    QTemporaryDir home;
    for (const QString& name : QDir(built).entryList(QDir::Files))
        if (name != "rolvek")
            QFile::copy(built + "/" + name, folder.filePath(name));
    QDir(folder.path()).mkpath("HelpFiles");
    for (const QString& name : QDir(built + "/HelpFiles").entryList(QDir::Files))
        QFile::copy(built + "/HelpFiles/" + name, folder.filePath("HelpFiles/" + name));
    const QString program = folder.filePath("rolvek");
    QFile::copy(QCoreApplication::applicationFilePath(), program);
    rolvek::bench::PairedTimes emptyInside, emptyWall, textInside, textWall;
    long oursRss = 0, peerRss = 0, textRss = 0;
    int failed = 0; // runs that never reached a shown and idle window
    for (int i = 0; i < runs; ++i) {
        const Run ours = runChild(program, "--child-program", home.path());
        const Run peer = runChild(program, "--child-empty", home.path());
        const Run text = runChild(program, "--child-text", home.path());
        failed += int(ours.inside <= 0) + int(peer.inside <= 0) + int(text.inside <= 0);
        emptyInside.add(ours.inside, peer.inside);
        emptyWall.add(ours.wall, peer.wall);
        textInside.add(ours.inside, text.inside);
        textWall.add(ours.wall, text.wall);
        oursRss = std::max(oursRss, ours.rssKiB);
        peerRss = std::max(peerRss, peer.rssKiB);
        textRss = std::max(textRss, text.rssKiB);
    }
    std::printf("start to main window shown and idle, %d runs each, alternating\n", runs);
    emptyInside.print("inside, against an empty window", "empty");
    emptyWall.print("wall, against an empty window", "empty");
    textInside.print("inside, against a window with a menu, a status line and ten buttons", "text");
    textWall.print("wall, against a window with a menu, a status line and ten buttons", "text");
    std::printf("peak memory: ours %.1f MiB, empty window %.1f MiB, window with text %.1f MiB\n", oursRss / 1024.0,
                peerRss / 1024.0, textRss / 1024.0);
    if (failed > 0) {
        std::printf("%d runs did not reach a shown and idle window\n", failed);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    g_sinceMain.start();
    if (argc > 1 && qstrcmp(argv[1], "--child-program") == 0)
        return runProgram(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--child-empty") == 0)
        return runEmptyWindow(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--child-text") == 0)
        return runWindowWithText(argc, argv);
    return runBenchmark(argc, argv);
}
