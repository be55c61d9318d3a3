#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QUrl;

namespace rolvek {

// The program's help: HTML pages in one folder, shown in a small window of our own. The help file
// is the contents page; a map file beside it ("<name>.map", section [Map], "<context id>=<page>")
// names the page of each help context id.
namespace Help {

// The help file of the whole program; empty while there is none.
void setHelpFile(const QString& path);
QString helpFile();

// The page of a help context id as the map names it, relative to the help file's folder; empty
// when the map has no entry for it.
QString topicForContext(int contextId);

// Open the help window at the contents page, at a topic (a page of the help folder, optionally
// with "#anchor"), or at the page of a help context id (the contents for an id the map lacks).
// False when there is no help file or the page does not exist.
bool showContents();
bool showTopic(const QString& topic);
bool showContext(int contextId);

} // namespace Help

// The help window: one for the whole program, shown beside the window that asked for help.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // A help window of a window that is shown modally belongs to it (else the modal window would
    // block it); nullptr for a window of its own.
    explicit HelpWindow(QWidget* owner = nullptr);

    // The open help window, or nullptr.
    static HelpWindow* openWindow();

    // Shows the page (a local file URL) and brings the window forward.
    void showPage(const QUrl& page);
    // The page shown now.
    QUrl currentPage() const;
    QTextBrowser* browser() const { return m_browser; }

private:
    void goContents();

    QTextBrowser* m_browser = nullptr;
};

} // namespace rolvek
