#ifndef RECVDATATHREAD_H
#define RECVDATATHREAD_H

#include "video_global.h"
#include "channel.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <mutex>

// Cuts the byte streams of the devices assigned to it into blocks (32-bit
// little-endian header length, JSON header, payload) and hands every complete
// block to the GUI thread through dataRecv().
class ZYNVIDEO_EXPORT RecvDataThread : public QThread
{
    Q_OBJECT
public:
    // Neither a header nor a payload may be larger than this. Anything bigger
    // is a broken stream, not a picture.
    static const int MaxBlockPartSize = 64 * 1024 * 1024;
    // Bytes a device may have waiting for the parser; beyond it the stream is
    // dropped as broken.
    static const int MaxBufferedBytes = 2 * MaxBlockPartSize + 4;

    // Parser state of one device's stream.
    struct ZYNVIDEO_EXPORT ChannelData
    {
        ChannelData(const QString &id, Channel::State state);

        void addData(const QByteArray &data);
        // One complete block (payload, accumulated header values), or an
        // empty payload when bytes are missing or the stream is broken.
        QPair<QByteArray, QVariantMap> getDataBlock();
        // Back to reading a header size with no bytes waiting; the header
        // values stay.
        void reset();

        Channel::State currentState() const;
        int pendingBytes() const;
        // The reason the parser entered StateError, once per error.
        QString takeError();

        const QString deviceId;
        QVariantMap customData;
        QByteArray ba;
        Channel::State state;
        mutable std::mutex m_baGuard;
        int headerLen = 0;
        int dataLen = 0;

    private:
        int available() const { return ba.size() - m_readPos; }
        void readHeader();
        void fail(const QString &reason);
        void compact();

        // Start of the unparsed bytes in `ba`; consumed bytes are dropped in
        // bulk so that many small blocks in one chunk don't move the rest
        // each time.
        int m_readPos = 0;
        QString m_error;
        bool m_errorPending = false;
    };
    typedef QSharedPointer<ChannelData> ChannelDataPtr;
    typedef QMap<QString, ChannelDataPtr> ChannelDataMap;

    RecvDataThread();
    ~RecvDataThread() override;

    void go();
    void stop();

    void push(const QString &id, const QByteArray &ba);
    void forgetChannel(const QString &id);
    void clearChannel(const QString &id);
    bool containsChannel(const QString &id) const;
    int channelCount() const;

    void registerChannel(ChannelPtr channel);
    void unregisterChannel(int id);

signals:
    void dataRecv(QString deviceId, QVariantMap customData, QByteArray ba);
    void channelError(int id);
    // The device's stream can't be cut into blocks any more.
    void dataError(QString deviceId, QString reason);

protected:
    void run() override;
    // QThread::wait(), then the hand-over of the loop's last writes.
    void waitForLoop();

private:
    // One block of every device at most; true when any block came out.
    bool parsePass();

    mutable std::mutex m_channlesMutex;
    ChannelList m_channels;
    std::atomic<bool> m_running { true };
    // Set as the loop's last act; read after QThread::wait(), it orders the
    // loop's work before whatever the caller does next in a way that thread
    // checkers can see.
    std::atomic<bool> m_loopExited { false };
    ChannelDataMap m_channelDataMap;
};

#endif // RECVDATATHREAD_H
