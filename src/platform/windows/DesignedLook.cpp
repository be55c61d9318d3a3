#include "platform/windows/DesignedLook.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>
#include <QFont>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTextDocument>
#include <QTextEdit>

#include <fontconfig/fontconfig.h>

#include <future>

namespace rolvek {

namespace {

// Designed font to the metric-compatible font Debian installs (fonts-liberation).
struct Substitute
{
    const char* designed;
    const char* installed;
};
constexpr Substitute Substitutes[] = {
    {"MS Sans Serif", "Liberation Sans"},        {"Arial", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

// A text box's border and the text's distance from it, as the designed controls had them.
constexpr int TextBoxDocumentMargin = 1;
constexpr int ButtonMargin = 2;

class DesignedStyle : public QProxyStyle
{
public:
    DesignedStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ButtonMargin)
            return ButtonMargin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->document()->setDocumentMargin(TextBoxDocumentMargin);
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
            rich->document()->setDocumentMargin(TextBoxDocumentMargin);
    }
    using QProxyStyle::polish;
};

std::future<void>& fontConfigurationAhead()
{
    static std::future<void> reading;
    return reading;
}

} // namespace

void readFontConfigurationAhead()
{
    std::future<void>& reading = fontConfigurationAhead();
    if (!reading.valid())
        reading = std::async(std::launch::async, [] { FcInit(); });
}

// The toolkit reads the configuration on its first text; fontconfig keeps it for the process, so
// once read here that step costs nothing. Reading it twice at once would only be slower.
void awaitFontConfiguration()
{
    std::future<void>& reading = fontConfigurationAhead();
    if (reading.valid())
        reading.get();
}

// The picture buttons name pictures of the freedesktop icon naming: the theme installed with the
// program stands in wherever the desktop sets no theme, or one that lacks a picture.
void useIconTheme()
{
    static const QString installed = QStringLiteral("Adwaita");
    // Without a desktop the toolkit looks only in its own resources.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory)) {
        if (!paths.contains(folder))
            paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(installed);
    const QString desktop = QIcon::themeName();
    if (desktop.isEmpty() || desktop == QLatin1String("hicolor"))
        QIcon::setThemeName(installed);
}

void useDesignedLook()
{
    for (const Substitute& s : Substitutes)
        QFont::insertSubstitution(s.designed, s.installed);
    QFont font("MS Sans Serif");
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    QApplication::setStyle(new DesignedStyle);
    useIconTheme();
}

} // namespace rolvek
