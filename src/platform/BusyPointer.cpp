#include "platform/BusyPointer.h"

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

} // namespace rolvek
