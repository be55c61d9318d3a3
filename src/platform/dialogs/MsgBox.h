#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace rolvek {

// Buttons, icons and defaults as the flags of a message box combine them.
enum MsgBoxFlags : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
    // Ours: an exclamation box shown without its beep.
    NoBeep = 0x100000,
};

// The answers a message box returns.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Shows a modal message box and returns the answer. An exclamation box beeps unless NoBeep is given.
// Without a title the box bears the title of the window it belongs to and stands over it (boxOwner).
int MsgBox(const QString& text, int flags = vbOKOnly, const QString& title = {});

// Asks for a line of text; an empty text when the user cancels. Titled as MsgBox.
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});

// One box as it was shown.
struct MsgBoxRecord
{
    QString title;
    QString text;
    int icon = 0;          // vbCritical, vbQuestion, vbExclamation, vbInformation or 0
    int buttons = 0;       // vbOKOnly .. vbRetryCancel
    int defaultButton = 1; // 1, 2 or 3
    int answer = 0;
    bool beeped = false;
    QString windowName; // objectName of the window the box stands over
};

// Test seam: while scripted, boxes are not shown; each takes the next queued answer
// (the default button's answer when the queue is empty) and is recorded.
namespace MsgBoxScript {
void enable();
void disable();
bool enabled();
void queueAnswer(int answer);
void queueInput(const QString& text);
QList<MsgBoxRecord> shown();
MsgBoxRecord last();
void clear();
} // namespace MsgBoxScript

// The answer a box's default button gives for the given flags.
int defaultAnswer(int flags);

} // namespace rolvek
