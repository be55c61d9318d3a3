#include "framework/SetToolBar.h"

#include "common/ProgramIdentity.h"
#include "common/Trap.h"
#include "framework/ControlArray.h"
#include "framework/ModalWindow.h"
#include "framework/modDataControls.h"
#include "platform/RtError.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QVariant>

#include <vector>

namespace rolvek {

namespace {

constexpr char KeyProperty[] = "rolvekToolbarKey";

// What the record modes switch: the commands on a record, and those of an edit under way.
constexpr ToolbarItemMask RecordCommands = ToolbarItem::New | ToolbarItem::Open | ToolbarItem::Modify |
                                           ToolbarItem::Delete | ToolbarItem::Print | ToolbarItem::Preview |
                                           ToolbarItem::Navigation | ToolbarItem::Search;
constexpr ToolbarItemMask EditCommands = ToolbarItem::Save | ToolbarItem::Cancel | ToolbarItem::Edit;
// VB's "Key is not unique in collection": a second build of one toolbar.
constexpr int KeyNotUnique = 35602;
// VB's "Control array element does not exist": a picture the icon store lacks.
constexpr int NoSuchElement = 340;

enum class ValueClass { Plain, Record, Navigation };

struct MenuRef
{
    const char* name = nullptr;
    int index = -1;
};

struct ButtonSpec
{
    const char* key;
    int icon;
    const char* tip;
    bool endsInNoun; // "New " and then "File" or "Record"
    MenuRef menu;    // the menu item of the same command: it shares the button's action
};

struct ItemSpec
{
    ToolbarItemMask bit;
    ValueClass valueClass;
    std::vector<ButtonSpec> buttons;
    const char* shownMenu;            // made visible by building
    std::vector<MenuRef> menusBefore; // switched before the buttons
    std::vector<MenuRef> menusAfter;  // switched after them
};

// The items in the order every routine handles them.
const std::vector<ItemSpec>& items()
{
    using namespace ToolbarItem;
    static const std::vector<ItemSpec> table = {
        {New, ValueClass::Plain, {{"new", 0, "New ", true, {"mnuNew"}}}, "mnuNew", {}, {}},
        {Open, ValueClass::Plain, {{"open", 1, "Open ", true, {"mnuOpen"}}}, nullptr, {}, {}},
        {Modify, ValueClass::Record, {{"modify", 21, "Modify ", true, {"mnuModify"}}}, "mnuModify", {}, {}},
        {Save, ValueClass::Plain, {{"save", 2, "Save ", true, {"mnuSave"}}}, "mnuSave", {}, {}},
        {Cancel, ValueClass::Plain, {{"cancel", 15, "Cancel Changes", false, {"mnuCancel"}}}, "mnuCancel", {}, {}},
        {Delete, ValueClass::Record, {{"delete", 3, "Delete Record", false, {"mnuDelete"}}}, "mnuDelete", {}, {}},
        {Edit,
         ValueClass::Record,
         {{"cut", 17, "Cut Field", false, {"mnuCut"}},
          {"copy", 18, "Copy Field", false, {"mnuCopy"}},
          {"paste", 19, "Paste Field", false, {"mnuPaste"}}},
         "mnuEdit",
         {},
         {}},
        {Print, ValueClass::Record, {{"print", 4, "Print Reports", false, {"mnuPrint"}}}, "mnuPrint", {}, {}},
        // One name for the print-preview menu item, both to show and to switch it.
        {Preview,
         ValueClass::Record,
         {{"preview", 5, "Print Preview", false, {"mnuPrintPreview"}}},
         "mnuPrintPreview",
         {},
         {}},
        {Navigation,
         ValueClass::Navigation,
         {{"movefirst", 6, "Move to First Record", false, {"mnuNavigateRecord", 1}},
          {"moveprior", 7, "Move to Prior Record", false, {"mnuNavigateRecord", 2}},
          {"movenext", 8, "Move to Next Record", false, {"mnuNavigateRecord", 3}},
          {"movelast", 9, "Move to Last Record", false, {"mnuNavigateRecord", 4}}},
         "mnuNavigation",
         {},
         {{"mnuNavigation"}}},
        {Search,
         ValueClass::Navigation,
         {{"search", 10, "Search for Record", false, {"mnusearch"}},
          {"findnext", 11, "Find Next Record", false, {"mnuFindNext"}}},
         nullptr,
         {{"mnuFind"}},
         {}},
        {Return, ValueClass::Plain, {{"return", 12, "Return", false, {"mnuReturn"}}}, nullptr, {}, {}},
        {Exit, ValueClass::Plain, {{"exit", 13, "Exit ", false, {"mnuExit"}}}, nullptr, {}, {}},
        {Help, ValueClass::Plain, {{"help", 14, "Help", false, {"mnuHelp"}}}, nullptr, {}, {}},
    };
    return table;
}

const ItemSpec& item(ToolbarItemMask bit)
{
    for (const ItemSpec& entry : items())
        if (entry.bit == bit)
            return entry;
    Q_UNREACHABLE();
}

QToolBar* toolbarOf(const QWidget* window)
{
    return qobject_cast<QToolBar*>(control(window, "Toolbar1"));
}

QAction* menuOf(const QWidget* window, const MenuRef& ref)
{
    return ref.name ? menuItem(window, ref.name, ref.index) : nullptr;
}

QString tooltipOf(const ButtonSpec& button, const QString& noun)
{
    if (QString(button.key) == "exit")
        return button.tip + program().ProgramTitle;
    return button.endsInNoun ? button.tip + noun : QString(button.tip);
}

// The toolkit derives a disabled picture that keeps dark ink dark, so the store's dark arrows would
// look the same enabled and disabled: the disabled picture is a light grey, faded.
QPixmap disabledPicture(const QPixmap& normal)
{
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    QPixmap disabled = QPixmap::fromImage(image);
    disabled.setDevicePixelRatio(normal.devicePixelRatio());
    return disabled;
}

// The picture of an icon-store element (storedPicture), with its disabled look.
QIcon pictureOf(const QWidget* picture)
{
    QIcon icon = storedPicture(picture);
    const QList<QSize> sizes = icon.availableSizes();
    for (const QSize& size : sizes)
        icon.addPixmap(disabledPicture(icon.pixmap(size)), QIcon::Disabled);
    return icon;
}

// Step 3 of the build: every picture the mask needs, in table order, before any button exists.
QList<QIcon> collectPictures(const QWidget* iconSource, ToolbarItemMask mask)
{
    QList<QIcon> pictures;
    for (const ItemSpec& entry : items()) {
        if (!(mask & entry.bit))
            continue;
        for (const ButtonSpec& button : entry.buttons) {
            const QWidget* picture = control(iconSource, "imgPicture", button.icon);
            if (!picture)
                throw RtError(NoSuchElement);
            pictures.append(pictureOf(picture));
        }
    }
    return pictures;
}

// The action a button uses: the menu item of its command when that is a plain menu entry the
// user can see (or building shows), else one of its own. A hidden entry would hide the button with
// it, and a submenu's action would turn the button into a drop-down.
QAction* buttonAction(QWidget* target, const ButtonSpec& button, const char* shownMenu)
{
    QAction* menu = menuOf(target, button.menu);
    const bool shown = shownMenu && QString(shownMenu).compare(button.menu.name, Qt::CaseInsensitive) == 0;
    if (menu && !menu->menu() && !menu->isSeparator() && (menu->isVisible() || shown))
        return menu;
    return new QAction(target);
}

struct Builder
{
    QWidget* target;
    QToolBar* toolbar;
    ToolbarItemMask mask;
    QString noun;
    QList<QIcon> pictures;
    int nextPicture = 0;

