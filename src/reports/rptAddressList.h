#pragma once

#include "reports/ContactListReport.h"

#include <QVariant>

#include <array>

namespace rolvek {

// The address list: name, street and city line of each contact, and up to four phone numbers with
// their captions, filled from the top slot down.
class rptAddressList : public ContactListReport
{
public:
    rptAddressList();

    // Puts a number with its caption into the slot and clears the slots after it; an absent number
    // changes nothing, except at slot 1, where it clears all four. Returns the next free slot.
    int SetPhoneLine(const QVariant& value, const QString& caption, int slot);

private:
    void Detail_Format();
    void clearSlotsFrom(int slot);

    std::array<ReportControl*, 5> m_lblPhone{};
    std::array<ReportControl*, 5> m_txtPhone{};
    ReportDataControl::Column m_home{DataControl1, "Home"};
    ReportDataControl::Column m_work{DataControl1, "Work"};
    ReportDataControl::Column m_workExtension{DataControl1, "WorkExtension"};
    ReportDataControl::Column m_pager{DataControl1, "Pager"};
    ReportDataControl::Column m_mobile{DataControl1, "Mobile"};
};

// The work number with its extension (" X" and the digits) as the lists show it; empty without a
// work number, even when an extension is stored.
QString workNumberText(const QVariant& work, const QVariant& extension);

} // namespace rolvek
