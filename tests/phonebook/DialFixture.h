#pragma once

// The contacts database with its Dialer row, a fake modem behind COM1, and contacts to list.

#include "DataFixture.h"
#include "FakeModem.h"

#include "common/ProgramIdentity.h"
#include "framework/modDataControls.h"
#include "phonebook/DialNumber.h"
#include "platform/serial/CommPort.h"
#include "platform/settings/Registry.h"
#include "postage/LoadDialerSetup.h"

#include <QApplication>
#include <QtTest>

#include <optional>

namespace rolvek::test {

// A contact as the dialer reads it; a null value is stored as Null.
struct Contact
{
    QVariant lastName, firstName;
    QVariant homeArea, home;
    QVariant workArea, work, extension;
    QVariant carArea, car;
    QVariant inactive = 0; // the stored flag: -1 (or any other number) inactive, Null active

    static Contact withHome(const QVariant& last, const QVariant& first, const QVariant& area, const QVariant& number)
    {
        Contact c;
        c.lastName = last;
        c.firstName = first;
        c.homeArea = area;
        c.home = number;
        return c;
    }
};

class DialFixture
{
    // The dialer's list, whose title its boxes bear.
    WindowInUse m_inUse{"Personal Phone List"};

public:
    // Without the database: the modem and the dialer globals alone, for dialling.
    enum Kind { ModemOnly, WithDatabase };
    explicit DialFixture(Kind kind = WithDatabase)
    {
        if (kind == WithDatabase) {
            m_data.emplace();
        } else {
            keepSettingsPrivate();
            m_seams.emplace();
            program().ExeName = "rolvek";
        }
        CommPort::setDevicePath(program().ExeName, 1, modem.devicePath());
        SaveSetting(program().ExeName, "Dialer", "Answer Timeout", "5");
        if (m_data) {
            DataConn.OpenLocal(m_data->contactsFile(), settings().DefaultDbPassword);
        }
        setDialer("1", "505", false);
    }
    ~DialFixture()
    {
        MSComm1().setPortOpen(false);
        DataConn.Close();
        dialerSetup() = {};
        DeleteSetting(program().ExeName, "Dialer", "Answer Timeout");
    }
    DialFixture(const DialFixture&) = delete;
    DialFixture& operator=(const DialFixture&) = delete;

    // The stored setup and the globals as its load would leave them.
    void setDialer(const QString& port, const QString& localArea, bool useAreaCode)
    {
        if (m_data)
            DataConn.Execute("UPDATE Dialer SET COMPort = ?, LocalArea = ?, UseAreaCode = ?",
                             {port, localArea, useAreaCode ? 1 : 0});
        dialerSetup() = {port, localArea, useAreaCode};
    }

    void addContacts(const QList<Contact>& contacts)
    {
        Transaction t(DataConn);
        for (const Contact& c : contacts) {
            DataConn.Execute("INSERT INTO Contacts (LastName, FirstName, HomeAreaCode, HomePhone, WorkAreaCode, "
                             "WorkPhone, WorkExtension, CarPhoneAreaCode, CarPhone, IsInactive) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {c.lastName, c.firstName, c.homeArea, c.home, c.workArea, c.work, c.extension, c.carArea,
                              c.car, c.inactive});
        }
        t.commit();
    }

    // Contacts "Name 001", "Name 002", … each with a home number.
    void addNumberedContacts(int count)
    {
        QList<Contact> contacts;
        for (int i = 1; i <= count; ++i)
            contacts << Contact::withHome(QString("Name %1").arg(i, 3, 10, QChar('0')), "Ann", "212",
                                          QString("555-%1").arg(i, 4, 10, QChar('0')));
        addContacts(contacts);
    }

    DataFixture& data() { return *m_data; }
    FakeModem modem;

private:
    std::optional<DataFixture> m_data;
    std::optional<Seams> m_seams;
};

// The boxes shown, as "<title>|<text>|<icon>".
inline QStringList boxesShown()
{
    QStringList boxes;
    for (const MsgBoxRecord& r : MsgBoxScript::shown())
        boxes << r.title + "|" + r.text + "|" + QString::number(r.icon);
    return boxes;
}

inline const QString PickUp =
    QStringLiteral("Please pick up the phone to complete call\r\nand either press Enter or click OK");

} // namespace rolvek::test
