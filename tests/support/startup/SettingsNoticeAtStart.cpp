// Linked into every test program, so the settings store tells what it kept aside in a box, as the
// program's start-up has it do.
#include "platform/dialogs/SettingNotSaved.h"

#include <QCoreApplication>

namespace {

void settingsNotice()
{
    rolvek::registerSettingsNotice();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(settingsNotice)
