/*
 * Walks the widgets of a window, compares the space each text needs in its widget's font with the
 * space that style and geometry leave it, and gathers a sentence for each shortfall. textFitFaults
 * picks one check for a widget by its type, while frameCaptionFaults runs a separate check on
 * captioned group boxes; the checks share only the list they append to. Sizes are read as they
 * stand, so the window has to be laid out first. Headings and grids also ask isVisible, so they
 * are measured only in a window that is really shown.
 */
#include "TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace rolvek::test {

namespace {

// A designed text box loses two pixels to its border on each side.
constexpr int DesignedBorder = 2;
// A button's text that touches its frame reads as clipped: a pixel stays clear on each side.
constexpr int ButtonClearance = 1;

// Names a control in a report by class and object name, as in "QLabel lblCity".
QString where(const QWidget* w)
{
    return w->metaObject()->className() + QString(" ") + w->objectName();
}

// The widest line of a text as the widget's font draws it, without the "&" of a mnemonic.
int textWidth(const QWidget* w, QString text, bool mnemonic)
{
    // The character after "&" is kept whatever it is, so "&Save" becomes "Save" and "A && B"
    // becomes "A & B".
    if (mnemonic)
        text.replace(QRegularExpression("&(.)"), "\\1");
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = qMax(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

// Builds the sentence shared by the width checks, such as: QLabel lblCity: "City" is 52 px wide in
// 40 px.
QString tooWide(const QWidget* w, const QString& text, int width, int room)
{
    return QString("%1: \"%2\" is %3 px wide in %4 px").arg(where(w), text).arg(width).arg(room);
}

void checkLabel(const QLabel* label, QStringList& faults)
{
    // Rich text is passed over because plain font metrics would measure its tags as letters.
    if (label->text().isEmpty() || Qt::mightBeRichText(label->text()))
        return;
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    // A wrapped label is judged by height alone. heightForWidth already counts the label's margins
    // and frame, so it is compared with the full height and not with the room worked out above.
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            faults << QString("%1: \"%2\" needs %3 px of height in %4 px")
                          .arg(where(label), label->text())
                          .arg(needed)
                          .arg(label->height());
        return;
    }
    // QLabel treats "&" as a mnemonic only when it has a buddy; without one the sign is drawn and
    // has to be counted.
    const int width = textWidth(label, label->text(), label->buddy() != nullptr);
    if (width > room.width())
        faults << tooWide(label, label->text(), width, room.width());
}

// Asks the style for the rectangle it leaves to the button's contents and compares the text with
// its width. Only push buttons, check boxes and option buttons have such a rectangle here; other
// kinds are left alone.
void checkButton(const QAbstractButton* button, QStringList& faults)
{
    if (button->text().isEmpty())
        return;
    // The option is filled by hand because a button's own initStyleOption is protected, so
    // whatever affects the contents rectangle has to be set here.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        // A style may set space aside for the default button's indicator, which narrows the
        // contents.
        if (push->autoDefault() || push->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
    } else if (qobject_cast<const QCheckBox*>(button)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        contents = QStyle::SE_RadioButtonContents;
    } else {
        return;
    }
    int room = button->style()->subElementRect(contents, &option, button).width();
    if (contents == QStyle::SE_PushButtonContents)
        room -= 2 * ButtonClearance;
    // The icon and a gap of 4 px share the row with the text. A push button with contents 80 px
    // wide and a 16 px icon leaves 80 - 2 - 16 - 4 = 58 px.
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    const int width = textWidth(button, button->text(), true);
    if (width > room)
        faults << tooWide(button, button->text(), width, room);
}

// A picture button's frame keeps this much clear on each side (the framework's PictureButton).
constexpr int PictureButtonMargin = 3;

// Tells whether a missing picture is a fault. The styles not listed, such as text only, count only
// for the framework's class, which inherits() finds by name without its header.
bool isPictureButton(const QToolButton* button)
{
    switch (button->toolButtonStyle()) {
    case Qt::ToolButtonTextUnderIcon:
    case Qt::ToolButtonTextBesideIcon:
        return true;
    case Qt::ToolButtonIconOnly:
        return button->text().isEmpty() || !button->icon().isNull(); // a text alone shows in its place
    default:
        return button->inherits("rolvek::PictureButton");
    }
}

// A picture button shows its picture, and its caption whole: wrapped under the picture for the
// framework's picture button, on one line for the toolkit's own.
void checkToolButton(const QToolButton* button, QStringList& faults)
{
    // A tool bar sizes the buttons it holds from their own size hints, so only buttons placed
    // elsewhere are measured.
    if (qobject_cast<const QToolBar*>(button->parent()))
        return;
    if (isPictureButton(button) && button->icon().pixmap(button->iconSize()).isNull())
        faults << QString("%1: shows no picture").arg(where(button));
    const QString text = button->text();
    // A command's picture alone says little: a tooltip names it.
    if (button->inherits("rolvek::PictureButton") && text.isEmpty() && button->toolTip().isEmpty())
        faults << QString("%1: a picture without a caption or a tooltip").arg(where(button));
    // With only an icon showing, the text is not drawn and needs no room.
    if (text.isEmpty() || (button->toolButtonStyle() == Qt::ToolButtonIconOnly && !button->icon().isNull()))
        return;
    const QFontMetrics metrics = button->fontMetrics();
    if (!button->inherits("rolvek::PictureButton")) {
        // A button 60 px wide leaves 60 - 2 * 3 = 54 px.
        const int room = button->width() - 2 * PictureButtonMargin;
        const int width = textWidth(button, text, true);
        if (width > room)
            faults << tooWide(button, text, width, room);
        return;
    }
    const QRect area =
        button->rect().adjusted(PictureButtonMargin, PictureButtonMargin, -PictureButtonMargin, -PictureButtonMargin);
    // Wrapping breaks between words, so a single word wider than the area is cut however many
    // lines there are. Each such word gets its own entry.
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > area.width())
            faults << tooWide(button, word, metrics.horizontalAdvance(word), area.width());
    }
    const int room = area.height() - button->iconSize().height();
    // The rectangle is made far taller than a caption, so that only its width limits the text and
    // the result is the wrapped height. A button of 60x50 with a 24 px picture has an area of
    // 54x44 and leaves 20 px: one line of 15 px fits, two lines of 30 px do not.
    const int needed = metrics.boundingRect(QRect(0, 0, area.width(), 10000), Qt::TextWordWrap, text).height();
    if (needed > room)
        faults << QString("%1: \"%2\" needs %3 px of height under its picture in %4 px")
                      .arg(where(button), text)
                      .arg(needed)
                      .arg(room);
}

