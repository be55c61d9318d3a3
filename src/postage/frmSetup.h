#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class frmSetup;
}

namespace rolvek {

// Where the user stores a new set of postal rates and the modem setup: two frames, which the
// opener shows or hides; Save checks and stores the visible ones.
class frmSetup : public QMainWindow
{
    Q_OBJECT
public:
    frmSetup();
    ~frmSetup() override;

    // The window, loaded on first use.
    static frmSetup* instance();
    // Shown beside its opener with the frames as they are (both on a fresh window).
    static void showAsIs();
    // Shown beside its opener with one frame alone.
    static void showRatesOnly();
    static void showModemOnly();
    // The rate frame alone, modally, as the postage calculator opens it.
    static void showRatesModal();

    void setFramesVisible(bool rates, bool modem);

    void LoadFields();
    void mnuSave();
    void ReturnToMainMenu();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void placeControls();
    void connectHandlers();
    void Toolbar1_ButtonClick(const QString& key);
    bool saveModem();
    bool saveRates();
    bool refuse(const QString& message, QWidget* field, const QString& title);
    void txtEffDate_LostFocus();
    bool leaveForMainMenu();

    std::unique_ptr<Ui::frmSetup> m_ui;
    // From which day the rates shown apply: said at loading and when the date field gets the focus.
    QString m_appliesFrom;
    bool m_returning = false;
};

} // namespace rolvek
