/*
 * Finds a help page by context id or topic and shows it in a single reused window. A context id is
 * turned into a topic through the map file, a topic into a file URL, and the ways in meet in
 * showUrl, which checks that the page exists and then reuses, replaces or creates the window. The
 * help file's path and the pointer to the open window are shared by all of this, and until
 * setHelpFile has given a path nothing is shown and the show functions return false.
 */
#include "platform/dialogs/Help.h"

#include "platform/windows/WindowFrame.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace rolvek {

namespace {

QString& helpFilePath()
{
    static QString path;
    return path;
}

// The window deletes itself on closing and also goes with its owner. The QPointer turns null in
// both cases, which tells showUrl to make a new one.
QPointer<HelpWindow>& openHelpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

QString helpFolder()
{
    return QFileInfo(helpFilePath()).absolutePath() + "/";
}

// The map file beside the help file: rolvek.html has rolvek.map.
QString mapFile()
{
    // Only the last extension is replaced: "guide.v2.html" has "guide.v2.map".
    const QFileInfo info(helpFilePath());
    return info.absolutePath() + "/" + info.completeBaseName() + ".map";
}

// A topic's page as a file URL; an anchor after "#" stays with it.
QUrl pageUrl(const QString& topic)
{
    const QString page = topic.section('#', 0, 0);
    const QString anchor = topic.section('#', 1);
    // With the help file in /opt/help, "print.html#margins" becomes /opt/help/print.html with the
    // fragment "margins". The anchor is split off first because fromLocalFile would take "#" as
    // part of the file name. An absolute page ignores the help folder.
    QUrl url = QUrl::fromLocalFile(QFileInfo(page).isAbsolute() ? page : helpFolder() + page);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

// The window that asks for help: the modal one, else the active one.
QWidget* askingWindow()
{
    QWidget* asking = QApplication::activeModalWidget();
    if (!asking)
        asking = QApplication::activeWindow();
    // The help window is no place to centre itself on, so it counts as nobody asking.
    return asking == openHelpWindow() ? nullptr : asking;
}

// A new help window opens over the middle of the window it belongs to, on that window's screen.
void centreOn(QWidget* help, const QWidget* asking)
{
    const QScreen* screen = asking ? asking->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = asking ? asking->frameGeometry().center() : area.center();
    // Not shown yet, the help has no frame: it gets the one its window has.
    const QSize frame = asking ? asking->frameGeometry().size() - asking->size() : QSize();
    QRect place(QPoint(), help->size() + frame);
    place.moveCenter(centre);
    if (area.isValid()) {
        // Right and bottom are corrected first, left and top last, so a window larger than the
        // screen area still shows its top left corner. On an area 1280 wide starting at 0, a
        // window 640 wide centred at 1200 is moved back to 640.
        place.moveRight(qMin(place.right(), area.right()));
        place.moveBottom(qMin(place.bottom(), area.bottom()));
        place.moveLeft(qMax(place.left(), area.left()));
        place.moveTop(qMax(place.top(), area.top()));
    }
    help->move(place.topLeft());
}

bool showUrl(const QUrl& url)
{
    // toLocalFile leaves the fragment out, so an anchor does not disturb the check for the file.
    if (helpFilePath().isEmpty() || !QFileInfo::exists(url.toLocalFile()))
        return false;
    // Beside a modal window the help must belong to it, or the modal window would block it.
    QWidget* modal = QApplication::activeModalWidget();
    // Deleted directly and not closed, so that the QPointer is null by the next test and a window
    // with the right owner is made. The old window's Back and Forward history goes with it.
    if (openHelpWindow() && openHelpWindow()->parentWidget() != modal)
        delete openHelpWindow().data();
    if (!openHelpWindow()) {
        openHelpWindow() = new HelpWindow(modal);
        // Only a new window is placed; one already open stays where the user moved it.
        centreOn(openHelpWindow(), askingWindow());
    }
    openHelpWindow()->showPage(url);
    return true;
}

QToolButton* addButton(QHBoxLayout* row, const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    row->addWidget(button);
    return button;
}

} // namespace

namespace Help {

// An open window keeps its page. The Contents button reads the path when clicked and so follows
// the change.
void setHelpFile(const QString& path)
{
    helpFilePath() = path;
}

QString helpFile()
{
    return helpFilePath();
}

QString topicForContext(int contextId)
{
    // Id 0 stands for no help context and is not looked up.
    if (helpFilePath().isEmpty() || contextId == 0)
        return {};
    const QSettings map(mapFile(), QSettings::IniFormat);
    return map.value("Map/" + QString::number(contextId)).toString().trimmed();
}

bool showContents()
{
    return showUrl(QUrl::fromLocalFile(helpFilePath()));
}

bool showTopic(const QString& topic)
{
    if (topic.trimmed().isEmpty())
        return showContents();
    return showUrl(pageUrl(topic.trimmed()));
}

bool showContext(int contextId)
{
    const QString topic = topicForContext(contextId);
    // Only an id without an entry falls back to the contents. An entry naming a page that does not
    // exist makes showTopic return false.
    return topic.isEmpty() ? showContents() : showTopic(topic);
}

} // namespace Help

HelpWindow* HelpWindow::openWindow()
{
    return openHelpWindow();
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName("HelpWindow");
    setWindowFrame(this, WindowFrame{});
    // Closing frees the window, so it has to be created with new, as showUrl does.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("txtHelp");
    m_browser->setOpenExternalLinks(true);
    layout->addWidget(m_browser);

    QToolButton* back = addButton(row, "cmdBack", tr("&Back"), this);
    QToolButton* forward = addButton(row, "cmdForward", tr("&Forward"), this);
    QToolButton* contents = addButton(row, "cmdContents", tr("&Contents"), this);
    row->addStretch();
    // There is no history yet; the browser's two signals below switch the buttons as pages are
    // visited.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(contents, &QToolButton::clicked, this, &HelpWindow::goContents);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(m_browser->documentTitle().isEmpty() ? tr("Help") : m_browser->documentTitle()); });
    resize(640, 520);
}

void HelpWindow::showPage(const QUrl& page)
{
    m_browser->setSource(page);
    // show() alone would leave a minimized window minimized.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}

void HelpWindow::goContents()
{
    // Goes through the browser like a followed link, so Back returns to the page left.
    m_browser->setSource(QUrl::fromLocalFile(helpFilePath()));
}

} // namespace rolvek
