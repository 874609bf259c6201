#ifndef SESSIONCONTROLLER_H
#define SESSIONCONTROLLER_H

#include "video_global.h"

#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>
#include <QTimer>

// The login session of the user interface: one session with the server named
// by "Common.ServerAddress" and "Common.ServerPort", kept alive every 2 s. A
// lost session is not renewed; only a new open() starts another one.
class ZYNVIDEO_EXPORT SessionController : public QObject
{
    Q_OBJECT
public:
    static SessionController *instance();

    bool open(const QString &login, const QString &password);
    bool close();

    QString sessionId() const { return m_sessionId; }
    int sessionTcpPort() const { return m_sessionTcpPort; }
    QString errorString() const { return m_errorString; }

signals:
    void sessionOpened(bool ok);
    void sessionClosed(bool ok);

private slots:
    void slotRequestFinished();
    void slotKeepAliveTimeout();
    void slotKeepAliveFinished();
    void slotKeepAliveError(QNetworkReply::NetworkError code);
    void slotReconTimerTimeout();
    void slotSslErrors(const QList<QSslError> &errors);
    void slotUpdateSessionId();
    void slotReplayPoolCreated(bool ok);

private:
    SessionController();
    Q_DISABLE_COPY(SessionController)

    void tryToReconnect();
    bool takeSessionReply(QNetworkReply *reply);
    // Takes "ID" and "TCPPortNumber" of a session reply; false, with the
    // failure text set, when the id can't be sent back as a header.
    bool takeSession(const QJsonObject &object);
    QString address() const;
    int port() const;

    QString m_sessionId;
    int m_sessionTcpPort = -1;
    static SessionController *m_sessionController;
    QString m_errorString;
    QTimer m_keepAliveTimer;
    QTimer m_reconTimer;
    bool m_updateFlag = false;
    bool m_disconnectFlag = false;
};

#endif // SESSIONCONTROLLER_H
