#pragma once

#include <QObject>
#include <QVariant>

#include <array>

class QWidget;

namespace rolvek {

// Record modes of a window's tab, the values of TabMode.
namespace RecordMode {
constexpr short Browse = 0;
constexpr short Modify = 1;
constexpr short Add = 2;
constexpr short Empty = 4;
} // namespace RecordMode

// What one window knows of its records: the mode of each of its tabs, where it stands in its
// recordsets and whether it holds unsaved changes. Every window has its own, so nothing one window
// does can change another's mode or drop another's edit.
class RecordState : public QObject
{
    Q_OBJECT

public:
    explicit RecordState(QObject* window);

    // The record mode of each tab (or navigation slot), 0..20.
    std::array<short, 21> TabMode{};
    // The window holds unsaved changes; written only by SetDataChanged.
    bool DataChanged = false;
    // True right after the user answered Yes to abandoning this window's changes; the dialer's wait
    // reads it as its abandon signal too.
    bool AbandonAnswer = false;
    // Navigation slots 0 and 1: the current record's number (1 for the first, 0 when empty), the
    // record count as last read, and the current row's bookmark (its key; invalid when none).
    std::array<int, 2> RecPos{};
    std::array<int, 2> RecCount{};
    std::array<QVariant, 2> RecBookmark{};
};

// The window's record state, made with an untouched state on first use and gone with the window.
RecordState& recordState(QWidget* window);

// Whether the number is a tab of TabMode, or one of the navigation slots.
bool isTabSlot(int tab);
bool isNavigationSlot(int slot);

} // namespace rolvek
