#pragma once

#include "envelopes/EnvelopeLayout.h"

#include <QMainWindow>

#include <memory>

class QLineEdit;

namespace Ui {
class frmEnvelope;
}

namespace rolvek {

// The envelope size editor: browses, adds, changes and deletes the rows of Envelopes in name order
// through the shared EnvelopesRecordset, proposes the print positions from the size, refuses sizes
// and positions outside the print area, and prints a test sheet of the row shown.
class frmEnvelope : public QMainWindow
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

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void Toolbar1_ButtonClick(const QString& key);
    void NewRecord();
    void mnuModify_Click();
    void SaveRecord();
    void cmdDelete_Click();
    void mnuCancel_Click();
    void PrintTestSheet();
    void RecordData(short action);
    void ReturnToMenu();
    void txtEnvHgt_Change();
    void txtEnvWid_Change();
    void txtEnvHgt_LostFocus();
    void txtEnvWid_LostFocus();

private:
    void Form_Load();
    void LoadFields(short slot);
    void Display_Envelopes(short slot);
    bool UpdateFields();
    void CalcPrintArea();
    void CalcColumns();
    void CalcLines();
    void ShowAreaError(const QString& what, const QString& element, const QString& dimension);

    void placeControls();
    void connectHandlers();
    void installHints();
    void markChanged();
    bool editing() const;
    bool hasCurrentRow() const;
    void recount();
    bool confirmLeaving();
    EnvelopeEntry entry() const;
    void showSaveFault(const EnvelopeCheck& check);

    std::unique_ptr<Ui::frmEnvelope> m_ui;
    QWidget* m_iconSource;
    PrintArea m_area;
    bool m_returning = false;
};

} // namespace rolvek
