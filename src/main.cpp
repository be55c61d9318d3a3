#include "shell/Module1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    rolvek::Main();
    return app.exec();
}