    void separator()
    {
        if (toolbar)
            toolbar->addSeparator();
    }

    void addItem(ToolbarItemMask bit)
    {
        if (!(mask & bit))
            return;
        const ItemSpec& entry = item(bit);
        for (const ButtonSpec& button : entry.buttons)
            addButton(button, entry.shownMenu);
        if (entry.shownMenu)
            if (QAction* shown = menuItem(target, entry.shownMenu))
                shown->setVisible(true);
    }

    void addButton(const ButtonSpec& button, const char* shownMenu)
    {
        const QIcon picture = pictures.value(nextPicture++);
        if (!toolbar)
            return;
        QAction* action = buttonAction(target, button, shownMenu);
        const QString tip = tooltipOf(button, noun);
        action->setProperty(KeyProperty, QString(button.key));
        action->setIcon(picture);
        action->setToolTip(tip);
        action->setWhatsThis(tip);
        toolbar->addAction(action);
        if (QWidget* w = toolbar->widgetForAction(action))
            w->setObjectName(button.key);
    }
};

void buildToolbar(QWidget* iconSource, QWidget* target, ToolbarItemMask mask, int imageSize)
{
    using namespace ToolbarItem;
    QToolBar* toolbar = toolbarOf(target);
    if (toolbar) {
        for (const QAction* a : toolbar->actions())
            if (!ToolbarKey(a).isEmpty())
                throw RtError(KeyNotUnique, "Key is not unique in collection");
        toolbar->setIconSize(QSize(imageSize, imageSize));
        toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    Builder b{target, toolbar, mask, (mask & Open) ? "File" : "Record", collectPictures(iconSource, mask)};
    b.separator();
    for (ToolbarItemMask bit : {New, Open, Modify, Save, Cancel, Delete})
        b.addItem(bit);
    if (mask & Edit) {
        b.separator();
        b.addItem(Edit);
    }
    if (mask & Print) {
        b.separator();
        b.addItem(Print);
    }
    b.addItem(Preview);
    if (mask & Navigation) {
        b.separator();
        b.addItem(Navigation);
    }
    if (mask & Search) {
        b.separator();
        b.addItem(Search);
    }
    b.separator();
    b.addItem(Return);
    b.addItem(Exit);
    if (mask & Help) {
        b.separator();
        b.addItem(Help);
    }
    if (toolbar) {
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
    }
}

bool valueOf(const RecordState& state, ValueClass valueClass, bool enabled, int tab)
{
    switch (valueClass) {
    case ValueClass::Record:
        return isTabSlot(tab) && state.TabMode[tab] != RecordMode::Empty && enabled;
    case ValueClass::Navigation:
        return isNavigationSlot(tab) && state.RecCount[tab] >= 2 && enabled;
    case ValueClass::Plain:
        break;
    }
    return enabled;
}

void setMenuEnabled(const QWidget* window, const MenuRef& ref, bool on)
{
    if (QAction* menu = menuOf(window, ref))
        menu->setEnabled(on);
}

} // namespace

void SetToolbars(QWidget* iconSource, QWidget* target, ToolbarItemMask mask, int imageSize)
{
    Trap("SetToolbars", [&] { buildToolbar(iconSource, target, mask, imageSize); });
}

void EnableDisableToolbars(QWidget* window, bool enabled, ToolbarItemMask mask, int tab)
{
    const RecordState& state = recordState(window);
    for (const ItemSpec& entry : items()) {
        if (!(mask & entry.bit))
            continue;
        const bool on = valueOf(state, entry.valueClass, enabled, tab);
        for (const MenuRef& ref : entry.menusBefore)
            setMenuEnabled(window, ref, on);
        for (const ButtonSpec& button : entry.buttons) {
            if (QAction* a = ToolbarButton(window, button.key))
                a->setEnabled(on);
            setMenuEnabled(window, button.menu, on);
        }
        for (const MenuRef& ref : entry.menusAfter)
            setMenuEnabled(window, ref, on);
    }
}

void SetToolbarMode(QWidget* window, int mode, int tab)
{
    switch (mode) {
    case 0:
        EnableDisableToolbars(window, true, RecordCommands, tab);
        EnableDisableToolbars(window, false, EditCommands, tab);
        break;
    case 1:
    case 2:
        EnableDisableToolbars(window, true, ToolbarItem::Cancel | ToolbarItem::Edit, tab);
        EnableDisableToolbars(window, recordState(window).DataChanged, ToolbarItem::Save, tab);
        EnableDisableToolbars(window, false, RecordCommands, tab);
        break;
    case 4:
        EnableDisableToolbars(window, true, ToolbarItem::New, tab);
        EnableDisableToolbars(window, false, (RecordCommands | EditCommands) & ~ToolbarItem::New, tab);
        break;
    default:
        break; // no other mode switches anything
    }
}

void SetDataChanged(QWidget* window, bool changed, int tab)
{
    RecordState& state = recordState(window);
    state.DataChanged = changed;
    // No event loop here: it runs from the windows' activations (their records shown again) and from
    // every keystroke, and the next key waits in the queue until the handler has returned anyway.
    if (!isTabSlot(tab))
        throw RtError(Err::SubscriptOutOfRange);
    SetToolbarMode(window, state.TabMode[tab], tab);
}

QAction* ToolbarButton(const QWidget* window, const QString& key)
{
    const QToolBar* toolbar = toolbarOf(window);
    if (!toolbar)
        return nullptr;
    for (QAction* a : toolbar->actions())
        if (ToolbarKey(a) == key)
            return a;
    return nullptr;
}

QString ToolbarKey(const QAction* action)
{
    return action ? action->property(KeyProperty).toString() : QString();
}

void ConnectToolbar(QWidget* window, std::function<void(const QString& key)> onButton)
{
    const QToolBar* toolbar = toolbarOf(window);
    if (!toolbar)
        return;
    for (QAction* a : toolbar->actions()) {
        const QString key = ToolbarKey(a);
        if (!key.isEmpty())
            QObject::connect(a, &QAction::triggered, window, [onButton, key] { onButton(key); });
    }
}

} // namespace rolvek
