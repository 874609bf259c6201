#include "mediaserver.h"

#include "abstractcontroller.h"
#include "channelcontroller.h"
#include "connectioncontroller.h"
#include "devicecontroller.h"
#include "journalcontroller.h"
#include "playbackcontroller.h"
#include "decompresscontroller.h"
#include "passwordstore.h"
#include "serverrecords.h"
#include "videoapplication.h"

#include "core/common/logtext.h"

#include <QtDebug>

namespace {
const int reconnectInterval = 5000;
const int retriesBeforeCleanUp = 3;
}

int MediaServer::m_server_counter = 0;

MediaServer::MediaServer(const QString &uuid)
    : QObject(nullptr)
    , m_id(m_server_counter++)
    , m_uuid(uuid)
{
    const QVariantMap record = parseServer();
    if (!record.isEmpty()) {
        m_title = record.value(QStringLiteral("title")).toString();
        m_address = record.value(QStringLiteral("address")).toString();
        m_port = record.value(QStringLiteral("port")).toInt();
    }

    m_connectionController = new ConnectionController(m_id);
    connect(m_connectionController, &ConnectionController::openned, this, &MediaServer::slotConnectionOpenned);
    connect(m_connectionController, &ConnectionController::closed, this, &MediaServer::slotConnectionClosed);
    connect(m_connectionController, &ConnectionController::error, this, &MediaServer::slotConnectionError);

    // Per-server data controllers. Each is made here, in this order, with the
    // server's id and no Qt parent, kept in its member, and then placed into
    // the lists below:
    //   construction: device, playback, channel, decompress, journal
    //   m_initChain:           device, playback, decompress, channel, journal
    //   m_clearOnClose:        device, playback, channel, decompress, journal
    //                          (close() stops the channels before all of them)
    //   m_clearOnClosed:       device, playback, journal, channel, decompress
    //   m_clearOnThirdFailure: journal, channel, decompress
    m_deviceController = new DeviceController(m_id);
    m_playbackController = new PlaybackController(m_id);
    m_channelController = new ChannelController(m_id);
    m_decompressController = new DecompressController(m_id);
    m_journalController = new Journal::JournalController(m_id);
    m_initChain << m_deviceController << m_playbackController << m_decompressController << m_channelController
                << m_journalController;
    m_clearOnClose << m_deviceController << m_playbackController << m_channelController << m_decompressController
                   << m_journalController;
    m_clearOnClosed << m_deviceController << m_playbackController << m_journalController << m_channelController
                    << m_decompressController;
    m_clearOnThirdFailure << m_journalController << m_channelController << m_decompressController;
    for (AbstractController *controller : qAsConst(m_initChain))
        connect(controller, &AbstractController::inited, this, &MediaServer::slotControllerInited);

    m_reconnectTimer.setTimerType(Qt::PreciseTimer);
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setInterval(reconnectInterval);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &MediaServer::slotReconnectTimeout);

    connect(PasswordStore::instance(), &PasswordStore::readFinished, this, &MediaServer::slotPasswordRead);
}

MediaServer::~MediaServer() = default;

QString MediaServer::sessionId() const
{
    return m_connectionController->sessionId();
}

int MediaServer::sessionTcpPort() const
{
    return m_connectionController->sessionTcpPort();
}

QVariantMap MediaServer::parseServer(const QString &uuid)
{
    bool found = false;
    QVariantMap record = ServerRecords::findRecord(VideoApplication::storedRecords(), uuid, &found);
    if (!found)
        return QVariantMap();
    bool known = false;
    const QString stored = PasswordStore::instance()->password(uuid, &known);
    if (known)
        record.insert(QStringLiteral("pw"), stored);
    return record;
}

QVariantMap MediaServer::parseServer() const
{
    return parseServer(m_uuid);
}

bool MediaServer::open()
{
    if (parseServer().isEmpty())
        return false;
    m_lastState = m_state;
    m_state = Connecting;
    m_initFailed = false;
    startConnection();
    emit serverConnection(m_id);
    return true;
}

void MediaServer::startConnection()
{
    // The first opening after start-up may come before the password store
    // has answered; the opening then goes out once it has.
    m_waitingForPassword = PasswordStore::instance()->isReading(m_uuid);
    if (m_waitingForPassword)
        return;
    const QVariantMap record = parseServer();
    if (record.isEmpty())
        return;
    m_connectionController->open(record.value(QStringLiteral("address")).toString(),
                                 record.value(QStringLiteral("user")).toString(),
                                 record.value(QStringLiteral("pw")).toString(),
                                 record.value(QStringLiteral("port")).toInt(),
                                 record.value(QStringLiteral("url")).toString(),
                                 record.value(QStringLiteral("client")).toString());
}

