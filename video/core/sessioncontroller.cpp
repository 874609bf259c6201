#include "sessioncontroller.h"

#include "connectioncontroller.h"

#include "core/common/configuration.h"
#include "core/common/logtext.h"
#include "core/common/namwrapper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QtDebug>

namespace {

const char *const addressKey = "Common.ServerAddress";
const char *const portKey = "Common.ServerPort";
const char *const loginValue = "pelvorn";
const int requestTimeLimit = 5000;

QUrl serverUrl(const QString &address, int port, const char *path)
{
    QUrl url = ConnectionController::serverUrl(address, QLatin1String(path));
    // Unlike a media server's record, the login port is applied whenever it
    // is set at all, 0 included.
    if (port != -1)
        url.setPort(port);
    return url;
}

int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

SessionController *SessionController::m_sessionController = nullptr;

SessionController *SessionController::instance()
{
    if (!m_sessionController)
        m_sessionController = new SessionController();
    return m_sessionController;
}

SessionController::SessionController()
    : QObject(nullptr)
{
    Configuration *config = Configuration::instance();
    config->createStringParam(QLatin1String(addressKey), QStringLiteral("http://127.0.0.1"),
                              QStringLiteral("server address"), QString(), false);
    config->createNumericParam(QLatin1String(portKey), -1, QStringLiteral("server port"), QString(), false);

    m_keepAliveTimer.setSingleShot(true);
    m_keepAliveTimer.setInterval(2000);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &SessionController::slotKeepAliveTimeout);
    m_reconTimer.setSingleShot(true);
    m_reconTimer.setInterval(10000);
    connect(&m_reconTimer, &QTimer::timeout, this, &SessionController::slotReconTimerTimeout);
}

QString SessionController::address() const
{
    const ConfigParamPtr param = Configuration::instance()->getParam(QLatin1String(addressKey));
    return param ? param->valueAsVariant().toString() : QString();
}

int SessionController::port() const
{
    const ConfigParamPtr param = Configuration::instance()->getParam(QLatin1String(portKey));
    bool ok = false;
    const int value = param ? param->valueAsVariant().toInt(&ok) : -1;
    return ok ? value : -1;
}

bool SessionController::open(const QString &login, const QString &password)
{
    close();
    QUrl url = serverUrl(address(), port(), "/VorlanFacade/session");
    ConnectionController::setSessionQuery(url, login, password, QLatin1String(loginValue),
                                          QLatin1String(loginValue));

    QNetworkReply *reply = NAMWrapper::instance()->nam()->post(ConnectionController::emptyPostRequest(url), QByteArray());
    NAMWrapper::limitReplySize(reply, ConnectionController::sessionReplyLimit);
    connect(reply, &QNetworkReply::finished, this, &SessionController::slotRequestFinished);
    connect(reply, &QNetworkReply::sslErrors, this, &SessionController::slotSslErrors);
    // The same time limit as a media server's session opening.
    NAMWrapper::limitReplyTime(reply, requestTimeLimit);
    return true;
}

bool SessionController::close()
{
    m_keepAliveTimer.stop();
    return true;
}

// Returns whether the reply opened a session; a reply with a network error
// never does, whatever its status.
bool SessionController::takeSessionReply(QNetworkReply *reply)
{
    m_sessionId.clear();
    if (NAMWrapper::replyTimedOut(reply)) {
        qWarning() << "Login session request got no reply within 5 s";
        m_errorString = tr("Connection reset by timeout after 5 sec");
        return false;
    }
    if (NAMWrapper::replyTooLarge(reply)) {
        qWarning() << "Login session reply is larger than" << ConnectionController::sessionReplyLimit
                   << "bytes, aborted";
        m_errorString = tr("Session is not open, the server's reply is too large");
        return false;
    }
    const QByteArray body = reply->readAll();
    const int status = httpStatus(reply);
    if (status == 200 && reply->error() == QNetworkReply::NoError) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error == QJsonParseError::NoError) {
            if (!takeSession(document.object()))
                return false;
            m_keepAliveTimer.start();
            return true;
        }
        m_errorString = parseError.errorString();
        qWarning() << "Login session reply is not JSON:" << m_errorString;
        return false;
    }
    const QString replyError = NAMWrapper::scrubbed(reply->errorString(), reply->url());
    qWarning().noquote() << "Login session not opened, HTTP status" << status << LogText::preview(replyError);
    m_errorString = tr("Session is not open, server reply:") + QLatin1Char(' ') + QString::number(status)
            + QLatin1Char(' ') + replyError;
    return false;
}

