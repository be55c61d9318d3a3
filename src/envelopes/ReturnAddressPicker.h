#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class QComboBox;
class QLineEdit;
class QWidget;

namespace rolvek {

// The return address of a window that prints one: the list of stored descriptions and the four lines
// it fills, which the user may edit or type anew. The addressing and the label window each own one;
// what they ask before storing stays theirs.
class ReturnAddressPicker : public QObject
{
    Q_OBJECT
public:
    // The places name the window in a fatal report, as "<window>LoadReturnAddr" and "<window>:Rtitle_Click".
    ReturnAddressPicker(QWidget* window, QComboBox* list, std::array<QLineEdit*, 4> lines, QString loadPlace,
                        QString clickPlace);

    // Refills the list from ReturnAddresses, keeping the typed description; a message when there are none.
    // False when the entries could not be read (the server could not be reached, which has been told).
    bool LoadReturnAddr();
    // Loads the chosen entry's lines; a message when nothing is chosen.
    void Rtitle_Click();
    // Chooses an entry from code as a user's choice does, loading its lines.
    void select(int index);
    // Chooses the entries one after another from the first until one reads the text; the last stays
    // chosen when none does.
    void selectByText(const QString& text);
    // A stored entry is chosen (the description was not typed).
    bool isSelected() const;

    // What the user has typed into the return address, to be put back after the list is read again.
    struct Typed
    {
        QString description;
        bool chosen = false; // the description is that of a stored entry
        QStringList lines;
    };
    Typed typed() const;
    // Shows the typed description and lines again, still to be stored.
    void restore(const Typed& typed);

    QString description() const;
    QStringList lines() const;

    // Whether the description and lines are within the length limit; the message that names the part
    // too long when not.
    bool fitsLimits(const QString& description) const;
    // Writes the lines under the description (a new entry, or over the chosen one), reloads the list and
    // chooses the description. False, after its message, when the entry could not be stored.
    bool store(bool newEntry, const QString& description);

    // The lines were edited (by the user or by code) since an entry was loaded or the window cleared it.
    bool ReturnAddrChanged = false;

private:
    // Another user changed or removed the chosen entry since it was read: the entries are read again,
    // the stored lines shown, and the user told which typed lines were not stored.
    void showOthersEntry(const QString& conflict, const QString& chosen, const Typed& typed);

    QWidget* m_window;
    QComboBox* m_list;
    std::array<QLineEdit*, 4> m_lines;
    QString m_loadPlace;
    QString m_clickPlace;
    bool m_typed = false;
};

} // namespace rolvek
