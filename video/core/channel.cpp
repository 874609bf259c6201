#include "channel.h"

#include "mediaserver.h"
#include "playbackcontroller.h"
#include "playbackrecord.h"
#include "videoapplication.h"
#include "vorlanapi.h"

#include "core/common/configuration.h"
#include "core/common/logtext.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>


int Channel::m_channelCounter = 0;

namespace {

const int AliveLimitSecs = 20;
const int HttpNotFound = 404;

qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

Channel::Channel(int serverId, const QString &deviceId, Channel::DeviceType devType,
                 Channel::Translation tranlationType)
    : QObject(nullptr)
    , m_socket(this)
    , m_deviceId(deviceId)
    , m_id(m_channelCounter++)
    , m_devType(devType)
    , m_translation(tranlationType)
    , m_serverId(serverId)
{
    connect(vorlan::Api::instance(), &core::Api::finished, this, &Channel::slotApiFinished);
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &Channel::slotSocketError);
    connect(&m_socket, &QAbstractSocket::hostFound, this, &Channel::slotSocketHostFound);
    connect(&m_socket, &QAbstractSocket::connected, this, &Channel::slotSocketConnected);
    connect(&m_socket, &QAbstractSocket::disconnected, this, &Channel::slotSocketDisconnected);
    connect(&m_socket, &QAbstractSocket::stateChanged, this, &Channel::slotSocketStateChanged);
    connect(&m_socket, &QIODevice::readyRead, this, &Channel::slotSocketReadyRead);
    connect(this, &Channel::reopenPrivate, this, &Channel::slotReopenPrivate);

    m_getDataTimer.setInterval(WatchdogInterval);
    m_getDataTimer.setSingleShot(false);
    connect(&m_getDataTimer, &QTimer::timeout, this, &Channel::slotGetDataTimeout);
    m_reconnectTimer.setInterval(ReconnectInterval);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &Channel::slotReconnectTimeout);
    if (m_translation == Live) {
        m_getDataTimer.start();
    } else if (const MediaServerPtr server = VideoApplication::instance()->server(m_serverId)) {
        connect(server->playbackController(), &PlaybackController::replayPoolCreated, this,
                &Channel::slotPoolCreated);
    }

    Configuration::instance()->createStringParam(QStringLiteral("Common.ServerAddress"),
                                                 QStringLiteral("http://localhost"), tr("server address"), QString(),
                                                 false);
}

Channel::~Channel()
{
    closeProtected();
    qDebug() << "CHANNEL DESTRUCTOR";
}

void Channel::open(bool force)
{
    qDebug() << "OPEN" << m_socket.state();
    // A socket the server closed may still count as open while unread bytes
    // remain; it is the connection that matters.
    if (m_socket.state() != QAbstractSocket::UnconnectedState && !force)
        return;
    m_inited = false;
    m_selfClose = false;
    m_socketIdWithoutPool.clear();

    const MediaServerPtr server = VideoApplication::instance()->server(m_serverId);
    if (!server)
        return;
    // A stream still held from the previous connection is stopped first, so
    // that every reconnection leaves at most one stream on the server.
    abandonPendingRequest();
    stopStream();

    const QString host = QUrl(server->address(), QUrl::TolerantMode).host();
    if (m_socket.isOpen() || m_socket.state() == QAbstractSocket::ConnectingState
        || m_socket.state() == QAbstractSocket::HostLookupState) {
        m_selfClose = true;
        m_socket.abort();
        m_selfClose = false;
    }
    const quint16 port = quint16(VideoApplication::instance()->sessionTcpPort(m_serverId));
    qWarning().noquote() << "TRY OPEN CHANNEL " << LogText::preview(host) << port;

    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(
        QNetworkProxyQuery(host, port, QString(), QNetworkProxyQuery::TcpSocket));
    if (!proxies.isEmpty())
        m_socket.setProxy(proxies.first());
    m_socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    m_getDataTimer.start();
}

void Channel::close()
{
    closeProtected();
}

void Channel::closeProtected()
{
    m_selfClose = true;
    m_socket.close();
    m_inited = false;
    m_socketIdWithoutPool.clear();
    abandonPendingRequest();
    stopStream();
}

void Channel::abandonPendingRequest()
{
    // The reply to a stream request still on its way no longer belongs to a
    // live connection: it must neither reopen the channel nor leave its
    // stream running on the server.
    if (m_createTranslationId != -1 && m_streamId.isEmpty())
        m_abandonedRequests.append(m_createTranslationId);
    m_createTranslationId = -1;
}

