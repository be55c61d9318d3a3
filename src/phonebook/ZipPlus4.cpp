#include "phonebook/ZipPlus4.h"

#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "framework/modFormControls.h"
#include "platform/net/Http.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/SettingKeys.h"

#include <QApplication>
#include <QUrl>

#include <algorithm>

namespace rolvek {

namespace {

const QString ResultsPath = QStringLiteral("/zip4/zcl_0_results.jsp");
const QString NoZipPlus4 =
    QStringLiteral("Unable to obtain ZIP+4 Information: Invalid or Incomplete Address Information");

void tellNoZipPlus4()
{
    MsgBox(NoZipPlus4, vbOKOnly | vbInformation);
}

bool isAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// Five digits, a hyphen or blank, four digits, neither part all zeros. Anything else the page
// holds there (a sign, a control or direction mark, blanks inside) is no code to store.
bool isZipPlus4(const QString& candidate)
{
    if (candidate.size() != 10 || (candidate[5] != '-' && candidate[5] != ' '))
        return false;
    const QStringView zip5 = QStringView(candidate).left(5);
    const QStringView plus4 = QStringView(candidate).right(4);
    return isAsciiDigits(zip5) && isAsciiDigits(plus4) && zip5 != u"00000" && plus4 != u"0000";
}

} // namespace

QString ZipPlus4Site()
{
    QString site = ReadSetting(program().ExeName, SettingKeys::ZipPlus4Site).trimmed();
    while (site.endsWith('/'))
        site.chop(1);
    return site;
}

QString URLEncodeField(const QString& value)
{
    QString text = value;
    text.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
    // Encoded before the blanks turn into "+", so a "+" typed by the user stays a "+".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ")).replace(' ', '+');
}

QString ZipPlus4Url(const QString& street, const QString& city, const QString& state)
{
    return ZipPlus4Site() + ResultsPath + "?visited=1&pagenumber=0&firmname=&address2=" + URLEncodeField(street) +
           "&address1=&city=" + URLEncodeField(city) + "&state=" + URLEncodeField(state) +
           "&urbanization=&zip5=&submit.x=6&submit.y=15";
}

QString ZipPlus4FromPage(const QString& page, const QString& state)
{
    const QString marker = "&nbsp;" + URLEncodeField(state) + "&nbsp;&nbsp;";
    const qsizetype first = page.indexOf(marker, 0, Qt::CaseInsensitive);
    if (first < 0)
        return {};
    const qsizetype second = page.indexOf(marker, first + marker.size(), Qt::CaseInsensitive);
    if (second < 0)
        return {};
    const QString candidate = page.mid(second + marker.size(), 10);
    return isZipPlus4(candidate) ? candidate : QString();
}

QString GetZipPlus4(const QString& street, const QString& city, const QString& state)
{
    SetWaitCursor();
    SetStatusBar(QApplication::activeWindow(), "Locating USPS ZIP+4 for address...");
    const Http::Response answer = Http::get(ZipPlus4Url(street, city, state), ZipPlus4TimeoutMs);
    // A page that did not come (no connection, time-out, an error status) holds no ZIP+4 either.
    const QString zip = answer.ok() ? ZipPlus4FromPage(QString::fromUtf8(answer.body), state) : QString();
    SetDefaultCursor();
    if (zip.isEmpty()) {
        if (!answer.ok())
            WriteLog(QString("ZIP+4 page not obtained: status %1, network error %2")
                         .arg(answer.status)
                         .arg(answer.networkError));
        tellNoZipPlus4();
    }
    return zip;
}

} // namespace rolvek
