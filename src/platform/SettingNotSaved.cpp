#include "platform/SettingNotSaved.h"

#include "platform/MsgBox.h"
#include "platform/Registry.h"

namespace rolvek {

void TellSettingNotSaved(const QString& appName)
{
    MsgBox("The setting could not be saved in the settings file '" + SettingsFileName(appName) + "'.\r\n" +
               "The disk may be full, or you may not have permission to change the file. " +
               "Free some space or correct the permission, then set it again.",
           vbOKOnly | vbExclamation);
}

} // namespace rolvek
