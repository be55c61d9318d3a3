#include "envelopes/PrintRoutines.h"

#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Trap.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/files/FileWriteError.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/settings/Registry.h"
#include "platform/settings/SettingKeys.h"
#include "platform/RtError.h"
#include "platform/dialogs/SettingNotSaved.h"

#include <QUrl>

#include <cmath>

namespace rolvek {

namespace {

constexpr float TwipsPerTenth = 144.0f;
// A choice of printer anywhere in the program refreshes the line offset.
const int g_offsetListener = Printer::addDeviceListener([] { CheckPrinterDriver(); });

// Setting keys may not hold the separators of the settings store.
QString offsetKey(const QString& deviceName)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(deviceName));
}

float singleResult(float value)
{
    if (!std::isfinite(value))
        throw RtError(Err::Overflow);
    return value;
}

struct SavedFont
{
    double size = 0;
    QString name;
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

SavedFont g_savedFont;

} // namespace

float GetPrinterLineOffsetSetting(const QString& deviceName)
{
    return float(ReadSettingNumber(program().ExeName, SettingKeys::PrinterLineOffset, offsetKey(deviceName)));
}

void SavePrinterLineOffsetSetting(const QString& deviceName, float twips)
{
    QString why;
    if (!WriteSetting(program().ExeName, SettingKeys::PrinterLineOffset, QString::number(twips), offsetKey(deviceName),
                      &why))
        TellSettingNotSaved(program().ExeName, why);
    if (deviceName == printer().DeviceName())
        CheckPrinterDriver();
}

PrinterSetup& printerSetup()
{
    static PrinterSetup setup;
    return setup;
}

float CheckPrinterDriver()
{
    const float driverOffset = printer().DriverName().toUpper() == "HPPCL5G" ? 72 : 0;
    printerSetup().PrinterLineOffset = driverOffset + GetPrinterLineOffsetSetting(printer().DeviceName());
    return printerSetup().PrinterLineOffset;
}

void SetupPrinter()
{
    Printer& p = printer();
    p.KillDoc();
    p.EndDoc();
    p.setTrackDefault(true);
    // Cancel keeps the printer, whatever another user of the dialog left in CancelError.
    Ignoring({Err::CancelSelected}, [] { CommonDialog1().setAction(cdlShowPrinter); });
    CheckPrinterDriver();
}

QString ActivePrinterCaption()
{
    return "Active Printer: " + printer().DeviceName();
}

void Fonts(const QString& action)
{
    Printer& p = printer();
    const QString what = action.left(1).toUpper();
    if (what == "S") {
        g_savedFont.size = p.FontSize();
        g_savedFont.name = p.FontName();
        g_savedFont.bold = p.FontBold();
        g_savedFont.underline = p.FontUnderline();
        g_savedFont.italic = p.FontItalic();
    } else if (what == "R") {
        p.setFontSize(g_savedFont.size);
        p.setFontName(g_savedFont.name);
        p.setFontBold(g_savedFont.bold);
        p.setFontUnderline(g_savedFont.underline);
        p.setFontItalic(g_savedFont.italic);
    } else {
        ReportUnexpectedError("Fonts", RtError(Err::InvalidProcedureCall));
    }
}

void ShowPrinterError()
{
    MsgBox("A printer error has occurred.\r\nMake sure the proper printer has been selected and that your "
           "printer is ready\r\n",
           vbExclamation | vbOKOnly);
}

void ShowPrinterError(const RtError& error)
{
    if (!isFileWriteError(error)) {
        ShowPrinterError();
        return;
    }
    const QString text = "The PDF file could not be written.\r\n" + error.description;
    MsgBox(text, vbExclamation | vbOKOnly);
    WriteLog(text);
}

PrinterStart InitPrinter(int orientation)
{
    PrinterStart start;
    try {
        Printer& p = printer();
        p.setOrientation(orientation);
        if (orientation == vbPRORPortrait) {
            p.setScaleHeight(15192);
            p.setScaleWidth(11520);
            start.page = {8.5f, 11};
        } else {
            p.setScaleHeight(11712);
            p.setScaleWidth(15264);
            start.page = LandscapePage;
        }
        p.setFontName("Courier New");
        p.setFontSize(12);
        // A line with one blank starts the page.
        p.Print(" ");
        p.setCurrentY(0);
        p.setCurrentX(0);
        CheckPrinterDriver();
    } catch (const RtError& e) {
        ShowPrinterError(e);
        start.answer = 9;
    }
    return start;
}

void SetPrintLine(float line)
{
    printer().setCurrentX(0);
    printer().setCurrentY(singleResult(line * TwipsPerTenth + printerSetup().PrinterLineOffset));
}

void SetPrintColumn(float column)
{
    printer().setCurrentX(singleResult(column * TwipsPerTenth));
}

} // namespace rolvek
