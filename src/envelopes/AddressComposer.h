#pragma once

#include "envelopes/AddressTable.h"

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

// The entry of the lookup layout for the contact row the recordset stands on: last name, home and
// work one-line addresses, the name, the home lines, the office lines packed from column 8, the
// salutation and the family text.
AddressEntry lookupEntry(const Recordset& contact);
// The name the lookup grid lists the contact under: "First Last", or the last name alone.
QString lookupDisplayName(const Recordset& contact);

// Write the addressee lines MLine(1) to MLine(5) of CallingForm from an entry of the address table:
// the name (with the salutation and family text when their boxes are ticked), then the home lines
// (columns 5 to 7) or the office lines (8 to 11). Nothing happens when no window opened the lookup.
void LoadHomeAddress(int entry);
void LoadOfficeAddress(int entry);

} // namespace rolvek
