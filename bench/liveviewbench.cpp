// Live view under load: 16 frame providers, each bound to a video surface
// and ticked every 40 ms by one timer so that each take can be timed,
// present 16 live H.264 streams that go through a server's real receive and
// decoder threads, decoded at the width the shell sets for a 1920-wide
// screen. Prints the GUI thread's CPU time per presented frame (next to the
// cost of one copy of a frame), presented frames per second per tile, the
// age of each new frame when first presented (from its block's arrival),
// live packets dropped for lateness, peak resident memory, and how long
// live sound waits before it plays.
//
//   zyn_liveviewbench [--seconds 30] [--streams 16] [--size 1280x720] [--width 1066]
//                     [--decoder-threads 2] [--receive-threads 2] [--cache-dir DIR]
//
// Sound needs an audio output; run it under tests/tools/with-session.sh with
// ZYN_PULSE=1 to get PulseAudio with a null sink.

#include "h264clip.h"

#include "video/core/avtools.h"
#include "video/core/channelcontroller.h"
#include "video/core/decompresscontroller.h"
#include "video/core/decompressthread.h"
#include "video/core/mediaserver.h"
#include "video/core/recvdatathread.h"
#include "video/core/soundchannel.h"
#include "video/core/videoapplication.h"
#include "video/view/frameprovider.h"

#include "core/common/configuration.h"
#include "core/common/processend.h"

#include <QAbstractVideoSurface>
#include <QAudioDeviceInfo>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSurfaceFormat>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const int BlockIntervalMs = 40; // 25 fps cameras, 40 ms sound blocks
const int SoundRate = 8000;

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QByteArray block(const QJsonObject &header, const QByteArray &payload)
{
    QJsonObject full = header;
    full.insert(QStringLiteral("DataLen"), payload.size());
    const QByteArray json = QJsonDocument(full).toJson(QJsonDocument::Compact);
    QByteArray length(4, '\0');
    qToLittleEndian<qint32>(json.size(), length.data());
    return length + json + payload;
}

// A few pixels spread over a frame: enough to tell the clip's frames apart.
quint64 fingerprint(const uchar *pixels, int bytes)
{
    quint64 hash = 1469598103934665603ULL;
    const int step = qMax(4, bytes / 512) & ~3;
    for (int i = 0; i + 4 <= bytes; i += step) {
        quint32 pixel;
        memcpy(&pixel, pixels + i, 4);
        hash = (hash ^ pixel) * 1099511628211ULL;
    }
    return hash;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(int(values.size() * p), int(values.size()) - 1));
}

struct Tally
{
    long newFrames = 0;
    long repeats = 0;
    QList<double> agesMs;
    // GUI thread CPU spent inside the providers' takes.
    double newFrameSeconds = 0;
    double repeatSeconds = 0;
};

// Stands for a video output: maps each frame for reading as a renderer
// would, and finds out which frame of the clip it shows and how old it is.
class BenchSurface : public QAbstractVideoSurface
{
public:
    BenchSurface(const QString &device, const QHash<quint64, int> *clipFrames,
                 const QHash<QString, QVector<qint64>> *arrivals, const QElapsedTimer *clock, Tally *tally)
        : m_device(device)
        , m_clipFrames(clipFrames)
        , m_arrivals(arrivals)
        , m_clock(clock)
        , m_tally(tally)
    {
    }

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        return type == QAbstractVideoBuffer::NoHandle ? QList<QVideoFrame::PixelFormat> {QVideoFrame::Format_RGB32}
                                                      : QList<QVideoFrame::PixelFormat>();
    }

    bool present(const QVideoFrame &frame) override
    {
        QVideoFrame mapped(frame);
        if (!mapped.map(QAbstractVideoBuffer::ReadOnly))
            return false;
        const uchar *pixels = mapped.bits();
        if (pixels == m_lastPixels) {
            ++m_tally->repeats;
        } else {
            m_lastPixels = pixels;
            ++m_tally->newFrames;
            const int index = m_clipFrames->value(fingerprint(pixels, mapped.mappedBytes()), -1);
            const QVector<qint64> arrived = m_arrivals->value(m_device);
            if (index >= 0 && index < arrived.size() && arrived.at(index) >= 0)
                m_tally->agesMs << double(m_clock->nsecsElapsed() - arrived.at(index)) / 1e6;
        }
        mapped.unmap();
        return true;
    }

private:
    QString m_device;
    const QHash<quint64, int> *m_clipFrames;
    const QHash<QString, QVector<qint64>> *m_arrivals;
    const QElapsedTimer *m_clock;
    Tally *m_tally;
    const uchar *m_lastPixels = nullptr;
};

// Fingerprint of each decoded frame of the clip -> its index.
QHash<quint64, int> clipFingerprints(const QList<QByteArray> &units, int width)
{
    QHash<quint64, int> frames;
    AVTools decoder(0);
    for (int i = 0; i < units.size(); ++i) {
        for (const DecompressedData &frame : decoder.decodeFrames(units.at(i), width, 0)) {
            frames.insert(fingerprint(reinterpret_cast<const uchar *>(frame.data.constData()), frame.data.size()),
                          i);
        }
    }
    return frames;
}

