/*
 * Runs a polling decode loop between two queues. push() adds packets to the input map, run() swaps
 * the whole map out and decodes it device by device, and the frames go to the output map and are
 * announced, to be fetched with image(). Where locks nest, the input or context lock comes before
 * the output lock and the device lock comes last; clear() therefore lets go of both lists before
 * it touches a decoder. The loop has to be stopped and waited for before the decoders are deleted.
 */
#include "decompressthread.h"

#include "avtools.h"
#include <QDebug>
#include "core/common/configuration.h"
#include "core/common/logtext.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

const int IdleSleepMs = 50;
const int NoFrameSleepMs = 10;

const char WidthKey[] = "Video.Decompress.Width";
const char HeightKey[] = "Video.Decompress.Height";

int readSetting(const char *key)
{
    const ConfigParamPtr param = Configuration::instance()->getParam(QLatin1String(key));
    return param ? param->valueAsVariant().toInt() : 0;
}

} // namespace

bool DecompressThread::avInited = false;
// Atomic because several threads may create decoders at once, and each decoder takes its own
// number from here.
std::atomic<int> DecompressThread::m_contextCounter { 0 };

void DecompressThread::registerSizeSettings()
{
    Configuration *config = Configuration::instance();
    config->createNumericParam(QLatin1String(WidthKey), 352, QObject::tr("Width of decompess image"), QString(), true);
    config->createNumericParam(QLatin1String(HeightKey), 288, QObject::tr("Height of decompess image"), QString(),
                               true);
}

DecompressThread::DecompressThread()
    : QThread(nullptr)
{
    registerSizeSettings();
    m_decopressWidth = readSetting(WidthKey);
    m_decopressHeight = readSetting(HeightKey);
}

DecompressThread::DecompressThread(int width, int height)
    : QThread(nullptr)
    , m_decopressWidth(width)
    , m_decopressHeight(height)
{
}

DecompressThread::~DecompressThread()
{
    // The loop may still be inside a decoder, so it has to end before the decoders are deleted.
    stop();
    waitForLoop();
    std::unique_lock<std::shared_mutex> lock(m_contextRwLock);
    qDeleteAll(m_avData);
    m_avData.clear();
}

void DecompressThread::init()
{
    if (avInited)
        return;
    // Codecs need no registration since FFmpeg 4; only the log level is ours.
    av_log_set_level(AV_LOG_PANIC);
    avInited = true;
}

void DecompressThread::go()
{
    // The flag starts out true; setting it matters after stop(), as run() would otherwise leave at
    // its first check.
    m_running = true;
}

void DecompressThread::waitForLoop()
{
    wait();
    m_loopExited.load(std::memory_order_acquire);
}

void DecompressThread::stop()
{
    m_running = false;
}

void DecompressThread::push(const DecompressThread::DecompressData &data)
{
    std::lock_guard<std::mutex> lock(m_inputlistMutex);
    QList<QByteArray> &packets = m_inputDataQueue[data.id];
    packets.append(data.data);
    if (data.live)
        dropLiveBacklog(data.id, packets);
    // The cut goes below the limit so that it isn't repeated at each push: the 115th packet
    // removes the oldest 15, and 14 more fit before the next cut.
    if (packets.size() > MaxPackets)
        packets.erase(packets.begin(), packets.begin() + (packets.size() - KeptPackets));
    // Done while the input lock is still held, which clear() takes too, so a device can't have
    // queued packets without being held.
    std::lock_guard<std::mutex> devicesLock(m_devicesMutex);
    m_devices.insert(data.id);
}

void DecompressThread::dropLiveBacklog(const QString &id, QList<QByteArray> &packets)
{
    while (packets.size() > MaxLiveBacklog) {
        // The search starts at 1 because a key frame already in front frees nothing. Of six
        // packets with a key frame at index 4, four go and two stay. The outer loop repeats while
        // the rest is still too long.
        int next = 1;
        while (next < packets.size() && !isKeyFrame(packets.at(next)))
            ++next;
        if (next == packets.size())
            return; // no key frame to start again from yet
        packets.erase(packets.begin(), packets.begin() + next);
        m_droppedPackets[id] += next;
        qDebug().noquote() << "LIVE BACKLOG: DROPPED" << next << "PACKETS OF" << LogText::preview(id);
    }
}

bool DecompressThread::isKeyFrame(const QByteArray &packet)
{
    const int size = packet.size();
    const uchar *bytes = reinterpret_cast<const uchar *>(packet.constData());
    for (int i = 0; i + 3 < size; ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1)
            continue;
        // The low five bits are the NAL unit type: 0x65 gives 5, an IDR slice, and 0x41 gives 1.
        // Other types, such as the parameter sets 7 and 8, are passed over.
        const int type = bytes[i + 3] & 0x1f;
        if (type == 5)
            return true;
        if (type == 1)
            return false; // a non-IDR slice: the picture is not a key frame
        i += 2;
    }
    return false;
}

