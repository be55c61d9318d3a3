#include "labels/LabelSheet.h"

#include "common/RunLog.h"
#include "common/Trap.h"
#include "envelopes/FontSpec.h"
#include "envelopes/PrintRoutines.h"
#include "labels/LabelZip.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/RtError.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rolvek {

namespace {

constexpr float RightColumn = 41.5f;
constexpr float RowPitch = 20;
constexpr float TextRowOffset = 0.5f;
// The rule runs 3.6 inches; its rows are 143 twips, not the 144 of a print line.
constexpr double RuleLength = 5184;
constexpr double RuleTwipsPerTenth = 143;
constexpr double TwipsPerTenth = 144;
// A one-point rule whatever the printer's resolution.
constexpr double RulePoints = 1;
constexpr float ToColumnOffset = 7;
constexpr float ToColumnMinimum = 5;
constexpr int ReturnLineCount = 4;
constexpr int AddressLineCount = 5;
constexpr int LargestQueueToPad = 9;

int rulePixels()
{
    return std::max(1, int(std::lround(RulePoints * printer().resolution() / 72.0)));
}

void printReturnBlock(const LabelStock& stock, const SheetPlace& at, const LabelContent& label)
{
    const ReturnLines& lines = label.returnLines;
    Printer& p = printer();
    p.setFontName("Arial");
    p.setFontSize(12);
    p.setFontBold(true);
    p.setFontItalic(label.fonts.RAddrFont.Italic);
    SetPrintLine(stock.RAddrRow + at.textRow);
    SetPrintColumn(stock.RAddrCol + at.column);
    p.Print(lines[1]);
    p.setFontSize(10);
    p.setFontBold(false);
    for (int i = 2; i <= ReturnLineCount; ++i) {
        SetPrintColumn(stock.RAddrCol + at.column);
        p.Print(lines[i]);
    }
}

void printRule(const LabelStock& stock, const SheetPlace& at)
{
    const double c = at.column;
    const double r = at.textRow;
    const double y = (stock.AddrRow + r) * RuleTwipsPerTenth + printerSetup().PrinterLineOffset + r;
    const double x1 = (stock.RAddrCol + c) * TwipsPerTenth + c;
    Printer& p = printer();
    p.setDrawWidth(rulePixels());
    p.Line(x1, y, x1 + RuleLength + c, y);
}

// Only what differs is set; a record without a font keeps the printer's.
void useAddresseeFont(const FontSpec& font)
{
    Printer& p = printer();
    if (!font.Name.isEmpty() && font.Name != p.FontName())
        p.setFontName(font.Name);
    if (font.Size > 0 && font.Size != p.FontSize())
        p.setFontSize(font.Size);
    if (font.Bold != p.FontBold())
        p.setFontBold(font.Bold);
    if (font.Italic != p.FontItalic())
        p.setFontItalic(font.Italic);
}

void printAddressee(const LabelStock& stock, const SheetPlace& at, const LabelContent& label)
{
    const AddressLines& entry = label.entry;
    Printer& p = printer();
    useAddresseeFont(label.fonts.AddrFont);
    const float column = stock.AddrCol + at.column;
    SetPrintLine(stock.AddrRow + at.textRow);
    if (column > ToColumnMinimum)
        SetPrintColumn(column - ToColumnOffset);
    p.Print("TO:", PrintAdvance::SameLine);
    for (int i = 1; i <= AddressLineCount; ++i) {
        SetPrintColumn(column);
        p.Print(entry[i]);
    }
}

// The box's answer.
int showMessage(const QString& text, int flags)
{
    return MsgBox(text, flags);
}

QString countQuestion(int labels)
{
    return "If there are blank labels on your label stock, "
           "be sure to feed the end of the sheet with the missing labels LAST.\r\n\r\n"
           "You are about to print " +
           QString::number(labels) + " Labels\r\nDo you wish to continue?";
}

} // namespace

