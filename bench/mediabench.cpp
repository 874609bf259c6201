// Feeds the same H.264 streams through the real receive and decoder threads
// and through a plain single-threaded libavcodec + libswscale baseline, and
// prints CPU time per frame for both, their ratio, frames per second, peak
// and steady resident memory, and the latency from a block's arrival to its
// frame being available.
//
//   zyn_mediabench [--seconds S] [--streams 1,4,16] [--sizes 704x576,1280x720,1920x1080]
//                  [--width W] [--cache-dir DIR]
//
// Clips are made with Debian's ffmpeg on first use and kept in the cache dir.

#include "h264clip.h"
#include "mediabaseline.h"

#include "video/core/channelcontroller.h"
#include "video/core/decompresscontroller.h"
#include "video/core/decompressthread.h"
#include "video/core/recvdatathread.h"

#include "core/common/configuration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQueue>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

const int FrameIntervalMs = 40; // 25 fps

// The field name includes its colon, as in "VmRSS:" for the current or "VmHWM:" for the peak size.
// A line such as "VmRSS:  2048 kB" gives 2048; an unreadable file or an absent field gives -1.
long residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Builds one block as the receive threads are fed it: a four-byte little-endian length of the JSON
// header, the header itself, then the payload. DataLen in the header gives the payload's size, so
// it has to match the bytes appended here.
QByteArray mediaBlock(const QByteArray &payload, int width, int height)
{
    QJsonObject resolution {{"Width", width}, {"Height", height}};
    QJsonObject header {{"Codec", "H264"}, {"Resolution", resolution}, {"DataLen", payload.size()}};
    const QByteArray json = QJsonDocument(header).toJson(QJsonDocument::Compact);
    QByteArray length(4, '\0');
    qToLittleEndian<qint32>(json.size(), length.data());
    return length + json + payload;
}

// What one pipeline run measured. blocks counts pushes over all streams and frames what came out,
// so comparing the two shows losses. latenciesMs gets an entry for each counted frame that still
// had a push time waiting.
struct PipelineResult
{
    long frames = 0;
    long blocks = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    long rssEarlyKiB = 0;
    long rssEndKiB = 0;
    QList<double> latenciesMs;
};

// Counts the frames that reach a device's buffer and when: the collector
// takes every frame the controller buffered, as a frame provider would.
class FrameCounter : public QObject
{
public:
    FrameCounter(DecompressController *controller, PipelineResult *result)
        : m_controller(controller)
        , m_result(result)
    {
    }

    // Call this just before the block is handed over, so that the latency includes its wait in the
    // receive queue. Times are matched to frames by order within an id: the first frame counted
    // takes the oldest time, which presumes one frame per block.
    void pushed(const QString &id) { m_pushTimes[id].enqueue(m_clock.nsecsElapsed()); }

    void attach(DecompressThread *thread)
    {
        // The queued connection runs take() in the thread the counter lives in, the same one that
        // calls pushed(), so the hashes and the result need no lock.
        connect(thread, &DecompressThread::decompressFinished, this, [this](const QString &id) { take(id); },
                Qt::QueuedConnection);
    }

    // Must come before the first pushed(), since every push time and latency is read from this
    // clock.
    void start() { m_clock.start(); }

private:
    // Empties the device's buffer in one go, as several frames may have gathered before this
    // queued call runs. They all share one time, read before the draining starts. The last frame
    // is taken outside the loop, so a buffer whose size stayed at one could not keep the loop
    // going.
    void take(const QString &id)
    {
        bool found = false;
        const qint64 now = m_clock.nsecsElapsed();
        while (m_controller->buffSize(id, found) > 1)
            count(id, m_controller->image(id, true), now);
        if (m_controller->buffSize(id, found) == 1)
            count(id, m_controller->image(id, true), now);
    }

