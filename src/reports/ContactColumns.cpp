#include "reports/ContactColumns.h"

#include "common/TextRoutines.h"
#include "reports/ReportOutput.h"
#include "platform/pdf/ReportPdfWriter.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace rolvek {

namespace {

QString presentText(const QVariant& value)
{
    return value.isNull() ? QString() : VbTrim(value.toString());
}

// The texts that are present (trimmed already, not blank), each after its separator when another
// precedes it; Null when none is present. "Smith" without a first name stays "Smith".
QVariant joinTexts(std::initializer_list<std::pair<QString, QLatin1StringView>> parts)
{
    qsizetype length = 0;
    for (const auto& [text, separator] : parts)
        length += text.size() + separator.size();
    QString joined;
    bool any = false;
    for (const auto& [text, separator] : parts) {
        if (text.isEmpty())
            continue;
        if (!any)
            joined.reserve(length);
        else
            joined += separator;
        joined += text;
        any = true;
    }
    return any ? QVariant(joined) : QVariant();
}

QVariant joinedName(const QString& last, const QString& first)
{
    return joinTexts({{last, {}}, {first, QLatin1StringView(", ")}});
}

} // namespace

QVariant contactName(const QVariant& lastName, const QVariant& firstName)
{
    return joinedName(presentText(lastName), presentText(firstName));
}

QVariant fittedContactName(const QVariant& lastName, const QVariant& firstName, const QFont& font, double width)
{
    const QString last = presentText(lastName);
    const QString first = presentText(firstName);
    const QVariant name = joinedName(last, first);
    // The text output gives the box a column a character.
    const qsizetype columns = qsizetype(width / TextColumnTwips);
    if (last.isEmpty() || first.isEmpty())
        return name;
    const QString text = name.toString();
    if (text.size() <= columns && ReportPdfWriter::textWidthTwips(font, text) <= width + 0.5)
        return name;
    // The first name keeps up to half the box; the surname is cut to what is left, on paper and in
    // the columns of the text output.
    const QString tail = ", " + first;
    const double room = width - std::min(ReportPdfWriter::textWidthTwips(font, tail), width / 2);
    const qsizetype roomColumns = columns - std::min(tail.size(), columns / 2);
    const std::vector<double> widths = ReportPdfWriter::characterWidthsTwips(font, last);
    double used = 0;
    qsizetype keep = 0;
    for (qsizetype i = 0; i < last.size(); ++i) {
        used += widths[std::size_t(i)];
        if (used > room + 0.5)
            break;
        // A letter stays whole, with its marks and both halves of a surrogate pair.
        if (i + 1 == last.size() || (!last[i + 1].isLowSurrogate() && !last[i + 1].isMark()))
            keep = i + 1;
    }
    return QVariant(last.left(std::clamp<qsizetype>(std::min(keep, roomColumns), 1, last.size())) + tail);
}

QVariant cityStateZip(const QVariant& city, const QVariant& state, const QVariant& zip)
{
    return joinTexts({{presentText(city), {}},
                      {presentText(state), QLatin1StringView(", ")},
                      {presentText(zip), QLatin1StringView("  ")}});
}

QVariant phoneNumber(const QVariant& areaCode, const QVariant& number)
{
    const QString present = presentText(number);
    if (present.isEmpty())
        return {};
    return joinTexts({{presentText(areaCode), {}}, {present, QLatin1StringView(" ")}});
}

} // namespace rolvek