void setNumeric(const QString &key, int value)
{
    Configuration::instance()->getParam(key)->setValueAsVariant(value);
}

QByteArray tone(int milliseconds)
{
    QByteArray pcm(SoundRate * milliseconds / 1000 * 2, '\0');
    qint16 *samples = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < pcm.size() / 2; ++i)
        samples[i] = qint16(i % 20 < 10 ? 6000 : -6000);
    return pcm;
}

// The whole benchmark, from the application object to the figures.
int run(int argc, char **argv)
{
    // The benchmark's settings must not touch the user's own settings file.
    QTemporaryDir configDir;
    qputenv("XDG_CONFIG_HOME", configDir.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"seconds", "Length of the run.", "S", "30"});
    parser.addOption({"streams", "Live cameras, one tile each.", "N", "16"});
    parser.addOption({"size", "Source picture size.", "WxH", "1280x720"});
    parser.addOption({"width", "Video.Decompress.Width (1920 / 1.8).", "W", "1066"});
    parser.addOption({"decoder-threads", "Core.Decompress.Thread.Count.", "N", "2"});
    parser.addOption({"receive-threads", "Core.Recv.Thread.Count.", "N", "2"});
    parser.addOption({"cache-dir", "Where the clips are kept.", "DIR", H264Clip::defaultCacheDir()});
    parser.process(app);
    const int seconds = qMax(3, parser.value("seconds").toInt());
    const int streams = qMax(1, parser.value("streams").toInt());
    const int width = parser.value("width").toInt();

    Configuration::instance()->load(QStringLiteral("zyn_liveviewbench"));
    VideoApplication *registry = VideoApplication::instance();
    DecompressThread::registerSizeSettings();
    setNumeric(QStringLiteral("Video.Decompress.Width"), width);

    H264Clip::Params params;
    params.width = parser.value("size").section('x', 0, 0).toInt();
    params.height = parser.value("size").section('x', 1, 1).toInt();
    params.frames = 250;
    params.gop = 25;
    H264Clip clip;
    if (!clip.make(params, parser.value("cache-dir"))) {
        fprintf(stderr, "clip: %s\n", qPrintable(clip.errorString()));
        return 1;
    }
    const QList<QByteArray> units = clip.accessUnits();
    const QHash<quint64, int> clipFrames = clipFingerprints(units, width);

    // A server that is never opened: its receive and decoder threads are
    // started by hand and fed as the media socket would.
    VideoApplication::EditServer record;
    record.address = QStringLiteral("http://127.0.0.1:9");
    record.title = QStringLiteral("bench");
    QString error;
    const MediaServerPtr server = registry->server(registry->addServer(record, error));
    if (!server) {
        fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    setNumeric(QStringLiteral("Core.Decompress.Thread.Count"), parser.value("decoder-threads").toInt());
    setNumeric(QStringLiteral("Core.Recv.Thread.Count"), parser.value("receive-threads").toInt());
    ChannelController channels(server->id()); // reads the receive thread count now
    DecompressController *decoder = server->decompressController();
    QEventLoop loop;
    QObject::connect(decoder, &AbstractController::inited, &loop, &QEventLoop::quit);
    decoder->init();
    loop.exec();
    channels.init();
    for (RecvDataThread *thread : channels.threads()) {
        // What a live VideoChannel does with a block.
        QObject::connect(thread, &RecvDataThread::dataRecv, decoder,
                         [decoder](const QString &id, const QVariantMap &header, const QByteArray &payload) {
                             decoder->push(id, header.value(QStringLiteral("Width"), 1280).toInt(),
                                           header.value(QStringLiteral("Height"), 720).toInt(), payload, true);
                         },
                         Qt::QueuedConnection);
    }

    QElapsedTimer clock;
    QHash<QString, QVector<qint64>> arrivals;
    QStringList ids;
    Tally tally;
    QList<BenchSurface *> surfaces;
    QList<FrameProvider *> providers;
    for (int i = 0; i < streams; ++i) {
        const QString id = QStringLiteral("cam-%1").arg(i + 1);
        ids << id;
        arrivals.insert(id, QVector<qint64>(units.size(), -1));
        surfaces << new BenchSurface(id, &clipFrames, &arrivals, &clock, &tally);
        providers << new FrameProvider();
        providers.last()->setVideoSurface(surfaces.last());
        providers.last()->setServerId(server->id());
        providers.last()->setDeviceId(id);
    }
    QList<QByteArray> blocks;
    const QJsonObject videoHeader {{"Codec", "H264"},
                                   {"Resolution", QJsonObject {{"Width", params.width}, {"Height", params.height}}}};
    for (const QByteArray &unit : units)
        blocks << block(videoHeader, unit);

    const bool haveSound = !QAudioDeviceInfo::defaultOutputDevice().isNull();
    SoundChannel sound(server->id(), QStringLiteral("mic-1"), Channel::Live);
    const QVariantMap soundHeader {{"SamplesPerSec", SoundRate}, {"Channels", 1}, {"BitPerSample", 16}};
    const QByteArray soundBlock = tone(BlockIntervalMs);
    QList<double> soundWaits;

    const int ticks = seconds * 1000 / BlockIntervalMs;
    int tick = 0;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    feeder.setInterval(BlockIntervalMs);
    QObject::connect(&feeder, &QTimer::timeout, [&]() {
        const int index = tick % blocks.size();
        for (const QString &id : qAsConst(ids)) {
            arrivals[id][index] = clock.nsecsElapsed();
            channels.threadFor(id)->push(id, blocks.at(index));
        }
        if (haveSound) {
            sound.append(soundBlock, soundHeader);
            soundWaits << sound.waitingMs();
        }
        if (++tick == ticks) {
            feeder.stop();
            loop.quit();
        }
    });

    // How long the GUI thread takes to copy one decoded frame, the most the
    // provider may spend per new frame.
    const QSize frameSize(width, AVTools::scaledHeight(width, params.width, params.height));
    QByteArray source(frameSize.width() * frameSize.height() * 4, '\x7f');
    QByteArray target(source.size(), '\0');
    const double copyStart = threadCpuSeconds();
    for (int i = 0; i < 200; ++i) {
        memcpy(target.data(), source.constData(), size_t(source.size()));
        source[i] = char(i);
    }
    const double copyMs = (threadCpuSeconds() - copyStart) * 1000 / 200;

    // The providers' 40 ms ticks, timed one by one.
    QTimer ticker;
    ticker.setInterval(FrameProvider::FrameIntervalMs);
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        for (FrameProvider *provider : qAsConst(providers)) {
            const long before = tally.newFrames;
            const double start = threadCpuSeconds();
            provider->takeFrame();
            (tally.newFrames != before ? tally.newFrameSeconds : tally.repeatSeconds) += threadCpuSeconds() - start;
        }
    });
    clock.start();
    ticker.start();
    const double guiStart = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    feeder.start();
    loop.exec();
    const double guiSeconds = threadCpuSeconds() - guiStart;
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    ticker.stop();

    qint64 dropped = 0;
    for (const QString &id : qAsConst(ids))
        dropped += decoder->droppedPackets(id);
    const long presented = tally.newFrames + tally.repeats;

    printf("%d live %dx%d streams decoded at width %d (%dx%d), %s receive and %s decoder threads, %.1f s\n",
           streams, params.width, params.height, width, frameSize.width(), frameSize.height(),
           qPrintable(parser.value("receive-threads")), qPrintable(parser.value("decoder-threads")), wallSeconds);
    printf("GUI thread CPU per presented frame    %8.3f ms  (per new frame %.3f ms; one frame copy %.3f ms)\n",
           presented ? guiSeconds * 1000 / presented : 0, tally.newFrames ? guiSeconds * 1000 / tally.newFrames : 0,
           copyMs);
    printf("  of it in the frame providers        %8.3f ms per new frame, %.3f ms per repeated frame\n",
           tally.newFrames ? tally.newFrameSeconds * 1000 / tally.newFrames : 0,
           tally.repeats ? tally.repeatSeconds * 1000 / tally.repeats : 0);
    printf("GUI thread busy                       %8.1f %%\n", guiSeconds * 100 / wallSeconds);
    printf("presented frames per second per tile  %8.1f  (new %.1f, repeated %.1f)\n",
           presented / wallSeconds / streams, tally.newFrames / wallSeconds / streams,
           tally.repeats / wallSeconds / streams);
    printf("age of new frames when presented      p50 %.0f ms, p95 %.0f ms, max %.0f ms  (%d matched)\n",
           percentile(tally.agesMs, 0.5), percentile(tally.agesMs, 0.95), percentile(tally.agesMs, 1.0),
           int(tally.agesMs.size()));
    printf("live packets dropped as too late      %lld of %d\n", static_cast<long long>(dropped), ticks * streams);
    printf("peak resident memory                  %8.1f MiB\n", peakResidentKiB() / 1024.0);
    if (haveSound)
        printf("live sound waiting to play            p50 %.0f ms, p95 %.0f ms, max %.0f ms  (dropped %lld bytes)\n",
               percentile(soundWaits, 0.5), percentile(soundWaits, 0.95), percentile(soundWaits, 1.0),
               static_cast<long long>(sound.droppedBytes()));
    else
        printf("live sound                            no audio output\n");

    channels.clear();
    decoder->clear();
    qDeleteAll(providers);
    qDeleteAll(surfaces);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The run has played sound: see ProcessEnd.
    ProcessEnd::exit(run(argc, argv));
}
