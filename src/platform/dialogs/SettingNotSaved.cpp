/*
 * Both notices go through MsgBox as exclamation boxes without a title, so they beep, bear their
 * owner window's title and can be scripted.
 */
#include "platform/dialogs/SettingNotSaved.h"

#include "platform/dialogs/MsgBox.h"
#include "platform/settings/Registry.h"

namespace rolvek {

void TellSettingNotSaved(const QString& appName, const QString& why)
{
    MsgBox("The setting could not be saved in the settings file '" + SettingsFileName(appName) + "'.\r\n" + why,
           vbOKOnly | vbExclamation);
}

void registerSettingsNotice()
{
    settingsNotice = [](const QString& text) { MsgBox(text, vbOKOnly | vbExclamation); };
}

} // namespace rolvek
