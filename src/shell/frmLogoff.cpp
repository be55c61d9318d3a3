/*
 * Warns the user that the program is about to end and counts down to it on a progress bar. The
 * timer starts when the window is shown; a full bar, the button and the close box all lead to
 * DoLogoff, which does its work once. The logoff flag and the tick interval live outside the
 * window, so they outlast it.
 */
#include "shell/frmLogoff.h"
#include "ui_frmLogoff.h"

#include "common/FatalError.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenDatabases.h"
#include "framework/FormUtilities.h"
#include "platform/windows/ProgramClose.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace rolvek {

namespace {
// The real time between ticks, kept apart from the TickMs each tick adds: half of TickMs makes the
// countdown run twice as fast.
int g_tickInterval = frmLogoff::TickMs;
bool g_loggingOff = false;
} // namespace

frmLogoff::frmLogoff(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::frmLogoff>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    connect(Timer1, &QTimer::timeout, this, &frmLogoff::Timer1_Timer);
    connect(m_ui->cmdLogoff, &QPushButton::clicked, this, &frmLogoff::cmdLogoff_Click);
    Form_Load();
}

frmLogoff::~frmLogoff() = default;

void frmLogoff::Form_Load()
{
    placeControls(this, {
                            {"lblMessage", 120, 0, 6735, 2175},
                            {"cmdLogoff", 2880, 2400, 1215, 375},
                            {"ProgressBar1", 120, 2880, 6735, 255},
                        });
    setWidgetSizeTwips(this, 6960, 3195);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_ui->ProgressBar1->setMaximum(CountdownMs);
    m_ui->ProgressBar1->setMinimum(0);
    m_ui->ProgressBar1->setValue(0);
    Timer1->setInterval(g_tickInterval);
    g_loggingOff = false;

    // Nothing may stay open while the user is being logged off.
    CloseAllDAO();
    // MsgText is read once, here, so it must be set before the window is made.
    m_ui->lblMessage->setText(MsgText + program().ProgramTitle + " will terminate automatically in " +
                              QLocale().toString(m_ui->ProgressBar1->maximum() / 1000) + " seconds.");
}

void frmLogoff::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activateWindow();
    Timer1->start();
}

void frmLogoff::Timer1_Timer()
{
    // A Qt progress bar ignores values above its maximum, so CountdownMs must be a whole multiple
    // of TickMs: with 1000, steps of 250 end on the maximum, but steps of 300 would stick at 900.
    m_ui->ProgressBar1->setValue(m_ui->ProgressBar1->value() + TickMs);
    if (m_ui->ProgressBar1->value() >= m_ui->ProgressBar1->maximum())
        DoLogoff();
}

void frmLogoff::cmdLogoff_Click()
{
    DoLogoff();
}

void frmLogoff::closeEvent(QCloseEvent* event)
{
    // Closed by the user (the close box): that is a logoff too.
    if (!m_unloading && !closingByProgram(this))
        DoLogoff();
    event->accept();
    done(0);
}

void frmLogoff::reject()
{
    // Escape does not dismiss the warning.
}

void frmLogoff::DoLogoff()
{
    // Unloading the windows can close this one too, and its closeEvent must not start over.
    if (m_unloading)
        return;
    m_unloading = true;
    // Set before the windows are unloaded, so code run by their closing already sees loggingOff()
    // as true.
    g_loggingOff = true;
    Timer1->stop();
    CloseAllDAO();
    CloseDataDatabase();
    UnloadAllForms();
    done(0);
}

void frmLogoff::showModal()
{
    QPointer<frmLogoff> window = new frmLogoff;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->exec();
    // The guarded pointer is empty if the window was deleted while exec ran.
    if (window)
        window->deleteLater();
}

bool frmLogoff::loggingOff()
{
    return g_loggingOff;
}

void frmLogoff::setTickInterval(int ms)
{
    // Zero or less restores TickMs. Form_Load reads the value, so only windows made later follow
    // it.
    g_tickInterval = ms > 0 ? ms : TickMs;
}

} // namespace rolvek
