#include "labels/TemplateLabel.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/TextRoutines.h"
#include "common/Trap.h"
#include "data/SqlDialect.h"
#include "data/modOpenDatabases.h"
#include "envelopes/PrintRoutines.h"
#include "labels/LabelDocument.h"
#include "labels/LabelZip.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"

#include <QDir>

namespace rolvek {

namespace {

constexpr int ReturnLineCount = 4;
constexpr int AddressLineCount = 5;

// The stock names a file of the templates folder itself, never one elsewhere.
bool isBareFileName(const QString& name)
{
    return !name.contains('/') && !name.contains('\\') && !name.contains("..");
}

void showMessage(const QString& text)
{
    MsgBox(text, vbExclamation | vbOKOnly);
}

void fillTexts(LabelDocument& doc, const QString& object, int count, const auto& lines)
{
    for (int i = 1; i <= count; ++i) {
        doc.SetText(doc.GetTextIndex(object + QString::number(i)), lines[i]);
    }
}

} // namespace

QString LabelTemplateFolder()
{
    QString folder = InstallSetting("Labels", "LabelTemplateFolder", "Templates/");
    if (folder.isEmpty())
        folder = "Templates/";
    if (QDir::isRelativePath(folder))
        folder = program().AppFolder + folder;
    return folder.endsWith('/') ? folder : folder + "/";
}

QString GetTemplateName(const QString& stockName)
{
    QString name;
    bool found = false;
    Trap("GetTemplateName", [&] {
        Recordset rs = DataConn.OpenRecordset(CleanSQL("SELECT TemplateName FROM Labels WHERE Name = ?"),
                                              CursorType::Static, LockType::ReadOnly, {stockName});
        found = !rs.atEOF();
        if (found)
            name = VbTrim(rs.fieldTextOr("TemplateName"));
        rs.Close();
        if (name.isEmpty())
            showMessage("No label template is named for the Label Stock \"" + stockName +
                        "\".\r\nNothing has been printed.");
    });
    return name;
}

void PrintTemplateLabel(const QString& stockName, const ReturnLines& returnLines, const AddressLines& addressee)
{
    const QString name = GetTemplateName(stockName);
    if (name.isEmpty())
        return;
    const QString path = LabelTemplateFolder() + name;
    LabelDocument doc;
    if (!isBareFileName(name) || !doc.Open(path)) {
        showMessage("Unable to locate the spcified label template at: '" + path + "'");
        return;
    }
    fillTexts(doc, "txtRLine", ReturnLineCount, returnLines);
    const QString zip = rtnZipBarCode(addressee).zip;
    fillTexts(doc, "txtMLine", AddressLineCount, addressee);
    doc.SetBarcodeData(0, zip);
    try {
        doc.DoPrint(0, "0");
    } catch (const RtError& e) {
        WriteLog("Template label printing failed: " + e.description);
        ShowPrinterError(e);
    }
}

} // namespace rolvek
