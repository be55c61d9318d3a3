#include "shell/ShellPictures.h"

#include <QtGlobal>

// The resource's initialiser is a global name: it cannot be called from inside a namespace.
static void registerShellPictures()
{
    Q_INIT_RESOURCE(ShellPictures);
}

namespace rolvek {

void initShellPictures()
{
    registerShellPictures();
}

} // namespace rolvek
