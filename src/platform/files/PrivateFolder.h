#pragma once

#include <QString>

namespace rolvek {

// A folder kept for one user: the contacts, the settings record with its passwords and the log lie
// there, so neither the folder nor anything the program makes in it is open to anyone else,
// whatever the umask.

// Makes the folder where it is missing and closes it to others (0700). Parents it has to make get
// the usual mode. False when the folder is not there afterwards.
bool makePrivateFolder(const QString& path);

// Makes the folder where it is missing; a folder made inside one closed to others is closed to
// others too. False when the folder is not there afterwards.
bool makeFolder(const QString& path);

// Takes every right of group and others from the folder and from everything below it that belongs
// to this user; a link below it is passed over, never followed, and another user's file is left as it is.
// Only the modes change (by name), so a database open in another copy of the program keeps its locks.
void closeToOthers(const QString& folder);

// True when the folder grants nothing to group or others.
bool isClosedToOthers(const QString& folder);

} // namespace rolvek
