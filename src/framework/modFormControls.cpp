#include "framework/modFormControls.h"

#include "common/ProgramIdentity.h"
#include "common/RegistryRoutines.h"
#include "common/RunLog.h"
#include "common/Trap.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "framework/FieldStates.h"
#include "framework/modDataControls.h"
#include "platform/windows/BusyPointer.h"
#include "platform/dialogs/Help.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/system/Pause.h"
#include "platform/RtError.h"
#include "platform/system/Shell.h"
#include "platform/windows/SingleInstance.h"
#include "platform/windows/Twips.h"
#include "platform/VbConvert.h"
#include "platform/db/Recordset.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rolvek {

namespace {

constexpr char PanelProperty[] = "statusPanel";
constexpr char TypeAheadProperty[] = "comboTypeAhead";
constexpr char KeyPressTimeValue[] = "Key Press Time";
constexpr int KeyEnter = 13;
constexpr int KeyBackspace = 8;

// ---- Keys ----

// The character code the toolkit of the original would hand a key-press handler; 0 for keys that
// raise no key press there (arrows, Delete, function keys).
int keyAsciiOf(const QKeyEvent* k)
{
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyEnter;
    case Qt::Key_Backspace:
        return KeyBackspace;
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0;
    default:
        break;
    }
    const QString text = k->text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

// A Tab keystroke queued to the control's window moves the focus once the handler has returned.
void queueTab(QWidget* control)
{
    QCoreApplication::postEvent(control->window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

void queueKey(QWidget* control, Qt::Key key)
{
    QCoreApplication::postEvent(control, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

QLineEdit* lineEditOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(control))
        return control->findChild<QLineEdit*>();
    return nullptr;
}

// The control's selection start; false for a control that has none.
bool selectionStart(QWidget* control, int* start)
{
    if (QLineEdit* edit = lineEditOf(control)) {
        *start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        *start = plain->textCursor().selectionStart();
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        *start = rich->textCursor().selectionStart();
        return true;
    }
    return false;
}

bool isField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// The inner editor of a spin box is reached through the spin box itself.
bool isInnerPart(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

// The one event filter behind Enter-as-Tab, Backspace, select-all on focus and the type-ahead.
class FieldKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = qobject_cast<QWidget*>(watched);
        if (!control)
            return false;
        if (event->type() == QEvent::FocusIn) {
            SelectFieldText();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        int keyAscii = keyAsciiOf(k);
        if (keyAscii == 0)
            return false;
        auto* combo = qobject_cast<QComboBox*>(control);
        if (combo && combo->property(TypeAheadProperty).toBool())
            ComboKeyPress(combo, keyAscii);
        else
            EnterToTab(keyAscii, control);
        return keyAscii == 0;
    }
};

FieldKeys* fieldKeys()
{
    static QPointer<FieldKeys> filter;
    if (!filter)
        filter = new FieldKeys(qApp);
    return filter;
}

void watch(QWidget* control)
{
    control->removeEventFilter(fieldKeys());
    control->installEventFilter(fieldKeys());
}

// ---- Type-ahead ----

// The search state shared by every combo box.
struct TypeAheadState
{
    double lastKey = 0; // seconds after midnight, fractions included
    QString text;
    QPointer<QComboBox> combo;
};

TypeAheadState& typeAhead()
{
    static TypeAheadState state;
    return state;
}

double secondsOfDay()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

short writeKeyPressTime(const QString& text)
{
    QVariant value = text;
    SetRegValue(RegRoot::LocalMachine, keyPressTimeKey(), KeyPressTimeValue, value, REG_SZ);
    return CIntOf(Val(value.toString()));
}

// ---- Combo boxes ----

// The id column's value as item data: a text that is no number gives 0; Null is an error.
int itemDataOf(const QVariant& id)
{
    if (id.isNull())
        throw RtError(Err::InvalidUseOfNull);
    double number = 0;
    if (!vbNumber(id, &number))
        return 0;
    return CLngOf(number);
}

void fillComboBox(QComboBox* combo, Recordset& rs, const QVariant& idColumn, const QString& textColumn)
{
    while (!rs.atEOF()) {
        const QString text = rs.fieldTextOr(textColumn).trimmed();
        if (!rs.isNull(textColumn) && !text.isEmpty()) {
            combo->addItem(text);
            if (!idColumn.isNull())
                combo->setItemData(combo->count() - 1, itemDataOf(rs.field(idColumn.toString())), ComboItemDataRole);
        }
        rs.MoveNext();
    }
}

// ---- Windows ----

bool isForm(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
           !w->testAttribute(Qt::WA_DontShowOnScreen);
}

// ---- Help ----

// F1 anywhere: the help of the focused control, else of its window.
class HelpKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        if (!watched->isWidgetType() || Help::helpFile().isEmpty())
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = static_cast<QWidget*>(watched);
        int id = helpContextId(focus);
        if (id == 0)
            id = helpContextId(focus->window());
        Help::showContext(id);
        return true;
    }
};

} // namespace

