#include "video/core/soundchannel.h"
#include "video/core/soundcontroller.h"
#include "video/core/soundiodevice.h"

#include "core/common/configuration.h"

#include "soundtestmain.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QtTest>

namespace {

// A tone of the given length as 16-bit signed mono samples.
QByteArray tone(int rate, int milliseconds)
{
    const int samples = rate * milliseconds / 1000;
    QByteArray pcm(samples * 2, '\0');
    qint16 *out = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < samples; ++i)
        out[i] = qint16((i % 40 < 20) ? 8000 : -8000);
    return pcm;
}

QVariantMap audioHeader(int rate)
{
    return {{"SamplesPerSec", rate}, {"Channels", 1}, {"BitPerSample", 16}, {"Codec", "PCM"}};
}

} // namespace

// Runs with PulseAudio and a null sink, so the real output path plays.
class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QAudioDeviceInfo::defaultOutputDevice().isNull(), "no audio output (is PulseAudio running?)");
    }

    // The first block fixes the format; the bytes reach the output. The
    // blocks come far ahead of real time, which only replay keeps whole.
    void channelPlays()
    {
        SoundChannel channel(-1, QStringLiteral("mic"), Channel::Archive);
        QVERIFY(!channel.output());
        channel.append(tone(8000, 200), audioHeader(8000));
        QVERIFY(channel.output());
        QCOMPARE(channel.output()->format().sampleRate(), 8000);
        QCOMPARE(channel.output()->format().sampleType(), QAudioFormat::SignedInt);
        for (int i = 0; i < 10; ++i)
            channel.append(tone(8000, 100), QVariantMap());
        QCOMPARE(channel.output()->format().sampleRate(), 8000); // fixed by the first block
        QTRY_VERIFY_WITH_TIMEOUT(channel.output()->processedUSecs() > 300000, 10000);
        QCOMPARE(channel.droppedBytes(), qint64(0));
    }

    // When the output can't keep up, the oldest audio goes.
    void channelBufferBounded()
    {
        SoundChannel channel(-1, QStringLiteral("mic"), Channel::Live);
        channel.append(tone(8000, 20), audioHeader(8000));
        channel.output()->suspend();
        const int limit = channel.output()->format().bytesForDuration(qint64(SoundChannel::MaxPendingMs) * 1000);
        for (int i = 0; i < 100; ++i) {
            channel.append(tone(8000, 100), QVariantMap());
            QVERIFY(channel.pendingBytes() <= limit);
        }
        QVERIFY(channel.droppedBytes() > 0);
        QCOMPARE(channel.pendingBytes() % channel.output()->format().bytesPerFrame(), 0);
    }

    // Live sound never trails by much: a burst keeps only its newest
    // part, in whole sample frames, and the rest still plays.
    void liveSoundStaysRecent()
    {
        SoundChannel channel(-1, QStringLiteral("mic"), Channel::Live);
        channel.append(tone(8000, 200), audioHeader(8000));
        for (int i = 0; i < 10; ++i) {
            channel.append(tone(8000, 100), QVariantMap());
            QVERIFY2(channel.waitingMs() <= SoundChannel::MaxLiveWaitMs,
                     qPrintable(QString::number(channel.waitingMs())));
        }
        QVERIFY(channel.droppedBytes() > 0);
        QCOMPARE(channel.droppedBytes() % channel.output()->format().bytesPerFrame(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(channel.output()->processedUSecs() >= 250000, 10000);
    }

    // An output that ran dry stops asking for more; what still waits in
    // the channel plays all the same, without a further block to push it.
    void soundWaitingAtAnUnderrunPlays()
    {
        SoundChannel channel(-1, QStringLiteral("mic"), Channel::Archive);
        channel.append(tone(8000, 100), audioHeader(8000));
        // More than the output holds, and less than the channel keeps.
        const int holds = channel.output()->format().durationForBytes(channel.output()->bufferSize()) / 1000;
        for (int ms = 100; ms < holds + SoundChannel::MaxPendingMs / 2; ms += 100)
            channel.append(tone(8000, 100), QVariantMap());
        const int waiting = channel.pendingBytes();
        QVERIFY(waiting > 0);
        QCOMPARE(channel.droppedBytes(), qint64(0));
        // The event loop stands still, so nothing is written while the
        // output plays what it has and runs dry.
        QDeadlineTimer deadline(10000);
        while (channel.output()->state() != QAudio::IdleState && !deadline.hasExpired())
            QThread::msleep(20);
        QCOMPARE(channel.output()->error(), QAudio::UnderrunError);
        QCOMPARE(channel.pendingBytes(), waiting);
        const qint64 before = channel.output()->processedUSecs();
        QTRY_COMPARE_WITH_TIMEOUT(channel.pendingBytes(), 0, 10000);
        QCOMPARE(channel.output()->processedUSecs(),
                 before + channel.output()->format().durationForBytes(waiting));
    }

    void controllerPlaysAndIsBounded()
    {
        SoundController controller;
        QCOMPARE(controller.pendingBytes(QStringLiteral("mic")), -1);
        controller.push(QStringLiteral("mic"), tone(44100, 100));
        QAudioOutput *output = controller.output(QStringLiteral("mic"));
        QVERIFY(output);
        QTRY_VERIFY_WITH_TIMEOUT(output->processedUSecs() > 0, 10000);
        output->suspend();
        const int limit = output->format().bytesForDuration(qint64(SoundController::MaxPendingMs) * 1000);
        for (int i = 0; i < 50; ++i)
            controller.push(QStringLiteral("mic"), tone(44100, 200));
        QVERIFY(controller.pendingBytes(QStringLiteral("mic")) <= limit);
        QVERIFY(controller.pendingBytes(QStringLiteral("mic")) > 0);
    }

    void ioDeviceStub()
    {
        SoundIODevice device;
        QVERIFY(device.open(QIODevice::ReadWrite));
        char buffer[4];
        QCOMPARE(device.read(buffer, 4), qint64(0));
        QCOMPARE(device.write("abcd", 4), qint64(0));
    }
};

ZYN_SOUND_TEST_MAIN(TestSound)
#include "tst_sound.moc"
