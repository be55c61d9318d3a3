#include "labels/LabelTemplate.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <cmath>

namespace rolvek {

namespace {

// Larger than any label a label printer takes; keeps a damaged file from asking for a huge page.
constexpr double LargestLength = 48;
constexpr double LargestFontSize = 200;

struct ParseError
{
    QString why;
};

// Words of a line; a word in double quotes may hold blanks.
QStringList words(const QString& line)
{
    QStringList out;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                out << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        throw ParseError{"a quote is not closed"};
    if (inWord)
        out << word;
    return out;
}

// The key=value words and the bare flags of an object's line.
struct Settings
{
    QMap<QString, QString> values;
    QStringList flags;

    double length(const QString& key, double largest) const
    {
        if (!values.contains(key))
            throw ParseError{key + " is missing"};
        bool ok = false;
        const double value = values[key].toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 0 || value > largest)
            throw ParseError{key + " is not a length"};
        return value;
    }
    void allow(const QStringList& keys, const QStringList& flagsAllowed) const
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            if (!keys.contains(it.key()))
                throw ParseError{"unknown setting " + it.key()};
        for (const QString& f : flags)
            if (!flagsAllowed.contains(f))
                throw ParseError{"unknown word " + f};
    }
};

Settings settingsOf(const QStringList& items)
{
    Settings s;
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf('=');
        if (eq < 0)
            s.flags << item.toLower();
        else
            s.values[item.left(eq).toLower()] = item.mid(eq + 1);
    }
    return s;
}

void readLabel(LabelTemplate& t, const Settings& s)
{
    s.allow({"width", "height"}, {});
    t.width = s.length("width", LargestLength);
    t.height = s.length("height", LargestLength);
    if (t.width <= 0 || t.height <= 0)
        throw ParseError{"the label has no size"};
}

void readText(LabelTemplate& t, const QStringList& items)
{
    if (items.isEmpty() || items[0].contains('='))
        throw ParseError{"a text object has no name"};
    const Settings s = settingsOf(items.mid(1));
    s.allow({"x", "y", "font", "size"}, {"bold", "italic"});
    LabelTemplate::Text text;
    text.name = items[0];
    text.x = s.length("x", LargestLength);
    text.y = s.length("y", LargestLength);
    text.font = s.values.value("font", text.font);
    if (s.values.contains("size"))
        text.size = s.length("size", LargestFontSize);
    if (text.size <= 0)
        throw ParseError{"size is not a font size"};
    text.bold = s.flags.contains("bold");
    text.italic = s.flags.contains("italic");
    t.texts << text;
}

void readBarcode(LabelTemplate& t, const Settings& s)
{
    s.allow({"x", "y"}, {});
    t.barcodes << LabelTemplate::Barcode{s.length("x", LargestLength), s.length("y", LargestLength)};
}

void readLine(LabelTemplate& t, const QStringList& items, bool& sized)
{
    const QString kind = items[0].toLower();
    if (kind == "label") {
        if (sized)
            throw ParseError{"the label is sized twice"};
        readLabel(t, settingsOf(items.mid(1)));
        sized = true;
    } else if (kind == "text") {
        readText(t, items.mid(1));
    } else if (kind == "barcode") {
        readBarcode(t, settingsOf(items.mid(1)));
    } else {
        throw ParseError{"unknown object " + items[0]};
    }
}

} // namespace

std::optional<LabelTemplate> LabelTemplate::parse(const QString& text, QString* why)
{
    LabelTemplate t;
    bool sized = false;
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString content = lines[i].trimmed();
        if (content.isEmpty() || content.startsWith('#'))
            continue;
        try {
            readLine(t, words(content), sized);
        } catch (const ParseError& e) {
            if (why)
                *why = QString("line %1: %2").arg(i + 1).arg(e.why);
            return std::nullopt;
        }
    }
    if (!sized) {
        if (why)
            *why = "the label's size is missing";
        return std::nullopt;
    }
    return t;
}

std::optional<LabelTemplate> LabelTemplate::read(const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = file.errorString();
        return std::nullopt;
    }
    return parse(QString::fromUtf8(file.readAll()), why);
}

} // namespace rolvek
