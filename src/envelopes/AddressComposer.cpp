#include "envelopes/AddressComposer.h"

#include "platform/db/Recordset.h"

#include <utility>

namespace rolvek {

namespace {

QString textOf(const Recordset& rs, int column)
{
    const QVariant value = rs.field(column);
    return value.isNull() ? QString() : value.toString();
}

bool isAllDigits(const QString& text)
{
    for (QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return !text.isEmpty();
}

// The parts present, each followed by its separator, the last one too.
QString joinPresent(std::initializer_list<std::pair<QString, const char*>> parts)
{
    QString line;
    for (const auto& [text, separator] : parts) {
        if (!text.isEmpty())
            line += text + QString::fromLatin1(separator);
    }
    return line;
}

QString homeOneLine(const Recordset& rs, const LookupColumns& c)
{
    return joinPresent({{textOf(rs, c.street), "; "},
                        {textOf(rs, c.city), ", "},
                        {textOf(rs, c.state), "  "},
                        {formatZipPlus4(textOf(rs, c.zip)), ""}});
}

QString workOneLine(const Recordset& rs, const LookupColumns& c)
{
    return joinPresent({{textOf(rs, c.companyName), "; "},
                        {textOf(rs, c.companyAddr1), "; "},
                        {textOf(rs, c.companyAddr2), "; "},
                        {textOf(rs, c.companyCity), ", "},
                        {textOf(rs, c.companyState), "  "},
                        {formatZipPlus4(textOf(rs, c.companyZip)), ""}});
}

AddressLines composeAddress(const AddressEntry& entry, int firstColumn, int lastColumn, NameOptions options)
{
    AddressLines lines;
    for (int n = 1; n <= 5; ++n)
        lines[std::size_t(n)] = " ";
    QString name = entry[4];
    if (options.usePrefix && !entry[12].isEmpty())
        name = entry[12] + " " + name;
    if (options.useFamily && !entry[13].isEmpty())
        name += " and " + entry[13];
    lines[1] = name;
    std::size_t line = 2;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        if (!entry[std::size_t(c)].isEmpty())
            lines[line++] = entry[std::size_t(c)];
    }
    return lines;
}

} // namespace

QString formatZipPlus4(const QString& zip)
{
    if (zip.size() == 9 && isAllDigits(zip))
        return zip.left(5) + "-" + zip.right(4);
    return zip;
}

QString addressCityLine(const QVariant& city, const QVariant& state, const QVariant& zip)
{
    QString line;
    if (!city.isNull())
        line += city.toString() + ", ";
    if (!state.isNull())
        line += state.toString() + "  ";
    const QString z = zip.isNull() ? QString() : zip.toString();
    if (z.size() == 10 || z.size() == 9)
        line += z.left(5) + "-" + z.right(4);
    else if (z.size() == 5)
        line += z;
    return line;
}

LookupColumns::LookupColumns(const Recordset& rs)
{
    const QStringList names = rs.fieldNames();
    const auto find = [&](const char* name) {
        const QString wanted = QString::fromLatin1(name);
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        }
        rs.field(wanted); // raises the missing column's error
        return -1;
    };
    lastName = find("LastName");
    firstName = find("FirstName");
    street = find("Street");
    city = find("City");
    state = find("State");
    zip = find("Zip");
    companyName = find("CompanyName");
    companyAddr1 = find("CompanyAddr1");
    companyAddr2 = find("CompanyAddr2");
    companyCity = find("CompanyCity");
    companyState = find("CompanyState");
    companyZip = find("CompanyZip");
    salutation = find("Salutation");
    family = find("Family");
}

AddressEntry lookupEntry(const Recordset& rs)
{
    return lookupEntry(rs, LookupColumns(rs));
}

AddressEntry lookupEntry(const Recordset& rs, const LookupColumns& c)
{
    AddressEntry e;
    const QString last = textOf(rs, c.lastName);
    e[1] = last;
    e[4] = textOf(rs, c.firstName) + " " + last;
    e[5] = textOf(rs, c.street);
    e[6] = addressCityLine(rs.field(c.city), rs.field(c.state), rs.field(c.zip));
    e[7].clear();
    QStringList office;
    for (int column : {c.companyName, c.companyAddr1, c.companyAddr2}) {
        if (!rs.field(column).isNull())
            office << textOf(rs, column);
    }
    const QString officeCity =
        addressCityLine(rs.field(c.companyCity), rs.field(c.companyState), rs.field(c.companyZip));
    if (!officeCity.isEmpty())
        office << officeCity;
    for (int i = 0; i < 4; ++i)
        e[8 + i] = i < office.size() ? office[i] : QString();
    e[12] = textOf(rs, c.salutation);
    e[13] = textOf(rs, c.family);
    e[2] = homeOneLine(rs, c);
    e[3] = workOneLine(rs, c);
    return e;
}

QString lookupLastName(const Recordset& rs, const LookupColumns& c)
{
    return textOf(rs, c.lastName);
}

QString lookupDisplayName(const Recordset& rs, const LookupColumns& c)
{
    const QString first = textOf(rs, c.firstName);
    const QString last = textOf(rs, c.lastName);
    return first.isEmpty() ? last : first + " " + last;
}

QString lookupHomeOneLine(const Recordset& rs, const LookupColumns& c)
{
    return homeOneLine(rs, c);
}

QString lookupWorkOneLine(const Recordset& rs, const LookupColumns& c)
{
    return workOneLine(rs, c);
}

AddressLines LoadHomeAddress(const AddressEntry& entry, NameOptions options)
{
    return composeAddress(entry, 5, 7, options);
}

AddressLines LoadOfficeAddress(const AddressEntry& entry, NameOptions options)
{
    return composeAddress(entry, 8, 11, options);
}

} // namespace rolvek
