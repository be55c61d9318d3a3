#pragma once

#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

namespace rolvek {

// A statement that returns no rows, translated and compiled once and run for many sets of values
// (a bulk write inside one transaction). Its values are bound parameters, as Execute's are.
class PreparedStatement
{
public:
    PreparedStatement(const Connection& connection, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Runs the statement with these values; returns the number of rows it changed. Throws the
    // mapped DbError as Connection::Execute does.
    int Execute(const QVariantList& params);

private:
    void compile();

    std::shared_ptr<detail::ConnectionState> m_conn;
    QString m_sql; // in the backend's dialect
    QSqlQuery m_query;
    bool m_compiled = false;
    quint64 m_session = 0; // of the connection it was compiled on
};

} // namespace rolvek
