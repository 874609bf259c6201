/*
 * Assigns each device to one decoder thread and gathers that thread's frames into a buffer, from
 * which callers take them one at a time. push() queues a packet on the chosen thread, which
 * announces its frames by a queued signal; slotDecompressFinished() then collects and trims them,
 * and image() hands them out. init() has to come before push(), since without a pool the packets
 * are discarded. clear() ends the pool and empties the buffers, after which init() builds a new
 * one.
 */
#include "decompresscontroller.h"

#include "decompressthread.h"

#include "core/common/configuration.h"

#include <QDebug>

namespace {

const int DefaultThreadCount = 2;
const int DefaultBufferSize = 5;
// Frames kept per device: each is a whole decoded picture.
const int MaxBufferSize = 100;

int valueOf(const NumericConfigParamPtr &param, int fallback)
{
    return param ? param->value() : fallback;
}

} // namespace

DecompressController::DecompressController(int serverId)
    : AbstractController(serverId, nullptr)
{
    Configuration *config = Configuration::instance();
    m_threadCountParam = config->createNumericParam(QStringLiteral("Core.Decompress.Thread.Count"), DefaultThreadCount,
                                                    tr("Thread count to decompress H264-data"), tr("int"), true);
    m_bufferSizeParam = config->createNumericParam(QStringLiteral("Video.Decompress.BufferSize"), DefaultBufferSize,
                                                   tr("Decompressed buffer size"), tr("int"), true);
    m_lastFrameBufferSizeParam = config->createNumericParam(QStringLiteral("Video.LastFrame.BufferSize"), 5,
                                                            tr("Last frames buffer size"), tr("int"), true);
    if (!m_threadCountParam || !m_bufferSizeParam || !m_lastFrameBufferSizeParam)
        qWarning() << "DecompressController: a stored decoder setting has the wrong type, defaults apply";
}

DecompressController::~DecompressController()
{
    clear();
}

void DecompressController::init()
{
    // A pool whose threads have all reported is reused and answered for here, since a thread emits
    // inited just once, as its loop starts.
    if (!m_decompList.isEmpty() && m_initCount == m_decompList.size()) {
        sendInited(true);
        return;
    }
    const int count = threadCount(m_threadCountParam, DefaultThreadCount);
    for (int i = 0; i < count; ++i) {
        DecompressThread *thread = new DecompressThread();
        // The signals are emitted from the decoder thread's loop. Queued delivery runs the slots
        // on the controller's own thread, so the frame buffers need no lock.
        connect(thread, &DecompressThread::decompressFinished, this, &DecompressController::slotDecompressFinished,
                Qt::QueuedConnection);
        connect(thread, &DecompressThread::inited, this, &DecompressController::slotThreadInited,
                Qt::QueuedConnection);
        m_decompList.append(thread);
        thread->init();
        thread->go();
        thread->start();
    }
    // Resetting the count after the threads have started loses no notice: the queued ones are
    // delivered only once control is back in the event loop.
    m_initCount = 0;
    m_lastFrameBufferSize = valueOf(m_lastFrameBufferSizeParam, 5);
}

void DecompressController::clear()
{
    const QList<DecompressThread *> threads = m_decompList;
    m_decompList.clear();
    for (DecompressThread *thread : threads)
        thread->stop();
    // Notices already queued by these threads are ignored by the slot, which
    // serves only listed threads, so they can go at once.
    for (DecompressThread *thread : threads)
        delete thread; // waits for its loop to end
    // Frames decoded for the closed session would otherwise be handed out
    // before those of the next one, at the old picture size.
    m_decompressedImages.clear();
}

// A device stays with its thread, which has its decoder state; a new one goes to the thread with
// the fewest devices, the earlier one on a tie. Counts of 2, 1, 1 give the second thread, an empty
// pool gives null.
DecompressThread *DecompressController::threadFor(const QString &id) const
{
    DecompressThread *chosen = nullptr;
    for (DecompressThread *thread : m_decompList) {
        if (thread->holdsDevice(id))
            return thread;
    }
    int fewest = 0;
    for (DecompressThread *thread : m_decompList) {
        const int count = thread->deviceCount();
        if (!chosen || count < fewest) {
            chosen = thread;
            fewest = count;
        }
    }
    return chosen;
}

