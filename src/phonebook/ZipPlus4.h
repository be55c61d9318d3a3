#pragma once

#include <QString>

namespace rolvek {

// Where the postal service's ZIP+4 results page is asked: scheme and host, from the settings
// store (SettingKeys::ZipPlus4Site), by default the service's own.
QString ZipPlus4Site();
// How long the lookup waits for the page.
constexpr int ZipPlus4TimeoutMs = 15000;

// A field as it goes into the page's query: tabs, carriage returns and line feeds become blanks,
// every character with a meaning in a query is percent-encoded, and a blank becomes "+".
QString URLEncodeField(const QString& value);

// The query the results page is asked with, for the street, city and state as typed.
QString ZipPlus4Url(const QString& street, const QString& city, const QString& state);

// The ZIP+4 code that the results page shows for the state, or empty when the page holds none
// (the marker found fewer than two times, or a number out of range).
QString ZipPlus4FromPage(const QString& page, const QString& state);

// Asks the results page for the address and answers its ZIP+4 code (ten characters as the page
// shows them), or empty after telling the user that there is none.
QString GetZipPlus4(const QString& street, const QString& city, const QString& state);

} // namespace rolvek