// ---- Status and notices ----

QString cleanStatusText(const QString& message)
{
    QString text = message;
    text.replace("\r\n", " ");
    text.replace('\n', ' ');
    text.replace('\r', ' ');
    text.replace("  ", " ");
    return text;
}

QList<QLabel*> statusPanels(const QStatusBar* bar)
{
    QList<QLabel*> panels;
    if (!bar)
        return panels;
    for (QLabel* label : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->property(PanelProperty).toBool())
            panels.append(label);
    }
    return panels;
}

QLabel* statusPanel(const QWidget* window, int n)
{
    const QList<QLabel*> panels = statusPanels(window ? window->findChild<QStatusBar*>("StatusBar1") : nullptr);
    return n >= 1 && n <= panels.size() ? panels.at(n - 1) : nullptr;
}

QLabel* addStatusPanel(QStatusBar* bar)
{
    const int n = int(statusPanels(bar).size()) + 1;
    auto* panel = new QLabel(bar);
    panel->setObjectName(QString("Panel%1").arg(n));
    panel->setProperty(PanelProperty, true);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    if (n == 1) {
        // Panel 1 takes what the others leave; a text longer than that is cut, the other panels stay.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        bar->addWidget(panel, 1);
    } else
        bar->addPermanentWidget(panel);
    return panel;
}

void SetStatusBar(QWidget* window, const QString& message)
{
    auto* bar = window ? window->findChild<QStatusBar*>("StatusBar1") : nullptr;
    if (!bar)
        return;
    QLabel* panel = statusPanel(window, 1);
    if (!panel)
        panel = addStatusPanel(bar); // a status bar always has its first panel
    const QString text = cleanStatusText(message);
    panel->setText(text.isEmpty() ? StatusDefault : text);
    // Painted at once and the pause waited out without an event loop: most hints come from a focus
    // handler, where events run now would reach windows the toolkit is still activating or deleting.
    // The keys typed meanwhile stay queued for after the handler.
    panel->repaint();
    WriteLog(text);
    Pause(150);
}

void MenuNotAvailable()
{
    QApplication::beep();
    MsgBox("This menu selection is not currently available", vbInformation);
}

void SetWaitCursor()
{
    showBusyPointer();
}

void SetDefaultCursor()
{
    showDefaultPointer();
}

// ---- Keys and focus ----

void EnterToTab(int& keyAscii, QWidget* control)
{
    if (!control)
        return;
    if (keyAscii == KeyEnter) {
        keyAscii = 0;
        queueTab(control);
        return;
    }
    int start = 0;
    if (keyAscii == KeyBackspace && selectionStart(control, &start) && start != 0) {
        keyAscii = 0;
        queueKey(control, Qt::Key_Left);
        queueKey(control, Qt::Key_Delete);
    }
}

void SelectFieldText()
{
    QWidget* control = QApplication::focusWidget();
    if (!control || !control->window()->isVisible())
        return;
    if (QLineEdit* edit = lineEditOf(control))
        edit->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->selectAll();
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->selectAll();
}

