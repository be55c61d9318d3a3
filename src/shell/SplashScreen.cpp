#include "shell/SplashScreen.h"
#include "ui_SplashScreen.h"

#include "common/CommonRoutines.h"
#include "common/InstallSettings.h"
#include "framework/FormFrame.h"

namespace rolvek {

SplashScreen::SplashScreen() : QWidget(nullptr, Qt::Window), m_ui(std::make_unique<Ui::SplashScreen>())
{
    m_ui->setupUi(this);
    // A fixed single border: no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
    setFixedSize(size());
    m_ui->SubTitle->setText(ProgramTitle + " ");
    m_ui->CompanyName->setText(companyDisplayText(InstallSetting("Company", "CompanyText")));
    repaint();
}

} // namespace rolvek
