#pragma once

#include "platform/dialogs/CommonDialog.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmDatabase;
}

namespace rolvek {

// Where the user chooses a data provider, types or browses for the contacts database and makes
// the connection. Shown modally; its callers look only at DbLocation and DataConn afterwards.
class frmDatabase : public QDialog
{
    Q_OBJECT
public:
    explicit frmDatabase(QWidget* parent = nullptr);
    ~frmDatabase() override;

    // The window as start-up shows it while no contacts database opens: modally, until it closes.
    static void showModal();

    // The file dialog of BROWSE: the chosen file, or empty text when cancelled.
    QString GetDirectory();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void cboDataProvider_Click();
    void cmdBrowse_Click();
    void cmdBuildConnection_Click();
    void cmdReturn_Click();
    void mnuReturn_Click();
    void mnuAbout_Click();
    void mnuWeb1_Click();
    void mnuWeb2_Click();
    void mnuSupport_Click();

private:
    void Form_Load();
    void LoadFields();
    void placeControls();
    void connectHandlers();
    void showFieldsFor(int providerType);
    void clearFields();
    void focusProviderOrSource();
    bool checkInputs();
    int selectedProviderID() const;

    std::unique_ptr<Ui::frmDatabase> m_ui;
    CommonDialog m_CommonDialog1; // the file dialog of BROWSE
    short ProviderType = 0;
    QString PriorConnString; // holds secrets: never log or show it
    bool m_unloading = false;
};

} // namespace rolvek
