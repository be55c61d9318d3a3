/*
 * Builds and shows a small box of facts about the running program. The constructor lays out the
 * controls and then fills in the texts, so a box is complete before it appears and does not follow
 * later changes to the settings. Callers go through showFor, which either waits on a modal box or
 * keeps one shared modeless box; closing either kind deletes it. The text functions read the
 * program's identity and settings afresh at each call.
 */
#include "shell/frmAbout.h"
#include "ui_frmAbout.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "common/TextRoutines.h"
#include "common/modShellUtl.h"
#include "data/modOpenControlDB.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/windows/WindowInUse.h"
#include "shell/frmSystemInfo.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

#include <cmath>

namespace rolvek {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString LicenceFile = QStringLiteral("License.txt");

// The pointer empties itself when the box is deleted on closing, so showFor then builds a new one
// instead of raising one that is gone.
QPointer<frmAbout>& openBox()
{
    static QPointer<frmAbout> box;
    return box;
}

// A text box ends at a line's foot: it gives up what its height holds below the last whole line,
// which would show the top of a line cut through.
void showWholeLines(QPlainTextEdit* box)
{
    box->ensurePolished(); // the style sets the text's margin
    const int margin = int(box->document()->documentMargin());
    // The box lays its lines out a whole pixel apart.
    const int pitch = int(std::ceil(QFontMetricsF(box->font()).height()));
    const int room = box->height() - 2 * box->frameWidth();
    // Whole division drops the part line: with a height of 65, a frame of 1, a margin of 4 and a
    // pitch of 16, room is 63, three lines fit and the box shrinks to 4 + 48 + 2 = 54.
    const int lines = (room - margin) / pitch;
    box->resize(box->width(), margin + lines * pitch + 2 * box->frameWidth());
}

QIcon mainWindowIcon()
{
    const QWidget* main = mainForm();
    return main ? main->windowIcon() : QApplication::windowIcon();
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::frmAbout>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);
    // Coming back from the box to the window beside it is coming back to that window.
    setProgramWindow(this);
    connect(m_ui->cmdOkay, &QPushButton::clicked, this, &frmAbout::cmdOkay_Click);
    connect(m_ui->cmdEULA, &QPushButton::clicked, this, &frmAbout::cmdEULA_Click);
    connect(m_ui->cmdSystem, &QPushButton::clicked, this, &frmAbout::cmdSystem_Click);
    placeControls();
    Form_Load();
}

frmAbout::~frmAbout() = default;

void frmAbout::placeControls()
{
    // Places are in twips, 15 to a pixel at 96 dpi. The qualified name is needed because the
    // member function of the same name hides the shared one.
    rolvek::placeControls(this, {
                                    {"Picture2", 120, 120, 975, 2655},
                                    {"Picture1", 240, 120, 495, 495},
                                    {"txtAbout", 1200, 120, 4335, 495},
                                    {"txtCopyright", 1200, 720, 4335, 975},
                                    {"Line2", 120, 2880, 5400, 15},
                                    {"lblWarning", 120, 3000, 3735, 1335},
                                    {"cmdOkay", 4080, 3120, 1455, 300},
                                    {"cmdEULA", 4080, 3480, 1455, 300},
                                    {"cmdSystem", 4080, 3840, 1455, 300},
                                });
    setWidgetSizeTwips(this, 5685, 4500);
    // Must follow the placing, since it trims the heights set there.
    showWholeLines(m_ui->txtAbout);
    showWholeLines(m_ui->txtCopyright);
}

QString frmAbout::aboutText()
{
    return program().ExeName + " - " + program().ProgramTitle + CrLf + "Version " + program().VersionText + " (" +
           program().ExeFileDate + ")" + CrLf + "Database last updated: " + "(v" + settings().DbVersion + ") " + CrLf +
           "Database location:     " + settings().DbLocation;
}

QString frmAbout::copyrightText()
{
    // Each "; " in the notice starts a new line, so "A; B" shows as two lines.
    QString text = InstallSetting("Company", "LegalCopyright").replace("; ", CrLf) + CrLf + CrLf;
    ParseCompanyName();
    // Entries 1 to 5 are read, not 0; an empty one still adds a blank line.
    for (int i = 1; i <= 5; ++i)
        text += program().CompanyLines[i] + CrLf;
    return text;
}

QString frmAbout::warningText()
{
    return InstallSetting("About", "Warning");
}

void frmAbout::Form_Load()
{
    // A failure part way leaves the box with what was filled up to then.
    try {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        setWindowTitle("About " + program().ProgramTitle);
        const QIcon icon = mainWindowIcon();
        m_ui->Picture1->setPixmap(icon.pixmap(m_ui->Picture1->size()));
        m_ui->txtAbout->setPlainText(aboutText());
        m_ui->txtCopyright->setPlainText(copyrightText());
        m_ui->lblWarning->setText(warningText());
        // The button shows only when an ordinary file of that name exists for its handler to open.
        m_ui->cmdEULA->setVisible(QFileInfo(program().AppFolder + LicenceFile).isFile());
    } catch (const std::exception&) {
    }
}

bool frmAbout::showFor(QWidget* caller)
{
    QWidget* owner = caller ? caller->window() : nullptr;
    // A modal caller blocks other windows, so a separate modeless box could not be used beside it.
    // This one becomes its child and the call waits; the box is deleted as exec ends, so it is not
    // touched afterwards.
    if (owner && owner->isModal()) {
        auto* box = new frmAbout(owner);
        box->exec();
        return true;
    }
    if (openBox()) {
        openBox()->raise();
        openBox()->activateWindow();
        return false;
    }
    // Modeless and on its own, so it does not block the caller and outlives its hiding.
    openBox() = new frmAbout;
    openBox()->show();
    return false;
}

void frmAbout::cmdOkay_Click()
{
    close();
}

void frmAbout::cmdEULA_Click()
{
    OpenWithAssociation("TXT", program().AppFolder + LicenceFile, -1);
}

void frmAbout::cmdSystem_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    // Covers building the window as well as running it; info is already destroyed when the message
    // appears.
    try {
        frmSystemInfo info(this);
        info.exec();
    } catch (const std::exception&) {
        MsgBox("System Information Is Unavailable At This Time", vbOKOnly | vbInformation, program().ProgramTitle);
    }
}

} // namespace rolvek
