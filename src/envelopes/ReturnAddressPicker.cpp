#include "envelopes/ReturnAddressPicker.h"

#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "envelopes/ReturnAddressStore.h"
#include "framework/RecordDialogs.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <utility>

namespace rolvek {

ReturnAddressPicker::ReturnAddressPicker(QWidget* window, QComboBox* list, std::array<QLineEdit*, 4> lines,
                                         QString loadPlace, QString clickPlace)
    : QObject(window), m_window(window), m_list(list), m_lines(lines), m_loadPlace(std::move(loadPlace)),
      m_clickPlace(std::move(clickPlace))
{
    connect(m_list, qOverload<int>(&QComboBox::activated), this, [this] {
        m_typed = false;
        Rtitle_Click();
    });
    connect(m_list->lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
    for (QLineEdit* line : m_lines)
        connect(line, &QLineEdit::textChanged, this, [this] { ReturnAddrChanged = true; });
}

bool ReturnAddressPicker::LoadReturnAddr()
{
    return Trap(m_loadPlace, [this] {
        Recordset& addresses = sharedRecordsets().ReturnAddrRecordset;
        SetStatusBar(m_window, "Loading Return Address information");
        if (addresses.isOpen())
            addresses.Close();
        addresses.Open("SELECT * FROM ReturnAddresses ORDER BY Description", DataConn, CursorType::Dynamic,
                       LockType::Optimistic);
        if (addresses.atEOF()) {
            MsgBox("No Return Address Information", vbExclamation);
            return;
        }
        const QString typed = m_list->currentText();
        QSignalBlocker quiet(m_list);
        m_list->clear();
        for (addresses.MoveFirst(); !addresses.atEOF(); addresses.MoveNext())
            m_list->addItem(addresses.fieldTextOr("Description"));
        addresses.MoveFirst();
        m_list->setCurrentIndex(-1);
        m_list->setEditText(typed);
        m_typed = true;
    });
}

void ReturnAddressPicker::Rtitle_Click()
{
    if (m_list->currentIndex() < 0) {
        MsgBox("No Return Address Selected!", vbCritical, "ERROR");
        m_list->setFocus();
        return;
    }
    Trap(m_clickPlace, [this] {
        Recordset& addresses = sharedRecordsets().ReturnAddrRecordset;
        const QString description = m_list->currentText();
        if (!addresses.Find({"Description", CompareOp::Equal, description}, 0, SearchDirection::Forward,
                            FindStart::First))
            throw RtError(Err::NoCurrentRecord, "Return address '" + description + "' not found");
        for (std::size_t n = 0; n < m_lines.size(); ++n)
            m_lines[n]->setText(addresses.fieldTextOr(QString("Line%1").arg(n + 1)));
        ReturnAddrChanged = false;
    });
}

void ReturnAddressPicker::select(int index)
{
    {
        QSignalBlocker quiet(m_list);
        m_list->setCurrentIndex(index);
    }
    m_typed = false;
    Rtitle_Click();
}

void ReturnAddressPicker::selectByText(const QString& text)
{
    for (int i = 0; i < m_list->count(); ++i) {
        select(i);
        if (m_list->currentText() == text)
            return;
    }
}

bool ReturnAddressPicker::isSelected() const
{
    const int i = m_list->currentIndex();
    return i >= 0 && !m_typed && m_list->itemText(i) == m_list->currentText();
}

QString ReturnAddressPicker::description() const
{
    return m_list->currentText();
}

QStringList ReturnAddressPicker::lines() const
{
    QStringList texts;
    for (const QLineEdit* line : m_lines)
        texts << line->text();
    return texts;
}

bool ReturnAddressPicker::fitsLimits(const QString& description) const
{
    const QString part = ReturnAddressTooLong(description, lines());
    if (part.isEmpty())
        return true;
    ShowReturnAddressTooLong(part);
    return false;
}

ReturnAddressPicker::Typed ReturnAddressPicker::typed() const
{
    return {description(), isSelected(), lines()};
}

void ReturnAddressPicker::restore(const Typed& typed)
{
    if (!typed.chosen || m_list->currentText() != typed.description) {
        QSignalBlocker quiet(m_list);
        m_list->setCurrentIndex(-1);
        m_list->setEditText(typed.description);
        m_typed = true;
    }
    for (std::size_t n = 0; n < m_lines.size(); ++n)
        m_lines[n]->setText(typed.lines.value(qsizetype(n)));
    ReturnAddrChanged = true;
}

bool ReturnAddressPicker::store(bool newEntry, const QString& description)
{
    const QString chosen = m_list->currentText();
    const Typed typing{description, !newEntry, lines()};
    try {
        if (!StoreReturnAddress(newEntry, chosen, description, typing.lines))
            return false;
    } catch (const RtError& e) {
        if (newEntry || e.number != Err::RowNotFound)
            throw;
        showOthersEntry(e.description, chosen, typing);
        return false;
    }
    LoadReturnAddr();
    selectByText(description);
    ReturnAddrChanged = false;
    return true;
}

void ReturnAddressPicker::showOthersEntry(const QString& conflict, const QString& chosen, const Typed& typed)
{
    Recordset& addresses = sharedRecordsets().ReturnAddrRecordset;
    // The entry as this window read it, to tell the user's own changes from what was there.
    QStringList read(typed.lines.size());
    if (addresses.Find({"Description", CompareOp::Equal, chosen}, 0, SearchDirection::Forward, FindStart::First)) {
        for (qsizetype n = 0; n < read.size(); ++n)
            read[n] = addresses.fieldTextOr(QString("Line%1").arg(n + 1));
    }
    QStringList unsaved;
    if (typed.description != chosen)
        unsaved << "Return Address Description: " + typed.description;
    for (qsizetype n = 0; n < typed.lines.size(); ++n) {
        if (typed.lines[n] != read[n])
            unsaved << QString("Line %1 of the Return Address: %2")
                           .arg(n + 1)
                           .arg(typed.lines[n].isEmpty() ? QStringLiteral("(empty)") : typed.lines[n]);
    }
    LoadReturnAddr();
    const bool deleted =
        !addresses.Find({"Description", CompareOp::Equal, chosen}, 0, SearchDirection::Forward, FindStart::First);
    if (deleted) {
        // Nothing is chosen; a list read from an empty table keeps no entry either.
        QSignalBlocker quiet(m_list);
        if (addresses.RecordCount() == 0)
            m_list->clear();
        m_list->setCurrentIndex(-1);
        m_list->setEditText(QString());
        for (QLineEdit* line : m_lines)
            line->clear();
        m_typed = false;
    } else {
        selectByText(chosen);
    }
    ReturnAddrChanged = false;
    MsgBox(writeConflictMessage(conflict, deleted, unsaved), vbOKOnly | vbExclamation);
}

} // namespace rolvek
