#pragma once

#include "reports/ContactListReport.h"

namespace rolvek {

// The Christmas list: each contact's category code, a line to write on under "Received" and under
// "Sent", and the name, with the legend of the marks in the page footer.
class rptXmasList : public ContactListReport
{
public:
    rptXmasList();
};

} // namespace rolvek
