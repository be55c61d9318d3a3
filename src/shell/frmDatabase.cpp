/*
 * Lets the user describe a database connection and tries it out before accepting it. Loading fills
 * the fields from the settings, and the chosen provider then decides which fields show and which
 * must be filled. A build attempt remembers the connection string in force, puts it back on
 * failure and closes the window on success. The return button, its menu entry, Escape and the
 * close box all lead to mnuReturn_Click, which reopens the remembered connection after a failed
 * attempt. m_unloading marks a close already under way, so that this work is not done twice.
 */
#include "shell/frmDatabase.h"

#include "ui_frmDatabase.h"

#include "common/FieldColours.h"
#include "common/ProgramIdentity.h"
#include "common/Trap.h"
#include "data/DataConnection.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/FormFrame.h"
#include "platform/windows/BusyPointer.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "framework/ModalWindow.h"
#include "platform/RtError.h"
#include "platform/system/Shell.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "shell/frmAbout.h"
#include "shell/modSendEMail.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace rolvek {

namespace {

// In twips: 361 by 233 pixels at 96 dpi, without the menu bar.
constexpr QSize BodyTwips(5415, 3495);

// The designed backgrounds: light yellow for login and password, white for the server.
const QColor DesignedHighlight(0xFF, 0xFF, 0xC0);

// The file dialog's flag that hides its network button.
constexpr long NoNetworkButton = 0x20000;

// Only the Base role changes, the colour behind the text of an entry field; the rest of the
// widget's palette is kept.
void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

// An empty text or an existing folder comes back as it is. Anything else counts as a file,
// existing or not: "/data/a.mdb" gives "/data". A relative one gives empty text, since its folder
// would otherwise be worked out from the current directory.
QString folderForDialog(const QString& location)
{
    const QFileInfo info(location);
    if (location.isEmpty() || info.isDir())
        return location;
    return info.isAbsolute() ? info.absolutePath() : QString();
}

} // namespace

frmDatabase::frmDatabase(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::frmDatabase>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    m_ui->mnuD30->setSeparator(true);
    m_ui->mnuD31->setSeparator(true);
    placeControls();
    // Has to come before Form_Load: choosing the stored provider there relies on
    // cboDataProvider_Click being connected to show the right fields.
    connectHandlers();
    Form_Load();
}

frmDatabase::~frmDatabase() = default;

void frmDatabase::showModal()
{
    // The fatal report unloads every window, this one among them, when its load fails.
    QPointer<frmDatabase> window = new frmDatabase;
    if (!window)
        return;
    // The load can end the program and still leave the window alive; it is then let go without
    // being shown.
    if (programEnded()) {
        window->deleteLater();
        return;
    }
    // Its life is ShowModal's once it closes; one that only hid itself is let go from the event loop.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!ShowModal(window) && window)
        window->deleteLater();
}

void frmDatabase::placeControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_ui->menuBar);
    layout->addWidget(m_ui->fraBody);
    // The window always takes the size its layout asks for, which is the fixed body plus the menu
    // bar, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_ui->fraBody->setFixedSize(twipsToPixels(BodyTwips));
    rolvek::placeControls(m_ui->fraBody, {
                                             {"lblDataProvider", 120, 120, 2775, 255},
                                             {"cboDataProvider", 120, 360, 5175, 315},
                                             {"lblDataSource", 120, 840, 2775, 255},
                                             {"txtDataSource", 120, 1080, 5175, 285},
                                             {"cmdBrowse", 3840, 1440, 1455, 375},
                                             {"Label1_2", 120, 1560, 1455, 255},
                                             {"txtLoginID", 120, 1800, 1335, 285},
                                             {"Label1_3", 1560, 1560, 1455, 255},
                                             {"txtPassword", 1560, 1800, 1335, 285},
                                             {"lblServer", 120, 2280, 2775, 255},
                                             {"txtServer", 120, 2520, 5175, 285},
                                             {"cmdBuildConnection", 2040, 3000, 1455, 375},
                                             {"cmdReturn", 3840, 3000, 1455, 375},
                                         });
    setBackground(m_ui->txtLoginID, DesignedHighlight);
    setBackground(m_ui->txtPassword, DesignedHighlight);
    setBackground(m_ui->txtServer, Qt::white);
}

