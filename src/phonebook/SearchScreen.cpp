/*
 * Runs a modal search dialog in which the user types a text and picks one of up to three options.
 * The static ask sets the captions, shows the dialog and collects the choice from the searchChosen
 * signal. An option click emits that signal and then closes and deletes the dialog, while Cancel
 * and Escape only hide it, so the typed text is still there at the next showing. m_handingBack
 * marks that such an ending is under way; the close and deactivation handlers check it, and
 * Form_Activate clears it for the next use.
 */
#include "phonebook/SearchScreen.h"

#include "ui_SearchScreen.h"

#include "data/SqlDialect.h"
#include "framework/ControlArray.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "platform/system/Pause.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/windows/WindowInUse.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStyle>

namespace rolvek {

namespace {

// The height matches the table in the constructor: the frame ends at 120 + 3015 = 3135 twips, and
// the status bar's 375 below it make 3510. Change them together.
const QSize WindowTwips(5040, 3510);
const QPoint ScreenPlaceTwips(3480, 1320);

// The index, 0 to 2, is shared by an option's button, its label and SearchRequest::option.
QToolButton* option(const QWidget* form, int i)
{
    return qobject_cast<QToolButton*>(control(form, "cmdOption", i));
}

QLabel* optionLabel(const QWidget* form, int i)
{
    return qobject_cast<QLabel*>(control(form, "SearchLabel", i));
}

} // namespace

SearchScreen::SearchScreen() : QWidget(nullptr, Qt::Dialog), m_ui(std::make_unique<Ui::SearchScreen>())
{
    m_ui->setupUi(this);
    setObjectName("SearchScreen");
    setProperty("HelpContextID", 1150);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(grey);
    QPalette blue = m_ui->fraSearch->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    for (QWidget* w : {static_cast<QWidget*>(m_ui->fraSearch), static_cast<QWidget*>(m_ui->Label1_0),
                       static_cast<QWidget*>(m_ui->SearchOptionLabel)})
        w->setPalette(blue);
    QPalette white = m_ui->Line1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_ui->Line1->setPalette(white);
    // The frame's contents are placed relative to the frame.
    placeControls(this, {
                            {"fraSearch", 0, 120, 5055, 3015},
                            {"Label1_0", 120, 360, 1455, 255},
                            {"SearchText", 1680, 360, 3135, 285},
                            {"SearchOptionLabel", 120, 720, 1455, 255},
                            {"cmdOption_0", 1680, 720, 495, 495},
                            {"cmdOption_1", 1680, 1200, 495, 495},
                            {"cmdOption_2", 1680, 1680, 495, 495},
                            {"SearchLabel_0", 2280, 840, 2655, 255},
                            {"SearchLabel_1", 2280, 1320, 2655, 255},
                            {"SearchLabel_2", 2280, 1800, 2655, 255},
                            {"Line1", 240, 2280, 4800, 15},
                            {"cmdReturn", 1680, 2400, 495, 495},
                            {"Label2", 2280, 2520, 2175, 255},
                            {"StatusBar1", 0, 3135, 5040, 375},
                        });
    setWindowSize(this, twipsToPixels(WindowTwips));
    // Has to follow placeControls, because it measures the frame and the rule as placed.
    endRuleInsideFrame();
    for (int i = 0; i < 3; ++i) {
        QToolButton* b = option(this, i);
        b->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        connect(b, &QToolButton::clicked, this, [this, i] { cmdOption_Click(short(i)); });
        // The filter follows the focus to keep the hint in the status bar current.
        b->installEventFilter(this);
    }
    m_ui->cmdReturn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_ui->cmdReturn->installEventFilter(this);
    connect(m_ui->cmdReturn, &QToolButton::clicked, this, &SearchScreen::cmdReturn_Click);
    m_ui->SearchText->installEventFilter(this);
    installEnterToTab(m_ui->SearchText);
    // Each opening activates it afresh: it is one of the program's windows, with no title of its own.
    setProgramWindow(this);
    onInUseAgain(this, [this] { Form_Activate(); });
    Form_Load();
}

// Defined here because the header only forward-declares Ui::SearchScreen, and the unique_ptr needs
// the complete type to delete it.
SearchScreen::~SearchScreen() = default;

// The rule stands as far from the frame's right border as from its left, so it never runs into it.
void SearchScreen::endRuleInsideFrame()
{
    QFrame* rule = m_ui->Line1;
    const QRect inside = clearOfCaption(m_ui->fraSearch);
    // With a frame 337 pixels wide and the rule at x = 16, the second bound is 337 - 1 - 16 = 320.
    // The rule is then 305 pixels long, with 16 free pixels on either side, unless the area inside
    // the border ends sooner.
    const int right = qMin(inside.right(), m_ui->fraSearch->width() - 1 - rule->x());
    rule->resize(right - rule->x() + 1, rule->height());
}

SearchScreen* SearchScreen::load()
{
    return LoadForm<SearchScreen>();
}

void SearchScreen::setOptionCaption(int i, const QString& caption)
{
    optionLabel(this, i)->setText(caption);
}

SearchRequest SearchScreen::ask(const QStringList& captions)
{
    SearchScreen* dialog = load();
    // All three captions are set before the showing, since Form_Activate reads them to decide
    // which rows appear. A list shorter than three gives empty captions for the rest, which also
    // clears those of an earlier call.
    for (int i = 0; i < 3; ++i)
        dialog->setOptionCaption(i, captions.value(i));
    // Stays at its defaults, an empty argument and option 0, when no option is clicked; that is
    // the answer for a cancelled search.
    SearchRequest chosen;
    // The dialog unloads itself on an option, so the choice is taken as it is made.
    const QMetaObject::Connection taking = connect(dialog, &SearchScreen::searchChosen, dialog,
                                                   [&chosen](const SearchRequest& request) { chosen = request; });
    // After this call the dialog may already be deleted, so the pointer must not be used again.
    // Disconnecting through the connection handle does not need it.
    ShowModal(dialog);
    // Cancel only hides the dialog; the next opening must not write into this call's answer.
    disconnect(taking);
    return chosen;
}

void SearchScreen::Form_Load()
{
    // The place is counted from the primary screen's corner, or from 0, 0 when there is no screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    move(origin + QPoint(twipsToPixels(ScreenPlaceTwips.x()), twipsToPixels(ScreenPlaceTwips.y())));
    SetStatusBar(this, QString());
    if (QLabel* panel = statusPanel(this, 1))
        panel->setMinimumWidth(twipsToPixels(5040));
}

void SearchScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A dialog that is already hidden has nothing to tidy up, so only the loss of activation while
    // visible counts.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        Form_Deactivate();
}

