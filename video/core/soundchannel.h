#ifndef SOUNDCHANNEL_H
#define SOUNDCHANNEL_H

#include "channel.h"

#include <QAudio>

class QAudioOutput;
class QIODevice;

// A microphone's stream: PCM blocks played on the default audio output in
// push mode, the format fixed by the first block's header.
class ZYNVIDEO_EXPORT SoundChannel : public Channel
{
    Q_OBJECT
public:
    // Audio that may wait for the output before the oldest is dropped.
    static const int MaxPendingMs = 2000;

    SoundChannel(int serverId, const QString &deviceId, Channel::Translation translation);
    ~SoundChannel() override;

    QAudioOutput *output() const { return m_output; }
    int pendingBytes() const { return m_data.size(); }
    qint64 droppedBytes() const { return m_droppedBytes; }

public slots:
    void append(const QByteArray &data, const QVariantMap &header) override;

private slots:
    void slotStateChanged(QAudio::State state);
    void slotAudioNotified();

private:
    void createOutput(const QVariantMap &header);
    void dropOldest();

    QAudioOutput *m_output = nullptr;
    QByteArray m_data;
    QIODevice *m_audioDevice = nullptr;
    qint64 m_droppedBytes = 0;
};

#endif // SOUNDCHANNEL_H
