#include "platform/db/PreparedStatement.h"

#include "platform/db/ConnectionState.h"

namespace rolvek {

PreparedStatement::PreparedStatement(const Connection& connection, const QString& sql) : m_conn(connection.m_state)
{
    m_conn->ensureOpen();
    m_sql = m_conn->prepare(sql);
}

PreparedStatement::~PreparedStatement() = default;

void PreparedStatement::compile(const QVariantList& values)
{
    QList<bool> textParams;
    if (m_conn->mysql)
        for (const QVariant& v : values)
            textParams << (v.typeId() == QMetaType::QString);
    if (m_compiled && textParams == m_textParams && m_session == m_conn->session)
        return;
    m_query = QSqlQuery(m_conn->db);
    m_query.setForwardOnly(true);
    const QString statement = m_conn->mysql ? detail::withoutTrailingNul(m_sql, values) : m_sql;
    if (!m_query.prepare(statement))
        throw m_conn->error(m_query.lastError());
    m_textParams = textParams;
    m_session = m_conn->session;
    m_compiled = true;
}

int PreparedStatement::Execute(const QVariantList& params)
{
    m_conn->ensureOpen();
    m_conn->reopenIfLost();
    m_conn->readPartialRests();
    QVariantList values;
    values.reserve(params.size());
    for (const QVariant& p : params)
        values.append(m_conn->bindable(p));
    compile(values);
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values[i]);
    if (!m_query.exec())
        throw m_conn->error(m_query.lastError());
    return m_query.numRowsAffected();
}

} // namespace rolvek
