#include "reports/frmReports.h"

#include "ui_frmReports.h"

#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "common/Trap.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/ControlArray.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/windows/WindowInUse.h"
#include "platform/db/Recordset.h"
#include "reports/modPrintReports.h"
#include "reports/modReports.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

namespace rolvek {

namespace {

constexpr int HelpContextReports = 1900;
constexpr int WidthTwips = 6720;
constexpr int ListHeightTwips = 2655;
constexpr int CalendarHeightTwips = 6450;
const QDate InitialCalendarDay(2002, 11, 22);

// The toolbar's buttons: key, menu entry, icon-store picture and tooltip, with separators between.
struct ToolbarButtonSpec
{
    const char* key;
    const char* menu;
    int picture;
    const char* tip;
};
constexpr ToolbarButtonSpec ToolbarButtons[] = {{"print", "mnuPrint", 4, "Print Report"},
                                                {"view", "mnuView", 5, "View Report"},
                                                {"pdf", "mnuPDF", 22, "Create PDF File"},
                                                {"text", "mnuText", 23, "Create Text File"},
                                                {"return", "mnuReturn", 12, "Return"}};

QIcon iconStorePicture(int index)
{
    const auto* picture = qobject_cast<QLabel*>(control(iconStore(), "imgPicture", index));
    if (!picture)
        throw RtError(Err::PropertyNotSupported);
    return storedPicture(picture);
}

bool yes(const Recordset& rs, const QString& column)
{
    return !rs.isNull(column) && rs.fieldBool(column);
}

} // namespace

frmReports::frmReports() : QMainWindow(nullptr), m_ui(std::make_unique<Ui::frmReports>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    setProperty("HelpContextID", HelpContextReports);
    // Back from a report's preview, or shown again for another caller, it lists that caller's reports.
    onInUseAgain(this, [this] { Form_Activate(); });
    m_ui->cboReportNames->setProperty("HelpContextID", HelpContextReports + 1);
    m_ui->calStartDate->setProperty("HelpContextID", HelpContextReports + 2);
    m_ui->calEndDate->setProperty("HelpContextID", HelpContextReports + 2);
    for (QAction* separator : {m_ui->mnuD1, m_ui->mnuD30, m_ui->mnuD31})
        separator->setSeparator(true);
    for (QCalendarWidget* calendar : {m_ui->calStartDate, m_ui->calEndDate}) {
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        calendar->setFirstDayOfWeek(Qt::Sunday);
        setCalendar(calendar, InitialCalendarDay);
        calendar->setVisible(false);
    }
    m_ui->fraDateRange->setVisible(false);
    placeControls();
    connectHandlers();
    installComboKeyPress(m_ui->cboReportNames);
}

frmReports::~frmReports() = default;

frmReports* frmReports::loaded()
{
    return formSlot<frmReports>();
}

void frmReports::placeControls()
{
    // The frames' tops count from below the toolbar, their controls' from the frame.
    rolvek::placeControls(this, {
                                    {"fraReportSelection", 120, 60, 6360, 900},
                                    {"Label1", 120, 390, 1290, 255},
                                    {"cboReportNames", 1440, 330, 4740, 315},
                                    {"fraDateRange", 120, 1080, 6360, 3420},
                                    {"lblStartDate", 120, 300, 3000, 255},
                                    {"calStartDate", 120, 600, 3000, 2700},
                                    {"lblEndDate", 3240, 300, 3000, 255},
                                    {"calEndDate", 3240, 600, 3000, 2700},
                                });
    setHeightTwips(ListHeightTwips);
}

void frmReports::setHeightTwips(int height)
{
    setWindowSize(this, twipsToPixels(QSize(WidthTwips, height)));
}

void frmReports::connectHandlers()
{
    connect(m_ui->mnuPrint, &QAction::triggered, this, &frmReports::mnuPrint_Click);
    connect(m_ui->mnuView, &QAction::triggered, this, &frmReports::mnuView_Click);
    connect(m_ui->mnuPDF, &QAction::triggered, this, &frmReports::mnuPDF_Click);
    connect(m_ui->mnuText, &QAction::triggered, this, &frmReports::mnuText_Click);
    connect(m_ui->mnuReturn, &QAction::triggered, this, &frmReports::mnuReturn_Click);
    connect(m_ui->mnuContents, &QAction::triggered, this, [] { rtnHelpContents(QString()); });
    connect(m_ui->mnuWeb1, &QAction::triggered, this, [this] { ShellOpenFile(settings().Web1URL, this); });
    connect(m_ui->mnuWeb2, &QAction::triggered, this, [this] { ShellOpenFile(settings().Web2URL, this); });
    connect(m_ui->mnuAbout, &QAction::triggered, this, [this] { ShowAboutBox(this); });
    // A pick runs Click, also a pick of the entry already chosen.
    connect(m_ui->cboReportNames, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        // The user's pick also reports itself as activated, right after this: one Click for both.
        m_indexJustChanged = true;
        QTimer::singleShot(0, this, [this] { m_indexJustChanged = false; });
        cboReportNames_Click();
    });
    connect(m_ui->cboReportNames, &QComboBox::activated, this, [this] {
        if (!std::exchange(m_indexJustChanged, false))
            cboReportNames_Click();
    });
    const struct
    {
        QWidget* control;
        const char* hint;
    } hints[] = {{m_ui->cboReportNames, "Select a Report Name"},
                 {m_ui->calStartDate, "Select a Report Start Date"},
                 {m_ui->calEndDate, "Select a Report Ending Date"}};
    // A calendar takes the focus in the day table inside it: each part gives the calendar's hint.
    for (const auto& h : hints) {
        QList<QWidget*> parts = h.control->findChildren<QWidget*>();
        parts << h.control;
        for (QWidget* part : parts) {
            part->setProperty("rolvekFocusHint", QString(h.hint));
            part->installEventFilter(this);
        }
    }
}

