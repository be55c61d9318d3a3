#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QAction;
class QWidget;

namespace rolvek {

// The captions of the automatic-update menu item, which carry its state.
inline const QString DisableAutoUpdatesCaption = QStringLiteral("&Disable Automatic Updates");
inline const QString EnableAutoUpdatesCaption = QStringLiteral("&Enable Automatic Updates");

// version.txt holds at most this many TAB-separated fields; more are ignored.
constexpr int VersionFileFields = 7;

// 1 plus the number of times the delimiter occurs (without regard to case); an empty text gives 1.
short CountFields(const QString& text, const QString& delimiter);
// Fields 1 to 7 of a version file, as they stand (index 0 unused, missing fields empty);
// `count` receives how many the text holds, at most 7.
QStringList versionFileFields(const QString& text, int* count);
// The released version of a version file's first field: dotted numbers, one to four of them, each
// of at most five digits that a version's part holds (a trailing line break dropped); empty for
// anything else, which is no version file.
QString releasedVersion(const QString& field);
// The automatic check is due when the day of the last check plus the interval is today or earlier.
bool updateCheckDue(const QDate& lastDate, int intervalDays, const QDate& today);

// Web2URL/<EXENAME>/ and the program folder's Updates/ folder.
QString updateBase();
QString updatesDir();

// The check's texts.
QString noConnectionMessage();
QString noUpdatesMessage();
QString newVersionOffer(const QString& released, const QString& thisVersion);

// Downloads url into path; true when the file is there afterwards.
bool InternetGetFile(const QString& url, const QString& path, bool deleteFirst);

// Asks the update site whether a newer version is out and offers it. Silent: no notice when the
// site cannot be reached or has nothing newer (the offer itself is always shown).
void mnuUpdateCheck_Click(bool silent);

// Sets the item's caption from Opt3 and runs the silent check when automatic checks are on and due.
// Returns Opt3 as it was on entry (-1 on, 0 off).
short rtnSetAutoUpdates(QAction* menuItem);
// The click of the automatic-update item: switches the checks and saves the choice; the new state (-1/0).
short rtnToggleAutoUpdates(QWidget* frm, QAction* menuItem);

} // namespace rolvek
