#pragma once

#include "envelopes/EnvelopeLayout.h"
#include "framework/DataWindow.h"

#include <memory>

class QLineEdit;

namespace Ui {
class frmEnvelope;
}

namespace rolvek {

// The envelope size editor: browses, adds, changes and deletes the rows of Envelopes in name order
// through the shared EnvelopesRecordset, proposes the print positions from the size, refuses sizes
// and positions outside the print area, and prints a test sheet of the row shown.
class frmEnvelope : public DataWindow
{
    Q_OBJECT

public:
    // The toolbar takes its pictures from the icon source (the main window's icon store).
    explicit frmEnvelope(QWidget* iconSource);
    ~frmEnvelope() override;

    // Opens the one editor beside its caller, or brings it forward when it is open.
    static frmEnvelope* showModeless(QWidget* iconSource);
    // Opens the editor and returns once it has been closed.
    static void showModal(QWidget* iconSource);
    // The open editor, else nullptr.
    static frmEnvelope* loaded();

    // The area values the layout and Save last computed.
    const PrintArea& area() const { return m_area; }

    void mnuModify_Click() override;
    void mnuCancel_Click() override;
    // Return: asks its own question when something changed; the close box runs it too.
    void mnuReturn_Click() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    ToolbarCommands toolbarCommands() override;
    Recordset& records(int tab) override;
    void showRecord(int tab) override;
    void writeRecord(int tab) override;
    QWidget* firstField(int tab) override;
    // The values shown are the starting values of a new envelope.
    void clearForNew() override {}
    void DisplayFields(int tab, bool searchNote = false) override;
    // A duplicate name is told; the other refusals as every data window tells them.
    bool explainUpdateError(const RtError& error) override;
    void recordSaved(int tab, bool added) override;

private slots:
    void NewRecord();
    void SaveRecord();
    void cmdDelete_Click();
    void PrintTestSheet();
    void txtEnvHgt_Change();
    void txtEnvWid_Change();

private:
    void Form_Load();
    void LoadFields(short slot);
    void Display_Envelopes(short slot);
    void CalcPrintArea();
    void CalcColumns();
    void CalcLines();
    void ShowAreaError(const QString& what, const QString& element, const QString& dimension);

    void placeControls();
    void connectHandlers();
    void installHints();
    bool editing() const;
    void recount();
    bool confirmLeaving();
    EnvelopeEntry entry() const;
    void showSaveFault(const EnvelopeCheck& check);

    std::unique_ptr<Ui::frmEnvelope> m_ui;
    QWidget* m_iconSource;
    PrintArea m_area;
};

} // namespace rolvek
