#pragma once

#include <QString>

namespace rolvek {

// The number of a directory row: "-", "." and blanks removed, and a ten-digit number (that reads
// as a number above 0) given the leading "1" of a long-distance call.
QString directoryNumber(const QString& number);
// The number of an imported row: "-", ".", blanks and brackets removed, an extension ("ext" or
// "x", any case) cut off, and any ten-character number given a leading "1".
QString importedNumber(const QString& number);
// The first and last name in a cover letter's full name, its titles (Mr., Ms., Mrs., Dr.) removed.
void splitCoverLetterName(const QString& fullName, QString& firstName, QString& lastName);

// Empties PhoneDirectory and fills it again from the six phone kinds of Contacts, the optional
// tables Customers and OtherPhoneDirectory and the two imports, then makes sure its three indexes
// exist. All of it is one transaction: a rebuild that fails leaves the directory as it was.
// A rebuild cut short because the server could not be reached is told, and stays pending: it runs
// again at the next use of the directory (the editor's next opening or save).
int UpdatePhoneDirectory();
bool PhoneDirectoryRebuildPending();

// Adds one row to PhoneDirectory.
void InsertIntoPhoneDirectory(const QString& lastName, const QString& firstName, const QString& fullName,
                              const QString& phoneNumber, const QString& kind, const QString& typeId);

// The numbers of OutlookAddressBook and Cover1 that the directory does not hold yet; 0. A table
// that is missing, or lacks a column the import reads, is logged and skipped.
int ImportAddressBook();
int ImportCoverLetterContacts();

} // namespace rolvek
