#pragma once

#include <QMainWindow>
#include <QIcon>
#include <QPixmap>

#include <functional>
#include <memory>

class QAction;
class QToolButton;

namespace Ui {
class MainMenu;
}

namespace rolvek {

// The main window: ten picture buttons with their descriptions, the menu bar from which every
// feature window opens, the database labels and the icon store of every toolbar. It lives for the
// whole run; closing it ends the program.
class MainMenu : public QMainWindow
{
    Q_OBJECT
public:
    MainMenu();
    ~MainMenu() override;

    // The main window, loaded (hidden) by the first call.
    static MainMenu* instance();
    // The main window when it is loaded, else nullptr.
    static MainMenu* loaded();

    // Picture index (0..23) of the icon store, in the order the toolbars address it.
    static QPixmap imgPicture(int index);
    static QString imgPictureFile(int index);
    static constexpr int PictureCount = 24;
    // The program's icon, which every window and the About box show.
    static QIcon programIcon();

    // lblDatabase(0) (the database kind) and lblDatabase(1) (its location).
    void setDatabaseLabel(int index, const QString& text);

    // The wait cursor and "Loading <title> Screen" in the status bar.
    void ShowLoadingStatus(const QString& title);

    // The description of each button, which is also its tooltip.
    static QString labelCaption(int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    void mnuExit_Click();
    void mnuEnvelopes_Click();
    void mnuPhonebook_Click();
    static void mnuPostage_Click();
    static void mnuStamps_Click();
    void mnuSetupPrinter_Click();
    void mnuDialer_Click();
    void cmdLabels_Click();
    void mnuContents_Click();
    void mnuWeb1_Click();
    void mnuWeb2_Click();
    void mnuAddress_Click();
    void mnuOneEnvelope_Click();

private:
    void Form_Load();
    void Form_Activate();
    void setUpControls();
    void loadIconStore();
    void setDescriptions();
    void connectHandlers();
    void showAddressingWindow(const QString& activity, bool optionsFrame);
    // One command at a time: a button stays disabled while its handler runs, and a click or menu
    // choice that comes in meanwhile is dropped, until a window the command opened is on the screen.
    void runCommand(QToolButton* button, const std::function<void()>& handler);
    class CommandHold;

    std::unique_ptr<Ui::MainMenu> m_ui;
    // Held by the one command running (CommandHold).
    bool m_commandRunning = false;
};

} // namespace rolvek