SheetPlace PlaceOffsets(int place)
{
    const int row = (place - 1) / 2;
    SheetPlace at;
    at.column = place % 2 == 0 ? RightColumn : 0;
    at.barRow = row * RowPitch;
    at.textRow = at.barRow + TextRowOffset;
    return at;
}

void PrintLabel(const LabelStock& stock, int place, const LabelContent& label)
{
    const SheetPlace at = PlaceOffsets(place);
    printReturnBlock(stock, at, label);
    printRule(stock, at);
    printAddressee(stock, at, label);
    if (label.code.UseLabelBarCode)
        PrintBarCode(stock, place, label.code.BarCodeString);
}

void PrintBarCode(const LabelStock& stock, int place, const QString& bars)
{
    const SheetPlace at = PlaceOffsets(place);
    DrawPostnetBars(bars, stock.BarCodeRow + at.barRow, stock.BarCodeCol + at.column);
}

LabelSheet::LabelSheet(View view) : m_view(std::move(view))
{
    m_places.fill(PlaceState::Free);
}

LabelSheet::PlaceState LabelSheet::state(int index) const
{
    return m_places.at(index);
}

QString LabelSheet::Tag(int index) const
{
    switch (state(index)) {
    case PlaceState::Assigned:
        return "1";
    case PlaceState::Used:
        return "2";
    default:
        return "0";
    }
}

QString LabelSheet::Caption(int index) const
{
    return LabelUsed(index) ? QString(5, QChar('0' + index)) : QString();
}

bool LabelSheet::LabelUsed(int index) const
{
    return state(index) == PlaceState::Used;
}

int LabelSheet::freePlaces() const
{
    return Places - countOf(PlaceState::Used);
}

int LabelSheet::countOf(PlaceState wanted) const
{
    return int(std::count(m_places.begin(), m_places.end(), wanted));
}

void LabelSheet::setState(int index, PlaceState to)
{
    m_places.at(index) = to;
    if (m_view.placeChanged)
        m_view.placeChanged(index);
}

void LabelSheet::setAssigned(PlaceState to)
{
    for (int i = 0; i < Places; ++i)
        if (m_places[i] == PlaceState::Assigned)
            setState(i, to);
}

void LabelSheet::entryButtons(bool enabled)
{
    if (m_view.entryButtonsEnabled)
        m_view.entryButtonsEnabled(enabled);
}

void LabelSheet::ToggleUsedLabel(int index)
{
    if (LabelUsed(index)) {
        setState(index, PlaceState::Free);
        return;
    }
    if (index == 0) {
        showMessage("Used Labels must be marked beginning at the bottom of the page\r\n"
                    "Marking this label indicates that there are no labels to print!\r\n"
                    "Please mark the used labels correctly, or use a new sheet of labels.",
                    vbExclamation | vbOKOnly);
        return;
    }
    setState(index, PlaceState::Used);
}

void LabelSheet::ResetUsedLabels(bool all)
{
    for (int i = 0; i < Places; ++i)
        if (all || !LabelUsed(i))
            setState(i, PlaceState::Free);
}

bool LabelSheet::rtnLabelRoom(int queued)
{
    if (queued < freePlaces())
        return true;
    entryButtons(false);
    QApplication::beep();
    showMessage("The limit of " + QString::number(Places) +
                    " labels per page has been reached.\r\nPlease print the stored labels before continuing",
                vbExclamation | vbOKOnly);
    return false;
}

bool LabelSheet::ConfirmLabelRun(Recordset& labels, const QString& stockName, int queued)
{
    bool go = false;
    Trap("frmLabels:ValidFieldsLabel", [&] {
        const std::optional<LabelStock> stock = FindLabelStock(labels, stockName);
        if (!stock) {
            showMessage("The Label Stock \"" + stockName + "\" could not be found.\r\nNothing has been printed.",
                        vbExclamation | vbOKOnly);
            return;
        }
        if (!stock->EmptyPositions.isEmpty()) {
            showMessage("The Label Stock \"" + stockName + "\" has no print position in " +
                            stock->EmptyPositions.join(", ") + ".\r\nNothing has been printed.",
                        vbExclamation | vbOKOnly);
            return;
        }
        m_labelCount = queued;
        if (showMessage(countQuestion(queued), vbQuestion | vbYesNo) != vbYes) {
            ResetUsedLabels(false);
            return;
        }
        printer().setOrientation(vbPRORPortrait);
        m_freeLabels = freePlaces();
        m_stock = stock;
        go = true;
    });
    return go;
}