void DecompressController::push(const QString &id, int width, int height, const QByteArray &data, bool live)
{
    if (live)
        m_liveDevices.insert(id);
    DecompressThread *thread = threadFor(id);
    if (!thread)
        return;
    DecompressThread::DecompressData packet;
    packet.id = id;
    packet.data = data;
    packet.width = width;
    packet.height = height;
    packet.live = live;
    thread->push(packet);
}

qint64 DecompressController::droppedPackets(const QString &id) const
{
    // Summed because a device that was cleared may come back on another thread, while the first
    // one keeps its count. The counts go with the pool.
    qint64 dropped = 0;
    for (DecompressThread *thread : m_decompList)
        dropped += thread->droppedPackets(id);
    return dropped;
}

int DecompressController::bufferLimit() const
{
    const int stored = valueOf(m_bufferSizeParam, DefaultBufferSize);
    const int size = qBound(0, stored, MaxBufferSize);
    // Read at every frame, so a value is reported once, not per frame.
    if (size != stored && stored != m_reportedBufferSize) {
        qWarning("Setting Video.Decompress.BufferSize %d is outside 0..%d; %d is used", stored, MaxBufferSize, size);
        m_reportedBufferSize = stored;
    }
    // The smaller size wins: a stored 250 is bounded to 100, and a last-frame size of 5 then makes
    // the limit 5. That second size is read only in init().
    return qMin(m_lastFrameBufferSize, size);
}

void DecompressController::slotDecompressFinished(QString id)
{
    DecompressThread *thread = static_cast<DecompressThread *>(sender());
    // Until the list confirms it, the pointer is only compared, as its thread may already be
    // deleted.
    if (!m_decompList.contains(thread))
        return; // from a pool that was stopped meanwhile
    // A device cleared after its frames were announced has nothing left to
    // take: it gets no buffer again, which would outlive its channel.
    const DecompressedList frames = thread->image(id);
    if (frames.isEmpty())
        return;
    DecompressedList &buffer = m_decompressedImages[id];
    buffer.append(frames);
    // The last-frame size has no lower bound, and a negative limit would erase more than the
    // buffer holds. With a limit of 5, four buffered frames plus three new ones lose the oldest
    // two.
    const int limit = qMax(0, bufferLimit());
    if (buffer.size() > limit)
        buffer.erase(buffer.begin(), buffer.begin() + (buffer.size() - limit));
}

void DecompressController::slotThreadInited(bool ok)
{
    Q_UNUSED(ok)
    if (!m_decompList.contains(static_cast<DecompressThread *>(sender())))
        return;
    ++m_initCount;
    if (m_initCount == m_decompList.size())
        sendInited(true);
}

DecompressedData DecompressController::image(const QString &id, bool isGetLast)
{
    Q_UNUSED(isGetLast)
    auto it = m_decompressedImages.find(id);
    if (it == m_decompressedImages.end() || it->isEmpty())
        return DecompressedData();
    // The last frame is returned but kept, so a caller asking faster than frames arrive gets the
    // same picture again.
    if (it->size() == 1)
        return it->first();
    // Five buffered frames of a live device lose the oldest three here, and the older of the two
    // left is handed out.
    if (m_liveDevices.contains(id) && it->size() > MaxLiveBuffered)
        it->erase(it->begin(), it->end() - MaxLiveBuffered);
    return it->takeFirst();
}

int DecompressController::buffSize(const QString &id, bool &found) const
{
    auto it = m_decompressedImages.constFind(id);
    found = it != m_decompressedImages.constEnd();
    return found ? it->size() : 0;
}

void DecompressController::clearBuff()
{
    m_decompressedImages.clear();
}

void DecompressController::clearDeviceData(const QString &deviceId)
{
    m_decompressedImages.remove(deviceId);
    m_liveDevices.remove(deviceId);
    for (DecompressThread *thread : qAsConst(m_decompList)) {
        if (thread->holdsDevice(deviceId) || thread->containsContext(deviceId)) {
            thread->clear(deviceId);
            return;
        }
    }
}
