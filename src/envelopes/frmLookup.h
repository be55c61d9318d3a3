#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

namespace Ui {
class frmLookup;
}

namespace rolvek {

class AddressListModel;

// The address lookup window: the active contacts with an address, searchable by last name, from which
// the user hands a home or work address to the window that opened it. After a hand-over the window is
// only hidden; Cancel or its close box unloads it.
class frmLookup : public QMainWindow
{
    Q_OBJECT
public:
    frmLookup();
    ~frmLookup() override;

    // Opens the lookup modally over the caller, which becomes CallingForm; the list is loaded afresh at
    // every opening. A caller other than the addressing window gives the call that takes the hand-over
    // (the entry is SelectedAddressIndex; home tells which address was composed).
    using HandBack = std::function<void(bool home)>;
    static void showModalFrom(QWidget* caller, HandBack handBack = {});

    // The number of entries the last load listed.
    int AddressCount = 0;

    void LoadAddressFile();
    // The selection text of the grid's current cell.
    void ShowSelectedAddress();
    // Hands the chosen cell's address to the caller; with no cell chosen yet it asks for one.
    void SelectAddress();
    void ReturnToMainMenu();

    // The list the grid shows.
    AddressListModel* addressList() const { return m_list; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void Grid1_Click();
    void SearchText_Change(const QString& text);
    void Toolbar1_ButtonClick(const QString& key);

private:
    void Form_Load(QWidget* caller);
    void placeControls();
    void setUpGrid();
    void chooseCell(int row, int column);
    void handToAddressingWindow(int row);
    // Leaving without a choice: false when the user keeps a pending change.
    bool leaveWithoutChoice();

    std::unique_ptr<Ui::frmLookup> m_ui;
    AddressListModel* m_list = nullptr;
    HandBack m_handBack;
    QString m_kind;
    // A cell has been chosen by a click, a move or a search hit since the list was loaded.
    bool m_chosen = false;
    bool m_unloading = false;
};

} // namespace rolvek
