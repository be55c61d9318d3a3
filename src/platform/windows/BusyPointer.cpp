/*
 * Works on the toolkit's stack of override pointers: the hourglass changes the top entry or pushes
 * the first, and the default empties the stack, whoever filled it.
 */
#include "platform/windows/BusyPointer.h"

#include <QApplication>

namespace rolvek {

void showBusyPointer()
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void showDefaultPointer()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void BusyPointer::on()
{
    if (!m_on)
        showBusyPointer();
    m_on = true;
}

void BusyPointer::off()
{
    if (m_on)
        showDefaultPointer();
    m_on = false;
}

PointerLiftedForBox::PointerLiftedForBox()
{
    while (const QCursor* pointer = QApplication::overrideCursor()) {
        // Copied before the restore drops the entry. The top comes off first, so prepending turns
        // B, then A, into A, B, ready to be pushed back in order.
        m_lifted.prepend(*pointer);
        QApplication::restoreOverrideCursor();
    }
}

PointerLiftedForBox::~PointerLiftedForBox()
{
    // Whatever the box's handlers set meanwhile gives way to what was there before it.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    for (const QCursor& pointer : m_lifted)
        QApplication::setOverrideCursor(pointer);
}

} // namespace rolvek
