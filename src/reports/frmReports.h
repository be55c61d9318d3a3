#pragma once

#include "reports/ReportDatePresets.h"

#include <QDate>
#include <QMainWindow>

#include <array>
#include <memory>
#include <vector>

class QCalendarWidget;
class QCloseEvent;
class QEvent;

namespace Ui {
class frmReports;
}

namespace rolvek {

// The report window: the reports the catalogue offers the calling window (ReportFormKey), the report
// period in one or two calendars when the report uses dates, and the outputs print, view, PDF and
// text. It is always shown modally, through ShowReportMenu, which gives it its caller.
class frmReports : public QMainWindow
{
    Q_OBJECT
public:
    frmReports();
    ~frmReports() override;

    // The window as it is loaded; nullptr when it is not.
    static frmReports* loaded();

    // Per report number: the date flags (1 start date, 2 end date, 3 both) and the range code.
    std::vector<std::array<short, 2>> ReportDateInfo;
    short SelectedReportNumber = 0;
    bool HasUserLevelColumn = false;
    // The calling window whose reports the window lists ("MainMenu", "frmPersonal"), and the one
    // whose reports the list holds.
    QString ReportFormKey;
    QString ListedFormKey;

    // The load: the frame, the toolbar, the commands, the catalogue probes and the list. False when
    // the window unloaded itself meanwhile (no report for the calling window).
    bool Form_Load();
    // On activation: the list is loaded again when the calling window has changed.
    void Form_Activate();
    // Loads the list for ReportFormKey; false when the catalogue has no row for it (the window is
    // then being closed).
    bool LoadReportList();
    // Runs the chosen report to that output over the calendars' period.
    void RunSelectedReport(short output);
    bool ShowCalendar(QCalendarWidget* calendar, bool show);
    static QDate CalendarDate(const QCalendarWidget* calendar);
    void SetCalendarDates(const short& rangeCode);
    void ResetCalendarDates();

    void mnuPrint_Click();
    void mnuView_Click();
    void mnuPDF_Click();
    void mnuText_Click();
    void mnuReturn_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeControls();
    void connectHandlers();
    void SetToolbars();

    void cboReportNames_Click();
    void runOutput(short mode, const QString& status);
    void setCommandsEnabled(bool printAndView, bool pdfAndText);
    void setCalendar(QCalendarWidget* calendar, const QDate& day);
    void setHeightTwips(int height);
    void unload();
    QDate fiscalYearStart(const QDate& day) const;

    std::unique_ptr<Ui::frmReports> m_ui;
    bool m_unloading = false;
    bool m_indexJustChanged = false;
    // An output is under way: its status stays while the focus comes back to a field between its boxes.
    bool m_outputRunning = false;
};

// The report window for the calling window's reports, shown modally; true once it has been shown and
// closed, false when it was not shown (no report for that window).
bool ShowReportMenu(const QString& ReportFormKey);

} // namespace rolvek
