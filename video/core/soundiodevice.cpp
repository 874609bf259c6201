#include "soundiodevice.h"

SoundIODevice::SoundIODevice(QObject *parent)
    : QIODevice(parent)
    , m_data()
{
}

qint64 SoundIODevice::readData(char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return 0;
}

qint64 SoundIODevice::writeData(const char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return 0;
}
