/*
 * Runs the font dialog on a FontSpec: the record fills the dialog, and an accepted choice goes
 * back to both the record and the caller.
 */
#include "envelopes/FontChoice.h"

#include "platform/dialogs/CommonDialog.h"
#include "platform/RtError.h"

namespace rolvek {

std::optional<FontSpec> ChooseFont(FontSpec& record)
{
    CommonDialog& dlg = CommonDialog1();
    // Makes Cancel raise an error; without it a cancelled dialog would pass for a choice.
    dlg.CancelError = true;
    if (record.Name.isEmpty()) {
        record.Name = dlg.FontName;
        record.Size = float(dlg.FontSize);
        record.Bold = dlg.FontBold;
        record.Italic = dlg.FontItalic;
    }
    dlg.FontName = record.Name;
    dlg.FontSize = record.Size;
    dlg.FontBold = record.Bold;
    dlg.FontItalic = record.Italic;
    dlg.Flags = cdlCFPrinterFonts;
    try {
        dlg.setAction(cdlShowFont);
    } catch (const RtError&) {
        return std::nullopt; // Cancel keeps the font as it was
    }
    FontSpec ChosenFont;
    ChosenFont.Name = dlg.FontName;
    ChosenFont.Size = float(dlg.FontSize);
    ChosenFont.Bold = dlg.FontBold;
    ChosenFont.Italic = dlg.FontItalic;
    // Copied one by one, so that Underline, Strikethrough and Spare keep the record's own values.
    record.Name = ChosenFont.Name;
    record.Size = ChosenFont.Size;
    record.Bold = ChosenFont.Bold;
    record.Italic = ChosenFont.Italic;
    return ChosenFont;
}

} // namespace rolvek
