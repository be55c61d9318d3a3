#include "FrameworkFixture.h"

#include "TestSupport.h"

#include "DatabaseMaker.h"
#include "common/FieldColours.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenControlDB.h"
#include "framework/FieldStates.h"
#include "framework/modDataControls.h"
#include "platform/system/Pause.h"
#include "platform/db/Recordset.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace rolvek::test {

namespace {

const mkdb::Tokens tokens{"rolvek", "1.00.0001"};

QStringList fixtureScripts(const QStringList& names)
{
    QStringList files;
    for (const QString& name : names)
        files << fixture("framework/" + name);
    return files;
}

} // namespace

FrameworkFixture::FrameworkFixture(const QStringList& controlScripts)
{
    if (controlScripts.isEmpty())
        open(QStringList{sourceDir() + "/install/sql/control/020-fieldrules-reports.sql"} +
             fixtureScripts({"fieldrules.sql"}));
    else
        open(fixtureScripts(controlScripts));
}

void FrameworkFixture::open(const QStringList& controlScripts)
{
    const QString control = m_dir.filePath("rolvek.CFG");
    mkdb::makeLocalDatabase(control, {}, controlScripts, tokens);
    mkdb::makeLocalDatabase(dataFile(), {}, fixtureScripts({"items.sql"}), tokens);
    ControlDb.OpenLocal(control, {});
    m_data.OpenLocal(dataFile(), {});
}

FrameworkFixture::~FrameworkFixture()
{
    ControlDb.Close();
    m_data.Close();
}

void FrameworkFixture::addItems(const QStringList& names)
{
    Transaction transaction(m_data);
    for (const QString& name : names)
        m_data.Execute("INSERT INTO Items (ItemName, City, Category, IsActive) VALUES (?, ?, 1, -1)",
                       {name, "City " + name});
    transaction.commit();
}

int FrameworkFixture::itemCount()
{
    Recordset rs = m_data.OpenRecordset("SELECT COUNT(*) AS n FROM Items", CursorType::Static, LockType::ReadOnly);
    return rs.fieldInt("n");
}

QStringList numberedItems(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QString("Item %1").arg(i, 4, 10, QChar('0'));
    return names;
}

QString FrameworkFixture::dataFile() const
{
    return m_dir.filePath("RolvekDB.mdb");
}

RuledWindow::RuledWindow(const QString& formName, const QStringList& controlScripts)
    : fixture(controlScripts), icons(makeIconSource()), window(icons.get(), formName)
{
    window.show();
    LoadFieldsDisabled(&window);
}

void resetFrameworkState()
{
    setPausesEnabled(false);
    fieldColours() = {.ColorLocked = QColor(193, 216, 230),
                      .ColorEditable = QColor(255, 255, 255),
                      .ColorHighlight = QColor(255, 255, 192)};
    program().ProgramTitle = "Rolvek Address Book";
}

QColor pictureColour(int index)
{
    return QColor(QColor::fromHsv(index * 15, 255, 255).rgb());
}

std::unique_ptr<QWidget> makeIconSource()
{
    auto source = std::make_unique<QWidget>();
    source->setObjectName("MainMenu");
    for (int i = 0; i < 24; ++i) {
        QPixmap picture(32, 32);
        picture.fill(pictureColour(i));
        auto* label = new QLabel(source.get());
        label->setObjectName(QString("imgPicture_%1").arg(i));
        label->setPixmap(picture);
    }
    return source;
}

QColor iconColour(const QIcon& icon)
{
    const QImage image = icon.pixmap(32, 32).toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace rolvek::test