void MediaServer::slotPasswordRead(const QString &uuid)
{
    if (uuid != m_uuid || !m_waitingForPassword || m_state != Connecting)
        return;
    startConnection();
}

void MediaServer::close()
{
    if (m_reconnectTimer.isActive()) {
        m_reconnectTimer.stop();
        m_retriesCount = retriesBeforeCleanUp;
    }
    m_waitingForPassword = false;
    // The streams are stopped while the session still holds: once it is
    // dropped the server refuses their DELETEs, and the archive streams need
    // the replay pool that clearing the playback controller forgets.
    m_channelController->clear();
    // The replay pool goes the same way, after its streams: clearing the
    // playback controller forgets it, and nothing else would ever delete it.
    if (!m_playbackController->poolId().isEmpty())
        m_playbackController->desproyReplayPool();
    m_connectionController->close();
    clearControllers(m_clearOnClose);
    m_state = Inactive;
    m_initFailed = false;
}

void MediaServer::clearControllers(const QList<AbstractController *> &controllers)
{
    for (AbstractController *controller : controllers)
        controller->clear();
}

void MediaServer::controllersFailedThrice()
{
    // The replay pool does not outlive three failed openings:
    // m_playbackController->resetPoolId() goes here, before the clearing.
    m_playbackController->resetPoolId();
    clearControllers(m_clearOnThirdFailure);
}

void MediaServer::slotConnectionOpenned(bool ok)
{
    if (ok) {
        m_state = Active;
        m_retriesCount = retriesBeforeCleanUp;
        // A retry still pending would open a second session on top of this one.
        m_reconnectTimer.stop();
        if (m_initChain.isEmpty())
            emit serverOpenned(m_id, true);
        else
            m_initChain.first()->init();
        return;
    }

    m_errorString = m_connectionController->errorString();
    qWarning().noquote() << QStringLiteral("Server %1: session opening failed: %2")
                                .arg(QString::number(m_id), LogText::escaped(m_errorString));
    if (m_retriesCount > 0 && --m_retriesCount == 0)
        controllersFailedThrice();
    if (!m_reconnectTimer.isActive())
        m_reconnectTimer.start();
    if (m_lastState != Error) {
        m_state = Error;
        emit serverOpenned(m_id, false);
    }
}

void MediaServer::slotControllerInited(bool ok)
{
    auto *controller = qobject_cast<AbstractController *>(sender());
    const int index = m_initChain.indexOf(controller);
    if (index < 0)
        return;
    if (!ok) {
        // The session stays up, but the server is of no use until it opens
        // again: its error text says why.
        const QString reason = controller->initError();
        m_errorString = reason.isEmpty() ? tr("The opening of the server did not complete.") : reason;
        m_initFailed = true;
        qWarning().noquote() << "Server" << m_id << "controller" << controller->metaObject()->className()
                             << "failed to initialise:" << LogText::escaped(m_errorString);
        emit serverOpenned(m_id, false);
    } else if (index + 1 < m_initChain.size()) {
        m_initChain.at(index + 1)->init();
    } else {
        emit serverOpenned(m_id, true);
    }
}

void MediaServer::slotConnectionClosed(bool ok)
{
    if (ok) {
        m_state = Inactive;
        clearControllers(m_clearOnClosed);
    } else {
        m_state = Error;
    }
    emit serverClosed(m_id, ok);
    if (m_closedByUpdate) {
        open();
        m_closedByUpdate = false;
    }
}

void MediaServer::slotConnectionError()
{
    // The controller's text belongs to its last failed opening, not to this.
    m_errorString = tr("The session with the server was lost");
    qWarning() << "Server" << m_id << "lost its session";
    if (m_state != Error) {
        m_state = Error;
        emit serverError(m_id);
    }
    if (!m_reconnectTimer.isActive())
        m_reconnectTimer.start();
}

void MediaServer::slotReconnectTimeout()
{
    open();
}

bool MediaServer::update()
{
    const QVariantMap record = parseServer();
    if (record.isEmpty())
        return false;
    bool changed = false;
    const QString title = record.value(QStringLiteral("title")).toString();
    const QString address = record.value(QStringLiteral("address")).toString();
    const int port = record.value(QStringLiteral("port")).toInt();
    if (title != m_title) {
        m_title = title;
        changed = true;
    }
    if (address != m_address) {
        m_address = address;
        changed = true;
    }
    if (port != m_port) {
        m_port = port;
        changed = true;
    }
    if (changed && !m_connectionController->sessionId().isEmpty()) {
        m_closedByUpdate = true;
        close();
    }
    return true;
}
