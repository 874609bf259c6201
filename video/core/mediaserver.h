#ifndef MEDIASERVER_H
#define MEDIASERVER_H

#include "video_global.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

class AbstractController;
class ChannelController;
class ConnectionController;
class DecompressController;
class DeviceController;
class PlaybackController;
namespace Journal {
class JournalController;
}
class VideoApplication;

// One configured media server during a run: its identity, the display values
// of its stored record, its session state and its per-server controllers.
// Only VideoApplication makes, opens and closes servers.
class ZYNVIDEO_EXPORT MediaServer : public QObject
{
    Q_OBJECT
public:
    enum State {
        NoState = 0,
        Active = 1,
        Inactive = 2,
        Connecting = 3,
        Error = 4
    };

    ~MediaServer() override;

    int id() const { return m_id; }
    QString uuid() const { return m_uuid; }
    QString title() const { return m_title; }
    QString address() const { return m_address; }
    int port() const { return m_port; }
    QString errorString() const { return m_errorString; }
    State state() const { return m_state; }
    State lastState() const { return m_lastState; }
    // Whether the session opened but a controller's initialisation failed
    // (the device list could not be read, say): the state stays Active,
    // errorString() says why, until the server is opened again or closed.
    bool initFailed() const { return m_initFailed; }

    QString sessionId() const;
    int sessionTcpPort() const;

    ConnectionController *connectionController() const { return m_connectionController; }
    // Accessors of the data controllers go here, one per controller.
    ChannelController *channelController() const { return m_channelController; }
    DecompressController *decompressController() const { return m_decompressController; }
    DeviceController *deviceController() const { return m_deviceController; }
    PlaybackController *playbackController() const { return m_playbackController; }
    Journal::JournalController *journalController() const { return m_journalController; }

    // The first record of "Common.Servers.Data" with that uuid, its "pw" set
    // to the password of the password store when it has one; empty when no
    // record has the uuid.
    static QVariantMap parseServer(const QString &uuid);

    // Takes over the edited record: a changed title, address or port of a
    // server that holds a session closes it and opens it again.
    bool update();

signals:
    void serverOpenned(int id, bool ok);
    void serverClosed(int id, bool ok);
    void serverError(int id);
    void serverConnection(int id);
    void serverInited(int id, bool ok);

private slots:
    void slotConnectionOpenned(bool ok);
    void slotConnectionClosed(bool ok);
    void slotConnectionError();
    void slotControllerInited(bool ok);
    void slotReconnectTimeout();
    void slotPasswordRead(const QString &uuid);

private:
    friend class VideoApplication;

    explicit MediaServer(const QString &uuid);

    bool open();
    void close();
    QVariantMap parseServer() const;

    void startConnection();
    void clearControllers(const QList<AbstractController *> &controllers);
    void controllersFailedThrice();

    static int m_server_counter;

    int m_id;
    QString m_uuid;
    QString m_title;
    QString m_address;
    int m_port = 0;
    QString m_errorString;
    State m_lastState = NoState;
    State m_state = Inactive;
    bool m_initFailed = false;

    ConnectionController *m_connectionController = nullptr;
    // Data controller members go here.
    ChannelController *m_channelController = nullptr;
    DecompressController *m_decompressController = nullptr;
    DeviceController *m_deviceController = nullptr;
    PlaybackController *m_playbackController = nullptr;
    Journal::JournalController *m_journalController = nullptr;

    // The data controllers in the order of the initialisation chain and in
    // the orders in which they are cleared.
    QList<AbstractController *> m_initChain;
    QList<AbstractController *> m_clearOnClose;
    QList<AbstractController *> m_clearOnClosed;
    QList<AbstractController *> m_clearOnThirdFailure;

    bool m_closedByUpdate = false;
    QTimer m_reconnectTimer;
    int m_retriesCount = 3;
    // The password store has not answered for this server yet: the session
    // opening waits for it.
    bool m_waitingForPassword = false;
};

typedef QSharedPointer<MediaServer> MediaServerPtr;
typedef QList<MediaServerPtr> MediaServerList;
typedef QMap<QString, MediaServerPtr> MediaServerMap;

#endif // MEDIASERVER_H
