#pragma once

#include "TestDataWindow.h"

#include "platform/db/Connection.h"

#include <QColor>
#include <QIcon>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QWidget;

namespace rolvek::test {

// The databases the framework tests work on, in a temporary folder: a control database with the
// test windows' FormFieldsDisabled rows (ControlDb is open on it while the fixture lives) and a
// data database with the table Items.
class FrameworkFixture
{
public:
    // The control database from the given scripts of tests/fixtures/framework/ alone, or with
    // none given from the installed schema and the test rules.
    explicit FrameworkFixture(const QStringList& controlScripts = {});
    ~FrameworkFixture();
    FrameworkFixture(const FrameworkFixture&) = delete;
    FrameworkFixture& operator=(const FrameworkFixture&) = delete;

    Connection& data() { return m_data; }
    // Adds rows to Items with these names (city "City <name>", category 1, active).
    void addItems(const QStringList& names);
    // The rows of Items, counted by the database.
    int itemCount();
    // The data database file, to check it byte for byte.
    QString dataFile() const;

private:
    void open(const QStringList& controlScripts);

    QTemporaryDir m_dir;
    Connection m_data;
};

// "Item 0001", "Item 0002", … in their sort order.
QStringList numberedItems(int count);

// The test data window over a fixture of its own, shown, with its field rules loaded.
struct RuledWindow
{
    explicit RuledWindow(const QString& formName = "frmTestData", const QStringList& controlScripts = {});
    // Form_Load over the fixture's Items, as the window opens in the program.
    void load() { window.Form_Load(fixture.data()); }

    FrameworkFixture fixture;
    std::unique_ptr<QWidget> icons;
    TestDataWindow window;
};

// Puts the field colours and titles as the program has them at start-up, with the deliberate
// pauses off.
void resetFrameworkState();

// A stand-in for the main window's icon store: imgPicture(0) to imgPicture(23), each a label
// whose picture is of a colour of its own.
std::unique_ptr<QWidget> makeIconSource();
QColor pictureColour(int index);
// The colour in the middle of an icon, to tell which picture a button shows.
QColor iconColour(const QIcon& icon);

} // namespace rolvek::test
