#include "videoapplication.h"

#include "passwordstore.h"
#include "serverrecords.h"

#include "core/common/bytearrayconfigparam.h"
#include "core/common/configuration.h"
#include "core/common/logtext.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QUrl>
#include <QtDebug>

namespace {

const char *const dataKey = "Common.Servers.Data";
const char *const activeKey = "Common.Servers.Active";

ByteArrayConfigParamPtr registerList(const QString &key, const QString &title, const QString &description)
{
    return Configuration::instance()->createTypedParam<ByteArrayConfigParam>(
        ConfigParam::ByteArray, key, ServerRecords::writeList(QJsonArray()), title, description, true);
}

ByteArrayConfigParamPtr listParam(const char *key)
{
    VideoApplication::instance();
    return qSharedPointerDynamicCast<ByteArrayConfigParam>(Configuration::instance()->getParam(QLatin1String(key)));
}

// A record without a title shows the host of its address.
QString titleOrHost(const VideoApplication::EditServer &server)
{
    if (!server.title.isEmpty())
        return server.title;
    return QUrl(server.address, QUrl::TolerantMode).host(QUrl::FullyDecoded);
}

// "http://user:secret@host" would store and log the secret; an address
// typed without a scheme is read as an HTTP one for this check.
bool holdsUserInfo(const QString &address)
{
    if (!QUrl(address, QUrl::TolerantMode).userInfo().isEmpty())
        return true;
    return !address.contains(QLatin1String("//"))
            && !QUrl(QStringLiteral("http://") + address, QUrl::TolerantMode).userInfo().isEmpty();
}

QString userInfoError()
{
    return VideoApplication::tr("The server address must not hold a user name or password; "
                                "enter them in their own fields.");
}

} // namespace

VideoApplication *VideoApplication::m_controller = nullptr;

VideoApplication *VideoApplication::instance()
{
    if (!m_controller)
        m_controller = new VideoApplication();
    return m_controller;
}

VideoApplication::VideoApplication()
    : QObject(nullptr)
{
    registerList(QLatin1String(dataKey), tr("Media servers"), tr("List of media servers"));
    registerList(QLatin1String(activeKey), tr("Active media servers"), tr("List of active media servers"));

    connect(this, &VideoApplication::serverAddedPrivate, this, &VideoApplication::serverAdded,
            Qt::QueuedConnection);
    connect(this, &VideoApplication::serverRemovedPrivate, this, &VideoApplication::serverRemoved,
            Qt::QueuedConnection);
    connect(PasswordStore::instance(), &PasswordStore::written, this, &VideoApplication::slotPasswordWritten);
}

QJsonArray VideoApplication::storedRecords(bool *ok)
{
    QString reason;
    const QJsonArray records = ServerRecords::parseList(listParam(dataKey)->value(), ok, &reason);
    if (!reason.isEmpty())
        qWarning().noquote() << QStringLiteral("Stored media server list \"%1\" can't be read: %2")
                                .arg(QLatin1String(dataKey), reason);
    return records;
}

QStringList VideoApplication::activeUuids()
{
    QString reason;
    const QStringList uuids = ServerRecords::parseUuidList(listParam(activeKey)->value(), nullptr, &reason);
    if (!reason.isEmpty())
        qWarning().noquote() << QStringLiteral("Stored list \"%1\" can't be read: %2")
                                .arg(QLatin1String(activeKey), reason);
    return uuids;
}

// A stored list that can't be read is never replaced: the records it holds
// would be lost for good.
bool VideoApplication::readRecordsForWrite(QJsonArray *records, const char *operation)
{
    bool ok = false;
    *records = storedRecords(&ok);
    if (!ok)
        qWarning().noquote() << QStringLiteral("Media server list left unchanged, %1 not done")
                                .arg(QLatin1String(operation));
    return ok;
}

void VideoApplication::writeRecords(const QJsonArray &records)
{
    listParam(dataKey)->setValue(ServerRecords::writeList(records));
}

void VideoApplication::writeActiveUuids(const QStringList &uuids)
{
    listParam(activeKey)->setValue(ServerRecords::writeUuidList(uuids));
}

MediaServerPtr VideoApplication::registerServer(const QString &uuid)
{
    MediaServerPtr server(new MediaServer(uuid));
    connect(server.data(), &MediaServer::serverOpenned, this, &VideoApplication::slotServerOpenned);
    connect(server.data(), &MediaServer::serverClosed, this, &VideoApplication::slotServerClosed);
    connect(server.data(), &MediaServer::serverInited, this, &VideoApplication::slotServerInited);
    connect(server.data(), &MediaServer::serverError, this, &VideoApplication::serverError);
    connect(server.data(), &MediaServer::serverConnection, this, &VideoApplication::serverConnection);
    QMutexLocker locker(&m_serversGuard);
    m_serversMap.insert(server->id(), server);
    m_serversUuidMap.insert(uuid, server);
    m_servers.append(server);
    return server;
}

