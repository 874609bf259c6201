#ifndef SOUNDCONTROLLER_H
#define SOUNDCONTROLLER_H

#include "video_global.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

class QAudioOutput;
class QBuffer;

// Plays PCM bytes per device on the default audio output, one output per
// device, the output pulling from a buffer that push() fills. GUI thread only.
class ZYNVIDEO_EXPORT SoundController : public QObject
{
    Q_OBJECT
public:
    struct SoundData
    {
        QAudioOutput *output = nullptr;
        QString deviceId;
        QBuffer *buffer = nullptr;
        QByteArray data;
    };

    // Audio a device may have waiting before the oldest is dropped.
    static const int MaxPendingMs = 2000;

    SoundController();
    ~SoundController() override;

    void push(const QString &deviceId, const QByteArray &data);

    // Bytes of a device not played yet; -1 for a device without an entry.
    int pendingBytes(const QString &deviceId) const;
    QAudioOutput *output(const QString &deviceId) const;

    static QAudioFormat defaultFormat();

private:
    bool createEntry(const QString &deviceId);

    QMap<QString, SoundController::SoundData> m_devices;
};

#endif // SOUNDCONTROLLER_H
