#include "vorlanapi.h"

#include "mediaserver.h"
#include "videoapplication.h"

#include "core/common/logtext.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QtDebug>

namespace {
const int releaseInterval = 1;
const char *const sessionHeader = "VorlanSession";
const char *const queueKeyProperty = "zynQueueKey";
const int defaultQueue = -1;
// Base64 of two bits per pixel, and the JSON around each source's bitmap.
const int bitmapEntryOverhead = 512;
const int bitmapReplyOverhead = 1024;
}

namespace vorlan {

Api *Api::m_api = nullptr;

Api *Api::instance()
{
    if (!m_api)
        m_api = new Api();
    return m_api;
}

Api::Api()
    : core::Api(QStringLiteral("/VorlanFacade"))
    , m_queueKey(defaultQueue)
{
    connect(this, &core::Api::finished, this, &Api::slotFinished);
    setMaxReplySize(listReplyLimit);
}

qint64 Api::bitmapReplyLimit(int sources, int pixelWidth)
{
    const qint64 base64 = (qint64(pixelWidth) * 2 / 8 + 3) / 3 * 4;
    return qMax(1, sources) * (base64 + bitmapEntryOverhead) + bitmapReplyOverhead;
}

Api::Queue &Api::queue(int key)
{
    Queue &queue = m_queues[key];
    if (!queue.timer) {
        queue.timer = new QTimer(this);
        queue.timer->setSingleShot(true);
        queue.timer->setInterval(releaseInterval);
        queue.timer->setProperty(queueKeyProperty, key);
        connect(queue.timer, &QTimer::timeout, this, &Api::slotTimeout);
    }
    return queue;
}

void Api::setReplyTimeout(int ms)
{
    // One reply that never ends would otherwise hold its server's queue for
    // good.
    setReplyDeadline(ms);
}

void Api::noteQueued(int requestId)
{
    // auth() ran inside the base call and took the last authorisation id.
    m_requestIds.insert(m_authCounter - 1, requestId);
    m_requestQueues.insert(requestId, m_queueKey);
    m_queueKey = defaultQueue;
}

int Api::sendSession(int serverId, const QVariantMap &headers, const SessionSend &send)
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    if (!server || server->state() != MediaServer::Active)
        return -1;
    QVariantMap sessionHeaders = headers;
    sessionHeaders.insert(QLatin1String(sessionHeader), server->sessionId());
    m_queueKey = serverId;
    const int id = send(server->address(), server->port(), sessionHeaders);
    noteQueued(id);
    return id;
}

int Api::getSession(int serverId, const QString &request, const QVariant &data, core::Api::Cache cache,
                    const QVariantMap &headers, bool parseResult)
{
    return sendSession(serverId, headers, [&](const QString &address, int port, const QVariantMap &sessionHeaders) {
        return core::Api::get(address, request, port, data, cache, sessionHeaders, parseResult);
    });
}

int Api::postSession(int serverId, const QString &request, const QVariant &data, const QVariantMap &headers,
                     core::Api::PostSendType postSendType, const QVariant &bodyData, bool parseResult)
{
    return sendSession(serverId, headers, [&](const QString &address, int port, const QVariantMap &sessionHeaders) {
        return core::Api::post(address, request, data, port, postSendType, sessionHeaders, bodyData, parseResult);
    });
}

int Api::putSession(int serverId, const QString &request, const QVariant &data, const QVariantMap &headers,
                    bool parseResult, core::Api::ParamEncoding encoding)
{
    return sendSession(serverId, headers, [&](const QString &address, int port, const QVariantMap &sessionHeaders) {
        return core::Api::put(address, request, data, port, core::Api::AsParams, sessionHeaders, parseResult,
                              encoding);
    });
}

int Api::delSession(int serverId, const QString &request, const QVariantMap &headers, bool parseResult)
{
    return sendSession(serverId, headers, [&](const QString &address, int port, const QVariantMap &sessionHeaders) {
        return core::Api::del(address, request, port, sessionHeaders, parseResult);
    });
}

int Api::get(const QString &request, const QVariant &data, Cache cache, const QVariantMap &headers,
             bool parseResult)
{
    const int id = core::Api::get(request, data, cache, headers, parseResult);
    noteQueued(id);
    return id;
}

int Api::post(const QString &request, const QVariant &data, PostSendType postSendType,
              const QVariantMap &headers, const QVariant &body, bool parseResult)
{
    const int id = core::Api::post(request, data, postSendType, headers, body, parseResult);
    noteQueued(id);
    return id;
}

int Api::put(const QString &request, const QVariant &data, PostSendType postSendType,
             const QVariantMap &headers, bool parseResult)
{
    const int id = core::Api::put(request, data, postSendType, headers, parseResult);
    noteQueued(id);
    return id;
}

int Api::del(const QString &request, const QVariantMap &headers, bool parseResult)
{
    const int id = core::Api::del(request, headers, parseResult);
    noteQueued(id);
    return id;
}

core::Api::Auth Api::auth(int &authId)
{
    authId = m_authCounter++;
    Queue &waiting = queue(m_queueKey);
    waiting.authIds.append(authId);
    if (!waiting.timer->isActive())
        waiting.timer->start();
    return AuthSendSuccess;
}

void Api::slotTimeout()
{
    const QTimer *timer = qobject_cast<QTimer *>(sender());
    if (!timer)
        return;
    Queue &waiting = queue(timer->property(queueKeyProperty).toInt());
    if (waiting.isEmpty())
        return;
    const int authId = waiting.takeNext();
    m_requestIds.remove(authId);
    emit finishedAuthFake(authId, true);
}

void Api::slotFinished(int id, bool ok)
{
    Q_UNUSED(ok)
    if (m_unwanted.remove(id))
        discardResult(id);
    // Only a reply of the same server lets its next request go.
    const int key = m_requestQueues.value(id, defaultQueue);
    m_requestQueues.remove(id);
    const Queue &waiting = queue(key);
    if (!waiting.isEmpty())
        waiting.timer->start();
}

void Api::setBackground(int requestId)
{
    const auto key = m_requestQueues.constFind(requestId);
    if (key == m_requestQueues.constEnd())
        return;
    Queue &waiting = queue(key.value());
    for (int i = 0; i < waiting.authIds.size(); ++i) {
        const int authId = waiting.authIds.at(i);
        if (m_requestIds.value(authId, -1) == requestId) {
            waiting.background.append(waiting.authIds.takeAt(i));
            return;
        }
    }
}

QString Api::errorString(int requestId)
{
    const QString base = core::Api::errorString(requestId);
    const QString reason = failureReason(requestId);
    return base.isEmpty() ? reason : base;
}

QString Api::failureText(const QString &error, const QByteArray &body)
{
    QString text = error;
    if (text.isEmpty() && body.trimmed().startsWith('{')) {
        const QJsonObject object = QJsonDocument::fromJson(body).object();
        text = object.value(QStringLiteral("error")).toVariant().toString();
    }
    if (text.isEmpty())
        text = QString::fromUtf8(body);
    return text.simplified().left(LogText::previewLength);
}

void Api::discardResult(int requestId)
{
    getResult(requestId);
    errorString(requestId);
    rawError(requestId);
    errorStatus(requestId);
}

void Api::discardResultWhenFinished(int requestId)
{
    if (requestId >= 0)
        m_unwanted.insert(requestId);
}

} // namespace vorlan
