#ifndef DECOMPRESSTHREAD_H
#define DECOMPRESSTHREAD_H

#include "video_global.h"
#include "typedefs_global.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>
#include <shared_mutex>

class AVTools;

// Holds one H.264 decoder per device assigned to it, decodes the packets
// queued by push() and keeps the frames until the controller takes them.
// The loop polls; nothing ever waits on a condition.
class ZYNVIDEO_EXPORT DecompressThread : public QThread
{
    Q_OBJECT
public:
    struct DecompressData
    {
        QString id;
        QByteArray data;
        int width = 0;
        int height = 0;
        // A live stream: an old backlog is dropped rather than decoded late.
        bool live = false;
    };

    // A device's input list is cut back to KeptPackets once it holds more
    // than MaxPackets; the output list keeps at most MaxFrames frames.
    static const int MaxPackets = 114;
    static const int KeptPackets = 100;
    static const int MaxFrames = 100;
    // A live device with more packets waiting than this (200 ms at 25 fps)
    // is behind: its oldest packets go, up to the next key frame.
    static const int MaxLiveBacklog = 5;

    DecompressThread();
    // Output size given directly, without the settings store.
    DecompressThread(int width, int height);
    ~DecompressThread() override;

    void init();
    void go();
    void stop();

    void push(const DecompressThread::DecompressData &data);
    QList<DecompressedData> image(const QString &id);
    void clear(const QString &id);

    bool createContext(const QString &id, int width, int height);
    void destroyContext(const QString &id);
    bool containsContext(const QString &id) const;
    int contextCount() const;
    // A device belongs to the thread from its first packet until clear(id),
    // whether or not its decoder exists yet, so it is never decoded on two
    // threads at once.
    bool holdsDevice(const QString &id) const;
    int deviceCount() const;

    int pendingPackets(const QString &id) const;
    // Live packets dropped for being too late, per device.
    qint64 droppedPackets(const QString &id) const;

    // Whether an H.264 access unit (Annex B) holds an IDR picture, from
    // which decoding can start afresh.
    static bool isKeyFrame(const QByteArray &packet);
    int decompressWidth() const { return m_decopressWidth; }
    int decompressHeight() const { return m_decopressHeight; }

    // Registers the two output size settings with their defaults; harmless
    // when the shell registered them first.
    static void registerSizeSettings();

signals:
    void decompressFinished(QString id);
    void inited(bool ok);

protected:
    void run() override;
    // QThread::wait(), then the hand-over of the loop's last writes.
    void waitForLoop();

private:
    // Decodes one device's packets under one read lock; true when frames
    // came out.
    bool decodeDevice(const QString &id, const QList<QByteArray> &packets);
    // Drops a live backlog's oldest packets up to a key frame, so that the
    // decoder never gets a picture whose references are gone.
    void dropLiveBacklog(const QString &id, QList<QByteArray> &packets);

    DecompressedMap m_outputDataQueue;
    QMap<QString, QList<QByteArray>> m_inputDataQueue;
    // Under m_inputlistMutex: live packets each device lost to its backlog.
    QMap<QString, qint64> m_droppedPackets;
    mutable std::mutex m_inputlistMutex;
    mutable std::mutex m_ouputListMutex;
    mutable std::shared_mutex m_contextRwLock;
    std::atomic<bool> m_running { true };
    // Set as the loop's last act; read after QThread::wait(), it orders the
    // loop's work before whatever the caller does next in a way that thread
    // checkers can see.
    std::atomic<bool> m_loopExited { false };
    QMap<QString, AVTools *> m_avData;
    // Devices assigned to this thread; a leaf lock, taken last.
    mutable std::mutex m_devicesMutex;
    QSet<QString> m_devices;
    int m_decopressWidth;
    int m_decopressHeight;

    static bool avInited;
    static std::atomic<int> m_contextCounter;
};

#endif // DECOMPRESSTHREAD_H
