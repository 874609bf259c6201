#include "connectionviewcontroller.h"

#include "video/core/videoapplication.h"

const char *const ConnectionViewController::keyTitle = "title";
const char *const ConnectionViewController::keyId = "id";
const char *const ConnectionViewController::keyUuid = "uuid";
const char *const ConnectionViewController::keyState = "state";
const char *const ConnectionViewController::keyLastState = "lastState";
const char *const ConnectionViewController::keyInitFailed = "initFailed";

namespace {

VideoApplication::EditServer makeRecord(const QString &address, const QString &title, const QString &user,
                                        const QString &pw, int port, const QString &url, const QString &client)
{
    VideoApplication::EditServer record;
    record.address = address;
    record.title = title;
    record.user = user;
    record.pw = pw;
    record.port = port;
    record.url = url;
    record.client = client;
    return record;
}

// The keys of a stored record that QML may see: never the password.
const char *const recordKeys[] = {"title", "address", "user", "url", "client", "port", "uuid"};

} // namespace

ConnectionViewController::ConnectionViewController(QObject *parent)
    : QObject(parent)
{
    VideoApplication *app = VideoApplication::instance();
    connect(app, &VideoApplication::serverOpenned, this, &ConnectionViewController::slotServerOpenned,
            Qt::QueuedConnection);
    connect(app, &VideoApplication::serverClosed, this, &ConnectionViewController::slotServerClosed,
            Qt::QueuedConnection);
    connect(app, &VideoApplication::serverConnection, this, &ConnectionViewController::slotServerConnection,
            Qt::QueuedConnection);
    connect(app, &VideoApplication::serverError, this, &ConnectionViewController::slotServerError,
            Qt::QueuedConnection);
}

QString ConnectionViewController::stateWord(MediaServer::State state)
{
    switch (state) {
    case MediaServer::Active:
        return QStringLiteral("active");
    case MediaServer::Inactive:
        return QStringLiteral("inactive");
    case MediaServer::Connecting:
        return QStringLiteral("connecting");
    case MediaServer::Error:
        return QStringLiteral("error");
    case MediaServer::NoState:
        break;
    }
    return QString();
}

QVariantMap ConnectionViewController::makeServerMap(MediaServerPtr server)
{
    QVariantMap entry{{QLatin1String(keyTitle), server->title()},
                      {QLatin1String(keyId), server->id()},
                      {QLatin1String(keyUuid), server->uuid()}};
    const QString state = stateWord(server->state());
    if (!state.isEmpty())
        entry.insert(QLatin1String(keyState), state);
    const QString lastState = stateWord(server->lastState());
    if (!lastState.isEmpty())
        entry.insert(QLatin1String(keyLastState), lastState);
    entry.insert(QLatin1String(keyInitFailed), server->initFailed());
    return entry;
}

int ConnectionViewController::addServer(QString address, QString title, QString user, QString pw, int port,
                                        QString url, QString client)
{
    return VideoApplication::instance()->addServer(makeRecord(address, title, user, pw, port, url, client),
                                                   m_errorString);
}

int ConnectionViewController::editServer(int id, QString address, QString title, QString user, QString pw,
                                         int port, QString url, QString client)
{
    // The registry sets the text only when it refuses the edit (an address
    // that holds a password), so a successful edit leaves the last one.
    VideoApplication::instance()->editServer(id, makeRecord(address, title, user, pw, port, url, client),
                                             m_errorString);
    return id;
}

void ConnectionViewController::removeServer(int id)
{
    VideoApplication::instance()->removeServer(id);
}

void ConnectionViewController::openServer(int id)
{
    VideoApplication::instance()->openServer(id);
}

void ConnectionViewController::closeServer(int id)
{
    VideoApplication::instance()->closeServer(id);
}

QVariantList ConnectionViewController::servers()
{
    QVariantList list;
    const MediaServerList servers = VideoApplication::instance()->servers();
    for (const MediaServerPtr &server : servers)
        list.append(makeServerMap(server));
    return list;
}

QVariant ConnectionViewController::server(int id)
{
    const MediaServerPtr found = VideoApplication::instance()->server(id);
    return found ? QVariant(makeServerMap(found)) : QVariant();
}

QVariant ConnectionViewController::serverByUuid(QString uuid)
{
    const MediaServerPtr found = VideoApplication::instance()->server(uuid);
    return found ? QVariant(makeServerMap(found)) : QVariant();
}

QVariant ConnectionViewController::serverData(int id)
{
    QVariantMap data;
    const MediaServerPtr found = VideoApplication::instance()->server(id);
    if (!found)
        return data;
    const QVariantMap record = MediaServer::parseServer(found->uuid());
    for (const char *key : recordKeys) {
        const QLatin1String name(key);
        if (record.contains(name))
            data.insert(name, record.value(name));
    }
    return data;
}

bool ConnectionViewController::isServerActive(int id)
{
    const MediaServerPtr found = VideoApplication::instance()->server(id);
    return found && found->state() == MediaServer::Active;
}

QString ConnectionViewController::errorString(int id)
{
    const MediaServerPtr found = VideoApplication::instance()->server(id);
    return found ? found->errorString() : QString();
}

QString ConnectionViewController::errorStringConnection()
{
    return m_errorString;
}

void ConnectionViewController::slotServerOpenned(int id)
{
    emit serverOpenned(id);
    emit serverUpdated(id);
}

void ConnectionViewController::slotServerClosed(int id)
{
    emit serverClosed(id);
    emit serverUpdated(id);
}

void ConnectionViewController::slotServerConnection(int id)
{
    emit serverConnection(id);
    emit serverUpdated(id);
}

void ConnectionViewController::slotServerError(int id)
{
    emit serverError(id);
    emit serverUpdated(id);
}
