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
    // Live sound must not trail the picture: what waits in the channel and
    // in the output together stays under this.
    static const int MaxLiveWaitMs = 300;
    // The output's own buffer for a live stream.
    static const int LiveOutputBufferMs = 200;

    SoundChannel(int serverId, const QString &deviceId, Channel::Translation translation);
    ~SoundChannel() override;

    QAudioOutput *output() const { return m_output; }
    int pendingBytes() const { return m_data.size(); }
    qint64 droppedBytes() const { return m_droppedBytes; }
    // How long the sound now waiting (here and in the output) takes to play.
    int waitingMs() const;

public slots:
    void append(const QByteArray &data, const QVariantMap &header) override;

private slots:
    void slotStateChanged(QAudio::State state);
    void slotAudioNotified();

private:
    void createOutput(const QVariantMap &header);
    void dropOldest();
    // Bytes written to the output and not yet played.
    int queuedBytes() const;

    QAudioOutput *m_output = nullptr;
    QByteArray m_data;
    QIODevice *m_audioDevice = nullptr;
    qint64 m_droppedBytes = 0;
};

#endif // SOUNDCHANNEL_H