    void count(const QString &id, const DecompressedData &frame, qint64 now)
    {
        const void *pixels = frame.data.constData();
        // A frame at the same pixel address as the last one counted is taken for a repeat and must
        // not use up a push time. The stored address is only compared, never read through.
        if (frame.isEmpty() || pixels == m_lastCounted.value(id))
            return;
        m_lastCounted[id] = pixels;
        ++m_result->frames;
        QQueue<qint64> &times = m_pushTimes[id];
        if (!times.isEmpty())
            m_result->latenciesMs.append(double(now - times.dequeue()) / 1e6);
    }

    DecompressController *m_controller;
    PipelineResult *m_result;
    QElapsedTimer m_clock;
    QHash<QString, QQueue<qint64>> m_pushTimes;
    QHash<QString, const void *> m_lastCounted;
};

// Runs one set of streams through fresh controllers and returns the figures. The thread counts and
// buffer sizes must be set in the Configuration beforehand. The feeder, the hand-over from receive
// to decoder threads and the counting all run on the calling thread's event loop, so nothing moves
// between them unless loop.exec() is running.
PipelineResult runPipeline(const QList<QByteArray> &units, int width, int height, int streams, int seconds)
{
    PipelineResult result;
    ChannelController channels(-1);
    DecompressController decoder(-1);
    FrameCounter counter(&decoder, &result);
    for (RecvDataThread *thread : channels.threads()) {
        // What VideoChannel::append does with a block, without a server.
        QObject::connect(thread, &RecvDataThread::dataRecv, &decoder,
                         [&decoder](const QString &id, const QVariantMap &header, const QByteArray &payload) {
                             decoder.push(id, header.value(QStringLiteral("Width"), 1280).toInt(),
                                          header.value(QStringLiteral("Height"), 720).toInt(), payload);
                         },
                         Qt::QueuedConnection);
    }
    QEventLoop loop;
    // Connected before init() so that the signal finds its receiver; the nested loop then holds
    // the function here until the decoder side reports that it is ready.
    QObject::connect(&decoder, &AbstractController::inited, &loop, &QEventLoop::quit);
    decoder.init();
    loop.exec();
    for (DecompressThread *thread : decoder.threads())
        counter.attach(thread);
    channels.init();

    // The blocks are built once, before the clocks start, so the cost of writing the JSON stays
    // out of the measured CPU time.
    QList<QByteArray> blocks;
    for (const QByteArray &unit : units)
        blocks.append(mediaBlock(unit, width, height));
    QStringList ids;
    for (int i = 0; i < streams; ++i)
        ids << QStringLiteral("cam-%1").arg(i);

    // 10 seconds give 250 ticks, each of which pushes one block to every stream.
    const int ticks = seconds * 1000 / FrameIntervalMs;
    int tick = 0;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    feeder.setInterval(FrameIntervalMs);
    QObject::connect(&feeder, &QTimer::timeout, [&]() {
        // Wraps round at the end of the clip, so a run may last longer than the clip does.
        const QByteArray &block = blocks.at(tick % blocks.size());
        for (const QString &id : qAsConst(ids)) {
            counter.pushed(id);
            channels.threadFor(id)->push(id, block);
            ++result.blocks;
        }
        // Tick 50, two seconds in. main() allows no run under 3 seconds, which is 75 ticks, so
        // this sample is taken in each run; set against the size at the end, it shows growth under
        // steady load.
        if (tick == 2000 / FrameIntervalMs)
            result.rssEarlyKiB = residentKiB("VmRSS:");
        // Every 25 ticks is once per second of stream time.
        if (qEnvironmentVariableIsSet("ZYN_BENCH_TRACE") && tick % 25 == 0)
            fprintf(stderr, "t=%ds rss=%ld MiB frames=%ld\n", tick / 25, residentKiB("VmRSS:") / 1024, result.frames);
        if (++tick == ticks) {
            feeder.stop();
            // Let the last blocks through before the clock stops.
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
        }
    });
    counter.start();
    const double cpuStart = MediaBaseline::processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    feeder.start();
    loop.exec();
    // Process-wide, so it covers the receive and decoder threads as well as the feeding and
    // counting done here.
    result.cpuSeconds = MediaBaseline::processCpuSeconds() - cpuStart;
    // Includes the 300 ms of draining, so the frame rate reads a little low: 250 frames in about
    // 10.3 s come to 24.3 per second, not 25.
    result.wallSeconds = wall.nsecsElapsed() / 1e9;
    // Read before the controllers are cleared, so that it shows the memory held while running.
    result.rssEndKiB = residentKiB("VmRSS:");
    channels.clear();
    decoder.clear();
    decoder.clearBuff();
    if (qEnvironmentVariableIsSet("ZYN_BENCH_TRACE"))
        fprintf(stderr, "after clear: rss=%ld MiB peak=%ld MiB\n", residentKiB("VmRSS:") / 1024,
                residentKiB("VmHWM:") / 1024);
    return result;
}