void VideoApplication::takePassword(const QString &uuid, const QString &recordPassword)
{
    PasswordStore *store = PasswordStore::instance();
    if (recordPassword.isEmpty()) {
        store->read(uuid);
        return;
    }
    // An older settings file keeps the password in the record: move it into
    // the password store, and blank it in the file once the store took it.
    m_movingPasswords.insert(uuid, recordPassword);
    store->write(uuid, recordPassword);
}

void VideoApplication::load()
{
    const QJsonArray records = storedRecords();
    for (const QJsonValue &value : records) {
        const QVariantMap record = ServerRecords::recordFromJson(value);
        const QString uuid = record.value(QStringLiteral("uuid")).toString();
        takePassword(uuid, record.value(QStringLiteral("pw")).toString());
        registerServer(uuid);
    }
}

void VideoApplication::slotPasswordWritten(const QString &uuid, bool ok)
{
    const auto it = m_movingPasswords.find(uuid);
    if (it == m_movingPasswords.end())
        return;
    const QString moved = it.value();
    m_movingPasswords.erase(it);
    if (!ok) {
        qWarning().noquote() << QStringLiteral("The password of server record %1 stays where an older"
                                               " version stored it until a password store is reachable")
                                        .arg(LogText::preview(uuid));
        return;
    }
    bool readable = false;
    QJsonArray records = storedRecords(&readable);
    const int index = ServerRecords::indexOf(records, uuid);
    if (!readable || index < 0)
        return;
    QJsonObject record = records.at(index).toObject();
    if (record.value(QStringLiteral("pw")).toString() != moved)
        return;
    record.insert(QStringLiteral("pw"), QString());
    records.replace(index, record);
    writeRecords(records);
}

void VideoApplication::start()
{
    const QStringList uuids = activeUuids();
    MediaServerMap servers;
    {
        QMutexLocker locker(&m_serversGuard);
        servers = m_serversUuidMap;
    }
    for (const QString &uuid : uuids) {
        const MediaServerPtr server = servers.value(uuid);
        if (server)
            server->open();
    }
}

MediaServerList VideoApplication::servers() const
{
    QMutexLocker locker(&m_serversGuard);
    return m_serversMap.values();
}

MediaServerList VideoApplication::activeServers() const
{
    QMutexLocker locker(&m_serversGuard);
    MediaServerList result;
    for (const MediaServerPtr &server : m_serversMap) {
        if (server->state() == MediaServer::Active)
            result.append(server);
    }
    return result;
}

int VideoApplication::addServer(EditServer server, QString &errorString)
{
    if (server.address.isEmpty()) {
        errorString = tr("Server address is empty.");
        return -1;
    }
    if (holdsUserInfo(server.address)) {
        qWarning() << "A server address with a user name or password was refused";
        errorString = userInfoError();
        return -1;
    }
    QJsonArray records;
    if (!readRecordsForWrite(&records, "adding a server")) {
        errorString = tr("The stored list of media servers can't be read; it was left unchanged.");
        return -1;
    }
    server.title = titleOrHost(server);

    const QString uuid = ServerRecords::newUuid();
    if (!server.pw.isEmpty())
        PasswordStore::instance()->write(uuid, server.pw);

    QJsonObject record;
    record.insert(QStringLiteral("address"), server.address);
    record.insert(QStringLiteral("client"), server.client);
    record.insert(QStringLiteral("port"), server.port);
    record.insert(QStringLiteral("pw"), QString());
    record.insert(QStringLiteral("title"), server.title);
    record.insert(QStringLiteral("url"), server.url);
    record.insert(QStringLiteral("user"), server.user);
    record.insert(QStringLiteral("uuid"), uuid);
    records.append(record);
    writeRecords(records);

    const int id = registerServer(uuid)->id();
    emit serverAddedPrivate(id);
    return id;
}

