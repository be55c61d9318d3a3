#include "platform/DesignedLook.h"
#include "shell/Module1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    rolvek::readFontConfigurationAhead();
    QApplication app(argc, argv);
    rolvek::useDesignedLook();
    rolvek::Main();
    return app.exec();
}
