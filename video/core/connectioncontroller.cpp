#include "connectioncontroller.h"


#include "core/common/logtext.h"
#include "core/common/namwrapper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QtDebug>

namespace {

const int keepAliveInterval = 2000;
const int requestTimeLimit = 5000;
const char *const sessionPath = "/VorlanFacade/session";
const char *const keepAlivePath = "/VorlanFacade/session/KeepAlive";
const char *const sessionHeader = "VorlanSession";

QUrl baseUrl(const QString &address, int port, const char *path)
{
    QUrl url = ConnectionController::serverUrl(address, QLatin1String(path));
    if (port > 0)
        url.setPort(port);
    return url;
}

int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Takes the reply out of the controller's hands without letting it report.
void discardReply(QNetworkReply *&reply, QObject *receiver)
{
    if (!reply)
        return;
    QNetworkReply *old = reply;
    reply = nullptr;
    old->disconnect(receiver);
    old->abort();
    old->deleteLater();
}

} // namespace

ConnectionController::ConnectionController(int serverId)
    : AbstractController(serverId, nullptr)
{
    m_keepAliveTimer.setSingleShot(true);
    m_keepAliveTimer.setInterval(keepAliveInterval);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &ConnectionController::slotKeepAliveTimeout);

    // Time limits are promised in whole seconds: a coarse timer may end them early.
    m_openConnectionTimer.setTimerType(Qt::PreciseTimer);
    m_openConnectionTimer.setSingleShot(true);
    m_openConnectionTimer.setInterval(requestTimeLimit);
    connect(&m_openConnectionTimer, &QTimer::timeout, this, &ConnectionController::slotConnectionTimeout);

    m_keepAliveConnectionTimer.setTimerType(Qt::PreciseTimer);
    m_keepAliveConnectionTimer.setSingleShot(true);
    m_keepAliveConnectionTimer.setInterval(requestTimeLimit);
    connect(&m_keepAliveConnectionTimer, &QTimer::timeout,
            this, &ConnectionController::slotKeepAliveConnectionTimeout);

    connect(this, &ConnectionController::closedPrivate, this, &ConnectionController::closed,
            Qt::QueuedConnection);
}

ConnectionController::~ConnectionController()
{
    discardReply(m_openRep, this);
    discardReply(m_keepRep, this);
}

QUrl ConnectionController::serverUrl(const QString &address, const QString &path)
{
    QUrl url(address, QUrl::TolerantMode);
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QUrl ConnectionController::sessionUrl(const QString &address, int port, const QString &user,
                                      const QString &pw, const QString &url, const QString &client)
{
    QUrl result = baseUrl(address, port, sessionPath);
    setSessionQuery(result, user, pw, url, client);
    return result;
}

void ConnectionController::setSessionQuery(QUrl &target, const QString &user, const QString &pw,
                                           const QString &url, const QString &client)
{
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("user"), encoded(user));
    query.addQueryItem(QStringLiteral("pw"), encoded(pw));
    query.addQueryItem(QStringLiteral("url"), encoded(url));
    query.addQueryItem(QStringLiteral("client"), encoded(client));
    target.setQuery(query);
}

QUrl ConnectionController::keepAliveUrl(const QString &address, int port)
{
    return baseUrl(address, port, keepAlivePath);
}

bool ConnectionController::isUsableSessionId(const QString &id)
{
    if (id.isEmpty() || id.size() > maxSessionIdLength)
        return false;
    for (const QChar c : id) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

QString ConnectionController::refuseSessionId(const QString &who, const QString &id)
{
    qWarning().noquote() << who << "holds a session ID that can't be sent back as a header:"
                         << LogText::preview(id);
    return tr("Session is not open, the server's session ID is unusable: only up to %1 visible ASCII characters "
              "are taken")
            .arg(maxSessionIdLength);
}

QNetworkRequest ConnectionController::emptyPostRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

void ConnectionController::open(const QString &address, const QString &user, const QString &pw,
                                int port, const QString &url, const QString &client)
{
    dropSession();
    cancelOpenRequest();
    // A keep-alive of the previous session must not drop the new one.
    cancelKeepAlive();
    m_keepAliveTimer.stop();

    m_address = address;
    m_port = port;

    const QUrl target = sessionUrl(address, port, user, pw, url, client);
    QNetworkAccessManager *nam = NAMWrapper::instance()->nam();
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(target));
    if (!proxies.isEmpty())
        nam->setProxy(proxies.first());

    m_openRep = nam->post(emptyPostRequest(target), QByteArray());
    NAMWrapper::limitReplySize(m_openRep, sessionReplyLimit);
    connect(m_openRep, &QNetworkReply::sslErrors, this, &ConnectionController::slotSslErrors);
    connect(m_openRep, &QNetworkReply::finished, this, &ConnectionController::slotRequestFinished);
    m_openConnectionTimer.start();
}

