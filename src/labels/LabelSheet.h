#pragma once

#include "envelopes/BarCode.h"
#include "envelopes/FontSpec.h"
#include "labels/LabelStock.h"
#include "labels/LabelZip.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace rolvek {

// The return-address lines RLine(1) to RLine(4); index 0 is not used.
using ReturnLines = std::array<QString, 5>;
// The queued entries, in the order of the queue grid's rows below its heading.
using LabelQueue = QList<AddressLines>;

// Where place 1 to 10 of the sheet lies, in tenths of an inch from the top left of the page: two columns of
// five labels, place 1 top left, 2 top right, ... 10 bottom right.
struct SheetPlace
{
    float column = 0;  // left edge of the label
    float textRow = 0; // return block, rule and addressee
    float barRow = 0;  // bars
};
SheetPlace PlaceOffsets(int place);

// What one label carries: the return block, the "TO:" block, their fonts, and the entry's bars.
struct LabelContent
{
    ReturnLines returnLines;
    AddressLines entry;
    AddressFonts fonts;
    LabelZipCode code;
};

// Draws one label at a place: return block, rule, "TO:" block, and the bars of its BarCodeString when
// its UseLabelBarCode is set.
void PrintLabel(const LabelStock& stock, int place, const LabelContent& label);
void PrintBarCode(const LabelStock& stock, int place, const QString& bars);

// The sheet of ten labels in the printer: which places are used, the checks before a run, and the runs of
// "Print Label" and "Print Full Sheet". Labels are used from the bottom of the sheet up.
//
// The label window wires it so: its place buttons call ToggleUsedLabel and show what placeChanged tells;
// Add to List and Dup. Last ask rtnLabelRoom; ValidFieldsLabel does its own checks of the lists and then
// ConfirmLabelRun; the two print buttons call PrintLabels or PadFullSheet and PrintFullSheet with the
// queue, which the window shows again afterwards.
class LabelSheet
{
public:
    static constexpr int Places = 10;
    enum class PlaceState { Free, Assigned, Used };

    // What the window shows of the sheet.
    struct View
    {
        // A place's button shows its new state (index 0 to 9): Caption, and the used or free picture.
        std::function<void(int index)> placeChanged;
        // cmdAddList and cmdDuplicate are enabled or disabled.
        std::function<void(bool enabled)> entryButtonsEnabled;
    };

    explicit LabelSheet(View view = {});

    // Places by index 0 to 9 (place 1 to 10).
    PlaceState state(int index) const;
    QString Tag(int index) const; // "0" free, "1" assigned to the run being printed, "2" used
    QString Caption(int index) const;
    bool LabelUsed(int index) const;
    // Places whose used mark is clear.
    int freePlaces() const;
    // Counted at the last confirmed count question.
    int FreeLabels() const { return m_freeLabels; }
    int LabelCount() const { return m_labelCount; }

    // A click on a place: a used place becomes free, a free one used; place 1 is never marked used.
    void ToggleUsedLabel(int index);
    // Every place, or only those not marked used, becomes free.
    void ResetUsedLabels(bool all);
    // Whether one more entry may join a queue of the given length; no: the message, entry buttons disabled.
    bool rtnLabelRoom(int queued);

    // The checks of ValidFieldsLabel from the stock's row on: finds the chosen stock in the window's
    // recordset over Labels, asks the count question and takes the run's positions. False: nothing prints.
    bool ConfirmLabelRun(Recordset& labels, const QString& stockName, int queued);

    // "Print Label" after a confirmed count question (each run needs its own): prints the queue at the lowest free
    // places and asks whether the labels printed properly. True when they did: the queue is emptied and its places
    // used.
    bool PrintLabels(LabelQueue& queue, const ReturnLines& returnLines, const AddressFonts& fonts);
    // "Print Full Sheet": a queue of at most nine entries gets copies of the last entry up to the free
    // places; returns the number added.
    int PadFullSheet(LabelQueue& queue, const AddressLines& lastEntry) const;
    // As PrintLabels, but a sheet printed properly counts as used up: every place becomes free.
    bool PrintFullSheet(LabelQueue& queue, const ReturnLines& returnLines, const AddressFonts& fonts);

private:
    enum class RunKind { Label, FullSheet };

    bool printRun(LabelQueue& queue, const LabelContent& sender, RunKind kind);
    QList<int> assignPlaces(int count);
    bool drawRun(const LabelStock& stock, const LabelQueue& queue, LabelContent label, const QList<int>& places);
    void setState(int index, PlaceState state);
    void setAssigned(PlaceState to);
    void entryButtons(bool enabled);
    int countOf(PlaceState state) const;

    View m_view;
    std::array<PlaceState, Places> m_places{};
    std::optional<LabelStock> m_stock;
    int m_freeLabels = 0;
    int m_labelCount = 0;
};

// "Setup Printer": the printer dialog; the printer chosen becomes the one labels print on. Returns the
// caption of Current_Printer.
QString SetupLabelPrinter();

} // namespace rolvek
