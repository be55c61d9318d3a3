#include "envelopes/AddressComposer.h"

#include "framework/ControlArray.h"
#include "platform/db/Recordset.h"

#include <QCheckBox>
#include <QLineEdit>

#include <utility>

namespace rolvek {

namespace {

QString textOf(const Recordset& rs, const char* column)
{
    return rs.fieldTextOr(QString::fromLatin1(column));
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

QString homeOneLine(const Recordset& rs)
{
    return joinPresent({{textOf(rs, "Street"), "; "},
                        {textOf(rs, "City"), ", "},
                        {textOf(rs, "State"), "  "},
                        {formatZipPlus4(textOf(rs, "Zip")), ""}});
}

QString workOneLine(const Recordset& rs)
{
    return joinPresent({{textOf(rs, "CompanyName"), "; "},
                        {textOf(rs, "CompanyAddr1"), "; "},
                        {textOf(rs, "CompanyAddr2"), "; "},
                        {textOf(rs, "CompanyCity"), ", "},
                        {textOf(rs, "CompanyState"), "  "},
                        {formatZipPlus4(textOf(rs, "CompanyZip")), ""}});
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

AddressEntry lookupEntry(const Recordset& rs)
{
    AddressEntry e;
    const QString last = textOf(rs, "LastName");
    e[1] = last;
    e[4] = textOf(rs, "FirstName") + " " + last;
    e[5] = textOf(rs, "Street");
    e[6] = addressCityLine(rs.field("City"), rs.field("State"), rs.field("Zip"));
    e[7].clear();
    QStringList office;
    for (const char* column : {"CompanyName", "CompanyAddr1", "CompanyAddr2"}) {
        if (!rs.isNull(QString::fromLatin1(column)))
            office << textOf(rs, column);
    }
    const QString officeCity =
        addressCityLine(rs.field("CompanyCity"), rs.field("CompanyState"), rs.field("CompanyZip"));
    if (!officeCity.isEmpty())
        office << officeCity;
    for (int i = 0; i < 4; ++i)
        e[8 + i] = i < office.size() ? office[i] : QString();
    e[12] = textOf(rs, "Salutation");
    e[13] = textOf(rs, "Family");
    e[2] = homeOneLine(rs);
    e[3] = workOneLine(rs);
    return e;
}

QString lookupDisplayName(const Recordset& rs)
{
    const QString first = textOf(rs, "FirstName");
    const QString last = textOf(rs, "LastName");
    return first.isEmpty() ? last : first + " " + last;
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