void SearchScreen::Form_Activate()
{
    // A dialog that Cancel hid still has the flag set; without this reset its close box would no
    // longer count as a cancel.
    m_handingBack = false;
    for (int i = 0; i < 3; ++i) {
        const bool shown = !optionLabel(this, i)->text().isEmpty();
        optionLabel(this, i)->setVisible(shown);
        option(this, i)->setVisible(shown);
    }
    m_ui->SearchText->setFocus();
}

void SearchScreen::Form_Deactivate()
{
    // When the dialog is ending by itself, the cursor is left to whoever takes over.
    if (m_handingBack)
        return;
    SetDefaultCursor();
}

bool SearchScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_ui->SearchText)
            SetStatusBar(this, "Enter search argument described under 'Search Option'");
        else if (watched == m_ui->cmdReturn)
            SetStatusBar(this, "Cancel Search");
        else
            SetStatusBar(this, "Locate the specified record");
    } else if (event->type() == QEvent::FocusOut && watched == m_ui->SearchText) {
        // Only the text box clears its hint on leaving; a button's hint stays until another
        // watched control gets the focus.
        SetStatusBar(this, QString());
    }
    return QWidget::eventFilter(watched, event);
}

void SearchScreen::cmdOption_Click(int index)
{
    DoEvents();
    // The whole text, apostrophes included: the search binds it as a value.
    const SearchRequest request{m_ui->SearchText->text(), short(index)};
    DoEvents();
    // Set before close, so that closeEvent does not treat the choice as a cancel.
    m_handingBack = true;
    // The signal goes out while the dialog still exists; ask stores the request before the closing
    // starts.
    Q_EMIT searchChosen(request);
    setAttribute(Qt::WA_DeleteOnClose);
    close();
}

void SearchScreen::cmdReturn_Click()
{
    // No signal is sent here, which is how ask comes to return its empty request.
    m_handingBack = true;
    hide();
}

void SearchScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels, as the dialog's Cancel button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdReturn_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchScreen::closeEvent(QCloseEvent* event)
{
    // The close box cancels the search, and then the dialog is unloaded.
    if (!m_handingBack && isVisible())
        cmdReturn_Click();
    // Qt looks at this attribute after the close event has been handled, so setting it here is
    // early enough.
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

} // namespace rolvek
