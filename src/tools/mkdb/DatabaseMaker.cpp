#include "DatabaseMaker.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QVersionNumber>

#include <filesystem>

namespace rolvek::mkdb {

namespace {

QString readScript(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw RtError(Err::FileNotFound, QString("Cannot read the script '%1'.").arg(path));
    return QString::fromUtf8(f.readAll());
}

QString withTokens(QString statement, const Tokens& tokens)
{
    return statement.replace("@PROGRAM@", tokens.program).replace("@VERSION@", tokens.version);
}

// A database file and the journal files SQLite keeps beside it.
void removeDatabaseFiles(const QString& file)
{
    for (const QString& f : {file, file + "-wal", file + "-shm", file + "-journal"})
        QFile::remove(f);
}

} // namespace

QStringList splitStatements(const QString& script)
{
    QStringList statements;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
            current += c;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n')
                ++i;
            current += '\n';
        } else if (c == ';') {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

QString versionText(const QString& version)
{
    const QVersionNumber v = QVersionNumber::fromString(version);
    return QString("%1.%2.%3")
        .arg(v.majorVersion())
        .arg(v.minorVersion(), 2, 10, QChar('0'))
        .arg(v.microVersion(), 4, 10, QChar('0'));
}

void runScripts(Connection& connection, const QStringList& files, const Tokens& tokens)
{
    Transaction transaction(connection);
    for (const QString& file : files) {
        for (const QString& statement : splitStatements(readScript(file)))
            connection.Execute(withTokens(statement, tokens));
    }
    transaction.commit();
}

void makeLocalDatabase(const QString& file, const QString& password, const QStringList& files, const Tokens& tokens)
{
    const QString partial = file + ".new";
    removeDatabaseFiles(partial);
    Connection::CreateLocalDatabase(partial, password);
    {
        Connection connection;
        connection.OpenLocal(partial, password);
        runScripts(connection, files, tokens);
        connection.Close();
    }
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    std::error_code error;
    std::filesystem::rename(partial.toStdString(), file.toStdString(), error);
    if (error)
        throw RtError(Err::PermissionDenied, QString("Cannot put the database at '%1'.").arg(file));
}

void writeServerScript(const QString& file, const QStringList& files, const Tokens& tokens)
{
    QString script = "-- The contacts database of " + tokens.program + " " + tokens.version +
                     " for a MariaDB or MySQL server, made by the build from install/sql/mariadb/.\n"
                     "-- Load it into an empty database with the server's own client.\n";
    for (const QString& f : files)
        script += "\n" + withTokens(readScript(f), tokens);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || out.write(script.toUtf8()) < 0 || !out.commit())
        throw RtError(Err::PermissionDenied, QString("Cannot write the script '%1'.").arg(file));
}

QString installationSetting(const QString& iniFile, const QString& section, const QString& key)
{
    if (!QFile::exists(iniFile))
        throw RtError(Err::FileNotFound, QString("No installation settings at '%1'.").arg(iniFile));
    return QSettings(iniFile, QSettings::IniFormat).value(section + "/" + key).toString();
}

} // namespace rolvek::mkdb
