// Makes an installed database: runs the installation's SQL scripts through the database layer
// into a new local file protected by the password an installation setting names.
//
// mkdb --ini Installation.ini --password-key ControlDbPassword --program rolvek --version 1.00.0001
//      --out bin/rolvek.CFG script.sql...
// With --sql in place of --ini and --out it writes the scripts, tokens filled in, as one script for
// a database server's client:
// mkdb --program rolvek --version 1.00.0001 --sql install-image/RolvekDB-mariadb.sql script.sql...
#include "DatabaseMaker.h"

#include "platform/RtError.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace rolvek;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Makes an installed database from SQL scripts.");
    parser.addHelpOption();
    const QCommandLineOption ini("ini", "The installation settings file.", "file");
    const QCommandLineOption passwordKey("password-key", "The [Database] setting that holds the password.", "key");
    const QCommandLineOption program("program", "The executable's name, for @PROGRAM@.", "name");
    const QCommandLineOption version("version", "The program's version, for @VERSION@.", "version");
    const QCommandLineOption out("out", "The database file to make.", "file");
    const QCommandLineOption sql("sql", "The server script to write in place of a database.", "file");
    parser.addOptions({ini, passwordKey, program, version, out, sql});
    parser.addPositionalArgument("scripts", "The SQL scripts, run in the order given.", "script.sql...");
    parser.process(app);
    if (parser.isSet(sql) && !parser.positionalArguments().isEmpty()) {
        try {
            mkdb::writeServerScript(parser.value(sql), parser.positionalArguments(),
                                    {parser.value(program), mkdb::versionText(parser.value(version))});
        } catch (const RtError& e) {
            std::fprintf(stderr, "mkdb: %s\n", qPrintable(e.description));
            return 1;
        }
        return 0;
    }
    if (!parser.isSet(ini) || !parser.isSet(out) || parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "mkdb: --ini, --out (or --sql) and at least one script are needed\n");
        return 2;
    }
    try {
        const QString password = parser.isSet(passwordKey) ? mkdb::installationSetting(parser.value(ini), "Database",
                                                                                       parser.value(passwordKey))
                                                           : QString();
        const mkdb::Tokens tokens{parser.value(program), mkdb::versionText(parser.value(version))};
        mkdb::makeLocalDatabase(parser.value(out), password, parser.positionalArguments(), tokens);
    } catch (const RtError& e) {
        std::fprintf(stderr, "mkdb: %s: %s\n", qPrintable(parser.value(out)), qPrintable(e.description));
        return 1;
    }
    return 0;
}
