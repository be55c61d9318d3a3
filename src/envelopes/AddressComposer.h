#pragma once

#include "envelopes/AddressTable.h"
#include "envelopes/BarCode.h"

#include <QString>
#include <QVariant>

namespace rolvek {

class Recordset;

// The city line of an address: "City, ", "State  " and the ZIP, each part only when present. A ZIP of
// ten characters (a hyphen or blank in the middle) or nine ends the line as its first five
// characters, "-" and its last four; five characters as stored; any other length adds nothing.
QString addressCityLine(const QVariant& city, const QVariant& state, const QVariant& zip);

// A ZIP of nine digits in the pattern "00000-0000"; any other text as it is.
QString formatZipPlus4(const QString& zip);

// The columns of a contact recordset that the lookup layout reads, found once per statement (a missing
// one raises the recordset's error for it).
struct LookupColumns
{
    explicit LookupColumns(const Recordset& contacts);
    int lastName, firstName, street, city, state, zip;
    int companyName, companyAddr1, companyAddr2, companyCity, companyState, companyZip;
    int salutation, family;
};

// The entry of the lookup layout for the contact row the recordset stands on: last name, home and
// work one-line addresses, the name, the home lines, the office lines packed from column 8, the
// salutation and the family text.
AddressEntry lookupEntry(const Recordset& contact);
AddressEntry lookupEntry(const Recordset& contact, const LookupColumns& columns);
// The parts of the entry the lookup grid shows and searches: the last name, the name the contact is
// listed under ("First Last", or the last name alone), and the two one-line addresses.
QString lookupLastName(const Recordset& contact, const LookupColumns& columns);
QString lookupDisplayName(const Recordset& contact, const LookupColumns& columns);
QString lookupHomeOneLine(const Recordset& contact, const LookupColumns& columns);
QString lookupWorkOneLine(const Recordset& contact, const LookupColumns& columns);

// What the name line takes besides the name: the salutation before it, the family text after it (each
// only where the entry has one).
struct NameOptions
{
    bool usePrefix = false;
    bool useFamily = false;
};

// The five addressee lines of an entry of the lookup layout: the name, then the home lines (cells 5 to
// 7) or the office lines (8 to 11), the empty cells skipped; a line no cell reaches holds a single
// blank. The empty entry of no choice gives an empty name line.
AddressLines LoadHomeAddress(const AddressEntry& entry, NameOptions options);
AddressLines LoadOfficeAddress(const AddressEntry& entry, NameOptions options);

} // namespace rolvek
