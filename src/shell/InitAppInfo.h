#pragma once

#include <QString>

namespace rolvek {

class SingleInstance;

// Who the program is: the program folder, the version text, the executable's name, the program
// title and the executable's date; hands over to a running copy (and ends) when there is one;
// chooses the help file. Each step stands alone: one that fails leaves its global as it was.
void InitAppInfo();

// The guard every start asks first; it answers later starts once this copy runs.
SingleInstance& programInstance();

// The version text: major "#0", minor "00", revision "0000" (4, 3, 9 gives "4.03.0009").
QString formatVersionText(int major, int minor, int revision);
// The version numbers of a "major.minor.revision" text; missing parts are 0.
void parseVersion(const QString& text, int* major, int* minor, int* revision);

// A folder as AppFolder holds it: "/" separators and exactly one "/" at the end; its case stays.
QString programFolderText(const QString& folder);

// The folder of the installation's files (the databases, Installation.ini, help pages, templates):
// the executable's own where they lie beside it (the build folder, a portable copy), else the
// folder filesFromExe names relative to it where a system installation put them.
QString installedFilesFolder(const QString& exeFolder, const QString& filesFromExe);

// The program folder: the executable's own folder when it holds the installation and may be
// written, else the per-user data folder (a system-wide installation).
QString chooseProgramFolder(const QString& exeFolder, bool exeFolderWritable, const QString& dataFolder);

// True where the program runs on a per-user copy of files it may not write (a system
// installation): whoever installed them updates the program, not the program itself.
bool isInstalledCopy();

// Fills the per-user program folder from the installed copy: every file it lacks, programs
// excepted, each readable by the user alone in a folder closed to others. Files already there are kept, except that a
// folder another version filled takes the given version's files that are no database (help pages, templates,
// Installation.ini); the user's databases are never replaced. False when one failed.
bool fillProgramFolder(const QString& installedFolder, const QString& programFolder, const QString& version = {});

} // namespace rolvek
