#include "platform/settings/SettingsFile.h"

namespace rolvek {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isPlainNameCharacter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

QByteArray trimmed(QByteArray line)
{
    while (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.chop(1);
    qsizetype start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    return line.mid(start);
}

// The keys outside any section stand under [General]; a section really named so is [%General].
QString sectionOfHeader(const QByteArray& header)
{
    if (header.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    if (header.compare("%general", Qt::CaseInsensitive) == 0)
        return QStringLiteral("General");
    return SettingsFile::unescapedName(header);
}

QByteArray headerOfSection(const QString& name)
{
    if (name.isEmpty())
        return "General";
    if (name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        return "%General";
    return SettingsFile::escapedName(name);
}

// The characters a value is written with after a backslash.
char escapeLetter(char16_t c)
{
    switch (c) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    case '\v':
        return 'v';
    case '"':
        return '"';
    case '\\':
        return '\\';
    default:
        return 0;
    }
}

char16_t escapedCharacter(char letter)
{
    switch (letter) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return char16_t(letter);
    default:
        return 0;
    }
}

} // namespace

QByteArray SettingsFile::escapedName(const QString& name)
{
    QByteArray out;
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if (isPlainNameCharacter(c)) {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += HexDigits[c / 16];
            out += HexDigits[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += HexDigits[(c >> shift) & 0xF];
        }
    }
    return out;
}

QString SettingsFile::unescapedName(const QByteArray& raw)
{
    QString out;
    QByteArray plain; // bytes between escapes, read as UTF-8
    const auto flush = [&] {
        out += QString::fromUtf8(plain);
        plain.clear();
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\') {
            plain += '/';
        } else if (c == '%' && i + 5 < raw.size() && raw[i + 1] == 'U' && hexValue(raw[i + 2]) >= 0 &&
                   hexValue(raw[i + 3]) >= 0 && hexValue(raw[i + 4]) >= 0 && hexValue(raw[i + 5]) >= 0) {
            flush();
            out += QChar(char16_t((hexValue(raw[i + 2]) << 12) | (hexValue(raw[i + 3]) << 8) |
                                  (hexValue(raw[i + 4]) << 4) | hexValue(raw[i + 5])));
            i += 5;
        } else if (c == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
            flush();
            out += QChar(char16_t(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2])));
            i += 2;
        } else {
            plain += c;
        }
    }
    flush();
    return out;
}

// As QSettings writes a text: quoted when it holds a separator or begins or ends with a blank,
// control characters and quotes escaped, the rest as UTF-8; a text that begins with "@" gets a
// second one, as QSettings marks its own kinds of value with it.
QByteArray SettingsFile::escapedValue(const QString& value)
{
    const QString text = value.startsWith('@') ? "@" + value : value;
    QByteArray out;
    bool quoted = false;
    bool hexBefore = false; // a digit after \x.. or \0 would read as part of it
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == ';' || c == ',' || c == '=')
            quoted = true;
        if (hexBefore && c < 0x80 && hexValue(char(c)) >= 0) {
            out += "\\x" + QByteArray::number(int(c), 16);
            continue;
        }
        hexBefore = false;
        if (c == 0) {
            out += "\\0";
            hexBefore = true;
        } else if (const char letter = escapeLetter(c)) {
            out += '\\';
            out += letter;
        } else if (c <= 0x1F) {
            out += "\\x" + QByteArray::number(int(c), 16);
            hexBefore = true;
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // A pair of halves is written as the one character it makes.
            const qsizetype n =
                text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            out += QStringView(text).mid(i, n).toUtf8();
            i += n - 1;
        }
    }
    if (quoted || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

// As QSettings reads a text: quotes kept out, escapes undone, blanks around an unquoted text
// dropped. A value of several texts (unquoted commas) is no one text, and reads as none.
QString SettingsFile::unescapedValue(const QByteArray& raw)
{
    QStringList parts;
    QString current;
    QByteArray plain;
    bool inQuotes = false;
    bool wasQuoted = false;
    const auto flush = [&] {
        current += QString::fromUtf8(plain);
        plain.clear();
    };
    const auto endPart = [&] {
        flush();
        if (!wasQuoted)
            current = current.trimmed();
        parts << current;
        current.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            flush();
            const char letter = raw[++i];
            if (const char16_t e = escapedCharacter(letter)) {
                current += QChar(e);
            } else if (letter == 'x' || (letter >= '0' && letter <= '7')) {
                const int base = letter == 'x' ? 16 : 8;
                uint code = letter == 'x' ? 0 : uint(letter - '0');
                while (i + 1 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 1]) < base) {
                    code = code * base + uint(hexValue(raw[++i]));
                }
                current += QChar(char16_t(code));
            }
        } else if (c == '"') {
            flush();
            inQuotes = !inQuotes;
            wasQuoted = true;
        } else if (c == ',' && !inQuotes) {
            endPart();
        } else {
            plain += c;
        }
    }
    endPart();
    QString value = parts.size() == 1 ? parts.first() : QString();
    // QSettings writes a text holding a NUL as @String(…).
    if (value.startsWith("@@"))
        value.remove(0, 1);
    else if (value.startsWith(QLatin1String("@String(")) && value.endsWith(')'))
        value = value.mid(8, value.size() - 9);
    else if (value == QLatin1String("@Invalid()"))
        value.clear();
    return value;
}

