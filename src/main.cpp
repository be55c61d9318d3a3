#include "platform/windows/DesignedLook.h"
#include "common/EventBoundary.h"
#include "shell/Module1.h"

#include <QList>

#include <cstdio>
#include <cstdlib>

namespace {

// A note of the toolkit while it connects, shown once it has connected.
struct HeldMessage
{
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
QList<HeldMessage> heldMessages;

// The toolkit ends the process where it finds no window system it can reach; a user who started the
// program from a terminal or a service is told why in one line instead of its notes and a core dump.
void noteWhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs("rolvek needs a graphical desktop, and no display was found.\n", stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.append({type, context.file, context.line, context.function, context.category, text});
}

} // namespace

int main(int argc, char** argv)
{
    rolvek::readFontConfigurationAhead();
    const QtMessageHandler previous = qInstallMessageHandler(noteWhileConnecting);
    rolvek::Application app(argc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& held : heldMessages)
        qt_message_output(held.type, QMessageLogContext(held.file, held.line, held.function, held.category), held.text);
    rolvek::useDesignedLook();
    rolvek::Main();
    return app.exec();
}