// Sorts its own copy and picks by rank, without interpolation. With 250 values, 0.95 gives index
// 237; 1.0 would give 250 and is capped at 249, the maximum. An empty list gives 0.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(int(values.size() * p), int(values.size()) - 1));
}

// Copies each unit and adds the zero bytes that libavcodec requires after its input.
// Decoder::decode() subtracts the same constant to find the real size, so the two must change
// together.
std::vector<MediaBaseline::Unit> paddedUnits(const QList<QByteArray> &units)
{
    std::vector<MediaBaseline::Unit> padded;
    for (const QByteArray &unit : units) {
        MediaBaseline::Unit bytes(unit.begin(), unit.end());
        bytes.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        padded.push_back(std::move(bytes));
    }
    return padded;
}

// The parameter must already be registered under this key, because the result of getParam() is
// used directly.
void setNumeric(const QString &key, int value)
{
    Configuration::instance()->getParam(key)->setValueAsVariant(value);
}

} // namespace

int main(int argc, char **argv)
{
    // The benchmark's settings must not touch the user's own settings file.
    QTemporaryDir configDir;
    // Has to be set before anything looks up the configuration path; the directory lasts until
    // main() returns.
    qputenv("XDG_CONFIG_HOME", configDir.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"seconds", "Length of each pipeline run.", "S", "10"});
    parser.addOption({"streams", "Stream counts.", "LIST", "1,4,16"});
    parser.addOption({"sizes", "Source sizes.", "LIST", "704x576,1280x720,1920x1080"});
    parser.addOption({"width", "Output width (Video.Decompress.Width).", "W", "1066"});
    parser.addOption({"decoder-threads", "Core.Decompress.Thread.Count.", "N", "2"});
    parser.addOption({"receive-threads", "Core.Recv.Thread.Count.", "N", "2"});
    parser.addOption({"cache-dir", "Where the clips are kept.", "DIR", H264Clip::defaultCacheDir()});
    parser.process(app);
    // Text that is not a number reads as 0 and so becomes 3 as well.
    const int seconds = qMax(3, parser.value("seconds").toInt());
    const int outputWidth = parser.value("width").toInt();

    Configuration::instance()->load(QStringLiteral("zyn_mediabench"));
    DecompressThread::registerSizeSettings();
    // Nothing else uses this object. It is constructed ahead of the setNumeric() calls, which need
    // their parameters to exist.
    DecompressController registering(-1);
    setNumeric(QStringLiteral("Video.Decompress.Width"), outputWidth);
    setNumeric(QStringLiteral("Core.Decompress.Thread.Count"), parser.value("decoder-threads").toInt());
    // Created here by hand, because the next line needs it and no ChannelController has been
    // constructed yet.
    Configuration::instance()->createNumericParam(QStringLiteral("Core.Recv.Thread.Count"), 2, QString(), QString(),
                                                  true);
    setNumeric(QStringLiteral("Core.Recv.Thread.Count"), parser.value("receive-threads").toInt());
    // Every frame is counted, so the buffer must not drop any between takes.
    setNumeric(QStringLiteral("Video.Decompress.BufferSize"), 100);
    // 100 frames are four seconds of a 25 fps stream, far more than should gather between two
    // takes.
    setNumeric(QStringLiteral("Video.LastFrame.BufferSize"), 100);

    printf("output width %d, %d s per pipeline run, %s receive and %s decoder threads\n", outputWidth, seconds,
           qPrintable(parser.value("receive-threads")), qPrintable(parser.value("decoder-threads")));
    printf("%-10s %4s | %9s %9s %6s | %8s %8s | %7s %7s %8s | %8s %8s %8s\n", "source", "n", "cpu/fr", "base/fr",
           "ratio", "fps", "base fps", "lat p50", "lat p95", "lat max", "rss@2s", "rss end", "peak");
    printf("%-10s %4s | %9s %9s %6s | %8s %8s | %7s %7s %8s | %8s %8s %8s\n", "", "", "ms", "ms", "", "", "",
           "ms", "ms", "ms", "MiB", "MiB", "MiB");
    // Shows the heading at once even when the output goes to a pipe or file, since the first row
    // comes only after a clip is ready and a full run is over.
    fflush(stdout);

    for (const QString &size : parser.value("sizes").split(',')) {
        H264Clip::Params params;
        params.width = size.section('x', 0, 0).toInt();
        params.height = size.section('x', 1, 1).toInt();
        params.frames = 250;
        params.gop = 50;
        H264Clip clip;
        if (!clip.make(params, parser.value("cache-dir"))) {
            fprintf(stderr, "clip %s: %s\n", qPrintable(size), qPrintable(clip.errorString()));
            return 1;
        }
        const std::vector<MediaBaseline::Unit> padded = paddedUnits(clip.accessUnits());
        for (const QString &count : parser.value("streams").split(',')) {
            const int streams = count.toInt();
            const PipelineResult pipeline =
                runPipeline(clip.accessUnits(), params.width, params.height, streams, seconds);
            // The baseline decodes as many frames per stream as the pipeline delivered, so both
            // averages rest on about the same amount of work: 4000 frames from 16 streams give 250
            // each. qMax avoids dividing by a stream count of zero.
            const int framesPerStream = int(pipeline.frames / qMax(1, streams));
            const MediaBaseline::Result baseline =
                MediaBaseline::run(padded, streams, framesPerStream, outputWidth, FrameIntervalMs);
            // Without a pace this shows how fast a single stream can be decoded and scaled; it
            // feeds only the "base fps" column. The paced run above supplies the CPU cost, under
            // the same 40 ms rhythm as the pipeline.
            const MediaBaseline::Result flatOut = MediaBaseline::run(padded, 1, 250, outputWidth);
            const double cpuPerFrame = pipeline.frames ? pipeline.cpuSeconds * 1000 / pipeline.frames : 0;
            const double basePerFrame = baseline.frames ? baseline.cpuSeconds * 1000 / baseline.frames : 0;
            // A ratio above 1 means that the pipeline spends more CPU per frame than the baseline.
            // "fps" is the total over all streams. The peak belongs to the whole process, so it
            // also covers earlier rows and the baseline runs, and does not fall from one row to
            // the next.
            printf("%-10s %4d | %9.3f %9.3f %6.3f | %8.1f %8.1f | %7.1f %7.1f %8.1f | %8.1f %8.1f %8.1f\n",
                   qPrintable(size), streams, cpuPerFrame, basePerFrame,
                   basePerFrame > 0 ? cpuPerFrame / basePerFrame : 0, pipeline.frames / pipeline.wallSeconds,
                   flatOut.wallSeconds > 0 ? flatOut.frames / flatOut.wallSeconds : 0,
                   percentile(pipeline.latenciesMs, 0.5), percentile(pipeline.latenciesMs, 0.95),
                   percentile(pipeline.latenciesMs, 1.0), pipeline.rssEarlyKiB / 1024.0,
                   pipeline.rssEndKiB / 1024.0, residentKiB("VmHWM:") / 1024.0);
            // With 4 streams and 250 ticks there are 1000 blocks, and the note appears below 950
            // frames. It warns that the row's averages rest on fewer frames than were fed.
            if (pipeline.frames < pipeline.blocks * 95 / 100)
                printf("    note: %ld of %ld blocks came out as frames\n", pipeline.frames, pipeline.blocks);
            fflush(stdout);
        }
    }
    return 0;
}