// A list's or grid's headings show whole in their sections, and the visible sections in the view.
void checkHeadings(const QHeaderView* header, QStringList& faults)
{
    if (!header->isVisible() || !header->model())
        return;
    const QAbstractItemModel* model = header->model();
    const int count = header->orientation() == Qt::Horizontal ? model->columnCount() : model->rowCount();
    // A section keeps a few pixels either side of its text, as the style draws it.
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Hidden sections and those of zero width show no heading, so they cannot cut one.
    for (int i = 0; i < count; ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
            continue;
        const QString text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const int width = header->fontMetrics().horizontalAdvance(text);
        // A row heading runs across the header, so its room is the header's width; its section
        // size is the row's height and says nothing about the text.
        const int room =
            header->orientation() == Qt::Horizontal ? header->sectionSize(i) - margin : header->width() - margin;
        if (width > room)
            faults << QString("%1: heading \"%2\" is %3 px wide in %4 px")
                          .arg(where(header->parentWidget()), text)
                          .arg(width)
                          .arg(room);
    }
}

// A grid shows its headed columns whole and its rows as tall as their text: no scroll bar for empty
// columns alone, no heading past the view's edge, no cell text cut, and every row its height holds.
constexpr int RowPadding = 4;

// Works in two passes: the columns are checked for headings and for the last one with content,
// then the rows for cut cells and for how many stand whole. Positions are taken in the viewport,
// so the result depends on how far the grid is scrolled.
void checkGrid(const QTableView* grid, QStringList& faults)
{
    const QAbstractItemModel* model = grid->model();
    const QHeaderView* header = grid->horizontalHeader();
    if (!model || !grid->isVisible())
        return;
    const int viewWidth = grid->viewport()->width();
    // Stays -1 when no column has a heading or a cell text.
    int lastFilled = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const bool headed = !model->headerData(c, Qt::Horizontal).toString().isEmpty();
        bool filled = headed && header->isVisible();
        // With the header hidden a heading alone does not fill a column, so the cells decide; the
        // search stops at the first that is not blank.
        for (int r = 0; r < model->rowCount() && !filled; ++r)
            filled = !model->index(r, c).data().toString().trimmed().isEmpty();
        if (filled)
            lastFilled = c;
        // Only a column that the right edge cuts through is reported. In a view 300 px wide, a
        // column 80 px wide starting at 250 ends at 330 and is a fault, while one starting at 310
        // lies wholly outside and is left to scrolling.
        if (headed && header->isVisible() && header->sectionViewportPosition(c) + header->sectionSize(c) > viewWidth &&
            header->sectionViewportPosition(c) < viewWidth)
            faults << QString("%1: column %2 runs past the view's edge").arg(where(grid)).arg(c + 1);
    }
    // sectionPosition counts from the header's start whatever the scrolling. Filled columns ending
    // at 280 in a view of 300 px need no scroll bar, so one that shows is there for empty columns;
    // ending at 340, it is justified.
    if (grid->horizontalScrollBar()->isVisible() &&
        (lastFilled < 0 || header->sectionPosition(lastFilled) + header->sectionSize(lastFilled) <= viewWidth))
        faults << QString("%1: a horizontal scroll bar for empty columns").arg(where(grid));
    // Qt's item delegates keep the focus frame margin and one more pixel on each side of a cell's
    // text: a margin of 2 gives 2 * 2 + 2 = 6 px.
    const int margin = 2 * grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 2;
    int shown = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (grid->isRowHidden(r))
            continue;
        const int top = grid->rowViewportPosition(r);
        // A row cut at the top or bottom does not count as shown, and its cells are not measured.
        if (top < 0 || top + grid->rowHeight(r) > grid->viewport()->height())
            continue;
        ++shown;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString text = model->index(r, c).data().toString();
            const int width = grid->fontMetrics().horizontalAdvance(text);
            if (!grid->isColumnHidden(c) && !text.isEmpty() && width > grid->columnWidth(c) - margin)
                faults << QString("%1: cell \"%2\" is %3 px wide in %4 px")
                              .arg(where(grid), text)
                              .arg(width)
                              .arg(grid->columnWidth(c) - margin);
        }
    }
    int rows = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        rows += grid->isRowHidden(r) ? 0 : 1;
    // In a viewport 200 px high with a line spacing of 15, this is 200 / 19 = 10. Of 25 rows 10
    // must then stand whole, of 4 rows all 4; rows set taller than 19 px can fall short and are
    // reported.
    const int holds = grid->viewport()->height() / (grid->fontMetrics().lineSpacing() + RowPadding);
    if (shown < qMin(rows, holds))
        faults << QString("%1: shows %2 rows whole of the %3 its height holds")
                      .arg(where(grid))
                      .arg(shown)
                      .arg(qMin(rows, holds));
}