void ConnectionController::close()
{
    cancelOpenRequest();
    cancelKeepAlive();
    m_keepAliveTimer.stop();
    dropSession();
    emit closedPrivate(true);
}

void ConnectionController::dropSession()
{
    m_sessionId.clear();
    m_sessionTcpPort = -1;
}

void ConnectionController::cancelOpenRequest()
{
    m_openConnectionTimer.stop();
    discardReply(m_openRep, this);
}

void ConnectionController::cancelKeepAlive()
{
    m_keepAliveConnectionTimer.stop();
    discardReply(m_keepRep, this);
}

void ConnectionController::failOpening(const QString &text)
{
    m_errorString = text;
    emit openned(false);
}

void ConnectionController::slotRequestFinished()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_openRep)
        return;
    // A reply aborted for its size is closed, but still has to report.
    if (!reply->isOpen() && !NAMWrapper::replyTooLarge(reply))
        return;
    m_openRep = nullptr;
    m_openConnectionTimer.stop();
    reply->deleteLater();

    dropSession();
    if (NAMWrapper::replyTooLarge(reply)) {
        qWarning() << "Session reply of server" << serverId() << "is larger than" << sessionReplyLimit
                   << "bytes, aborted";
        failOpening(tr("Session is not open, the server's reply is too large"));
        return;
    }
    const QByteArray body = reply->readAll();
    const int status = httpStatus(reply);
    if (status != 200 || reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "Session opening failed, server" << serverId() << "HTTP status" << status
                             << NAMWrapper::logged(reply->errorString(), reply->url());
        // The reason phrase is the server's text: only its start is kept.
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(
            LogText::previewLength);
        QString text = tr("Session is not open, server reply:") + QLatin1Char(' ')
                + (status > 0 ? QString::number(status) : QString()) + QLatin1Char(' ') + reason;
        const QString details = errorStringDetails(reply->error());
        if (!details.isEmpty())
            text += QStringLiteral("\n(") + details + QLatin1Char(')');
        failOpening(text);
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Session reply of server" << serverId() << "is not JSON:" << parseError.errorString();
        failOpening(parseError.errorString());
        return;
    }
    // Only a reply that names a session opens one: without an id no
    // keep-alive could go out and the server would sit Active with nothing.
    const QJsonObject object = document.object();
    const QString id = object.value(QStringLiteral("ID")).toVariant().toString();
    if (!document.isObject() || id.isEmpty()) {
        qWarning() << "Session reply of server" << serverId() << "holds no session ID";
        failOpening(tr("Session is not open, the server's reply holds no session ID"));
        return;
    }
    if (!isUsableSessionId(id)) {
        failOpening(refuseSessionId(QStringLiteral("Session reply of server %1").arg(serverId()), id));
        return;
    }
    m_sessionId = id;
    m_sessionTcpPort = object.value(QStringLiteral("TCPPortNumber")).toVariant().toInt();
    m_keepAliveTimer.start();
    emit openned(true);
}

void ConnectionController::slotConnectionTimeout()
{
    if (!m_openRep)
        return;
    discardReply(m_openRep, this);
    qWarning() << "Session opening of server" << serverId() << "got no reply within 5 s";
    failOpening(tr("Connection reset by timeout after 5 sec"));
}

void ConnectionController::slotKeepAliveTimeout()
{
    if (m_sessionId.isEmpty())
        return;
    cancelKeepAlive();
    QNetworkRequest request(keepAliveUrl(m_address, m_port));
    request.setRawHeader(sessionHeader, m_sessionId.toLatin1());
    m_keepRep = NAMWrapper::instance()->nam()->put(request, QByteArray());
    NAMWrapper::limitReplySize(m_keepRep, sessionReplyLimit);
    connect(m_keepRep, &QNetworkReply::finished, this, &ConnectionController::slotKeepAliveFinished);
    connect(m_keepRep, &QNetworkReply::errorOccurred, this, &ConnectionController::slotKeepAliveError);
    connect(m_keepRep, &QNetworkReply::sslErrors, this, &ConnectionController::slotSslErrors);
    m_keepAliveConnectionTimer.start();
}

void ConnectionController::slotKeepAliveError(QNetworkReply::NetworkError code)
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    qWarning().noquote() << "Keep-alive of server" << serverId() << "failed:" << code
                         << (reply ? NAMWrapper::logged(reply->errorString(), reply->url()) : QString());
    // The reply finishes right after this; slotKeepAliveFinished reports.
}

void ConnectionController::slotKeepAliveFinished()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_keepRep)
        return;
    m_keepRep = nullptr;
    m_keepAliveConnectionTimer.stop();
    reply->deleteLater();

    const int status = httpStatus(reply);
    if (status == 200 && reply->error() == QNetworkReply::NoError && !NAMWrapper::replyTooLarge(reply)) {
        m_keepAliveTimer.start();
        return;
    }
    qWarning() << "Session of server" << serverId() << "lost, keep-alive HTTP status" << status
               << (NAMWrapper::replyTooLarge(reply) ? "(reply too large, aborted)" : "");
    keepAliveFailed();
}

