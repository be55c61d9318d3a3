// Small text, date and path routines shared by the windows.
#include "common/TextRoutines.h"

#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "platform/system/EndProgram.h"
#include "platform/windows/SingleInstance.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace rolvek {

// When the running instance takes over, the process ends here with exit code 0; otherwise the call
// returns and start-up goes on.
void CheckDuplicateInstance(SingleInstance& instance)
{
    if (instance.handOverToRunningInstance())
        EndProgram(0);
}

// Hands the path back unchanged once it proves usable. A path ending in '/' must name a folder
// that directly holds at least one file. Any other path must exist or be creatable, and the
// creation test leaves an empty file behind. Failing both, the error is reported and an empty
// string returned.
QString GetShortFilePath(const QString& path)
{
    const QFileInfo info(path);
    if (path.endsWith('/')) {
        if (!QDir(path).entryList(QDir::Files).isEmpty())
            return path;
    } else if (info.exists()) {
        return path;
    }
    QFile file(path);
    if (!path.endsWith('/') && file.open(QIODevice::WriteOnly)) {
        file.close();
        return path;
    }
    ReportUnexpectedError("GetShortFilePath:'" + path + "'", RtError(Err::PathNotFound));
    return {};
}

// Fills a list the caller has already sized, starting at index 1 and leaving index 0 alone. The
// piece after the last delimiter is stored only when its number equals partCount: "a,b,c" with 3
// fills parts 1 to 3 and needs a list of four, while with 2 the "c" is dropped.
void ParseString(const QString& text, QStringList& parts, int partCount, QChar delimiter)
{
    int part = 1;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != delimiter)
            continue;
        // Assigning by index does not grow a QStringList, so a short list must raise the error
        // before the write.
        if (part >= parts.size())
            throw RtError(Err::SubscriptOutOfRange);
        parts[part++] = text.mid(start, i - start);
        start = i + 1;
    }
    if (part == partCount) {
        if (part >= parts.size())
            throw RtError(Err::SubscriptOutOfRange);
        parts[part] = text.mid(start);
    }
}

QString CompanyText()
{
    return InstallSetting("Company", "CompanyText");
}

// Sets MakerWord to the text before the first blank and splits the whole text at ';' into at most
// five trimmed lines, counted from 1. "Acme Tools; Oslo" gives "Acme", then the lines "Acme Tools"
// and "Oslo". Lines the text does not reach keep their earlier values.
void ParseCompanyName()
{
    const QString text = CompanyText();
    const int blank = int(text.indexOf(' '));
    program().MakerWord = blank < 0 ? text : text.left(blank);
    int line = 1;
    int start = 0;
    for (int i = 0; i < text.size() && line <= 5; ++i) {
        if (text[i] != ';')
            continue;
        program().CompanyLines[line++] = text.mid(start, i - start).trimmed();
        start = i + 1;
    }
    // A trailing part of a single character is not a line.
    if (line <= 5 && start < text.size() - 1)
        program().CompanyLines[line] = text.mid(start).trimmed();
}

void InitCommonTables()
{
    ParseCompanyName();
}

QVariant FormatDateMDY(const QVariant& value)
{
    QDate date;
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        date = value.toDate();
    } else if (!value.isNull()) {
        const QString text = value.toString().trimmed();
        // The formats are tried in this order and the first valid reading wins, so slashed dates
        // are read month first.
        for (const char* format : {"M/d/yyyy", "M-d-yyyy", "M/d/yy", "yyyy-MM-dd", "MMMM d, yyyy", "MMM d, yyyy"}) {
            date = QLocale::c().toDate(text, format);
            if (date.isValid()) {
                // Qt reads a two-digit year as 19yy. Years before 1930 move up a century: 3/4/25
                // becomes 2025, while 3/4/30 stays 1930.
                if (QString(format).endsWith("/yy") && date.year() < 1930)
                    date = date.addYears(100);
                break;
            }
        }
    }
    if (!date.isValid())
        return {};
    return date.toString("MM/dd/yyyy");
}

QString VbTrim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return text.mid(first, last - first);
}

// Steps over both halves of a surrogate pair but counts once; an unpaired surrogate also counts as
// one.
qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return count;
}

// Uses the same pair test as characterCount, so the cut never falls inside a pair. A count of zero
// or less gives an empty text.
QString firstCharacters(const QString& text, qsizetype count)
{
    qsizetype end = 0;
    for (qsizetype taken = 0; end < text.size() && taken < count; ++end, ++taken)
        if (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate())
            ++end;
    return text.left(end);
}

QString withoutControlCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == '\t' || c == '\n' || c == '\r')
            out += ' ';
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

// Null or empty input gives Null when nullFlag is non-zero, otherwise the number 0. Anything else
// comes back as text, not as a number: "$1,234.50" becomes "1234.50".
QVariant NumericOnly(const QVariant& value, int nullFlag)
{
    if (value.isNull() || value.toString().isEmpty())
        return nullFlag != 0 ? QVariant() : QVariant(0);
    QString digits;
    for (QChar c : value.toString().trimmed())
        if ((c >= '0' && c <= '9') || c == '.')
            digits += c;
    return digits;
}

} // namespace rolvek
