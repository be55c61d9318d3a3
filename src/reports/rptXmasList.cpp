#include "reports/rptXmasList.h"

namespace rolvek {

namespace {

const QFont headingFont = reportFont("Arial", 10, true);
const QFont fieldFont = reportFont("Arial", 10);
const QFont legendFont = reportFont("Arial", 8, true);

} // namespace

rptXmasList::rptXmasList() : ContactListReport("rptXmasList", 10800, 900, 1290)
{
    PageHeader.Height = 705;
    PageHeader.addLabel("Label9", 540, 360, 540, "Code", headingFont);
    PageHeader.addLabel("Label1", 1260, 360, 990, "Received", headingFont);
    PageHeader.addLabel("Label2", 3510, 360, 990, "Sent", headingFont);
    PageHeader.addLabel("Label3", 5850, 360, 3690, "Name", headingFont);
    Detail.Height = 360;
    Detail.addField("txtCodes", 540, 0, 540, "Codes", fieldFont, Qt::AlignHCenter);
    Detail.addLine("Line4", 1260, 270, 2250, 270);
    Detail.addLine("Line5", 3510, 270, 4500, 270);
    Detail.addField("txtName", 5850, 0, 3690, "Name", fieldFont);
    PageFooter.addLabel("Label4", 720, 270, 2250, "S = Signature Only", legendFont);
    PageFooter.addLabel("Label5", 720, 540, 2250, "N = Note", legendFont);
    PageFooter.addLabel("Label6", 3240, 270, 2250, "L = Letter", legendFont);
    PageFooter.addLabel("Label7", 3240, 540, 2250, "P = Photograph", legendFont);
    PageFooter.addLabel("Label8", 5760, 270, 2250, "G = Gift", legendFont);
}

} // namespace rolvek
