#pragma once

#include "reports/ContactListReport.h"

namespace rolvek {

// The phone list: one line per contact with home, work (and extension), pager and mobile number.
class rptPhoneList : public ContactListReport
{
public:
    rptPhoneList();

private:
    void Detail_Format();

    ReportControl& txtWorkNumber;
    ReportDataControl::Column m_work{DataControl1, "Work"};
    ReportDataControl::Column m_workExtension{DataControl1, "WorkExtension"};
};

} // namespace rolvek
