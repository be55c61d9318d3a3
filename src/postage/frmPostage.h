#pragma once

#include "postage/PostageMath.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmPostage;
}

namespace rolvek {

class StampCombinationModel;

// The postage calculator: the first-class postage of an item from its weight, its shape and the
// rates in force, and every way of paying it exactly with at most a chosen number of stamps.
class frmPostage : public QDialog
{
    Q_OBJECT
public:
    frmPostage();
    ~frmPostage() override;

    // The calculator, loaded on first use.
    static frmPostage* instance();
    // Shows the calculator beside its caller, brought forward when it is open already.
    static void showBeside();
    // The calculator for the item of an envelope or label: "Oversized?" ticked or cleared, then shown
    // modally (the addressing window) or beside the caller (the label window).
    static void showForItem(bool oversized, bool modal);

    void setOversized(bool on);
    StampCombinationModel* combinations() const;

    // Loads the rates of the tightest tier for the weight and shows them.
    void ShowRates(const Ounces& weightOz);
    // Fills the grid with the combinations of at most stampLimit stamps that pay the postage.
    void FindStampCombinations(int stampLimit, qint64 postageCents);
    void LoadStampCountCombo();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void cmdStamps_Click();
    void cmdRates_Click();
    void cmdEdit_Click();
    void cmdDone_Click();
    void mnuReturn_Click();
    void mnuAbout_Click();
    void mnuContents_Click();

private:
    void Form_Load();
    void placeControls();
    void connectHandlers();
    void txtWeightOz_LostFocus();
    void showRateTexts();
    void setColumnWidths(int stampLimit, int reservedTwips);
    qsizetype rowsShownWhole() const;

    std::unique_ptr<Ui::frmPostage> m_ui;
    StampCombinationModel* m_combinations = nullptr;
};

} // namespace rolvek
