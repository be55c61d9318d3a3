#pragma once

#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>

#include <memory>

namespace Ui {
class frmDial;
}

namespace rolvek {

class DialList;

// The phone dialer: the active contacts' home, work and mobile numbers in a grid, a search by last
// name, and Dial, which hands the chosen number to DialNumber. The main window is hidden while it
// is open and shown again when it closes.
class frmDial : public QMainWindow
{
    Q_OBJECT
public:
    frmDial();
    ~frmDial() override;

    void ShowDialStatus(const QString& text);
    // The entries the last load wrote into AddressTable, and the row of the last search hit.
    int DialCount() const { return m_DialCount; }
    int DialIndex() const { return m_DialIndex; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void cmdDial_Click();
    void cmdDone_Click();
    void mnuDial_Click();
    void mnuReturn_Click();
    void mnuExit_Click();
    void Grid1_Click(int row, int column);
    void Grid1_DblClick();
    void SearchText_Change(const QString& text);

private:
    void Form_Load();
    void Form_Activate();
    void placeControls();
    void connectHandlers();
    void setUpGrid();
    void loadContacts();
    // Reads the list; a server that cannot be reached is told, and the list is read again at the
    // next use of the window (a click in the list, a search). False while it is not read.
    bool readContacts();
    void dialWhenEnabled();
    void moveInGrid(int step);
    void chooseByKeyboard(const QModelIndex& current);
    void showSelection(const QString& name);
    QString currentCellText() const;

    std::unique_ptr<Ui::frmDial> m_ui;
    DialList* m_list;
    QString m_kind;                 // "Home", "Work" or "Mobile": the kind of the chosen number
    bool m_numberChosen = false;    // a click or a search has chosen a phone cell
    bool m_contactsPending = false; // the list could not be read while the server was away
    int m_DialCount = 0;
    int m_DialIndex = 0;
};

} // namespace rolvek
