#pragma once

// The MariaDB server the test runner starts (scripts/test-servers/mariadb-start): a database of
// this test's own on it, dropped again at the end.

#include "TestSupport.h"

#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QtTest>

namespace rolvek::test {

struct MariaDbServer
{
    QString socket = qEnvironmentVariable("ROLVEK_MARIADB_SOCKET");
    QString driver = qEnvironmentVariable("ROLVEK_MARIADB_DRIVER");
    QString user = qEnvironmentVariable("ROLVEK_MARIADB_USER");
    QString password = qEnvironmentVariable("ROLVEK_MARIADB_PASSWORD");
    QString database = qEnvironmentVariable("ROLVEK_MARIADB_DATABASE");

    bool isKnown() const { return !socket.isEmpty() && !driver.isEmpty(); }

    // As the server's administrator, into one database (none: the server itself).
    QString rootConnection(const QString& db = {}) const
    {
        return "DRIVER={" + driver + "};SERVER=localhost;SOCKET=" + socket + (db.isEmpty() ? "" : ";DATABASE=" + db) +
               ";UID=root;PWD=;";
    }
};

// A database of the test's own, made at the start and dropped at the end.
class OwnDatabase
{
public:
    explicit OwnDatabase(const QString& stem)
        : m_name(QString("%1_%2").arg(stem).arg(QCoreApplication::applicationPid()))
    {
        if (!m_server.isKnown())
            return;
        m_admin.Open(m_server.rootConnection());
        m_admin.Execute("DROP DATABASE IF EXISTS " + m_name);
        m_admin.Execute("CREATE DATABASE " + m_name + " CHARACTER SET utf8mb4");
        m_connection.Open(m_server.rootConnection(m_name));
    }
    ~OwnDatabase()
    {
        try {
            m_connection.Close();
            if (m_admin.isOpen())
                m_admin.Execute("DROP DATABASE IF EXISTS " + m_name);
        } catch (...) {
        }
    }
    OwnDatabase(const OwnDatabase&) = delete;
    OwnDatabase& operator=(const OwnDatabase&) = delete;

    const MariaDbServer& server() const { return m_server; }
    Connection& connection() { return m_connection; }
    QString name() const { return m_name; }

private:
    MariaDbServer m_server;
    QString m_name;
    Connection m_admin;
    Connection m_connection;
};

} // namespace rolvek::test

// A test that needs the server fails when the runner did not start it.
#define REQUIRE_MARIADB(server)                                                                                        \
    do {                                                                                                               \
        if (!(server).isKnown())                                                                                       \
            QFAIL("No MariaDB server: run the tests through scripts/run-tests (scripts/test-servers/mariadb-start)");  \
    } while (false)
