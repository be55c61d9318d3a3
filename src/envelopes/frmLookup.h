#pragma once

#include "envelopes/AddressTable.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

namespace Ui {
class frmLookup;
}

namespace rolvek {

class AddressListModel;

// A contact picked in the lookup: its entry of the lookup layout, and whether its home or its office
// address was chosen.
struct AddressChoice
{
    AddressEntry entry;
    bool home = true;
};

// The address lookup window: the active contacts with an address, searchable by last name, from which
// the user hands a home or work address back to the window that opened it. After a hand-over the
// window is only hidden; Cancel or its close box unloads it.
class frmLookup : public QMainWindow
{
    Q_OBJECT
public:
    frmLookup();
    ~frmLookup() override;

    // Opens the lookup modally, the list loaded afresh, and returns the contact handed over, or nothing
    // when the user left without a choice. Left without a choice, the lookup asks whether to abandon
    // the caller's unsaved changes, and clears them when the user does.
    static std::optional<AddressChoice> showModal(QWidget* caller = nullptr);

    // The number of entries the last load listed.
    int AddressCount = 0;

    void LoadAddressFile();
    // The selection text of the grid's current cell.
    void ShowSelectedAddress();
    // Hands the chosen cell's address back; with no cell chosen yet it asks for one.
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
    void Form_Load();
    void placeControls();
    void setUpGrid();
    void chooseCell(int row, int column);
    // Leaving without a choice: false when the user keeps a pending change.
    bool leaveWithoutChoice();

    std::unique_ptr<Ui::frmLookup> m_ui;
    AddressListModel* m_list = nullptr;
    // What the last hand-over gave back since the list was loaded.
    std::optional<AddressChoice> m_choice;
    QString m_kind;
    // A cell has been chosen by a click, a move or a search hit since the list was loaded.
    // The list could not be read while the server was away: it is read at the next use of the window.
    bool m_addressesPending = false;
    bool m_chosen = false;
    // The window whose unsaved changes leaving without a choice abandons; this one when none is given.
    QPointer<QWidget> m_caller;
    bool m_unloading = false;
};

} // namespace rolvek
