#include "soundchannel.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QDebug>

SoundChannel::SoundChannel(int serverId, const QString &deviceId, Channel::Translation translation)
    : Channel(serverId, deviceId, Micro, translation)
{
}

SoundChannel::~SoundChannel()
{
    if (m_output) {
        m_output->stop();
        delete m_output;
    }
}

void SoundChannel::createOutput(const QVariantMap &header)
{
    QAudioFormat format;
    format.setSampleRate(header.value(QStringLiteral("SamplesPerSec")).toInt());
    format.setChannelCount(header.value(QStringLiteral("Channels")).toInt());
    format.setSampleSize(header.value(QStringLiteral("BitPerSample")).toInt());
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (!device.isFormatSupported(format)) {
        qWarning() << "Default format not supported - trying to use nearest";
        format = device.nearestFormat(format);
    }
    m_output = new QAudioOutput(device, format);
    if (translation() == Live)
        m_output->setBufferSize(format.bytesForDuration(qint64(LiveOutputBufferMs) * 1000));
    m_output->setNotifyInterval(128);
    connect(m_output, &QAudioOutput::stateChanged, this, &SoundChannel::slotStateChanged);
    connect(m_output, &QAudioOutput::notify, this, &SoundChannel::slotAudioNotified);
    m_audioDevice = m_output->start();
}

void SoundChannel::append(const QByteArray &data, const QVariantMap &header)
{
    if (!m_output)
        createOutput(header);
    m_data.append(data);
    slotAudioNotified();
    dropOldest();
}

int SoundChannel::queuedBytes() const
{
    return m_output && m_audioDevice ? qMax(0, m_output->bufferSize() - m_output->bytesFree()) : 0;
}

int SoundChannel::waitingMs() const
{
    if (!m_output)
        return 0;
    return int(m_output->format().durationForBytes(m_data.size() + queuedBytes()) / 1000);
}

void SoundChannel::dropOldest()
{
    // When the output can't keep up, the newest audio matters: what waits
    // beyond the limit is dropped from the front, in whole sample frames.
    const QAudioFormat format = m_output->format();
    const int frameBytes = qMax(1, format.bytesPerFrame());
    // Live, the output's own buffer counts against the wait too.
    const bool live = translation() == Live;
    const int waitMs = live ? MaxLiveWaitMs : MaxPendingMs;
    const int limit =
        qMax(frameBytes, format.bytesForDuration(qint64(waitMs) * 1000) - (live ? queuedBytes() : 0));
    if (m_data.size() <= limit)
        return;
    const int excess = m_data.size() - limit;
    const int drop = qMin(m_data.size(), (excess + frameBytes - 1) / frameBytes * frameBytes);
    m_data.remove(0, drop);
    m_droppedBytes += drop;
}

void SoundChannel::slotStateChanged(QAudio::State state)
{
    // An output that has run dry no longer notifies; what still waits
    // would stay until the next block arrives. Writing it wakes the output.
    if (state == QAudio::IdleState)
        slotAudioNotified();
}

void SoundChannel::slotAudioNotified()
{
    if (!m_audioDevice || !m_output)
        return;
    const int n = int(qMin<qint64>(m_data.size(), m_output->bytesFree()));
    if (n <= 0)
        return;
    const qint64 written = m_audioDevice->write(m_data.constData(), n);
    if (written > 0)
        m_data.remove(0, int(written));
}
