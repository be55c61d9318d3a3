#include "envelopes/ReturnAddressStore.h"

#include "data/modOpenDatabases.h"
#include "framework/RecordDialogs.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

namespace rolvek {

namespace {

bool findDescription(const QString& description)
{
    return sharedRecordsets().ReturnAddrRecordset.Find({"Description", CompareOp::Equal, description}, 0,
                                                       SearchDirection::Forward, FindStart::First);
}

void showStoredAlready(const QString& description)
{
    MsgBox("A Return Address with the description '" + description +
               "' is stored already.\nPlease choose another description.",
           vbExclamation);
}

} // namespace

FontSpec DefaultAddressFont()
{
    FontSpec f;
    f.Name = "Arial";
    f.Size = 10;
    return f;
}

FontSpec PreferredFont(const Recordset& rs, const QString& prefix)
{
    FontSpec f = DefaultAddressFont();
    if (rs.isNull(prefix + "FontName") || rs.isNull(prefix + "FontSize"))
        return f;
    f.Name = rs.fieldText(prefix + "FontName");
    f.Size = rs.field(prefix + "FontSize").toFloat();
    f.Bold = !rs.isNull(prefix + "FontBold") && rs.fieldInt(prefix + "FontBold") != 0;
    f.Italic = !rs.isNull(prefix + "FontItalic") && rs.fieldInt(prefix + "FontItalic") != 0;
    return f;
}

QString ReturnAddressTooLong(const QString& description, const QStringList& lines)
{
    if (description.size() > ReturnAddressLimit)
        return "Return Address Description";
    for (int n = 1; n <= lines.size(); ++n) {
        if (lines[n - 1].size() > ReturnAddressLimit)
            return QString("Line %1 of the Return Address").arg(n);
    }
    return {};
}

void ShowReturnAddressTooLong(const QString& part)
{
    MsgBox("Return Address Information is longer than 30 characters!\nPlease shorten the information placed in the " +
               part,
           vbExclamation);
}

bool StoreReturnAddress(bool newEntry, const QString& oldDescription, const QString& description,
                        const QStringList& lines)
{
    Recordset& addresses = sharedRecordsets().ReturnAddrRecordset;
    if (newEntry && findDescription(description)) {
        showStoredAlready(description);
        return false;
    }
    if (newEntry)
        addresses.AddNew();
    else if (!findDescription(oldDescription))
        throw RtError(Err::NoCurrentRecord, "Return address not found");
    addresses.setField("Description", description);
    for (int n = 1; n <= 4; ++n)
        addresses.setField(QString("Line%1").arg(n), lines.value(n - 1));
    try {
        addresses.Update();
    } catch (const RtError& e) {
        addresses.CancelUpdate();
        if (!newEntry && e.number == Err::RowNotFound)
            throw; // the caller reads the entry again and shows it with what was typed
        if (ShowWriteRefusal(e, addresses.ActiveConnection()))
            return false; // another user holds the database, or the disk refused the write
        if (!isDuplicateKey(e))
            throw;
        showStoredAlready(description);
        return false;
    }
    return true;
}

} // namespace rolvek
