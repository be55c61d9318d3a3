#include "reports/rptAddressList.h"

namespace rolvek {

namespace {

bool hasText(const QVariant& value)
{
    return !value.isNull() && !value.toString().isEmpty();
}

} // namespace

QString workNumberText(const QVariant& work, const QVariant& extension)
{
    QString text;
    if (hasText(work)) {
        text = work.toString();
        if (hasText(extension))
            text += " X" + extension.toString();
    }
    return text;
}

rptAddressList::rptAddressList() : ContactListReport("rptAddressList", 10815, 270, 600)
{
    PageHeader.Height = 345;
    Detail.Height = 1095;
    const QFont plain = reportFont("Arial", 10);
    const QFont bold = reportFont("Arial", 10, true);
    Detail.addField("txtName", 1440, 0, 3600, "Name", plain);
    Detail.addField("txtStreet", 1440, 270, 3600, "Street", plain);
    Detail.addField("txtCityStZIP", 1440, 540, 3600, "CityStZIP", plain);
    struct Slot
    {
        double captionLeft, captionWidth, top, numberWidth;
    };
    // Slots 1 and 2 are wider, so that a work number with its extension fits where it lands (slot 1
    // when there is no home number).
    const Slot places[] = {
        {6390, 2160, 0, 2160}, {6390, 2160, 270, 2160}, {7110, 1440, 540, 1440}, {7110, 1440, 810, 1440}};
    for (int i = 1; i <= 4; ++i) {
        const Slot& s = places[i - 1];
        m_lblPhone[i] = &Detail.addLabel(QString("lblPhone%1").arg(i), s.captionLeft, s.top, s.captionWidth, QString(),
                                         bold, Qt::AlignRight);
        m_txtPhone[i] = &Detail.addField(QString("txtPhone%1").arg(i), 8640, s.top, s.numberWidth, QString(), plain);
    }
    Detail.Format = [this] { Detail_Format(); };
}

void rptAddressList::Detail_Format()
{
    const QString work = workNumberText(m_work.value(), m_workExtension.value());
    int slot = 1;
    slot = SetPhoneLine(m_home.value(), "Home Phone:", slot);
    slot = SetPhoneLine(work, "Work Phone:", slot);
    slot = SetPhoneLine(m_pager.value(), "Pager:", slot);
    slot = SetPhoneLine(m_mobile.value(), "Mobile Phone:", slot);
}

void rptAddressList::clearSlotsFrom(int slot)
{
    for (int i = std::max(slot, 1); i <= 4; ++i) {
        m_lblPhone[i]->Caption.clear();
        m_txtPhone[i]->Caption.clear();
    }
}

int rptAddressList::SetPhoneLine(const QVariant& value, const QString& caption, int slot)
{
    if (!hasText(value)) {
        if (slot == 1)
            clearSlotsFrom(1);
        return slot;
    }
    if (slot >= 1 && slot <= 4) {
        m_lblPhone[slot]->Caption = caption;
        m_txtPhone[slot]->Caption = value.toString();
        clearSlotsFrom(slot + 1);
    }
    return slot + 1;
}

} // namespace rolvek
