/*
 * Gives a window its common frame: size and position, titles, status bar, and help and web menu
 * items. SetupFormFrame is the entry point and runs the steps in order, with the splash controls
 * fitted while the form still has its old size. Each status panel carries its style as a property
 * on the label; refreshPanel reads it to decide what to show, both when the style is set and on
 * every tick of a one-second timer owned by the bar. Controls and menu items are looked up by
 * name, and a window lacking one skips that step.
 */
#include "framework/FormFrame.h"

#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "data/modOpenControlDB.h"
#include "framework/ControlArray.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/Help.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>

#include <array>

namespace rolvek {

namespace {

// Key of the dynamic property that setPanelStyle writes and panelStyle reads; both must use the
// same one.
constexpr char StyleProperty[] = "panelStyle";
constexpr int StatusBarHeightTwips = 375;

struct PanelSpec
{
    int style;
    int widthTwips; // panel 1: the rest of the bar
};
// In the order of the bar's panels, since setupStatusBar pairs the two by index. The first width
// is not used.
constexpr std::array<PanelSpec, 5> Panels{{{PanelStyle::Text, 0},
                                           {PanelStyle::NumLock, 530},
                                           {PanelStyle::CapsLock, 570},
                                           {PanelStyle::Date, 1000},
                                           {PanelStyle::Time, 880}}};

// The keyboard's indicator bits through XKB; nothing on a platform without X11.
std::optional<unsigned> xkbIndicators()
{
#if QT_CONFIG(xcb)
    using GetIndicatorState = int (*)(Display*, unsigned, unsigned*);
    constexpr unsigned XkbUseCoreKbd = 0x0100;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Without an X11 connection, as in a Wayland session, the state is unknown, which callers must
    // tell apart from off.
    if (!x11 || !x11->display())
        return std::nullopt;
    // Looked up once per process, and a failed lookup is remembered too. The library is never
    // closed, so the pointer stays valid.
    static GetIndicatorState getState = [] {
        void* lib = dlopen("libX11.so.6", RTLD_LAZY);
        return lib ? reinterpret_cast<GetIndicatorState>(dlsym(lib, "XkbGetIndicatorState")) : nullptr;
    }();
    unsigned state = 0;
    // The call returns 0 on success; any other result leaves the state unknown.
    if (!getState || getState(x11->display(), XkbUseCoreKbd, &state) != 0)
        return std::nullopt;
    return state;
#else
    return std::nullopt;
#endif
}

std::optional<bool> indicator(unsigned bit)
{
    const std::optional<unsigned> state = xkbIndicators();
    if (!state)
        return std::nullopt;
    // With a state of 2, the mask 0x1 gives false and 0x2 gives true.
    return (*state & bit) != 0;
}

void showLock(QLabel* panel, const std::optional<bool>& on, const QString& caption)
{
    // Three looks: caption enabled when on, caption greyed when off, and no text when the state is
    // unknown.
    panel->setText(on ? caption : QString());
    panel->setEnabled(on.value_or(false));
}

void refreshPanel(QLabel* panel)
{
    switch (panelStyle(panel)) {
    case PanelStyle::CapsLock:
        showLock(panel, capsLockOn(), "CAPS");
        break;
    case PanelStyle::NumLock:
        showLock(panel, numLockOn(), "NUM");
        break;
    case PanelStyle::Date:
        panel->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        break;
    case PanelStyle::Time:
        panel->setText(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat));
        break;
    // A text panel is left alone, so the timer does not overwrite the status message.
    default:
        break;
    }
}

// The clock that keeps the lock, date and time panels current.
void startPanelClock(QStatusBar* bar)
{
    // Finding the timer by name keeps a second setup of the same bar from starting another one.
    if (bar->findChild<QTimer*>("tmrPanels", Qt::FindDirectChildrenOnly))
        return;
    auto* clock = new QTimer(bar);
    clock->setObjectName("tmrPanels");
    // The bar is both parent of the timer and context of the connection, so the captured pointer
    // is not used after the bar is destroyed.
    QObject::connect(clock, &QTimer::timeout, bar, [bar] { refreshStatusPanels(bar); });
    clock->start(1000);
}

void fitSplashControls(QWidget* form, QSize target)
{
    // The differences are taken against the current size, so this must run before the form is
    // resized. From 600 x 400 to 642 x 484, CompanyName moves down 84 pixels and SubTitle widens
    // by 42.
    const int dw = target.width() - form->width();
    const int dh = target.height() - form->height();
    if (auto* company = form->findChild<QWidget*>("CompanyName"))
        company->move(company->x(), company->y() + dh);
    if (auto* subTitle = form->findChild<QWidget*>("SubTitle"))
        subTitle->resize(subTitle->width() + dw, subTitle->height());
    // Sized from the target itself rather than by the difference, leaving a strip of 405 twips
    // free at the bottom.
    if (auto* background = form->findChild<QWidget*>("imgBackground"))
        background->resize(target.width(), target.height() - twipsToPixels(405));
}

void setupStatusBar(QWidget* form)
{
    auto* bar = form->findChild<QStatusBar*>("StatusBar1");
    if (!bar)
        return;
    bar->setFixedHeight(twipsToPixels(StatusBarHeightTwips));
    QFont font = bar->font();
    font.setBold(false);
    font.setPointSize(8);
    bar->setFont(font);
    // Panels already on the bar are reused and only the lacking ones added, so repeated setup does
    // not pile them up.
    while (statusPanels(bar).size() < qsizetype(Panels.size()))
        addStatusPanel(bar);
    const QList<QLabel*> panels = statusPanels(bar);
    for (std::size_t i = 0; i < Panels.size(); ++i) {
        QLabel* panel = panels.at(qsizetype(i));
        setPanelStyle(panel, Panels[i].style);
        // The status text takes what the others leave (the window width less theirs); a panel's
        // text may need more room in the user's fonts than its width gives: it grows, never clips.
        if (i > 0)
            panel->setMinimumWidth(twipsToPixels(Panels[i].widthTwips));
    }
    // The default text comes after the styles are set and replaces whatever a reused first panel
    // showed.
    panels.first()->setText(StatusDefault);
    startPanelClock(bar);
}

void setItemVisible(QWidget* form, const QString& name, bool visible)
{
    if (QAction* item = menuItem(form, name))
        item->setVisible(visible);
}

void setupHelpMenu(QWidget* form)
{
    const QString file = Help::helpFile();
    // A configured path is not enough; the file must exist, or the help items are hidden.
    const bool haveHelp = !file.isEmpty() && QFileInfo(file).isFile();
    if (haveHelp) {
        if (QAction* contents = menuItem(form, "mnuContents")) {
            contents->setText("&Contents...");
            contents->setVisible(true);
        }
        // mnuIndex and mnuSearchHelp keep their present visibility in this branch.
        setItemVisible(form, "mnuD30", true);
        return;
    }
    for (const char* name : {"mnuContents", "mnuIndex", "mnuSearchHelp", "mnuD30"})
        setItemVisible(form, name, false);
}

void setupWebMenu(QWidget* form)
{
    if (QAction* web1 = menuItem(form, "mnuWeb1")) {
        // Both the address and the name are needed, since the caption is built from the name.
        const bool shown = !settings().Web1URL.isEmpty() && !settings().Web1Name.isEmpty();
        if (shown)
            web1->setText(settings().Web1Name + " on the Web");
        web1->setVisible(shown);
    }
    if (QAction* web2 = menuItem(form, "mnuWeb2")) {
        web2->setText(settings().Web2Name + " on the Web");
        web2->setVisible(true);
    }
    setItemVisible(form, "mnuD31", true);
}

} // namespace