bool SessionController::takeSession(const QJsonObject &object)
{
    const QString id = object.value(QStringLiteral("ID")).toVariant().toString();
    // A reply without an id opens a session that is never renewed; one whose
    // id would break the keep-alive's header opens none.
    if (!id.isEmpty() && !ConnectionController::isUsableSessionId(id)) {
        m_errorString = ConnectionController::refuseSessionId(QStringLiteral("Login session reply"), id);
        return false;
    }
    m_sessionId = id;
    m_sessionTcpPort = object.value(QStringLiteral("TCPPortNumber")).toVariant().toInt();
    return true;
}

void SessionController::slotRequestFinished()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const bool ok = takeSessionReply(reply);
    emit sessionOpened(ok);
    reply->deleteLater();
}

void SessionController::slotKeepAliveTimeout()
{
    if (m_sessionId.isEmpty())
        return;
    QNetworkRequest request(serverUrl(address(), port(), "/VorlanFacade/session/KeepAlive"));
    request.setRawHeader("VorlanSession", m_sessionId.toLatin1());
    QNetworkReply *reply = NAMWrapper::instance()->nam()->put(request, QByteArray());
    NAMWrapper::limitReplySize(reply, ConnectionController::sessionReplyLimit);
    // A keep-alive that never ends would stop the renewals without a word.
    NAMWrapper::limitReplyTime(reply, requestTimeLimit);
    connect(reply, &QNetworkReply::finished, this, &SessionController::slotKeepAliveFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &SessionController::slotKeepAliveError);
}

void SessionController::slotKeepAliveFinished()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    if (httpStatus(reply) == 200 && reply->error() == QNetworkReply::NoError && !NAMWrapper::replyTooLarge(reply)) {
        m_keepAliveTimer.start();
    } else {
        qWarning() << "Login session keep-alive failed, HTTP status" << httpStatus(reply)
                   << (NAMWrapper::replyTimedOut(reply) ? "(no complete reply within 5 s, aborted)" : "");
        m_disconnectFlag = true;
        m_reconTimer.start();
    }
    reply->deleteLater();
}

void SessionController::slotKeepAliveError(QNetworkReply::NetworkError code)
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    qWarning().noquote() << "Login session keep-alive error" << code
                         << (reply ? NAMWrapper::logged(reply->errorString(), reply->url()) : QString());
    if (!m_disconnectFlag) {
        m_disconnectFlag = true;
        m_reconTimer.start();
    }
}

void SessionController::slotReconTimerTimeout()
{
    m_disconnectFlag = false;
    tryToReconnect();
}

void SessionController::tryToReconnect()
{
}

void SessionController::slotSslErrors(const QList<QSslError> &errors)
{
    // Not ignored on purpose: the request then fails like any other.
    for (const QSslError &error : errors)
        qWarning() << "Login session TLS error:" << error.errorString();
}

void SessionController::slotUpdateSessionId()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    if (httpStatus(reply) == 200) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
        if (parseError.error == QJsonParseError::NoError && takeSession(document.object())) {
            m_updateFlag = true;
            m_keepAliveTimer.start();
        }
    } else {
        m_reconTimer.start();
    }
    reply->deleteLater();
}

void SessionController::slotReplayPoolCreated(bool ok)
{
    if (!m_updateFlag)
        return;
    m_updateFlag = false;
    if (ok)
        m_keepAliveTimer.start();
}