SettingsFile SettingsFile::parse(const QByteArray& bytes)
{
    SettingsFile file;
    Section* current = nullptr;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = trimmed(bytes.mid(start, end - start));
        start = end + 1;
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QString name = sectionOfHeader(line.mid(1, (close < 0 ? line.size() : close) - 1));
            current = file.section(name);
            if (!current)
                current = &file.addedSection(name);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        if (!current)
            current = &file.addedSection(QString());
        // The last of a key read twice counts.
        current->set(unescapedName(trimmed(line.left(equals))), trimmed(line.mid(equals + 1)));
    }
    return file;
}

QByteArray SettingsFile::bytes() const
{
    QByteArray out;
    for (const Section& s : m_sections) {
        if (s.entries.isEmpty())
            continue;
        if (!out.isEmpty())
            out += '\n';
        out += '[' + headerOfSection(s.name) + "]\n";
        for (const Entry& e : s.entries)
            out += escapedName(e.key) + '=' + e.raw + '\n';
    }
    return out;
}

SettingsFile::Entry* SettingsFile::Section::entry(const QString& key)
{
    const auto at = entryAt.constFind(key);
    return at == entryAt.cend() ? nullptr : &entries[*at];
}

const SettingsFile::Entry* SettingsFile::Section::entry(const QString& key) const
{
    const auto at = entryAt.constFind(key);
    return at == entryAt.cend() ? nullptr : &entries[*at];
}

void SettingsFile::Section::set(const QString& key, const QByteArray& raw)
{
    if (Entry* e = entry(key)) {
        e->raw = raw;
        return;
    }
    entryAt.insert(key, entries.size());
    entries.append({key, raw});
}

SettingsFile::Section* SettingsFile::section(const QString& name)
{
    const auto at = m_sectionAt.constFind(name);
    return at == m_sectionAt.cend() ? nullptr : &m_sections[*at];
}

const SettingsFile::Section* SettingsFile::section(const QString& name) const
{
    const auto at = m_sectionAt.constFind(name);
    return at == m_sectionAt.cend() ? nullptr : &m_sections[*at];
}

SettingsFile::Section& SettingsFile::addedSection(const QString& name)
{
    m_sectionAt.insert(name, m_sections.size());
    m_sections.append({name, {}, {}});
    return m_sections.last();
}

std::optional<QString> SettingsFile::value(const QString& sectionName, const QString& key) const
{
    if (const Section* s = section(sectionName))
        if (const Entry* e = s->entry(key))
            return unescapedValue(e->raw);
    return std::nullopt;
}

void SettingsFile::setValue(const QString& sectionName, const QString& key, const QString& value)
{
    Section* s = section(sectionName);
    if (!s)
        s = &addedSection(sectionName);
    s->set(key, escapedValue(value));
}

void SettingsFile::remove(const QString& sectionName, const QString& key)
{
    Section* s = section(sectionName);
    if (!s || !s->entry(key))
        return;
    s->entries.removeIf([&](const Entry& e) { return e.key == key; });
    s->entryAt.clear();
    for (qsizetype i = 0; i < s->entries.size(); ++i)
        s->entryAt.insert(s->entries[i].key, i);
}

QStringList SettingsFile::keys() const
{
    QStringList out;
    for (const Section& s : m_sections)
        for (const Entry& e : s.entries)
            out << (s.name.isEmpty() ? e.key : s.name + "/" + e.key);
    return out;
}

} // namespace rolvek
