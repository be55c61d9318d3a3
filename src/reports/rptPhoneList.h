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
};

} // namespace rolvek