qint64 DecompressThread::droppedPackets(const QString &id) const
{
    std::lock_guard<std::mutex> lock(m_inputlistMutex);
    return m_droppedPackets.value(id);
}

QList<DecompressedData> DecompressThread::image(const QString &id)
{
    std::lock_guard<std::mutex> lock(m_ouputListMutex);
    return m_outputDataQueue.take(id);
}

void DecompressThread::clear(const QString &id)
{
    {
        std::lock_guard<std::mutex> inputLock(m_inputlistMutex);
        // decodeDevice() checks holdsDevice() under this lock, so a frame is either stored before
        // this point and removed below, or refused.
        std::lock_guard<std::mutex> outputLock(m_ouputListMutex);
        m_inputDataQueue.remove(id);
        m_outputDataQueue.remove(id);
        std::lock_guard<std::mutex> devicesLock(m_devicesMutex);
        m_devices.remove(id);
    }
    // The loop stores frames under the read lock, so the context goes only
    // after both lists are released; frames of a batch still running are
    // dropped because the device is no longer held.
    destroyContext(id);
}

// Expects the context lock to be held exclusively and no decoder under this id: insert() would
// replace the old pointer without deleting it.
bool DecompressThread::createContext(const QString &id, int width, int height)
{
    Q_UNUSED(width)
    Q_UNUSED(height)
    m_avData.insert(id, new AVTools(m_contextCounter++));
    return true;
}

void DecompressThread::destroyContext(const QString &id)
{
    AVTools *context = nullptr;
    {
        // The exclusive lock waits for a running decodeDevice() to let go of the decoder; once out
        // of the map, it can be deleted without the lock.
        std::unique_lock<std::shared_mutex> lock(m_contextRwLock);
        context = m_avData.take(id);
    }
    delete context;
}

bool DecompressThread::containsContext(const QString &id) const
{
    std::shared_lock<std::shared_mutex> lock(m_contextRwLock);
    return m_avData.contains(id);
}

int DecompressThread::contextCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_contextRwLock);
    return m_avData.size();
}

bool DecompressThread::holdsDevice(const QString &id) const
{
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    return m_devices.contains(id);
}

int DecompressThread::deviceCount() const
{
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    return m_devices.size();
}

int DecompressThread::pendingPackets(const QString &id) const
{
    std::lock_guard<std::mutex> lock(m_inputlistMutex);
    return m_inputDataQueue.value(id).size();
}

void DecompressThread::run()
{
    emit inited(true);
    while (m_running) {
        QMap<QString, QList<QByteArray>> input;
        {
            std::lock_guard<std::mutex> lock(m_inputlistMutex);
            // Swapping holds the lock only briefly, so push() isn't kept waiting while a batch is
            // decoded.
            input.swap(m_inputDataQueue);
        }
        if (input.isEmpty()) {
            QThread::msleep(IdleSleepMs);
            continue;
        }
        bool produced = false;
        for (auto it = input.constBegin(); it != input.constEnd() && m_running; ++it) {
            if (!it.value().isEmpty() && decodeDevice(it.key(), it.value()))
                produced = true;
        }
        if (!produced)
            QThread::msleep(NoFrameSleepMs);
    }
    m_loopExited.store(true, std::memory_order_release);
}

bool DecompressThread::decodeDevice(const QString &id, const QList<QByteArray> &packets)
{
    {
        // Looking up and creating form one step under the exclusive lock. It is released before
        // the shared one is taken, and destroyContext() may run in between, hence the second
        // lookup below.
        std::unique_lock<std::shared_mutex> lock(m_contextRwLock);
        if (!m_avData.contains(id)) {
            // clear(id) may have run since the packets were taken: a device
            // that was let go gets no decoder again from its old packets.
            if (!holdsDevice(id))
                return false;
            createContext(id, 0, 0);
        }
    }
    bool produced = false;
    // Held for the whole batch, this keeps the decoder from being deleted while in use.
    std::shared_lock<std::shared_mutex> lock(m_contextRwLock);
    AVTools *context = m_avData.value(id);
    if (!context)
        return false; // forgotten meanwhile: its packets go with it
    for (const QByteArray &packet : packets) {
        if (!m_running)
            break; // a stopping pool doesn't wait for a long backlog
        const QList<DecompressedData> frames = context->decodeFrames(packet, m_decopressWidth, m_decopressHeight);
        if (frames.isEmpty())
            continue;
        // Handed over packet by packet: a long backlog would otherwise hold
        // a whole batch of full-size pictures until its last packet.
        {
            std::lock_guard<std::mutex> outputLock(m_ouputListMutex);
            if (!holdsDevice(id))
                break;
            DecompressedList &output = m_outputDataQueue[id];
            output.append(frames);
            if (output.size() > MaxFrames)
                output.erase(output.begin(), output.begin() + (output.size() - MaxFrames));
        }
        emit decompressFinished(id);
        produced = true;
    }
    return produced;
}
