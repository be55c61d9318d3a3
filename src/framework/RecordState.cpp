#include "framework/RecordState.h"

#include "platform/RtError.h"

#include <QWidget>

namespace rolvek {

namespace {
const char* const StateName = "rolvekRecordState";
} // namespace

RecordState::RecordState(QObject* window) : QObject(window)
{
    setObjectName(StateName);
}

RecordState& recordState(QWidget* window)
{
    if (!window)
        throw RtError(Err::ObjectRequired);
    if (auto* state = window->findChild<RecordState*>(StateName, Qt::FindDirectChildrenOnly))
        return *state;
    return *new RecordState(window);
}

bool isTabSlot(int tab)
{
    return tab >= 0 && tab < int(std::tuple_size_v<decltype(RecordState::TabMode)>);
}

bool isNavigationSlot(int slot)
{
    return slot >= 0 && slot < int(std::tuple_size_v<decltype(RecordState::RecPos)>);
}

} // namespace rolvek
