#pragma once

#include <QString>
#include <QStringList>

namespace rolvek {

// The folder the network update installs from: NetworkDir, else the stored network folder of the
// program's settings, else UpdateFolder; always ending in "/". Empty when all three are empty.
QString networkProgramFolder();

// The lines of the updater's copy list "<source>, <destination>": the executable first, then every
// other ordinary file of the network folder, each to the file of its name in the program folder.
// The settings database and names with ".." are never listed.
QStringList copyListLines(const QString& networkFolder);

// What an update says in an installed copy: the package manager updates the program, which never
// writes its installed files.
QString packageManagerUpdatesText();

// The closing words of every network-update message.
QString closingText();

// Installs a newer version from the network program folder: the file copy by the separate updater
// when only the revision changed (forceSetup false) and the updater is there, else the setup
// program of that folder. Ends the program when it starts either; returns otherwise. An installed
// copy only says that its package manager updates it.
void UpdateApplication(bool forceSetup);

} // namespace rolvek
