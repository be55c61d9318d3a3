#include "platform/windows/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rolvek {

namespace {

constexpr char RaiseRequest[] = "raise\n";

// A folder only this user can enter: its own, not a link, no rights for anyone else.
bool isPrivateFolder(const QString& folder)
{
    struct stat st
    {
    };
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool makePrivateFolder(const QString& folder)
{
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder);
}

// The user's runtime folder, else a private folder of the user's own: never a place where another
// user of the machine could put a server of theirs under the program's name.
QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString shared = QDir::tempPath() + QStringLiteral("/rolvek-runtime-%1").arg(::getuid());
    if (makePrivateFolder(shared))
        return shared;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/rolvek-runtime";
    makePrivateFolder(own);
    return own;
}

// The user id at the other end of a local connection; -1 when unknown.
long peerUid(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return long(credentials.uid);
}

bool isSameUser(const QLocalSocket& socket)
{
    return peerUid(socket) == long(::getuid());
}

// Whether a program listens at the name: the connection is accepted, or waits in its queue.
bool isListenedOn(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool listening = probe.waitForConnected(1000) || (probe.error() != QLocalSocket::ServerNotFoundError &&
                                                            probe.error() != QLocalSocket::ConnectionRefusedError);
    probe.abort();
    return listening;
}

// Held while a start looks at the server's name and takes it.
class StartLock
{
public:
    explicit StartLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~StartLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int m_fd;
};

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_name(runtimeFolder() + "/" + key + ".instance")
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOverToRunningInstance(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Only a copy run by this user may take the start over.
    if (!isSameUser(socket))
        return false;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(timeoutMs);
    // A copy that accepted the connection runs, however busy: it reads the request when it gets
    // to it. Waiting for its answer only lets a quick one come forward before this start ends.
    socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> onRaise)
{
    m_onRaise = std::move(onRaise);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // With access options the server is renamed into place over whatever lies at the name, so the
    // name is looked at first. Only a server file left by a crashed run, one nobody listens on, is
    // taken over; starts at the same moment look one after the other.
    const StartLock lock(m_name + ".lock");
    if (isListenedOn(m_name))
        return false;
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            // Another user's program never brings this user's window forward.
            if (!isSameUser(*s)) {
                s->abort();
                continue;
            }
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                if (!s->readAll().startsWith("raise"))
                    return;
                if (m_onRaise)
                    m_onRaise();
                s->write("ok\n");
                s->flush();
            });
        }
    });
    return true;
}

void bringWindowForward(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace rolvek
