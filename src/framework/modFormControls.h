#pragma once

#include "platform/windows/WindowInUse.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>

class QComboBox;
class QGroupBox;
class QLabel;
class QStatusBar;
class QTableView;
class QTableWidget;
class QWidget;

namespace rolvek {

// What SetStatusBar shows for an empty message.
inline QString StatusDefault;
// StatusDefault once a help file is found.
inline const QString HelpStatusText = QStringLiteral("Press 'F1' for help on this Form or Highlighted Field");

// The item data of a combo box item (the record's id; -1 for a "<none>" pseudo-item).
constexpr int ComboItemDataRole = Qt::UserRole;

// ---- Status and notices ----

// The message as one line: line breaks become blanks, then each pair of blanks one blank.
QString cleanStatusText(const QString& message);
// Shows the cleaned message (StatusDefault when empty) in the first panel of the window's
// StatusBar1, logs it, pauses 150 ms and lets pending events run. A window without StatusBar1:
// nothing happens.
void SetStatusBar(QWidget* window, const QString& message);
// The notice "This menu selection is not currently available".
void MenuNotAvailable();

// The panels of a status bar, in order (the labels SetupFormFrame puts there).
QList<QLabel*> statusPanels(const QStatusBar* bar);
// Panel n (from 1) of the window's StatusBar1; nullptr when there is none.
QLabel* statusPanel(const QWidget* window, int n);
// Appends a panel to the bar.
QLabel* addStatusPanel(QStatusBar* bar);

// The screen's mouse pointer: one state for the whole program, as the toolkit's Screen has it.
void SetWaitCursor();
void SetDefaultCursor();

// ---- Keys and focus ----

// A field's key press: Enter (13) becomes 0 and moves the focus to the next control; Backspace (8)
// with text before the caret becomes 0 and deletes the character before it. Other keys stay.
void EnterToTab(int& keyAscii, QWidget* control);
// Selects the whole text of the focused control once its window is visible.
void SelectFieldText();
// Gives a control, or every field of a form (text fields, combo boxes, spin boxes, check boxes,
// option buttons and buttons; not grids), Enter-as-Tab, Backspace and select-all on focus, all
// through one event filter. Combo boxes that have type-ahead keep it.
void installEnterToTab(QWidget* formOrControl);

// The type-ahead search of a drop-down list: Enter moves on; a printable key (32..127) extends the
// search text within the "Key Press Time" delay, else starts a new one, and selects the first item
// that begins with it, without regard to case. Printable keys never reach the combo box itself.
void ComboKeyPress(QComboBox* combo, int& keyAscii);
// Routes the combo box's key presses through ComboKeyPress.
void installComboKeyPress(QComboBox* combo);
// Reads (newDelay 0) or writes the typing delay in whole seconds; a missing value is created as 1.
short GetKeyPressTime(short newDelay);
// The machine key that holds "Key Press Time".
QString keyPressTimeKey();

// ---- Combo boxes ----

// Fills the combo box from the statement on a connection of its own: the first item (when not
// empty; item data -1 when it begins with "<", else 0), then each row's trimmed text column with
// the id column as item data (idColumn null: no item data). 0 loaded, -1 failed (no rows included).
int LoadComboBox(QComboBox* combo, const QString& sql, const QVariant& idColumn, const QString& textColumn,
                 const QString& firstItem);
// Selects the item whose item data equals the value, with TabMode(tab) held at browse meanwhile.
// Null: no selection, 0. Not a number, or no item carries it: -1 (the selection stays for the latter).
int SetComboElement(QComboBox* combo, const QVariant& value, int tab);
// The selected item's item data; an invalid QVariant (Empty) when nothing is selected.
QVariant GetComboValue(const QComboBox* combo);

// ---- Grid ----

// The label queue's grid: row 0 is its one fixed row; an empty last row (column 0) is removed.
void RemoveBlankGridRow(QTableWidget* grid);
// A grid's rows as a flex grid draws them: one line of its font high, not the toolkit's roomy rows,
// so the grid shows the rows its designed height holds.
void SetGridRowHeight(QTableView* grid);
// A frame's caption takes more height here than the designed one did: what the frame holds moves down
// to stand a pixel clear of its caption and border, all together where the frame has the room, else
// each control under the caption alone where it then meets no other.
void keepClearOfCaption(QGroupBox* frame);
// Where a captioned frame's controls may stand: below its caption and inside its border, a pixel clear.
QRect clearOfCaption(QGroupBox* frame);

// ---- Windows and shell ----

// Moves the window to the middle of its screen; the size stays.
void CenterForm(QWidget* window);
// Unloads (closes) every loaded window as the program does (closeByProgram): no window runs its
// Return or asks about unsaved changes. The main window (mainForm) goes last.
void UnloadAllForms();
// Opens a file, folder or web address with the desktop's program for it; the outcome is not examined.
void ShellOpenFile(const QString& target, QWidget* window);

// The one instance of a window class: created on first use, deleted when it is unloaded (closed).
template <class W> QPointer<W>& formSlot()
{
    static QPointer<W> slot;
    return slot;
}
template <class W> bool formLoaded()
{
    return !formSlot<W>().isNull();
}
template <class W> W* LoadForm()
{
    QPointer<W>& slot = formSlot<W>();
    if (!slot) {
        // The boxes of its load are its own.
        const WindowLoadScope loading;
        slot = new W;
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    return slot;
}
// Shows the window, restored and in front when it is already open.
void ShowForm(QWidget* window);

// ---- Help ----

// Chooses the help file (rolvek.html in the program folder, then in HelpFiles/) and, when one is
// found, sets StatusDefault to the F1 invitation.
void SetHelpFile();
// Shows a topic, or (empty topic) the help of the active window's help context id.
void rtnHelpContents(const QString& topic);
// F1 anywhere opens the help of the focused control, else of its window.
void installHelpKey();

} // namespace rolvek
