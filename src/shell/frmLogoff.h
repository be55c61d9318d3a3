#pragma once

#include <QDialog>

#include <memory>

class QTimer;

namespace Ui {
class frmLogoff;
}

namespace rolvek {

// "Logoff Warning": shows the gate's message with a 30-second countdown, then logs off: every file,
// database and window is closed, after which the program ends.
class frmLogoff : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogoff(QWidget* parent = nullptr);
    ~frmLogoff() override;

    // Closes every file and database and unloads every window, this one included.
    void DoLogoff();

    // Shows the window modally with the text in MsgText; returns once it has logged off.
    static void showModal();

    // True from the start of a logoff: the main window's unloading must not end the program then,
    // because the version gate still has work to do before it ends it.
    static bool loggingOff();

    // Test seam: the real milliseconds between ticks; each tick still counts as 1000 ms of the countdown.
    static void setTickInterval(int ms);

    // The countdown's length, in milliseconds, and what one tick adds.
    static constexpr int CountdownMs = 30000;
    static constexpr int TickMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private Q_SLOTS:
    void Timer1_Timer();
    void cmdLogoff_Click();

private:
    void Form_Load();

    std::unique_ptr<Ui::frmLogoff> m_ui;
    QTimer* Timer1 = nullptr;
    bool m_unloading = false;
};

} // namespace rolvek
