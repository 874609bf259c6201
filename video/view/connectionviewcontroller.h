#ifndef CONNECTIONVIEWCONTROLLER_H
#define CONNECTIONVIEWCONTROLLER_H

#include "video/core/mediaserver.h"
#include "video/core/video_global.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The server list for QML ("ViewControllerConnection"): adds, edits, removes,
// opens and closes servers through the registry, describes each as a small
// map, and relays the registry's server signals, each followed by
// serverUpdated. It keeps no server state: every call reads the registry.
class ZYNVIDEO_EXPORT ConnectionViewController : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionViewController(QObject *parent = nullptr);

    static QVariantMap makeServerMap(MediaServerPtr server);
    // The word QML shows for a state; empty for NoState.
    static QString stateWord(MediaServer::State state);

    // Keys of a server entry.
    static const char *const keyTitle;
    static const char *const keyId;
    static const char *const keyUuid;
    static const char *const keyState;
    static const char *const keyLastState;
    // True while the server's session is up but its opening failed after
    // it (MediaServer::initFailed()); its error text says why.
    static const char *const keyInitFailed;

public slots:
    int addServer(QString address, QString title, QString user, QString pw, int port,
                  QString url = QStringLiteral("pelvorn"), QString client = QStringLiteral("pelvorn"));
    int editServer(int id, QString address, QString title, QString user, QString pw, int port,
                   QString url = QStringLiteral("pelvorn"), QString client = QStringLiteral("pelvorn"));
    void removeServer(int id);
    void openServer(int id);
    void closeServer(int id);
    QVariantList servers();
    QVariant server(int id);
    QVariant serverByUuid(QString uuid);
    QVariant serverData(int id);
    bool isServerActive(int id);
    QString errorString(int id);
    QString errorStringConnection();

signals:
    void serverOpenned(int id);
    void serverClosed(int id);
    void serverError(int id);
    void serverConnection(int id);
    void serverUpdated(int id);

private slots:
    void slotServerOpenned(int id);
    void slotServerClosed(int id);
    void slotServerConnection(int id);
    void slotServerError(int id);

private:
    QString m_errorString;
};

#endif // CONNECTIONVIEWCONTROLLER_H