QString Channel::stopPath(const QString &streamId) const
{
    if (m_translation == Live)
        return vorlan::Api::requestPath(QStringLiteral("/translation/%1"), {streamId});
    const MediaServerPtr server = VideoApplication::instance()->server(m_serverId);
    if (!server)
        return QString();
    const QString poolId = server->playbackController()->poolId();
    if (poolId.isEmpty())
        return QString();
    return vorlan::Api::requestPath(QStringLiteral("/replay/%1/%2"), {poolId, streamId});
}

void Channel::stopStream()
{
    const QString streamId = m_streamId;
    m_streamId.clear();
    m_streaming = false;
    if (streamId.isEmpty())
        return;
    if (!VideoApplication::instance()->server(m_serverId))
        return;
    sendStop(stopPath(streamId));
}

void Channel::sendStop(const QString &path)
{
    if (path.isEmpty())
        return;
    // The socket is closed before the stop goes out, and a server that ends
    // a stream with its socket no longer knows it then: its 404 is the
    // stream's expected end.
    vorlan::Api *api = vorlan::Api::instance();
    const int id = api->delSession(m_serverId, path, QVariantMap(), true);
    api->setExpectedFailure(id, HttpNotFound);
    api->discardResultWhenFinished(id);
}

QByteArray Channel::data()
{
    std::lock_guard<std::mutex> lock(m_recvDataGuard);
    QByteArray joined;
    if (m_recvData.size() == 1) {
        joined = m_recvData.first();
    } else {
        for (const QByteArray &chunk : qAsConst(m_recvData))
            joined.append(chunk);
    }
    m_recvData.clear();
    return joined;
}

void Channel::reconnectSocket()
{
    if (isConnected())
        return;
    m_opened = false;
    open(true);
}

bool Channel::isConnected() const
{
    return nowSecs() - m_currentTime < AliveLimitSecs;
}

void Channel::failStream(const QString &reason)
{
    qWarning().noquote() << "CHANNEL STREAM BROKEN" << m_id << LogText::preview(m_deviceId)
                         << LogText::preview(reason);
    m_errorString = tr("Broken media stream.");
    closeProtected();
    emit channelError(m_id);
    startReconnect();
}

void Channel::startReconnect()
{
    if (!m_reconnectTimer.isActive())
        m_reconnectTimer.start();
}

