#ifndef CHANNEL_H
#define CHANNEL_H

#include "video_global.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <QVariantMap>

#include <mutex>

// One media stream of one device: the server first sends a 36-byte socket
// identifier on the TCP socket, the channel then asks for the stream over REST
// naming that identifier, and from then on the socket carries stream blocks.
// Channels live on the GUI thread and are held only by their ChannelController.
class ZYNVIDEO_EXPORT Channel : public QObject
{
    Q_OBJECT
public:
    enum DeviceType {
        Camera = 0,
        Micro = 1
    };
    Q_ENUM(DeviceType)

    enum Translation {
        Live = 0,
        Archive = 1
    };
    Q_ENUM(Translation)

    // Parser state of one device's byte stream on a receive thread.
    enum State {
        StateInit = 0,
        StateReadHeaderSize = 1,
        StateReadHeader = 2,
        StateReadData = 3,
        StateError = 4
    };
    Q_ENUM(State)

    static const int SocketIdSize = 36;
    static const int WatchdogInterval = 10000;
    static const int ReconnectInterval = 5000;

    Channel(int serverId, const QString &deviceId, Channel::DeviceType devType, Channel::Translation tranlationType);
    ~Channel() override;

    void open(bool force);
    void reconnectSocket();
    bool isConnected() const;

    // The receive thread could not cut the stream into blocks: treated like a
    // lost connection, so the stream is stopped and opened again.
    void failStream(const QString &reason);

    QString errorString() const { return m_errorString; }
    int id() const { return m_id; }
    QString deviceId() const { return m_deviceId; }
    int serverId() const { return m_serverId; }
    bool isInited() const { return m_inited; }
    Channel::DeviceType devType() const { return m_devType; }
    Channel::Translation translation() const { return m_translation; }
    QString streamId() const { return m_streamId; }
    // The server accepted the stream request of the current connection.
    bool isStreaming() const { return m_streaming; }

public slots:
    virtual void close();
    virtual QByteArray data();
    virtual void append(const QByteArray &data, const QVariantMap &header) = 0;

signals:
    void opened(bool ok);
    void reopenPrivate();
    void finished();
    void createTranslation(QString source, QString id);
    void createArchive(QString source, QString id);
    void channelError(int id);

protected:
    void closeProtected();

private slots:
    void slotSocketReadyRead();
    void slotApiFinished(int taskId, bool ok);
    void slotReopenPrivate();
    void slotSocketError(QAbstractSocket::SocketError error);
    void slotSocketHostFound();
    void slotSocketConnected();
    void slotSocketDisconnected();
    void slotSocketStateChanged(QAbstractSocket::SocketState state);
    void slotGetDataTimeout();
    void slotReconnectTimeout();
    void slotPoolCreated(bool ok);

private:
    bool readSocketId();
    void requestStream(const QString &socketId);
    void requestLive(const QString &socketId);
    void requestArchive(const QString &socketId);
    // Stops the server's stream the channel holds, if any.
    void stopStream();
    QString stopPath(const QString &streamId) const;
    // Sends the stop request of a stream; an empty path sends nothing.
    void sendStop(const QString &path);
    void abandonPendingRequest();
    void startReconnect();
    // Why the stream request failed, for the operator: the server's reason,
    // or the client's own where it sent nothing; the result is taken.
    QString refusalText(int taskId);

    QTcpSocket m_socket;
    qint64 m_currentTime = 0;
    bool m_inited = false;
    bool m_opened = false;
    QString m_deviceId;
    int m_createTranslationId = -1;
    int m_id;
    QList<QByteArray> m_recvData;
    std::mutex m_recvDataGuard;
    Channel::DeviceType m_devType;
    Channel::Translation m_translation;
    QString m_errorString;
    int m_serverId;
    bool m_selfClose = false;
    QTimer m_getDataTimer;
    QTimer m_reconnectTimer;
    bool m_aliveFlag = false;
    QString m_streamId;
    bool m_streaming = false;
    // The socket identifier of an archive channel that connected while its
    // server held no replay pool: its stream is asked for once the pool is
    // made, rather than after the watchdog has given up on the connection.
    QString m_socketIdWithoutPool;
    // Stream requests whose channel closed before the reply came: a stream
    // they still open is stopped at once.
    QList<int> m_abandonedRequests;

    static int m_channelCounter;
};

typedef QSharedPointer<Channel> ChannelPtr;
typedef QList<ChannelPtr> ChannelList;
typedef QMap<int, ChannelPtr> ChannelMap;
typedef QMap<QString, ChannelPtr> ChannelKeyMap;

#endif // CHANNEL_H
