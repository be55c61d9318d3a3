/*
 * Runs one SQL statement repeatedly with different values, compiling it at the first Execute and
 * again whenever the connection's session has changed.
 */
#include "platform/db/PreparedStatement.h"

#include "platform/db/ConnectionState.h"

namespace rolvek {

PreparedStatement::PreparedStatement(const Connection& connection, const QString& sql) : m_conn(connection.m_state)
{
    m_conn->ensureOpen();
    m_sql = m_conn->prepare(sql);
}

PreparedStatement::~PreparedStatement() = default;

void PreparedStatement::compile()
{
    if (m_compiled && m_session == m_conn->session)
        return;
    m_query = QSqlQuery(m_conn->db);
    m_query.setForwardOnly(true);
    if (!m_conn->prepareOn(m_query, m_sql))
        throw m_conn->error(m_query.lastError());
    m_session = m_conn->session;
    m_compiled = true;
}

int PreparedStatement::Execute(const QVariantList& params)
{
    m_conn->ensureOpen();
    // This comes before compile(), which compares sessions: a connection reopened after it would
    // be left with a query of the old session.
    m_conn->reopenIfLost();
    m_conn->readPartialRests();
    QVariantList values;
    values.reserve(params.size());
    for (const QVariant& p : params)
        values.append(m_conn->bindable(p));
    compile();
    // Bound by position from 0, in the order of `params`, over the values of an earlier run.
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values[i]);
    if (!m_conn->exec(m_query))
        throw m_conn->error(m_query.lastError());
    return m_query.numRowsAffected();
}

} // namespace rolvek
