#include "shell/SplashScreen.h"
#include "ui_SplashScreen.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "framework/FormFrame.h"
#include "platform/WindowFrame.h"

namespace rolvek {

SplashScreen::SplashScreen() : QWidget(nullptr, Qt::Window), m_ui(std::make_unique<Ui::SplashScreen>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame);
    Form_Load();
}

SplashScreen::~SplashScreen() = default;

QString SplashScreen::companyDisplayText(const QString& companyText)
{
    return companyText.split(';').join(" *");
}

void SplashScreen::Form_Load()
{
    SetupFormFrame(this, 1);
    m_ui->SubTitle->setText(ProgramTitle + " ");
    m_ui->CompanyName->setText(companyDisplayText(InstallSetting("Company", "CompanyText")));
    repaint();
}

} // namespace rolvek