void ConnectionController::slotKeepAliveConnectionTimeout()
{
    if (!m_keepRep)
        return;
    qWarning() << "Keep-alive of server" << serverId() << "got no reply within 5 s";
    QNetworkReply *reply = m_keepRep;
    m_keepRep = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_keepAliveTimer.stop();
    keepAliveFailed();
}

void ConnectionController::keepAliveFailed()
{
    dropSession();
    emit error();
}

void ConnectionController::slotSslErrors(const QList<QSslError> &errors)
{
    // Not ignored on purpose: the request then fails with the handshake error.
    for (const QSslError &sslError : errors)
        qWarning() << "TLS error, server" << serverId() << sslError.errorString();
}

QString ConnectionController::errorStringDetails(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return tr("the remote server refused the connection (the server is not accepting requests)");
    case QNetworkReply::RemoteHostClosedError:
        return tr("the remote server closed the connection prematurely, before the entire reply was received and processed");
    case QNetworkReply::HostNotFoundError:
        return tr("the remote host name was not found (invalid hostname)");
    case QNetworkReply::TimeoutError:
        return tr("the connection to the remote server timed out");
    case QNetworkReply::OperationCanceledError:
        return tr("the operation was canceled before it was finished");
    case QNetworkReply::SslHandshakeFailedError:
        return tr("the SSL/TLS handshake failed and the encrypted channel could not be established");
    case QNetworkReply::TemporaryNetworkFailureError:
        return tr("the connection was broken due to disconnection from the network, however the system has initiated roaming to another access point");
    case QNetworkReply::NetworkSessionFailedError:
        return tr("the connection was broken due to disconnection from the network or failure to start the network");
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return tr("the background request is not currently allowed due to platform policy");
    case QNetworkReply::TooManyRedirectsError:
        return tr("while following redirects, the maximum limit was reached");
    case QNetworkReply::InsecureRedirectError:
        return tr("while following redirects, the network access API detected a redirect from a encrypted protocol (https) to an unencrypted one (http)");
    case QNetworkReply::UnknownNetworkError:
        return tr("an unknown network-related error was detected");
    case QNetworkReply::ProxyConnectionRefusedError:
        return tr("the connection to the proxy server was refused (the proxy server is not accepting requests)");
    case QNetworkReply::ProxyConnectionClosedError:
        return tr("the proxy server closed the connection prematurely, before the entire reply was received and processed");
    case QNetworkReply::ProxyNotFoundError:
        return tr("the proxy host name was not found (invalid proxy hostname)");
    case QNetworkReply::ProxyTimeoutError:
        return tr("the connection to the proxy timed out or the proxy did not reply in time to the request sent");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return tr("the proxy requires authentication in order to honour the request but did not accept any credentials offered (if any)");
    case QNetworkReply::UnknownProxyError:
        return tr("an unknown proxy-related error was detected");
    case QNetworkReply::ContentAccessDenied:
        return tr("the access to the remote content was denied");
    case QNetworkReply::ContentOperationNotPermittedError:
        return tr("the operation requested on the remote content is not permitted");
    case QNetworkReply::ContentNotFoundError:
        return tr("the remote content was not found at the server");
    case QNetworkReply::AuthenticationRequiredError:
        return tr("the remote server requires authentication to serve the content but the credentials provided were not accepted (if any)");
    case QNetworkReply::ContentReSendError:
        return tr("the request needed to be sent again");
    case QNetworkReply::ContentConflictError:
        return tr("the request could not be completed due to a conflict with the current state of the resource");
    case QNetworkReply::ContentGoneError:
        return tr("the requested resource is no longer available at the server.");
    case QNetworkReply::UnknownContentError:
        return tr("an unknown error related to the remote content was detected");
    case QNetworkReply::ProtocolUnknownError:
        return tr("the Network Access API cannot honor the request because the protocol is not known");
    case QNetworkReply::ProtocolInvalidOperationError:
        return tr("the requested operation is invalid for this protocol");
    case QNetworkReply::ProtocolFailure:
        return tr("a breakdown in protocol was detected (parsing error, invalid or unexpected responses, etc.)");
    case QNetworkReply::InternalServerError:
        return tr("the server encountered an unexpected condition which prevented it from fulfilling the request");
    case QNetworkReply::OperationNotImplementedError:
        return tr("the server does not support the functionality required to fulfill the request");
    case QNetworkReply::ServiceUnavailableError:
        return tr("the server is unable to handle the request at this time");
    case QNetworkReply::UnknownServerError:
        return tr("an unknown error related to the server response was detected");
    default:
        return QString();
    }
}
