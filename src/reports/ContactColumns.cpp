#include "reports/ContactColumns.h"

#include "common/TextRoutines.h"

namespace rolvek {

namespace {

QString presentText(const QVariant& value)
{
    return value.isNull() ? QString() : VbTrim(value.toString());
}

} // namespace

QVariant joinPresent(const QList<JoinPart>& parts)
{
    QString joined;
    bool any = false;
    for (const JoinPart& part : parts) {
        const QString text = presentText(part.value);
        if (text.isEmpty())
            continue;
        if (any)
            joined += part.separatorBefore;
        joined += text;
        any = true;
    }
    return any ? QVariant(joined) : QVariant();
}

QVariant contactName(const QVariant& lastName, const QVariant& firstName)
{
    return joinPresent({{lastName, {}}, {firstName, ", "}});
}

QVariant cityStateZip(const QVariant& city, const QVariant& state, const QVariant& zip)
{
    return joinPresent({{city, {}}, {state, ", "}, {zip, "  "}});
}

QVariant phoneNumber(const QVariant& areaCode, const QVariant& number)
{
    if (presentText(number).isEmpty())
        return {};
    return joinPresent({{areaCode, {}}, {number, " "}});
}

} // namespace rolvek
