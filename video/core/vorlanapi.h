#ifndef VORLANAPI_H
#define VORLANAPI_H

#include "video_global.h"

#include "core/network/api.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>

#include <functional>

namespace vorlan {

// The REST client of the video platform. Its session calls address a media
// server by id: they refuse at once (-1) when no server has that id or its
// session is not up, and otherwise go to that server with the header
// "VorlanSession". Every server has its own first-in-first-out queue,
// released one request per shot of its own 1 ms timer, which a finished
// reply of that server starts again; so a server that never answers holds
// only its own requests. Within a server's queue a background request (the
// journal's polling) waits until no other request waits, so that what the
// operator asks for never waits behind a whole polling round. Requests to
// the default server share one more queue. A reply that moves less than
// 1 KiB in 30 s, or has not come in full 5 minutes after its request went
// out, is aborted and reported failed (core::Api's time limits).
class ZYNVIDEO_EXPORT Api : public core::Api
{
    Q_OBJECT
public:
    static Api *instance();

    int getSession(int serverId, const QString &request, const QVariant &data = QVariant(),
                   core::Api::Cache cache = core::Api::CacheNo, const QVariantMap &headers = QVariantMap(),
                   bool parseResult = true);
    int postSession(int serverId, const QString &request, const QVariant &data = QVariant(),
                    const QVariantMap &headers = QVariantMap(),
                    core::Api::PostSendType postSendType = core::Api::Encoded,
                    const QVariant &bodyData = QVariant(), bool parseResult = true);
    int putSession(int serverId, const QString &request, const QVariant &data = QVariant(),
                   const QVariantMap &headers = QVariantMap(), bool parseResult = true,
                   core::Api::ParamEncoding encoding = core::Api::NoEncoding);
    int delSession(int serverId, const QString &request, const QVariantMap &headers = QVariantMap(),
                   bool parseResult = true);

    int get(const QString &request, const QVariant &data = QVariant(), Cache cache = CacheNo,
            const QVariantMap &headers = QVariantMap(), bool parseResult = true) override;
    int post(const QString &request, const QVariant &data = QVariant(), PostSendType postSendType = Encoded,
             const QVariantMap &headers = QVariantMap(), const QVariant &body = QVariant(),
             bool parseResult = true) override;
    int put(const QString &request, const QVariant &data = QVariant(), PostSendType postSendType = Encoded,
            const QVariantMap &headers = QVariantMap(), bool parseResult = true) override;
    int del(const QString &request, const QVariantMap &headers = QVariantMap(), bool parseResult = true) override;
    using core::Api::get;
    using core::Api::post;
    using core::Api::put;
    using core::Api::del;

    // The base client's text, or when the reply held no "error", why the
    // client took it for a failure (failureReason()).
    QString errorString(int requestId);
    // A failed reply for the operator, on one line of at most 200
    // characters: the error text, else the "error" of a JSON object body,
    // else the body itself. Empty when the reply said nothing.
    static QString failureText(const QString &error, const QByteArray &body);

    // Drops everything kept for the id, for a caller that needs no more than
    // the outcome; an untaken result would stay in memory for good.
    void discardResult(int requestId);
    // The same once the reply has come, for a request whose sender does not
    // wait for it (it may be gone by then). -1 is ignored.
    void discardResultWhenFinished(int requestId);

    // Lets the request wait until no other request of its server waits;
    // background requests keep their order among themselves. Call it right
    // after the call that gave the id; -1 and a request already sent are
    // ignored.
    void setBackground(int requestId);

    // How long a request may take for its whole reply at most (the base
    // client's deadline); 5 minutes unless changed.
    int replyTimeout() const { return replyDeadline(); }
    void setReplyTimeout(int ms);

    // Reply limits of the request kinds. A parsed reply costs many times
    // its size: lists of devices, records, fragments and events get
    // listReplyLimit (every request unless its sender says otherwise), a
    // reply that is one JSON string rawReplyLimit, recording bitmaps what
    // their pixels need.
    static const qint64 listReplyLimit = 4 * 1024 * 1024;
    static const qint64 rawReplyLimit = 4 * 1024;
    static qint64 bitmapReplyLimit(int sources, int pixelWidth);

protected:
    Auth auth(int &authId) override;

private slots:
    void slotTimeout();
    void slotFinished(int id, bool ok);

private:
    Api();
    Q_DISABLE_COPY(Api)

    // One server's waiting requests (authorisation ids, oldest first), its
    // waiting background requests, and the timer that releases them.
    struct Queue
    {
        QList<int> authIds;
        QList<int> background;
        QTimer *timer = nullptr;

        bool isEmpty() const { return authIds.isEmpty() && background.isEmpty(); }
        int takeNext() { return authIds.isEmpty() ? background.takeFirst() : authIds.takeFirst(); }
    };

    // A base call to a server: its address, its port and the caller's
    // headers with the server's session.
    using SessionSend = std::function<int(const QString &address, int port, const QVariantMap &headers)>;
    // The one path of the session calls: refused (-1) unless the server is
    // up, else sent into that server's queue.
    int sendSession(int serverId, const QVariantMap &headers, const SessionSend &send);
    void noteQueued(int requestId);
    Queue &queue(int key);

    int m_authCounter = 0;
    // The queue that the next auth() puts its request in: a server id, or
    // defaultQueue for requests to the default server.
    int m_queueKey;
    QHash<int, Queue> m_queues;
    // The queue of each request id until its reply has come.
    QHash<int, int> m_requestQueues;
    // Request ids by authorisation id, until the request goes out.
    QHash<int, int> m_requestIds;

    QSet<int> m_unwanted;

    static Api *m_api;
};

} // namespace vorlan

#endif // VORLANAPI_H