bool frmReports::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && !m_outputRunning) {
        const QString hint = watched->property("rolvekFocusHint").toString();
        if (!hint.isEmpty())
            SetStatusBar(this, hint);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmReports::SetToolbars()
{
    Trap("SetToolbars", {Err::PropertyNotSupported}, [&] {
        QToolBar* toolbar = m_ui->Toolbar1;
        toolbar->setIconSize(QSize(32, 32));
        toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolbar->addSeparator();
        toolbar->addSeparator();
        for (const ToolbarButtonSpec& b : ToolbarButtons) {
            if (QString(b.key) == "return")
                toolbar->addSeparator();
            // The button and its menu entry are one command: they show, hide and switch together.
            auto* action = findChild<QAction*>(b.menu);
            action->setIcon(iconStorePicture(b.picture));
            action->setToolTip(b.tip);
            action->setWhatsThis(b.tip);
            action->setVisible(true);
            toolbar->addAction(action);
            if (QWidget* w = toolbar->widgetForAction(action))
                w->setObjectName(b.key);
        }
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
    });
}

bool frmReports::Form_Load()
{
    QPointer<frmReports> self(this);
    bool listed = false;
    Trap("frmReports:Form_Load", [&] {
        SetWaitCursor();
        SetupFormFrame(this, program().ProgramTitle + " - Report Menu", 0);
        setWindowTitle(MsgTitle(this));
        SetToolbars();
        setCommandsEnabled(false, false);
        m_ui->mnuPDF->setVisible(settings().offersPdf());
        m_ui->mnuText->setVisible(settings().offersTextFile());
        HasUserLevelColumn = true;
        if (Ignoring({Err::ColumnNotFound}, [] {
                ControlDb.OpenRecordset("SELECT UserLevel FROM Reports", CursorType::Keyset, LockType::ReadOnly)
                    .Close();
            }))
            HasUserLevelColumn = false;
        Recordset max = ControlDb.OpenRecordset("SELECT MAX(ReportNumber) AS MaxReportNumber FROM Reports",
                                                CursorType::Keyset, LockType::ReadOnly);
        if (!max.atEOF() && !max.isNull("MaxReportNumber"))
            ReportDateInfo.assign(std::size_t(std::max(0, max.fieldInt("MaxReportNumber")) + 1), {0, 0});
        max.Close();
        listed = LoadReportList();
        SetDefaultCursor();
    });
    return self && listed && !m_unloading;
}

bool frmReports::LoadReportList()
{
    bool listed = false;
    Trap("frmReports:Form_Activate", [&] {
        ListedFormKey = ReportFormKey;
        QString sql = "SELECT * FROM Reports WHERE ReportForm = ? AND IsActive = TRUE ";
        if (HasUserLevelColumn)
            sql += "AND UserLevel <= " + QString::number(CurrentUserLevel) + " ";
        sql += "ORDER BY ReportName ";
        Recordset rs = ControlDb.OpenRecordset(sql, CursorType::Keyset, LockType::ReadOnly, {ReportFormKey});
        QComboBox* list = m_ui->cboReportNames;
        list->blockSignals(true);
        list->clear();
        list->blockSignals(false);
        if (rs.atEOF()) {
            rs.Close();
            MsgBox("There are no reports associated with this form", vbInformation);
            mnuReturn_Click();
            return;
        }
        int rows = 0;
        list->blockSignals(true);
        for (; !rs.atEOF(); rs.MoveNext()) {
            ++rows;
            const QString name = rs.fieldTextOr("ReportName");
            if (name.isEmpty())
                continue;
            const int number = rs.fieldInt("ReportNumber");
            if (number < 0 || std::size_t(number) >= ReportDateInfo.size())
                throw RtError(Err::SubscriptOutOfRange);
            list->addItem(name, number);
            std::array<short, 2>& info = ReportDateInfo[std::size_t(number)];
            info[1] = short(rs.fieldInt("DateRange"));
            info[0] = short((yes(rs, "UseStartDate") ? 1 : 0) + (yes(rs, "UseEndDate") ? 2 : 0));
        }
        list->setCurrentIndex(-1);
        list->blockSignals(false);
        rs.Close();
        // One report is chosen at once; its only row without a name leaves nothing to choose.
        if (rows == 1 && list->count() > 0)
            list->setCurrentIndex(0);
        else
            setHeightTwips(ListHeightTwips);
        listed = true;
    });
    return listed;
}

void frmReports::Form_Activate()
{
    if (ReportFormKey != ListedFormKey)
        LoadReportList();
}

void frmReports::setCommandsEnabled(bool printAndView, bool pdfAndText)
{
    m_ui->mnuPrint->setEnabled(printAndView);
    m_ui->mnuView->setEnabled(printAndView);
    m_ui->mnuPDF->setEnabled(pdfAndText && settings().offersPdf());
    m_ui->mnuText->setEnabled(pdfAndText && settings().offersTextFile());
}

void frmReports::cboReportNames_Click()
{
    const QVariant data = m_ui->cboReportNames->currentData();
    if (!data.isValid())
        return;
    SelectedReportNumber = short(data.toInt());
    if (SelectedReportNumber >= 0)
        setCommandsEnabled(true, true);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->calStartDate), static_cast<QWidget*>(m_ui->lblStartDate),
                       static_cast<QWidget*>(m_ui->calEndDate), static_cast<QWidget*>(m_ui->lblEndDate)})
        w->setVisible(false);
    if (SelectedReportNumber < 0 || std::size_t(SelectedReportNumber) >= ReportDateInfo.size())
        return;
    const std::array<short, 2>& info = ReportDateInfo[std::size_t(SelectedReportNumber)];
    const short flags = info[0];
    ResetCalendarDates();
    if (flags == 0) {
        setHeightTwips(ListHeightTwips);
        ShowCalendar(m_ui->calStartDate, false);
        ShowCalendar(m_ui->calEndDate, false);
        setCalendar(m_ui->calStartDate, QDate(1900, 1, 1));
        setCalendar(m_ui->calEndDate, QDate::currentDate());
        m_ui->fraDateRange->setVisible(false);
        return;
    }
    SetCalendarDates(info[1]);
    if (flags == 1 || flags == 3)
        ShowCalendar(m_ui->calStartDate, true);
    if (flags == 2 || flags == 3)
        ShowCalendar(m_ui->calEndDate, true);
    m_ui->fraDateRange->setVisible(true);
    setHeightTwips(CalendarHeightTwips);
}

