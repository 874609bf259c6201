#ifndef DECOMPRESSCONTROLLER_H
#define DECOMPRESSCONTROLLER_H

#include "video_global.h"
#include "abstractcontroller.h"
#include "typedefs_global.h"

#include "core/common/numericconfigparam.h"

#include <QList>
#include <QSet>
#include <QString>

class DecompressThread;

// Turns the H.264 packets of a server's video channels into BGRA frames on a
// pool of decoder threads and keeps a short buffer of frames per device.
// Lives on the GUI thread; the frames come back through queued signals.
class ZYNVIDEO_EXPORT DecompressController : public AbstractController
{
    Q_OBJECT
public:
    // A live device's frames are handed out no older than this many frames
    // behind its newest: a standing queue would otherwise keep the picture
    // late for good.
    static const int MaxLiveBuffered = 2;

    explicit DecompressController(int serverId);
    ~DecompressController() override;

    void init() override;
    void clear() override;

    // A live packet may be dropped when its device's decoder is behind;
    // archive packets are all decoded.
    void push(const QString &id, int width, int height, const QByteArray &data, bool live = false);
    // Live packets of the device dropped for being too late.
    qint64 droppedPackets(const QString &id) const;
    DecompressedData image(const QString &id, bool isGetLast);
    int buffSize(const QString &id, bool &found) const;
    void clearBuff();
    void clearDeviceData(const QString &deviceId);

    QList<DecompressThread *> threads() const { return m_decompList; }

private slots:
    void slotDecompressFinished(QString id);
    void slotThreadInited(bool ok);

private:
    DecompressThread *threadFor(const QString &id) const;
    int bufferLimit() const;

    QList<DecompressThread *> m_decompList;
    DecompressedListMap m_decompressedImages;
    // Devices whose packets come from a live stream.
    QSet<QString> m_liveDevices;
    int m_lastFrameBufferSize = 5;
    int m_initCount = 0;
    // The last out-of-range buffer size that was logged.
    mutable int m_reportedBufferSize = 0;
    NumericConfigParamPtr m_threadCountParam;
    NumericConfigParamPtr m_bufferSizeParam;
    NumericConfigParamPtr m_lastFrameBufferSizeParam;
};

#endif // DECOMPRESSCONTROLLER_H
