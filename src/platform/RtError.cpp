#include "platform/RtError.h"

#include <QHash>

namespace rolvek {

QString RtError::standardErrorText(int number)
{
    static const QHash<int, QString> texts = {
        {3, "Return without GoSub"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {61, "Disk full"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {94, "Invalid use of Null"},
        {340, "Control array element does not exist"},
        {343, "Object not an array"},
        {380, "Invalid property value"},
        {424, "Object required"},
        {438, "Object doesn't support this property or method"},
        {482, "Printer error"},
        {3021, "No current record."},
        {3022, "The changes you requested to the table were not successful because they would create duplicate "
               "values in the index, primary key, or relationship."},
        {3024, "Could not find file."},
        {3031, "Not a valid password."},
        {3045, "Could not use the file; file already in use."},
        {3061, "Too few parameters."},
        {3078, "The Microsoft Jet database engine cannot find the input table or query."},
        {3265, "Item cannot be found in the collection corresponding to the requested name or ordinal."},
        {3343, "Unrecognized database format."},
        {3704, "Operation is not allowed when the object is closed."},
        {32755, "Cancel was selected."},
    };
    return texts.value(number, "Application-defined or object-defined error");
}

} // namespace rolvek