void installEnterToTab(QWidget* formOrControl)
{
    if (!formOrControl)
        return;
    if (isField(formOrControl)) {
        watch(formOrControl);
        return;
    }
    for (QWidget* w : formOrControl->findChildren<QWidget*>()) {
        if (isField(w) && !isInnerPart(w))
            watch(w);
    }
}

void ComboKeyPress(QComboBox* combo, int& keyAscii)
{
    if (!combo)
        return;
    if (keyAscii == KeyEnter) {
        keyAscii = 0;
        queueTab(combo);
        return;
    }
    if (keyAscii < 32 || keyAscii > 127)
        return;
    TypeAheadState& state = typeAhead();
    const short delay = GetKeyPressTime(0);
    const double elapsed = secondsOfDay() - state.lastKey;
    if (state.combo != combo || elapsed >= delay) {
        state.text = QChar(keyAscii);
        state.combo = combo;
    } else {
        state.text += QChar(keyAscii);
    }
    const int found = combo->findText(state.text, Qt::MatchStartsWith);
    if (found >= 0)
        combo->setCurrentIndex(found);
    keyAscii = 0;
    state.lastKey = secondsOfDay();
}

void installComboKeyPress(QComboBox* combo)
{
    if (!combo)
        return;
    combo->setProperty(TypeAheadProperty, true);
    watch(combo);
}

QString keyPressTimeKey()
{
    return "SOFTWARE\\" + program().MakerWord + "\\" + program().ExeName + "\\" + program().VersionText;
}

short GetKeyPressTime(short newDelay)
{
    if (newDelay != 0)
        return writeKeyPressTime(QString::number(newDelay));
    QString value;
    if (ReadRegValue(RegRoot::LocalMachine, keyPressTimeKey(), KeyPressTimeValue, value))
        return CIntOf(Val(value));
    return writeKeyPressTime("1");
}

// ---- Combo boxes ----

int LoadComboBox(QComboBox* combo, const QString& sql, const QVariant& idColumn, const QString& textColumn,
                 const QString& firstItem)
{
    SetWaitCursor();
    DoEvents();
    try {
        Connection connection;
        connection.setConnectionTimeout(30);
        connection.Open(settings().DataConnString);
        combo->clear();
        if (!firstItem.isEmpty())
            combo->addItem(firstItem, firstItem.startsWith('<') ? -1 : 0);
        Recordset rs;
        rs.Open(CleanSQL(sql), connection, CursorType::Static, LockType::ReadOnly);
        if (rs.atEOF())
            throw RtError(Err::NoCurrentRecord);
        fillComboBox(combo, rs, idColumn, textColumn);
        rs.Close();
        connection.Close();
    } catch (const RtError&) {
        SetDefaultCursor();
        return -1;
    }
    SetDefaultCursor();
    return 0;
}

int SetComboElement(QComboBox* combo, const QVariant& value, int tab)
{
    int result = -1;
    Trap("SetComboElement", [&] {
        const BrowseModeHold browse(combo->window(), tab); // the click handlers then leave the record unchanged
        double number = 0;
        if (value.isNull()) {
            combo->setCurrentIndex(-1);
            result = 0;
        } else if (!vbNumber(value, &number)) {
            combo->setCurrentIndex(-1);
        } else {
            for (int i = 0; i < combo->count(); ++i) {
                if (combo->itemData(i, ComboItemDataRole).toDouble() == number) {
                    combo->setCurrentIndex(i);
                    result = 0;
                    break;
                }
            }
        }
    });
    return result;
}

QVariant GetComboValue(const QComboBox* combo)
{
    QVariant result;
    Trap("GetComboValue", [&] {
        if (!combo)
            throw RtError(Err::ObjectRequired);
        if (combo->currentIndex() >= 0)
            result = combo->itemData(combo->currentIndex(), ComboItemDataRole);
    });
    return result;
}

// ---- Grid ----

QRect clearOfCaption(QGroupBox* frame)
{
    frame->ensurePolished();
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return frame->style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, frame)
        .adjusted(1, 1, -1, -1);
}

