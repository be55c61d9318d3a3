#include "envelopes/AddressComposer.h"

#include "framework/ControlArray.h"
#include "platform/db/Recordset.h"

#include <QCheckBox>
#include <QLineEdit>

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

QCheckBox* checkBox(QWidget* form, const char* name, int index = -1)
{
    return qobject_cast<QCheckBox*>(control(form, QString::fromLatin1(name), index));
}

bool prefixTicked(QWidget* form)
{
    QCheckBox* box = CalledFromLabels ? checkBox(form, "chkSelect", 0) : checkBox(form, "Check2");
    return box && box->isChecked();
}

bool familyTicked(QWidget* form)
{
    QCheckBox* box = CalledFromLabels ? checkBox(form, "chkSelect", 1) : checkBox(form, "Check3");
    return box && box->isChecked();
}

void setLine(QWidget* form, int n, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(control(form, "MLine", n)))
        line->setText(text);
}

void composeAddress(int entry, int firstColumn, int lastColumn, bool office)
{
    QPointer<QWidget> form = CallingForm;
    if (!form)
        return;
    for (int n = 1; n <= 5; ++n)
        setLine(form, n, " ");
    // The addressing window prints no family text on a business address; clearing its box runs its
    // handler, which composes the office lines again.
    const bool familyAllowed = !(office && !CalledFromLabels);
    if (!familyAllowed) {
        if (QCheckBox* box = checkBox(form, "Check3"))
            box->setChecked(false);
        if (!form)
            return;
    }
    QString name = addressTableCell(entry, 4);
    const QString salutation = addressTableCell(entry, 12);
    const QString family = addressTableCell(entry, 13);
    if (!salutation.isEmpty() && prefixTicked(form))
        name = salutation + " " + name;
    if (familyAllowed && !family.isEmpty() && familyTicked(form))
        name += " and " + family;
    setLine(form, 1, name);
    int line = 2;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const QString cell = addressTableCell(entry, c);
        if (!cell.isEmpty())
            setLine(form, line++, cell);
    }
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

void LoadHomeAddress(int entry)
{
    composeAddress(entry, 5, 7, false);
}

void LoadOfficeAddress(int entry)
{
    composeAddress(entry, 8, 11, true);
}

} // namespace rolvek