void frmDatabase::connectHandlers()
{
    connect(m_ui->cboDataProvider, &QComboBox::currentIndexChanged, this, &frmDatabase::cboDataProvider_Click);
    connect(m_ui->cmdBrowse, &QPushButton::clicked, this, &frmDatabase::cmdBrowse_Click);
    connect(m_ui->cmdBuildConnection, &QPushButton::clicked, this, &frmDatabase::cmdBuildConnection_Click);
    connect(m_ui->cmdReturn, &QPushButton::clicked, this, &frmDatabase::cmdReturn_Click);
    connect(m_ui->mnuReturn, &QAction::triggered, this, &frmDatabase::mnuReturn_Click);
    connect(m_ui->mnuAbout, &QAction::triggered, this, &frmDatabase::mnuAbout_Click);
    connect(m_ui->mnuWeb1, &QAction::triggered, this, &frmDatabase::mnuWeb1_Click);
    connect(m_ui->mnuWeb2, &QAction::triggered, this, &frmDatabase::mnuWeb2_Click);
    connect(m_ui->mnuSupport, &QAction::triggered, this, &frmDatabase::mnuSupport_Click);
    // The filter gives these five fields their Enter key handling, and the four text fields their
    // selection on focus.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->cboDataProvider), static_cast<QWidget*>(m_ui->txtDataSource),
                       static_cast<QWidget*>(m_ui->txtLoginID), static_cast<QWidget*>(m_ui->txtPassword),
                       static_cast<QWidget*>(m_ui->txtServer)})
        w->installEventFilter(this);
}

void frmDatabase::Form_Load()
{
    showBusyPointer();
    SetupFormFrame(this, "Select Database", 0);
    LoadFields();
    showDefaultPointer();
}

void frmDatabase::LoadFields()
{
    Trap("frmDatabase:LoadFields", [&] {
        // Filling the list chooses nothing: only the selection of the current provider below does.
        QSignalBlocker quiet(m_ui->cboDataProvider);
        m_ui->cboDataProvider->clear();
        Recordset rs = ControlDb.OpenRecordset("SELECT ID, Description FROM DataProviders "
                                               "WHERE IsSupported "
                                               "ORDER BY Description",
                                               CursorType::Static, LockType::ReadOnly);
        // No provider to offer: the move to the first row fails, as a table without rows does.
        if (rs.atEOF())
            throw DbError(Err::NoCurrentRecord);
        // A provider without a description is left out of the list. The ID travels as the item's
        // data, which findData and selectedProviderID use, so the order of the list does not
        // matter.
        for (; !rs.atEOF(); rs.MoveNext()) {
            const QString description = rs.fieldTextOr("Description");
            if (!description.isEmpty())
                m_ui->cboDataProvider->addItem(description, rs.fieldInt("ID"));
        }
        rs.Close();
        // A combo box makes its first added item current by itself. Going back to none while
        // signals are still blocked means that choosing the stored provider below counts as a
        // change and runs the handler, even when it is first in the list.
        m_ui->cboDataProvider->setCurrentIndex(-1);
        quiet.unblock();
        // An ID that is not in the list gives -1, which changes nothing and leaves no provider
        // chosen.
        m_ui->cboDataProvider->setCurrentIndex(m_ui->cboDataProvider->findData(settings().ProviderID));
        // The texts are filled in after the provider is chosen, because its handler clears all
        // fields when the type differs from ProviderType, which starts at 0. The password is not
        // filled in from the stored connection.
        m_ui->txtDataSource->setText(settings().DbLocation);
        m_ui->txtServer->setText(serverOfConnection(settings().DataConnString));
        m_ui->txtLoginID->setText(ParseDBConnect(settings().DataConnString, "UID="));
        // With a single provider there is nothing to choose, so it is selected and the list
        // hidden. focusProviderOrSource goes by that visibility.
        const bool onlyOne = m_ui->cboDataProvider->count() == 1;
        if (onlyOne)
            m_ui->cboDataProvider->setCurrentIndex(0);
        m_ui->cboDataProvider->setVisible(!onlyOne);
        m_ui->lblDataProvider->setVisible(!onlyOne);
    });
}

