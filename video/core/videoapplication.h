#ifndef VIDEOAPPLICATION_H
#define VIDEOAPPLICATION_H

#include "mediaserver.h"
#include "video_global.h"

#include <QHash>
#include <QJsonArray>
#include <QMutex>
#include <QObject>
#include <QStringList>

// The process-wide registry of the operator's media servers: the stored
// server records ("Common.Servers.Data"), the servers to open at start-up
// ("Common.Servers.Active") and one MediaServer per record. Everything runs on
// the GUI thread except server(int), which worker threads also call.
class ZYNVIDEO_EXPORT VideoApplication : public QObject
{
    Q_OBJECT
public:
    struct EditServer
    {
        QString address;
        QString title;
        QString user;
        QString pw;
        int port = -1;
        QString url;
        QString client;
    };

    static VideoApplication *instance();

    void load();
    void start();

    MediaServerList servers() const;
    MediaServerList activeServers() const;

    int addServer(EditServer server, QString &errorString);
    void editServer(int id, EditServer server, QString &errorString);
    static EditServer editServer(const QString &uuid, bool &ok);
    void removeServer(int id);

    MediaServerPtr server(int id) const;
    MediaServerPtr server(const QString &uuid) const;

    void openServer(int id);
    void closeServer(int id);

    QString sessionId(int id) const;
    int sessionTcpPort(int id) const;

    // The stored server records; ok is false when the stored text is not a
    // JSON array (it then reads as an empty list).
    static QJsonArray storedRecords(bool *ok = nullptr);
    // The uuids of the servers to open at start-up.
    static QStringList activeUuids();

signals:
    void serverAdded(int id);
    void serverRemoved(int id);
    void serverOpenned(int id);
    void serverClosed(int id);
    void serverError(int id);
    void serverConnection(int id);
    void serverInited(int id);

    void serverAddedPrivate(int id);
    void serverRemovedPrivate(int id);

private slots:
    void slotServerOpenned(int id, bool ok);
    void slotServerClosed(int id, bool ok);
    void slotServerInited(int id, bool ok);
    void slotServerError(int id);
    void slotPasswordWritten(const QString &uuid, bool ok);

private:
    VideoApplication();
    Q_DISABLE_COPY(VideoApplication)

    MediaServerPtr registerServer(const QString &uuid);
    MediaServerPtr anyServer(int id) const;
    void takePassword(const QString &uuid, const QString &recordPassword);
    static bool readRecordsForWrite(QJsonArray *records, const char *operation);
    static void writeRecords(const QJsonArray &records);
    static void writeActiveUuids(const QStringList &uuids);

    static VideoApplication *m_controller;

    // Held only around the containers: never while the settings are written
    // or anything else that may run slots.
    mutable QMutex m_serversGuard;
    MediaServerList m_servers;
    MediaServerMap m_serversUuidMap;
    QMap<int, MediaServerPtr> m_serversMap;

    // Passwords of an older settings file on their way into the password
    // store, by uuid; the record is blanked once the store has accepted one.
    QHash<QString, QString> m_movingPasswords;
};

#endif // VIDEOAPPLICATION_H
