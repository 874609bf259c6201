#include "soundcontroller.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QBuffer>
#include <QDebug>

SoundController::SoundController()
    : QObject(nullptr)
{
}

SoundController::~SoundController()
{
    for (SoundData &entry : m_devices) {
        entry.output->stop();
        delete entry.output;
        delete entry.buffer;
    }
}

QAudioFormat SoundController::defaultFormat()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::Float);
    return format;
}

bool SoundController::createEntry(const QString &deviceId)
{
    QAudioFormat format = defaultFormat();
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (!device.isFormatSupported(format)) {
        qWarning() << "Default format not supported - trying to use nearest";
        format = device.nearestFormat(format);
    }
    SoundData &entry = m_devices[deviceId];
    entry.output = new QAudioOutput(device, format);
    entry.buffer = new QBuffer();
    entry.buffer->setBuffer(&entry.data);
    entry.buffer->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    entry.output->start(entry.buffer);
    return true;
}

void SoundController::push(const QString &deviceId, const QByteArray &data)
{
    if (!m_devices.contains(deviceId))
        createEntry(deviceId);
    SoundData &entry = m_devices[deviceId];
    // Forget what the output has already read, then keep only the newest
    // audio when the output falls behind.
    const qint64 played = entry.buffer->pos();
    if (played > 0) {
        entry.data.remove(0, int(played));
        entry.buffer->seek(0);
    }
    entry.data.append(data);
    const int limit = qMax(1, entry.output->format().bytesForDuration(qint64(MaxPendingMs) * 1000));
    if (entry.data.size() > limit) {
        const int frameBytes = qMax(1, entry.output->format().bytesPerFrame());
        const int excess = entry.data.size() - limit;
        entry.data.remove(0, (excess + frameBytes - 1) / frameBytes * frameBytes);
    }
}

int SoundController::pendingBytes(const QString &deviceId) const
{
    auto it = m_devices.constFind(deviceId);
    if (it == m_devices.constEnd())
        return -1;
    return int(it->data.size() - it->buffer->pos());
}

QAudioOutput *SoundController::output(const QString &deviceId) const
{
    return m_devices.value(deviceId).output;
}