// Gives 0 when nothing is chosen, the same value ProviderType starts with.
int frmDatabase::selectedProviderID() const
{
    return m_ui->cboDataProvider->currentIndex() < 0 ? 0 : m_ui->cboDataProvider->currentData().toInt();
}

void frmDatabase::clearFields()
{
    m_ui->txtDataSource->clear();
    m_ui->txtLoginID->clear();
    m_ui->txtPassword->clear();
    m_ui->txtServer->clear();
}

// The Jet types work on a file, so they get the browse button and no server field. Oracle is the
// one type without a data source; the remaining types show both data source and server.
void frmDatabase::showFieldsFor(int providerType)
{
    const bool jet = providerType == Providers::Jet351 || providerType == Providers::Jet40;
    setBackground(m_ui->txtLoginID, jet ? fieldColours().ColorHighlight : fieldColours().ColorEditable);
    const bool source = providerType != Providers::Oracle;
    m_ui->lblDataSource->setVisible(source);
    m_ui->txtDataSource->setVisible(source);
    m_ui->lblServer->setVisible(!jet);
    m_ui->txtServer->setVisible(!jet);
    m_ui->cmdBrowse->setVisible(jet);
}

void frmDatabase::cboDataProvider_Click()
{
    // Clearing the selection is no choice.
    if (m_ui->cboDataProvider->currentIndex() < 0)
        return;
    const short type = short(selectedProviderID());
    // Choosing the same type again, for instance after the selection was reset, keeps what was
    // typed; another type starts with empty fields.
    if (type != ProviderType)
        clearFields();
    ProviderType = type;
    // A range test: it counts on the IDs from Jet351 to OdbcDriver being the supported ones, with
    // no others in between.
    if (type >= Providers::Jet351 && type <= Providers::OdbcDriver) {
        showFieldsFor(type);
        return;
    }
    MsgBox("The selected Database Type is not currently supported\r\nPlease make another selection", vbInformation);
    // This calls the handler again, which returns at its first test because the index is now below
    // zero.
    m_ui->cboDataProvider->setCurrentIndex(-1);
}

QString frmDatabase::GetDirectory()
{
    // The working directory is put back after the dialog, so browsing cannot change how relative
    // paths resolve elsewhere in the program.
    const QString before = QDir::currentPath();
    QString chosen;
    Trap("frmDatabase:GetDirectory", {Err::CancelSelected}, [&] {
        m_CommonDialog1.InitDir = folderForDialog(settings().DbLocation);
        m_CommonDialog1.DialogTitle = "Open a Database";
        m_CommonDialog1.Flags = cdlOFNExplorer | NoNetworkButton | cdlOFNCreatePrompt | cdlOFNFileMustExist;
        // Cancelling raises an error, which skips the line that reads FileName and leaves chosen
        // empty. Otherwise the preset file name could pass for the user's choice.
        m_CommonDialog1.CancelError = true;
        // The toolkit's file dialog matches patterns without regard to case.
        m_CommonDialog1.Filter = "Access Files (*.mdb)|*.MDB|All Files (*.*)|*.*";
        m_CommonDialog1.FileName = "RolvekDB.mdb";
        m_CommonDialog1.DefaultExt = "MDB";
        m_CommonDialog1.ShowOpen();
        chosen = m_CommonDialog1.FileName;
    });
    QDir::setCurrent(before);
    return chosen;
}

void frmDatabase::cmdBrowse_Click()
{
    // A cancelled dialog keeps what the field holds.
    const QString file = GetDirectory();
    if (!file.isEmpty())
        m_ui->txtDataSource->setText(file);
    m_ui->txtDataSource->setFocus();
    repaint();
}

void frmDatabase::focusProviderOrSource()
{
    if (m_ui->cboDataProvider->isVisible())
        m_ui->cboDataProvider->setFocus();
    else
        m_ui->txtDataSource->setFocus();
}

