#include "platform/DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>

namespace rolvek {

bool isDatabaseCompanion(const QString& fileName)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

bool looksLikeDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(20);
    return head.startsWith(QByteArray("SQLite format 3\0", 16)) || head.mid(4, 15) == "Standard Jet DB" ||
           head.mid(4, 15) == "Standard ACE DB";
}

bool isDatabaseFile(const QString& path)
{
    return isDatabaseCompanion(QFileInfo(path).fileName()) || looksLikeDatabase(path);
}

} // namespace rolvek
