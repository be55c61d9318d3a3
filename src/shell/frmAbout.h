#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmAbout;
}

namespace rolvek {

// The About box: program, version and database, the legal notice with the maker's lines, a
// copyright warning, the system information and the licence text when one is installed.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

    // Shows the box beside the caller, modally when the caller is itself modal. One box at a time:
    // an open modeless box is brought forward instead. True when it was modal, and has closed.
    static bool showFor(QWidget* caller);

    // Shows the system information.
    void StartSysInfo();

    // The texts the load puts into the box.
    static QString aboutText();
    static QString copyrightText();
    static QString warningText();

private Q_SLOTS:
    void cmdOkay_Click();
    void cmdEULA_Click();
    void cmdSystem_Click();

private:
    void Form_Load();
    void placeControls();

    std::unique_ptr<Ui::frmAbout> m_ui;
};

} // namespace rolvek
