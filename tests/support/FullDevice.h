#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

namespace rolvek::test {

// Takes the first `room` bytes and refuses the rest, as a full disk does; keeps what it took.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 taken = std::min(size, m_room - qint64(bytes.size()));
        if (taken <= 0)
            return -1;
        bytes.append(data, taken);
        return taken;
    }

private:
    qint64 m_room;
};

} // namespace rolvek::test
