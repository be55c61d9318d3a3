#pragma once

#include <QString>
#include <QStringList>

namespace rolvek {

class Connection;

namespace mkdb {

// What the scripts' tokens stand for: @PROGRAM@ the executable's name, @VERSION@ its version.
struct Tokens
{
    QString program;
    QString version;
};

// The statements of a script, split at the ";" that ends each; "--" comments and text inside
// quotes are respected.
QStringList splitStatements(const QString& script);

// "1.0.1" or "1.00.0001" in the program's form, "1.00.0001".
QString versionText(const QString& version);

// Runs every statement of the script files, in their order, on an open connection, all in one
// transaction; the first failing statement raises its error and nothing is kept.
void runScripts(Connection& connection, const QStringList& files, const Tokens& tokens);

// Makes the local database `file` with the password from the scripts. The file appears under its
// name only once it is complete; an older file of that name is replaced then.
void makeLocalDatabase(const QString& file, const QString& password, const QStringList& files, const Tokens& tokens);

// Writes the scripts, in their order and with their tokens filled in, as one script that a
// database server's own client loads as it is. The file appears under its name only once it is
// complete.
void writeServerScript(const QString& file, const QStringList& files, const Tokens& tokens);

// A value of an installation settings file ("[Database]" "ControlDbPassword").
QString installationSetting(const QString& iniFile, const QString& section, const QString& key);

} // namespace mkdb

} // namespace rolvek