bool LabelSheet::PrintLabels(LabelQueue& queue, const ReturnLines& returnLines, const AddressFonts& fonts)
{
    return printRun(queue, {returnLines, {}, fonts, {}}, RunKind::Label);
}

int LabelSheet::PadFullSheet(LabelQueue& queue, const AddressLines& lastEntry) const
{
    if (queue.size() > LargestQueueToPad)
        return 0;
    const int copies = std::max(0, freePlaces() - int(queue.size()));
    for (int i = 0; i < copies; ++i)
        queue.append(lastEntry);
    return copies;
}

bool LabelSheet::PrintFullSheet(LabelQueue& queue, const ReturnLines& returnLines, const AddressFonts& fonts)
{
    return printRun(queue, {returnLines, {}, fonts, {}}, RunKind::FullSheet);
}

QList<int> LabelSheet::assignPlaces(int count)
{
    QList<int> places;
    for (int r = 0; r < count; ++r) {
        int index = Places - 1;
        while (m_places[index] != PlaceState::Free)
            --index;
        setState(index, PlaceState::Assigned);
        places << index + 1;
    }
    return places;
}

// The sender's return block and fonts go on every label of the run.
bool LabelSheet::printRun(LabelQueue& queue, const LabelContent& sender, RunKind kind)
{
    // Each run needs its own confirmed count question.
    const std::optional<LabelStock> stock = std::exchange(m_stock, std::nullopt);
    if (!stock)
        return false;
    // A queue that outgrew the free places (marked used after it was queued) would print off the
    // sheet or over its own labels.
    const int free = countOf(PlaceState::Free);
    if (queue.size() > free) {
        showMessage("There are " + QString::number(queue.size()) + " labels to print, but only " +
                        QString::number(free) +
                        " free labels on the sheet.\r\nPlease mark the used labels correctly, or print the "
                        "stored labels on a new sheet of labels.",
                    vbExclamation | vbOKOnly);
        return false;
    }
    const QList<int> places = assignPlaces(int(queue.size()));
    if (!drawRun(*stock, queue, sender, places)) {
        setAssigned(PlaceState::Free);
        return false;
    }
    if (showMessage("Did the labels print properly?", vbQuestion | vbYesNo) != vbYes) {
        setAssigned(PlaceState::Free);
        return false;
    }
    queue.clear();
    entryButtons(true);
    if (kind == RunKind::FullSheet)
        ResetUsedLabels(true);
    else
        setAssigned(PlaceState::Used);
    return true;
}

bool LabelSheet::drawRun(const LabelStock& stock, const LabelQueue& queue, LabelContent label, const QList<int>& places)
{
    Printer& p = printer();
    try {
        // The stock's places are on the sheet, whatever border the printer leaves.
        const PaperOrigin paper;
        p.setScaleMode(vbTwips);
        for (qsizetype r = 0; r < queue.size(); ++r) {
            label.entry = queue[r];
            label.code = rtnZipBarCode(queue[r], &stock);
            PrintLabel(stock, places[r], label);
        }
        p.EndDoc();
        return true;
    } catch (const RtError& e) {
        p.KillDoc();
        WriteLog("Label printing failed: " + e.description);
        ShowPrinterError(e);
        return false;
    }
}

QString SetupLabelPrinter()
{
    Trap("cmdSetupPrinter", [] { SetupPrinter(); });
    return ActivePrinterCaption();
}

} // namespace rolvek
