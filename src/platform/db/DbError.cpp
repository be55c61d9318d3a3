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
        {Err::NoPermission, "You have no right to do this on the database server."},
        {Err::TextTooLong, "The field is too small to accept the amount of data you attempted to add."},
        {Err::LettersNotHeld, "The database cannot hold some of the letters of the text."},
        {Err::StatementCutShort, "The database server stopped the statement before it was done."},
    };
    auto it = texts.constFind(number);
    return it != texts.constEnd() ? *it : RtError::standardErrorText(number);
}

DbError textNotHeldError(int number, const QString& field, int native)
{
    const QString why = number == Err::TextTooLong
                            ? QString("The text typed in %1 is longer than the database can hold there.")
                            : QString("The database cannot hold some of the letters typed in %1: the server "
                                      "keeps that field in a character set without them.");
    return DbError(number,
                   why.arg(field) + "\r\n\r\nNothing was saved, and the text is still as you typed it: change it, "
                                    "and save again.",
                   native);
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