// Compares the whole lines that the outer height promises with those that the viewport holds, so a
// thicker frame or a horizontal scroll bar shows up. With a height of 64 and lines of 15, (64 - 4)
// / 15 = 4 are designed; a viewport of 62 with a document margin of 4 holds 54 / 15 = 3, which is
// a fault.
void checkTextBox(const QAbstractScrollArea* box, const QTextDocument* document, QStringList& faults)
{
    const int line = box->fontMetrics().lineSpacing();
    const int designed = (box->height() - 2 * DesignedBorder) / line;
    const int shown = int(box->viewport()->height() - 2 * document->documentMargin()) / line;
    if (shown < designed)
        faults << QString("%1: shows %2 lines of the %3 its height holds").arg(where(box)).arg(shown).arg(designed);
}

// What a captioned frame holds stands below its caption and inside its border, a pixel clear.
void checkFrame(const QGroupBox* frame, QStringList& faults)
{
    if (frame->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    // The style can leave room for the caption only when the option carries its text.
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect inside = frame->style()
                             ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, frame)
                             .adjusted(1, 1, -1, -1);
    // Only direct children have their geometry in the frame's own coordinates; a deeper control's
    // position counts from its own parent.
    for (const QWidget* control : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Contents at 2,18 of 196x80 shrink to 3,19 of 194x78, so a control at 3,18 is reported.
        // Visibility is asked relative to the frame, which also works in a window not shown.
        if (control->isVisibleTo(frame) && !inside.contains(control->geometry()))
            faults << QString("%1: %2 at %3,%4 %5x%6 outside the frame's %7,%8 %9x%10")
                          .arg(where(frame), control->objectName())
                          .arg(control->x())
                          .arg(control->y())
                          .arg(control->width())
                          .arg(control->height())
                          .arg(inside.x())
                          .arg(inside.y())
                          .arg(inside.width())
                          .arg(inside.height());
    }
}

} // namespace

// The search goes through all levels below the window but does not judge the window itself.
QStringList textFitFaults(const QWidget* window)
{
    QStringList faults;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        // The status text's panel keeps its width beside the lock, date and time panels: a longer
        // text is cut there by design.
        if (qobject_cast<const QStatusBar*>(w->parentWidget()) && w->objectName() == "Panel1")
            continue;
        // The first type that fits decides. QToolButton has to come before QAbstractButton, its
        // base class: checkButton would take it and return without measuring. A widget with no
        // branch here, such as a line edit, is not checked.
        if (const auto* label = qobject_cast<const QLabel*>(w))
            checkLabel(label, faults);
        else if (const auto* header = qobject_cast<const QHeaderView*>(w))
            checkHeadings(header, faults);
        else if (const auto* tool = qobject_cast<const QToolButton*>(w))
            checkToolButton(tool, faults);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            checkButton(button, faults);
        else if (const auto* grid = qobject_cast<const QTableView*>(w))
            checkGrid(grid, faults);
        else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            checkTextBox(plain, plain->document(), faults);
        else if (const auto* rich = qobject_cast<const QTextEdit*>(w))
            checkTextBox(rich, rich->document(), faults);
    }
    return faults;
}

// Nested frames are found too, and each is judged against its own children.
QStringList frameCaptionFaults(const QWidget* window)
{
    QStringList faults;
    for (const QGroupBox* frame : window->findChildren<QGroupBox*>())
        if (frame->isVisibleTo(window))
            checkFrame(frame, faults);
    return faults;
}

} // namespace rolvek::test