bool frmReports::ShowCalendar(QCalendarWidget* calendar, bool show)
{
    calendar->setVisible(show);
    calendar->setFocusPolicy(show ? Qt::StrongFocus : Qt::NoFocus);
    const QString name = calendar->objectName().toUpper();
    if (name == "CALSTARTDATE")
        m_ui->lblStartDate->setVisible(show);
    else if (name == "CALENDDATE")
        m_ui->lblEndDate->setVisible(show);
    else
        return false;
    return true;
}

QDate frmReports::CalendarDate(const QCalendarWidget* calendar)
{
    const QDate day = calendar->selectedDate();
    return QDate(day.year(), day.month(), day.day());
}

void frmReports::setCalendar(QCalendarWidget* calendar, const QDate& day)
{
    calendar->setCurrentPage(day.year(), day.month());
    calendar->setSelectedDate(day);
}

QDate frmReports::fiscalYearStart(const QDate& day) const
{
    const QString text = GetFYStartDate(day);
    const int month = text.left(2).toInt();
    // A start month the settings get wrong counts as January: the calendar year.
    if (month < 1 || month > 12)
        return QDate(day.year(), 1, 1);
    const QDate start = QDate::fromString(text, "MM/dd/yyyy");
    if (!start.isValid())
        throw RtError(13, "Type mismatch");
    return start;
}