bool Channel::readSocketId()
{
    qWarning().noquote() << "READY READ CHANNEL " << m_id << LogText::preview(m_deviceId) << m_devType;
    const QByteArray bytes = m_socket.readAll();
    if (bytes.size() != SocketIdSize) {
        m_errorString = tr("Could not open channel on server.");
        emit channelError(m_id);
        return false;
    }
    m_inited = true;
    const int end = bytes.indexOf('\0');
    requestStream(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
    return true;
}

void Channel::requestStream(const QString &socketId)
{
    if (m_translation == Live)
        requestLive(socketId);
    else
        requestArchive(socketId);
}

void Channel::requestLive(const QString &socketId)
{
    QVariantMap params;
    params.insert(QStringLiteral("source"), m_deviceId);
    params.insert(QStringLiteral("Q"), 3);
    params.insert(QStringLiteral("fps"), 25);
    const QString path = vorlan::Api::requestPath(QStringLiteral("/%1/translation"), {socketId});
    m_createTranslationId = vorlan::Api::instance()->postSession(m_serverId, path, params, QVariantMap(),
                                                                 core::Api::AsParams);
    m_aliveFlag = true;
}

void Channel::requestArchive(const QString &socketId)
{
    const MediaServerPtr server = VideoApplication::instance()->server(m_serverId);
    const QString poolId = server ? server->playbackController()->poolId() : QString();
    if (poolId.isEmpty()) {
        m_errorString = tr("Could not open channel on server.");
        // Asked for when the pool is made; the watchdog reports a pool that never comes.
        m_socketIdWithoutPool = socketId;
        return;
    }
    m_socketIdWithoutPool.clear();
    const PlaybackRecordPtr record = server->playbackController()->record(m_deviceId);
    if (!record) {
        m_errorString = tr("Could not open channel on server.");
        emit channelError(m_id);
        startReconnect();
        return;
    }
    QVariantMap params;
    params.insert(QStringLiteral("computer"), record->computer());
    params.insert(QStringLiteral("source"), m_deviceId);
    params.insert(QStringLiteral("Q"), 5);
    params.insert(QStringLiteral("fps"), 25);
    const QString path = vorlan::Api::requestPath(QStringLiteral("%1/replay/%2"), {socketId, poolId});
    m_createTranslationId = vorlan::Api::instance()->postSession(m_serverId, path, params, QVariantMap(),
                                                                 core::Api::AsParams);
    m_getDataTimer.stop();
}

void Channel::slotSocketReadyRead()
{
    if (!m_opened) {
        m_opened = true;
        emit opened(true);
    }
    if (!m_inited) {
        readSocketId();
        return;
    }
    if (m_socket.bytesAvailable() <= 0)
        return;
    m_aliveFlag = true;
    m_currentTime = nowSecs();
    {
        std::lock_guard<std::mutex> lock(m_recvDataGuard);
        m_recvData.append(m_socket.readAll());
    }
    emit finished();
}

void Channel::slotApiFinished(int taskId, bool ok)
{
    const int abandoned = m_abandonedRequests.indexOf(taskId);
    if (abandoned >= 0) {
        m_abandonedRequests.removeAt(abandoned);
        vorlan::Api *api = vorlan::Api::instance();
        const QVariantMap result = api->getResult(taskId).toMap();
        api->discardResult(taskId);
        const QString streamId = result.value(QStringLiteral("Stream")).toString();
        if (ok && !streamId.isEmpty() && VideoApplication::instance()->server(m_serverId))
            sendStop(stopPath(streamId));
        return;
    }
    if (taskId != m_createTranslationId || taskId == -1)
        return;
    if (ok) {
        const QVariantMap result = vorlan::Api::instance()->getResult(taskId).toMap();
        if (result.contains(QStringLiteral("Stream")))
            m_streamId = result.value(QStringLiteral("Stream")).toString();
        m_streaming = true;
        // Only the stream id of the server's answer: the rest could be of any size.
        qWarning().noquote() << "CHANNEL OPENED SUCCESS!!!" << LogText::preview(m_streamId) << "in a reply of"
                             << result.size() << "keys";
        emit opened(true);
        return;
    }
    m_createTranslationId = -1;
    m_errorString = refusalText(taskId);
    emit channelError(m_id);
    qWarning().noquote() << "CHANNEL OPENED FAIL!!!" << LogText::preview(m_errorString);
    // The channel closes its own socket here: its disconnection must not
    // replace the reason the stream was refused with "Socket disconnected."
    // The next open() clears the mark.
    m_selfClose = true;
    if (m_socket.isOpen())
        m_socket.close();
    startReconnect();
    emit opened(false);
}

QString Channel::refusalText(int taskId)
{
    vorlan::Api *api = vorlan::Api::instance();
    const QString error = api->errorString(taskId);
    const QString reason = vorlan::Api::failureText(error, api->rawError(taskId));
    api->discardResult(taskId);
    if (reason.isEmpty())
        return tr("Could not open channel on server.");
    return tr("Could not open channel on server: %1").arg(reason);
}

void Channel::slotReopenPrivate()
{
    open(false);
}

void Channel::slotSocketError(QAbstractSocket::SocketError error)
{
    qWarning() << "SOCKET ERROR" << error << m_socket.errorString();
    if (m_selfClose)
        return;
    if (!m_opened) {
        m_errorString = m_socket.errorString();
        emit opened(false);
    }
    emit channelError(m_id);
    startReconnect();
}

void Channel::slotSocketHostFound()
{
    qWarning() << "SOCKET HOST FOUND!";
}

void Channel::slotSocketConnected()
{
    qWarning() << "SOCKET CONNECTED!";
}

void Channel::slotSocketDisconnected()
{
    qWarning() << "SOCKET DISCONNECTED!";
    if (m_selfClose)
        return;
    m_errorString = tr("Socket disconnected.");
    // The server's stream dies with its socket; ask it to stop anyway so
    // that the reconnection does not leave it behind.
    abandonPendingRequest();
    stopStream();
    emit channelError(m_id);
    startReconnect();
}

void Channel::slotSocketStateChanged(QAbstractSocket::SocketState state)
{
    qDebug() << "SOCKET STATE" << state;
}

void Channel::slotGetDataTimeout()
{
    if (m_aliveFlag) {
        m_aliveFlag = false;
        return;
    }
    if (!m_opened) {
        m_errorString = tr("Could not open channel on server.");
        emit opened(false);
    }
    emit channelError(m_id);
    closeProtected();
    startReconnect();
}

void Channel::slotReconnectTimeout()
{
    open(false);
}

void Channel::slotPoolCreated(bool ok)
{
    if (!ok || m_socketIdWithoutPool.isEmpty() || !m_inited
        || m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    const QString socketId = m_socketIdWithoutPool; // requestArchive() forgets it
    requestArchive(socketId);
}
