#ifndef CHANNELVIEWCONTROLLER_H
#define CHANNELVIEWCONTROLLER_H

#include "video/core/video_global.h"

#include <QMap>
#include <QObject>
#include <QString>

// Opens and closes the media channels of every server for QML. Several views
// may show one channel: an open count per channel closes it only when the
// last of them lets go. Relays the channel controllers' signals. GUI thread.
class ZYNVIDEO_EXPORT ChannelViewController : public QObject
{
    Q_OBJECT
public:
    // A fixed underlying type keeps any number QML passes a defined value,
    // so that open() can refuse it.
    enum ChannelType : int {
        TypeCamera = 0,
        TypeMicro = 1
    };
    Q_ENUM(ChannelType)

    enum ChannelTranslation : int {
        TranslationLive = 0,
        TranslationArchive = 1
    };
    Q_ENUM(ChannelTranslation)

    ChannelViewController();

    // How many open() calls of a channel are not yet matched by close().
    int openCount(int channelId) const { return m_openChannels.value(channelId); }

public slots:
    int open(QString deviceId, ChannelViewController::ChannelType channelType,
             ChannelViewController::ChannelTranslation channelTranslation, int serverId);
    void close(int channelId, int serverId);
    int getChannelIdByDevice(QString deviceId);
    QString getDeviceIdByChannel(int channelId);
    QString errorString(int channelId, int serverId);
    // Whether the server runs that channel's stream: a channel opens its
    // socket before it asks for the stream, and may wait there (for a replay
    // pool) with nothing to show.
    bool isStreaming(int channelId, int serverId);
    bool isOpen(QString deviceId);
    void slotChannelOpened(int channelId, bool ok);

signals:
    void channelOpened(int channelId, bool ok);
    void channelClosed(int channelId, QString deviceId, bool ok);
    void channelError(int deviceId);
    void channelOpenedPrivate(int channelId, bool ok);

private slots:
    void slotServerAdded(int id);

private:
    void connectServer(int id);

    // Channel id -> open count.
    QMap<int, int> m_openChannels;
};

#endif // CHANNELVIEWCONTROLLER_H