void frmReports::SetCalendarDates(const short& rangeCode)
{
    Trap("frmReports:SetCalendarDates", [&] {
        const short flags = ReportDateInfo.at(std::size_t(SelectedReportNumber))[0];
        if (const auto captions = periodCaptions(rangeCode, flags)) {
            m_ui->lblStartDate->setText(captions->first);
            m_ui->lblEndDate->setText(captions->second);
        }
        const auto preset =
            presetPeriod(rangeCode, QDate::currentDate(), [this](const QDate& day) { return fiscalYearStart(day); });
        if (preset) {
            setCalendar(m_ui->calStartDate, preset->start);
            setCalendar(m_ui->calEndDate, preset->end);
        }
    });
}

void frmReports::ResetCalendarDates()
{
    Trap("frmReports:ResetCalendarDates", [&] {
        const std::array<short, 2>& info = ReportDateInfo.at(std::size_t(SelectedReportNumber));
        const ReportPeriod held{CalendarDate(m_ui->calStartDate), CalendarDate(m_ui->calEndDate)};
        const ReportPeriod fitted = fittedPeriod(info[1], info[0], held, QDate::currentDate(),
                                                 [this](const QDate& day) { return fiscalYearStart(day); });
        setCalendar(m_ui->calStartDate, fitted.start);
        setCalendar(m_ui->calEndDate, fitted.end);
    });
}

void frmReports::RunSelectedReport(short output)
{
    QComboBox* list = m_ui->cboReportNames;
    if (list->currentIndex() < 0) {
        MsgBox("You must Select a report", vbExclamation);
        list->setFocus();
        return;
    }
    const short number = short(list->currentData().toInt());
    const bool usesDates = std::size_t(number) < ReportDateInfo.size() && ReportDateInfo[std::size_t(number)][0] != 0;
    if (usesDates) {
        if (!CalendarDate(m_ui->calStartDate).isValid()) {
            MsgBox("A Start Date is Required", vbExclamation);
            m_ui->calStartDate->setFocus();
            return;
        }
        if (!CalendarDate(m_ui->calEndDate).isValid()) {
            MsgBox("An End Date is Required", vbExclamation);
            m_ui->calEndDate->setFocus();
            return;
        }
    }
    PrintReports(number, list->currentText(),
                 {output, CalendarDate(m_ui->calStartDate), CalendarDate(m_ui->calEndDate)});
    SetDefaultCursor();
}

void frmReports::runOutput(short mode, const QString& status)
{
    {
        const QScopedValueRollback running(m_outputRunning, true);
        SetStatusBar(this, status);
        RunSelectedReport(mode);
    }
    SetStatusBar(this, QString());
}

void frmReports::mnuPrint_Click()
{
    runOutput(ReportOutput::Print, "Printing");
}

void frmReports::mnuView_Click()
{
    runOutput(ReportOutput::View, "Displaying");
}

void frmReports::mnuPDF_Click()
{
    runOutput(ReportOutput::Pdf, "Creating PDF File " + program().ExeName.toUpper() + ".PDF");
}

void frmReports::mnuText_Click()
{
    runOutput(ReportOutput::Text, "Creating Text File " + program().ExeName.toUpper() + ".TXT");
}

void frmReports::mnuReturn_Click()
{
    SetDefaultCursor();
    unload();
}

void frmReports::unload()
{
    // Closing deletes the window, shown or not (it is loaded to close on its own).
    m_unloading = true;
    close();
}

void frmReports::closeEvent(QCloseEvent* event)
{
    // The close box and the system close as Return does.
    if (!m_unloading && isVisible())
        SetDefaultCursor();
    m_unloading = true;
    event->accept();
}

bool ShowReportMenu(const QString& ReportFormKey)
{
    try {
        const bool fresh = !frmReports::loaded();
        QPointer<frmReports> window = LoadForm<frmReports>();
        // A window still loaded lists this caller's reports when it is activated again.
        window->ReportFormKey = ReportFormKey;
        if (fresh && !window->Form_Load())
            return false;
        if (!window)
            return false;
        // Unloaded: no longer loaded when the caller goes on.
        if (ShowModal(window))
            formSlot<frmReports>() = nullptr;
        return true;
    } catch (const RtError&) {
        return false;
    }
}

} // namespace rolvek
