#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class SplashScreen;
}

namespace rolvek {

// The window shown while the program starts: the program title over the background picture and
// the maker's company text along the bottom.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    SplashScreen();
    ~SplashScreen() override;

    // The company text as the splash shows it: each ";" becomes " *", nothing else changes.
    static QString companyDisplayText(const QString& companyText);
    // Starts reading the background picture on a worker thread, for the next splash window.
    static void readBackgroundAhead();

private:
    void Form_Load();

    std::unique_ptr<Ui::SplashScreen> m_ui;
};

} // namespace rolvek
