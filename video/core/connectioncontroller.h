#ifndef CONNECTIONCONTROLLER_H
#define CONNECTIONCONTROLLER_H

#include "abstractcontroller.h"

#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>

// Keeps the session of one media server: opens it with a POST, renews it with
// a PUT every 2 s, watches both with 5 s time limits and reports to its
// MediaServer. It never retries by itself.
class ZYNVIDEO_EXPORT ConnectionController : public AbstractController
{
    Q_OBJECT
public:
    explicit ConnectionController(int serverId);
    ~ConnectionController() override;

    void open(const QString &address, const QString &user, const QString &pw, int port,
              const QString &url, const QString &client);
    void close();

    QString sessionId() const { return m_sessionId; }
    int sessionTcpPort() const { return m_sessionTcpPort; }
    QString errorString() const { return m_errorString; }

    // The server never calls these: the session is driven by open() and close().
    void init() override {}
    void clear() override {}

    static QString errorStringDetails(QNetworkReply::NetworkError code);

    // The address with its path replaced and without query: scheme, user
    // information, host and port stay.
    static QUrl serverUrl(const QString &address, const QString &path);
    static QUrl sessionUrl(const QString &address, int port, const QString &user, const QString &pw,
                           const QString &url, const QString &client);
    static QUrl keepAliveUrl(const QString &address, int port);
    // The four query items of a session opening. Every value is percent-
    // encoded in full, so that "+", "%", "&" and the like reach the server
    // as typed: a server reads "+" as a blank and decodes "%41".
    static void setSessionQuery(QUrl &target, const QString &user, const QString &pw, const QString &url,
                                const QString &client);
    // The largest session or keep-alive reply taken: the answer is a small
    // JSON object, and anything longer is aborted.
    static const qint64 sessionReplyLimit = 64 * 1024;
    // The session id goes back to the server as a header on every request:
    // only an id of visible ASCII characters (no blank, no control
    // character, nothing beyond ASCII) of at most maxSessionIdLength is
    // taken, so it can't add headers or requests and every request sends
    // the same bytes.
    static const int maxSessionIdLength = 1024;
    static bool isUsableSessionId(const QString &id);
    // Logs the refused id as data and gives the failure text of the opening.
    static QString refuseSessionId(const QString &who, const QString &id);
    // The session POST carries no body; its content type is the one the
    // network stack would pick anyway, set so it need not warn about it.
    static QNetworkRequest emptyPostRequest(const QUrl &url);

signals:
    void openned(bool ok);
    void closed(bool ok);
    void closedPrivate(bool ok);
    void error();

private slots:
    void slotRequestFinished();
    void slotConnectionTimeout();
    void slotKeepAliveTimeout();
    void slotKeepAliveFinished();
    void slotKeepAliveError(QNetworkReply::NetworkError code);
    void slotKeepAliveConnectionTimeout();
    void slotSslErrors(const QList<QSslError> &errors);

private:
    void dropSession();
    void cancelOpenRequest();
    void cancelKeepAlive();
    void keepAliveFailed();
    void failOpening(const QString &text);

    QString m_sessionId;
    int m_sessionTcpPort = -1;
    QTimer m_keepAliveTimer;
    QString m_errorString;
    QString m_address;
    int m_port = 0;
    QNetworkReply *m_openRep = nullptr;
    QNetworkReply *m_keepRep = nullptr;
    QTimer m_openConnectionTimer;
    QTimer m_keepAliveConnectionTimer;
};

#endif // CONNECTIONCONTROLLER_H