// Sizes are in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so preset 1 comes to 642 x
// 484 pixels.
QSize framePresetTwips(int preset)
{
    switch (preset) {
    case 1:
        return {9630, 7260};
    case 2:
        return {12030, 9060};
    case 3:
        return {15390, 11580};
    default:
        // A default QSize is invalid, which tells SetupFormFrame to keep the form's present size.
        return {};
    }
}

void SetupFormFrame(QWidget* form, const QString& msgTitle, int preset)
{
    SetWaitCursor();
    if (!form)
        return;
    const QSize presetTwips = framePresetTwips(preset);
    const QSize target = presetTwips.isValid() ? twipsToPixels(presetTwips) : form->size();
    fitSplashControls(form, target);
    setMsgTitle(form, msgTitle);
    form->setWindowTitle(program().ProgramTitle + " - " + msgTitle);
    setWindowSize(form, target);
    // Centring follows the resize so that it works with the final size.
    CenterForm(form);
    setupStatusBar(form);
    setupHelpMenu(form);
    setupWebMenu(form);
    // Clears any bookmark left in the window's record state, so the window starts without a
    // remembered record.
    recordState(form).RecBookmark = {};
    WriteLog("Form Loaded: " + form->objectName());
}

QString MsgTitle(const QWidget* window)
{
    return windowMsgTitle(window);
}

void setMsgTitle(QWidget* window, const QString& msgTitle)
{
    setWindowMsgTitle(window, msgTitle);
}

void setPanelStyle(QLabel* panel, int style)
{
    panel->setProperty(StyleProperty, style);
    // Fills the panel at once instead of leaving it stale until the next tick.
    refreshPanel(panel);
}

int panelStyle(const QLabel* panel)
{
    // A label that was never given a style reads as 0.
    return panel->property(StyleProperty).toInt();
}

void refreshStatusPanels(QStatusBar* bar)
{
    // Also the timer's slot, so it runs every second and should stay cheap.
    for (QLabel* panel : statusPanels(bar))
        refreshPanel(panel);
}

std::optional<bool> capsLockOn()
{
    // Empty when the keyboard state cannot be read, so test for a value before using it.
    return indicator(0x1);
}

std::optional<bool> numLockOn()
{
    return indicator(0x2);
}

} // namespace rolvek
