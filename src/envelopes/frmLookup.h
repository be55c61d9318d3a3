#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class QTableWidget;

namespace Ui {
class frmLookup;
}

namespace rolvek {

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

    // The number of entries the last load wrote into the address table.
    int AddressCount = 0;

    void LoadAddressFile();
    void ShowSelectedAddress(QTableWidget* grid);
    void SelectAddress();
    void ReturnToMainMenu();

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
    void handToAddressingWindow(int row);

    std::unique_ptr<Ui::frmLookup> m_ui;
    HandBack m_handBack;
    QString m_kind;
    bool m_unloading = false;
};

} // namespace rolvek
