#ifndef CHANNELCONTROLLER_H
#define CHANNELCONTROLLER_H

#include "video_global.h"
#include "abstractcontroller.h"
#include "channel.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class RecvDataThread;

// Keeps a server's media channels, at most one per device, and the receive
// threads that cut their byte streams into blocks. GUI thread only; the
// blocks come back from the threads through queued signals.
class ZYNVIDEO_EXPORT ChannelController : public AbstractController
{
    Q_OBJECT
public:
    explicit ChannelController(int serverId);
    ~ChannelController() override;

    void init() override;
    void clear() override;

    int createChannel(const QString &deviceId, Channel::DeviceType devType, Channel::Translation translation);
    void openChannel(int id, bool &needOpen);
    void closeChannel(int id);

    ChannelPtr channel(int channelId) const;
    ChannelPtr channel(const QString &deviceId) const;
    QString errorString(int channelId) const;

    void disconnect();
    void reconnect();

    QList<RecvDataThread *> threads() const { return m_threadList; }
    // The receive thread for a device's bytes: the one holding its parser,
    // else the one with the fewest devices, the first on ties.
    RecvDataThread *threadFor(const QString &deviceId) const;

signals:
    void channelOpened(int id, bool ok);
    void channelClosed(int id, QString deviceId, bool ok);
    void channelError(int deviceId);

private slots:
    void slotChannelOpened(bool ok);
    void slotChannelDataRecv();
    void slotChannelError(int id);
    void slotTimeout();
    void slotDataRecv(QString deviceId, QVariantMap customData, QByteArray data);
    void slotDataError(QString deviceId, QString reason);

private:
    ChannelList m_channels;
    ChannelMap m_channelsMap;
    ChannelKeyMap m_channelsKeyMap;
    QList<RecvDataThread *> m_threadList;
};

#endif // CHANNELCONTROLLER_H
