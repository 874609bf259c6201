#ifndef SOUNDIODEVICE_H
#define SOUNDIODEVICE_H

#include "video_global.h"

#include <QByteArray>
#include <QIODevice>

// An audio source placeholder: reads and writes nothing.
class ZYNVIDEO_EXPORT SoundIODevice : public QIODevice
{
    Q_OBJECT
public:
    explicit SoundIODevice(QObject *parent = nullptr);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_data;
};

#endif // SOUNDIODEVICE_H
