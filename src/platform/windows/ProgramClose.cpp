#include "platform/windows/ProgramClose.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace rolvek {

namespace {
const char* const ClosingProperty = "rolvekClosingByProgram";
} // namespace

void closeByProgram(QWidget* window)
{
    if (!window)
        return;
    const QPointer<QWidget> guard(window);
    window->setProperty(ClosingProperty, true);
    window->close();
    // A window that stays (or is shown again later) is closed by its user the next time.
    if (guard)
        guard->setProperty(ClosingProperty, QVariant());
}

bool closingByProgram(const QWidget* window)
{
    return window && window->property(ClosingProperty).toBool();
}

} // namespace rolvek
