/*
 * Gathers facts about the system, processor, Qt, screens and printers into one text and shows it
 * in a dialog. The text is built once, in the constructor, so a screen or printer added while the
 * dialog is open does not appear.
 */
#include "shell/frmSystemInfo.h"
#include "ui_frmSystemInfo.h"

#include "common/ProgramIdentity.h"
#include "platform/windows/WindowFrame.h"

#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>
#include <QSysInfo>

namespace rolvek {

frmSystemInfo::frmSystemInfo(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::frmSystemInfo>())
{
    m_ui->setupUi(this);
    // A dialog the user may size to read its text, with the close box only.
    setWindowFrame(this, {BorderStyle::Sizable, true, false, false}, Qt::Dialog);
    // With no program title set, the form's own caption stands alone, without a dash before it.
    setWindowTitle(program().ProgramTitle.isEmpty() ? windowTitle() : program().ProgramTitle + " - " + windowTitle());
    m_ui->txtInfo->setPlainText(systemInformationText());
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// Defined here because the unique_ptr needs the complete Ui::frmSystemInfo to delete it.
frmSystemInfo::~frmSystemInfo() = default;

QString frmSystemInfo::systemInformationText()
{
    QStringList lines;
    lines << "Distribution: " + QSysInfo::prettyProductName();
    lines << "Kernel: " + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion();
    lines << "Processor: " + QSysInfo::currentCpuArchitecture();
    lines << "Qt version: " + QString::fromLatin1(qVersion());
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen* s = screens[i];
        // Qt gives the size in device-independent pixels, so a scaled display can show fewer than
        // its panel has.
        lines << QStringLiteral("Screen %1: %2 x %3 pixels, %4 dpi")
                     .arg(i + 1)
                     .arg(s->size().width())
                     .arg(s->size().height())
                     .arg(qRound(s->logicalDotsPerInch()));
    }
    lines << "Printers: " + QString::number(QPrinterInfo::availablePrinterNames().size());
    return lines.join('\n');
}

} // namespace rolvek
