#include "reports/rptPhoneList.h"

#include "reports/rptAddressList.h"

namespace rolvek {

namespace {

const QFont headingFont = reportFont("Arial", 10, true);
const QFont fieldFont = reportFont("Arial", 10);

} // namespace

rptPhoneList::rptPhoneList()
    : ContactListReport("rptPhoneList", 10815, 270, 600),
      txtWorkNumber(Detail.addField("txtWorkNumber", 5400, 0, 2160, QString(), fieldFont))
{
    PageHeader.Height = 705;
    PageHeader.addLabel("Label3", 0, 360, 3600, "NAME", headingFont);
    PageHeader.addLabel("Label1", 3780, 360, 1440, "HOME PHONE", headingFont);
    PageHeader.addLabel("Label2", 5400, 360, 2160, "WORK PHONE/EXT", headingFont);
    PageHeader.addLabel("Label4", 7740, 360, 1440, "PAGER", headingFont);
    PageHeader.addLabel("Label5", 9360, 360, 1440, "MOBILE", headingFont);
    Detail.Height = 270;
    Detail.addField("txtName", 0, 0, 3600, "Name", fieldFont);
    Detail.addField("txtHome", 3780, 0, 1440, "Home", fieldFont);
    Detail.addField("txtPager", 7740, 0, 1440, "Pager", fieldFont);
    Detail.addField("txtMobile", 9360, 0, 1440, "Mobile", fieldFont);
    Detail.Format = [this] { Detail_Format(); };
}

void rptPhoneList::Detail_Format()
{
    txtWorkNumber.Caption = workNumberText(m_work.value(), m_workExtension.value());
}

} // namespace rolvek