void keepClearOfCaption(QGroupBox* frame)
{
    const QRect inside = clearOfCaption(frame);
    const QList<QWidget*> controls = frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    int highest = frame->height();
    int lowest = 0;
    for (const QWidget* control : controls) {
        highest = qMin(highest, control->y());
        lowest = qMax(lowest, control->geometry().bottom());
    }
    // Down as far as the caption asks, but never past the frame's foot.
    const int need = inside.top() - highest;
    if (need <= 0)
        return;
    if (need <= inside.bottom() - lowest) {
        for (QWidget* control : controls)
            control->move(control->x(), control->y() + need);
        return;
    }
    // No room for all: a control under the caption moves down alone where it then meets no other.
    for (QWidget* control : controls) {
        if (control->y() >= inside.top())
            continue;
        const QRect moved = control->geometry().translated(0, inside.top() - control->y());
        const bool meets = std::any_of(controls.begin(), controls.end(), [&](const QWidget* other) {
            return other != control && other->geometry().intersects(moved);
        });
        if (!meets && moved.bottom() <= inside.bottom())
            control->move(moved.topLeft());
    }
}

void SetGridRowHeight(QTableView* grid)
{
    // A flex grid's row: 240 twips, or the line and a pixel or two each side in a larger font.
    constexpr int RowTwips = 240;
    constexpr int RowPadding = 4;
    QHeaderView* rows = grid->verticalHeader();
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(qMax(twipsToPixels(RowTwips), grid->fontMetrics().lineSpacing() + RowPadding));
    rows->setSectionResizeMode(QHeaderView::Fixed);
}

void RemoveBlankGridRow(QTableWidget* grid)
{
    if (!grid || grid->rowCount() == 1)
        return;
    grid->setProperty("FixedRows", 1);
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* item = grid->item(0, c))
            item->setFlags(Qt::ItemIsEnabled);
    }
    const int last = grid->rowCount() - 1;
    if (grid->rowCount() <= 2)
        return;
    grid->setCurrentCell(last, 0);
    const QTableWidgetItem* cell = grid->item(last, 0);
    if (!cell || cell->text().isEmpty())
        grid->removeRow(last);
}

// ---- Windows and shell ----

void CenterForm(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void UnloadAllForms()
{
    QList<QPointer<QWidget>> forms;
    QPointer<QWidget> mainWindow;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!isForm(w))
            continue;
        if (w == mainForm())
            mainWindow = w;
        else
            forms.prepend(w);
    }
    // Closing the main window ends the program, so it goes last.
    if (mainWindow)
        forms.append(mainWindow);
    for (const QPointer<QWidget>& w : forms) {
        if (w)
            closeByProgram(w);
    }
}

void ShellOpenFile(const QString& target, QWidget* window)
{
    Q_UNUSED(window)
    if (target.isEmpty())
        return;
    if (QFileInfo::exists(target))
        Shell::openFile(target);
    else
        Shell::openUrl(target);
}

void ShowForm(QWidget* window)
{
    bringWindowForward(window);
}

// ---- Help ----

void SetHelpFile()
{
    const QStringList candidates{program().AppFolder + program().ExeName + ".html",
                                 program().AppFolder + "HelpFiles/" + program().ExeName + ".html"};
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            Help::setHelpFile(candidate);
            StatusDefault = HelpStatusText;
            return;
        }
    }
}

void rtnHelpContents(const QString& topic)
{
    Trap("rtnHelpContents", [&] {
        const QString file = Help::helpFile();
        if (file.endsWith(".hlp", Qt::CaseInsensitive)) {
            Help::showContents();
        } else if (!topic.isEmpty()) {
            Help::showTopic(topic);
        } else {
            QWidget* active = QApplication::activeWindow();
            if (!active && QApplication::focusWidget())
                active = QApplication::focusWidget()->window();
            Help::showContext(active ? helpContextId(active) : 0);
        }
    });
}

void installHelpKey()
{
    static QPointer<HelpKey> filter;
    if (!filter) {
        filter = new HelpKey(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace rolvek
