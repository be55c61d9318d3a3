#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace rolvek {

// The program's settings file in the INI form QSettings reads and writes, read and written here in
// one pass each: a save is one read and one write of the file. Section and key names are kept as
// QSettings names them ("Printer Line Offset", "Answer Timeout") and escaped as it escapes them
// ("[Printer%20Line%20Offset]"); values are texts. A line this program does not change is written
// back as it stood, so what QSettings or a person put there stays.
class SettingsFile
{
public:
    static SettingsFile parse(const QByteArray& bytes);
    QByteArray bytes() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    // Every key as "section/key", a key outside any section by its name alone.
    QStringList keys() const;

    // The text of a value as the file holds it, and back.
    static QByteArray escapedValue(const QString& value);
    static QString unescapedValue(const QByteArray& raw);
    // A section's or key's name as the file holds it, and back.
    static QByteArray escapedName(const QString& name);
    static QString unescapedName(const QByteArray& raw);

private:
    struct Entry
    {
        QString key;
        QByteArray raw; // the value as the file holds it
    };
    // Kept in the file's order for writing back, and found by name: a file of many keys is read in
    // one pass and each key found at once.
    struct Section
    {
        QString name; // empty: the keys outside any section
        QList<Entry> entries;
        QHash<QString, qsizetype> entryAt;

        Entry* entry(const QString& key);
        const Entry* entry(const QString& key) const;
        void set(const QString& key, const QByteArray& raw);
    };
    Section* section(const QString& name);
    const Section* section(const QString& name) const;
    Section& addedSection(const QString& name);

    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionAt;
};

} // namespace rolvek