// Stops at the first thing missing, reports it and puts the focus on that field. SQL Server needs
// a server name but no data source, the Jet types and the ODBC driver need a data source, and
// Oracle passes with neither.
bool frmDatabase::checkInputs()
{
    auto refuse = [](const QString& text, QWidget* field) {
        MsgBox(text, vbExclamation);
        field->setFocus();
        return false;
    };
    if (m_ui->cboDataProvider->currentIndex() < 0)
        return refuse("You must select a Provider Name", m_ui->cboDataProvider);
    if (m_ui->txtServer->text().isEmpty() && ProviderType == Providers::SqlServer)
        return refuse("You must enter a SQL Server Name", m_ui->txtServer);
    const bool needsSource =
        ProviderType == Providers::Jet351 || ProviderType == Providers::Jet40 || ProviderType == Providers::OdbcDriver;
    if (m_ui->txtDataSource->text().isEmpty() && needsSource)
        return refuse("You must enter a Datasource", m_ui->txtDataSource);
    return true;
}

void frmDatabase::cmdBuildConnection_Click()
{
    if (!checkInputs())
        return;
    // Saved before the attempt, which may replace the string in the settings. After a failure the
    // old one is put back, so a second attempt saves the same string again.
    PriorConnString = settings().DataConnString;
    QString dataSource = m_ui->txtDataSource->text();
    const int provider = selectedProviderID();
    const int result = BuildConnectString(provider, dataSource, m_ui->txtPassword->text(), m_ui->txtServer->text(),
                                          m_ui->txtLoginID->text());
    // The attempt itself can end the program. The window then closes directly, without reopening a
    // connection or showing a message.
    if (programEnded()) {
        m_unloading = true;
        done(QDialog::Rejected);
        return;
    }
    // Any result but 0 is a failure: the window stays open for another try, and PriorConnString
    // stays filled so that leaving reopens the old connection.
    if (result != 0) {
        settings().DataConnString = PriorConnString;
        focusProviderOrSource();
        return;
    }
    // Emptied first, because mnuReturn_Click would otherwise reopen a connection in place of
    // simply closing the window.
    PriorConnString.clear();
    settings().DbLocation = dataSource;
    settings().ProviderID = provider;
    mnuReturn_Click();
}

void frmDatabase::cmdReturn_Click()
{
    mnuReturn_Click();
}

void frmDatabase::mnuReturn_Click()
{
    // After a failed attempt the connection in force before it is opened again.
    if (!PriorConnString.isEmpty() && OpenDataDatabase() != 0) {
        if (!programEnded()) {
            MsgBox("You must specify a valid database location", vbExclamation, program().ProgramTitle);
            focusProviderOrSource();
            return;
        }
    }
    showDefaultPointer();
    // Set before done, so that a close event arising from it does not run the return again. done
    // is called rather than reject, which is overridden to call this method and would recurse. The
    // result is Rejected even after a successful build.
    m_unloading = true;
    done(QDialog::Rejected);
}

// Escape arrives here, and must reopen the earlier connection just as the return button does.
void frmDatabase::reject()
{
    mnuReturn_Click();
}

void frmDatabase::closeEvent(QCloseEvent* event)
{
    // Only a close by the user runs the return; one made by the program, or already under way,
    // skips it.
    if (!m_unloading && isVisible() && !closingByProgram(this))
        mnuReturn_Click();
    // The close goes ahead even when the warning was shown.
    if (!m_unloading) {
        m_unloading = true;
        done(QDialog::Rejected);
    }
    event->accept();
}

bool frmDatabase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The selection waits for the event loop because a mouse click that brings the focus sets
        // the cursor after this event and would undo it.
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, field, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter moves to the next field and is swallowed here, since the dialog would otherwise
        // take it as a press of its default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmDatabase::mnuAbout_Click()
{
    // While this window is modal, the box opens as its modal child and the call returns once it is
    // closed.
    frmAbout::showFor(this);
}

void frmDatabase::mnuWeb1_Click()
{
    Shell::openUrl(settings().Web1URL);
}

void frmDatabase::mnuWeb2_Click()
{
    Shell::openUrl(settings().Web2URL);
}

void frmDatabase::mnuSupport_Click()
{
    SendSupportEMail();
}

} // namespace rolvek