void VideoApplication::editServer(int id, EditServer server, QString &errorString)
{
    const MediaServerPtr target = this->server(id);
    if (!target)
        return;
    if (holdsUserInfo(server.address)) {
        qWarning() << "A server address with a user name or password was refused, server" << id;
        errorString = userInfoError();
        return;
    }
    QJsonArray records;
    if (!readRecordsForWrite(&records, "editing a server"))
        return;
    const int index = ServerRecords::indexOf(records, target->uuid());
    if (index >= 0) {
        QJsonObject record = records.at(index).toObject();
        record.insert(QStringLiteral("title"), titleOrHost(server));
        record.insert(QStringLiteral("address"), server.address);
        record.insert(QStringLiteral("user"), server.user);
        record.insert(QStringLiteral("url"), server.url);
        record.insert(QStringLiteral("client"), server.client);
        record.insert(QStringLiteral("port"), server.port);
        if (!server.pw.isEmpty()) {
            m_movingPasswords.remove(target->uuid());
            PasswordStore::instance()->write(target->uuid(), server.pw);
            record.insert(QStringLiteral("pw"), QString());
        }
        records.replace(index, record);
    }
    writeRecords(records);
    target->update();
}

VideoApplication::EditServer VideoApplication::editServer(const QString &uuid, bool &ok)
{
    const QVariantMap record = MediaServer::parseServer(uuid);
    ok = !record.isEmpty();
    EditServer result;
    if (!ok)
        return result;
    result.address = record.value(QStringLiteral("address")).toString();
    result.title = record.value(QStringLiteral("title")).toString();
    result.user = record.value(QStringLiteral("user")).toString();
    result.pw = record.value(QStringLiteral("pw")).toString();
    result.port = record.value(QStringLiteral("port")).toInt();
    result.url = record.value(QStringLiteral("url")).toString();
    result.client = record.value(QStringLiteral("client")).toString();
    return result;
}

void VideoApplication::removeServer(int id)
{
    const MediaServerPtr target = server(id);
    if (!target)
        return;
    QJsonArray records;
    if (!readRecordsForWrite(&records, "removing a server"))
        return;
    {
        QMutexLocker locker(&m_serversGuard);
        if (!m_serversMap.remove(id))
            return;
    }
    // The settings are written without the registry lock: worker threads
    // and every channel look servers up meanwhile, and a write may take long
    // or fail.
    const QString uuid = target->uuid();
    const int index = ServerRecords::indexOf(records, uuid);
    if (index >= 0)
        records.removeAt(index);
    writeRecords(records);
    emit serverRemovedPrivate(id);
    m_movingPasswords.remove(uuid);
    PasswordStore::instance()->remove(uuid);
}

MediaServerPtr VideoApplication::server(int id) const
{
    QMutexLocker locker(&m_serversGuard);
    return m_serversMap.value(id);
}

MediaServerPtr VideoApplication::server(const QString &uuid) const
{
    QMutexLocker locker(&m_serversGuard);
    return m_serversUuidMap.value(uuid);
}

MediaServerPtr VideoApplication::anyServer(int id) const
{
    QMutexLocker locker(&m_serversGuard);
    for (const MediaServerPtr &server : m_servers) {
        if (server->id() == id)
            return server;
    }
    return MediaServerPtr();
}

void VideoApplication::openServer(int id)
{
    const MediaServerPtr target = server(id);
    if (target)
        target->open();
}

void VideoApplication::closeServer(int id)
{
    const MediaServerPtr target = server(id);
    if (target)
        target->close();
}

QString VideoApplication::sessionId(int id) const
{
    QMutexLocker locker(&m_serversGuard);
    const MediaServerPtr target = m_serversMap.value(id);
    return target ? target->sessionId() : QString();
}

int VideoApplication::sessionTcpPort(int id) const
{
    QMutexLocker locker(&m_serversGuard);
    const MediaServerPtr target = m_serversMap.value(id);
    return target ? target->sessionTcpPort() : 0;
}

void VideoApplication::slotServerOpenned(int id, bool ok)
{
    if (!ok) {
        emit serverError(id);
        return;
    }
    const MediaServerPtr opened = anyServer(id);
    QStringList uuids = activeUuids();
    if (opened && !uuids.contains(opened->uuid()))
        uuids.append(opened->uuid());
    writeActiveUuids(uuids);
    emit serverOpenned(id);
}

void VideoApplication::slotServerClosed(int id, bool ok)
{
    if (!ok) {
        emit serverError(id);
        return;
    }
    const MediaServerPtr closed = anyServer(id);
    QStringList uuids = activeUuids();
    if (closed)
        uuids.removeOne(closed->uuid());
    writeActiveUuids(uuids);
    emit serverClosed(id);
}

void VideoApplication::slotServerInited(int id, bool ok)
{
    Q_UNUSED(ok)
    emit serverInited(id);
}

void VideoApplication::slotServerError(int id)
{
    emit serverError(id);
}
