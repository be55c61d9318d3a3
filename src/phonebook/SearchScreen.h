#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class SearchScreen;
}

namespace rolvek {

// What the search dialog hands back: the text to search for (empty: no search) and the option
// chosen (0, 1 or 2).
struct SearchRequest
{
    QString argument;
    short option = 0;
};

// The contact editor's search dialog: a search text and up to three options whose captions the
// caller sets (an option without a caption is hidden). Choosing an option hands the text back and
// unloads the dialog; Cancel hands nothing back and only hides it, keeping the text for next time.
class SearchScreen : public QWidget
{
    Q_OBJECT

public:
    SearchScreen();
    ~SearchScreen() override;

    // The one dialog, loaded on first use.
    static SearchScreen* load();
    // Sets the caption of option row i.
    void setOptionCaption(int i, const QString& caption);
    // Shows the dialog modally with these option captions (an empty one hides its row) and returns
    // the user's choice; an empty argument when the user cancelled.
    static SearchRequest ask(const QStringList& captions);

Q_SIGNALS:
    void searchChosen(const SearchRequest& request);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void cmdOption_Click(int index);
    void cmdReturn_Click();

private:
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    void endRuleInsideFrame();

    std::unique_ptr<Ui::SearchScreen> m_ui;
    bool m_handingBack = false; // an option or Cancel is ending the dialog
};

} // namespace rolvek
