/*
 * Builds the start-up window, whose background picture can be decoded on a worker thread before
 * the window exists; the constructor collects that picture, waiting if it is unfinished, or
 * decodes it itself when no read was started.
 */
#include "shell/SplashScreen.h"
#include "ui_SplashScreen.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "framework/FormFrame.h"
#include "platform/windows/WindowFrame.h"
#include "shell/ShellPictures.h"

#include <QImage>
#include <QPixmap>

#include <future>

namespace rolvek {

namespace {

QImage readBackground()
{
    return QImage(":/pictures/splash.png");
}

std::future<QImage>& backgroundAhead()
{
    static std::future<QImage> background;
    return background;
}

QPixmap background()
{
    // get() empties the future, so a later splash window finds valid() false and reads the picture
    // again. The worker yields a QImage because a QPixmap belongs to the GUI thread.
    std::future<QImage>& ahead = backgroundAhead();
    return QPixmap::fromImage(ahead.valid() ? ahead.get() : readBackground());
}

} // namespace

SplashScreen::SplashScreen() : QWidget(nullptr, Qt::Window), m_ui(std::make_unique<Ui::SplashScreen>())
{
    initShellPictures();
    m_ui->setupUi(this);
    m_ui->imgBackground->setPixmap(background());
    setWindowFrame(this, FixedFrame);
    Form_Load();
}

SplashScreen::~SplashScreen() = default;

// Decoding the picture is a good part of the splash window's load; it can be done while the
// program finds its folder.
void SplashScreen::readBackgroundAhead()
{
    // Must precede the thread, whose path lies inside this resource.
    initShellPictures();
    backgroundAhead() = std::async(std::launch::async, readBackground);
}

QString SplashScreen::companyDisplayText(const QString& companyText)
{
    // "A;B" gives "A *B", with no space after the star.
    return companyText.split(';').join(" *");
}

void SplashScreen::Form_Load()
{
    SetupFormFrame(this, "Program initialization", 1);
    m_ui->SubTitle->setText(program().ProgramTitle + " ");
    m_ui->CompanyName->setText(companyDisplayText(InstallSetting("Company", "CompanyText")));
    repaint();
}

} // namespace rolvek
