#include "platform/db/DbError.h"

#include <QHash>

namespace rolvek {

DbError::DbError(int number, QString text, int native)
    : RtError(number, text.isEmpty() ? standardText(number) : std::move(text)), nativeCode(native)
{
}

QString DbError::standardText(int number)
{
    static const QHash<int, QString> texts = {
        {Err::FileAlreadyExists, "File already exists"},
        {Err::DiskFull, "Disk full"},
        {Err::DiskWriteFailed, "Disk or network error."},
        {Err::ArgumentOutOfRange,
         "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."},
        {Err::CannotUpdateReadOnly, "Cannot update. Database or object is read-only."},
        {Err::NoTransaction, "You tried to commit or rollback a transaction without first beginning a transaction."},
        {Err::InvalidPath, "The database server cannot be reached."},
        {Err::DatabaseCorrupt, "The database file is damaged: part of it cannot be read."},
        {Err::UnknownDatabase, "The server holds no database of that name."},
        {Err::DatabaseInUse, "The database file is in use by someone else, or you need permission to use it."},
        {Err::SyntaxError, "Syntax error in query expression."},
        {Err::FieldCannotBeNull, "The field cannot contain a Null value because the Required property for this "
                                 "field is set to True."},
        {Err::OperationNotSupported, "Current Recordset does not support updating."},
        {Err::TableLocked, "Table is locked: it is currently in use by someone else."},
        {Err::DataTypeMismatch, "Data type mismatch in criteria expression."},
        {Err::ProviderNotFound, "Provider cannot be found. It may not be properly installed."},
        {Err::RowNotFound, "Row cannot be located for updating. Some values may have been changed since it was last "
                           "read."},
        {Err::ProviderError, "Unspecified error"},
        {Err::DatabaseFileReplaced, "The database file was moved, replaced or deleted by another program."},
        {Err::StatementCut, "The database server stopped the statement before it ended."},
        {Err::TextNotStorable, "The database cannot store these letters."},
        {Err::WriteUnanswered, "The database server did not answer whether it stored the change."},
    };
    auto it = texts.constFind(number);
    return it != texts.constEnd() ? *it : RtError::standardErrorText(number);
}

DbError textNotStorableError(const QString& field, bool tooLong, int native)
{
    return DbError(Err::TextNotStorable,
                   QString(tooLong ? "The text typed in %1 is longer than the field holds."
                                   : "The field %1 is kept on the server in a character set without those letters.")
                       .arg(field),
                   native);
}

DbError textNotStorableIn(const DbError& refused, const QString& field)
{
    DbError named = refused;
    const qsizetype at = refused.column.isEmpty() ? -1 : named.description.indexOf(refused.column);
    if (at >= 0)
        named.description.replace(at, refused.column.size(), field);
    return named;
}

DbError tableNotFoundError(const QString& table)
{
    return DbError(Err::TableNotFound, QString("The Microsoft Jet database engine cannot find the input table or "
                                               "query '%1'.  Make sure it exists and that its name is spelled "
                                               "correctly.")
                                           .arg(table));
}

DbError itemNotFoundError(const QString& name)
{
    return DbError(Err::ItemNotFound,
                   QString("Item cannot be found in the collection corresponding to the requested name or "
                           "ordinal: '%1'.")
                       .arg(name));
}

DbError columnNotFoundError(const QString& column)
{
    return DbError(Err::ColumnNotFound, QString("Too few parameters. Expected 1: unknown column '%1'.").arg(column));
}

bool isDuplicateKey(const RtError& e)
{
    constexpr int ProviderDuplicateKey = int(0x80040E21);
    if (e.number == Err::DuplicateKey || e.number == ProviderDuplicateKey)
        return true;
    return e.description.contains("violation of primary key", Qt::CaseInsensitive) ||
           e.description.contains("duplicate values", Qt::CaseInsensitive);
}

} // namespace rolvek
