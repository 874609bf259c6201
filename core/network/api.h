#ifndef API_H
#define API_H

#include "core/common/core_global.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace core {

// Asynchronous HTTP/JSON client base. Every request operation returns a
// request id at once; the request is built and sent later on the event loop,
// after the authorisation step that a subclass may take over. The outcome
// arrives as finished(id, ok); the listener that owns the id then takes the
// result, the error text or the raw error body, each only once.
// GUI thread only.
class ZYNCORE_EXPORT Api : public QObject
{
    Q_OBJECT
public:
    enum Cache {
        CacheNo = 0,
        CacheYes = 1,
        CacheRenew = 2
    };
    enum Auth {
        AuthNoNeed = 0,
        AuthSendSuccess = 1,
        AuthSendFailed = 2
    };
    enum PostSendType {
        Encoded = 0,
        AsParams = 1,
        Both = 2
    };
    enum ParamEncoding {
        NoEncoding = 0,
        PercentEncoding = 1
    };

    struct ContentDisposition
    {
        QString name;
        QString value;
        QByteArray data;
        QString contentType;
    };
    typedef QList<ContentDisposition> ContentDispositionList;

    ~Api() override;

    virtual int get(const QString &request, const QVariant &data = QVariant(), Cache cache = CacheNo,
                    const QVariantMap &headers = QVariantMap(), bool parseResult = true);
    virtual int get(const QString &server, const QString &request, int port, const QVariant &data = QVariant(),
                    Cache cache = CacheNo, const QVariantMap &headers = QVariantMap(), bool parseResult = true);
    virtual int post(const QString &request, const QVariant &data = QVariant(), PostSendType postSendType = Encoded,
                     const QVariantMap &headers = QVariantMap(), const QVariant &body = QVariant(),
                     bool parseResult = true);
    virtual int post(const QString &server, const QString &request, const QVariant &data, int port,
                     PostSendType postSendType = Encoded, const QVariantMap &headers = QVariantMap(),
                     const QVariant &body = QVariant(), bool parseResult = true);
    virtual int post(const QString &request, const ContentDispositionList &parts,
                     const QVariantMap &headers = QVariantMap());
    virtual int put(const QString &request, const QVariant &data = QVariant(), PostSendType postSendType = Encoded,
                    const QVariantMap &headers = QVariantMap(), bool parseResult = true);
    virtual int put(const QString &server, const QString &request, const QVariant &data, int port,
                    PostSendType postSendType = Encoded, const QVariantMap &headers = QVariantMap(),
                    bool parseResult = true, ParamEncoding paramEncoding = NoEncoding);
    virtual int del(const QString &request, const QVariantMap &headers = QVariantMap(), bool parseResult = true);
    virtual int del(const QString &server, const QString &request, int port,
                    const QVariantMap &headers = QVariantMap(), bool parseResult = true);

    // Each removes what is stored under the id: a second call gives the empty value.
    QVariant getResult(int requestId);
    QString errorString(int requestId);
    QByteArray rawError(int requestId);
    // The HTTP status of a request that failed with one; 0 otherwise.
    int errorStatus(int requestId);
    // Why a request failed where its reply tells nothing itself: the reply
    // was larger than its limit, was not JSON (Qt's reason and where), or
    // came with no body (its status, or the network's error where no status
    // came). Empty for a reply that speaks for itself (an "error" member, a
    // body with a failed status) and for a success.
    QString failureReason(int requestId);

    void setInteractiveError(bool on);
    bool interactiveError() const { return m_interactiveError; }

    // A reply body may grow to this many bytes; a longer one is aborted and
    // fails, so a broken server cannot fill the memory. 256 MiB unless set.
    qint64 maxReplySize() const { return m_maxReplySize; }
    void setMaxReplySize(qint64 bytes);
    // The limit of one request, in place of maxReplySize(): a reply costs
    // many times its size once parsed, so each kind of request gets what
    // its answer can need. Set it right after the call that gave the id;
    // a request is never sent inside that call.
    void setReplyLimit(int requestId, qint64 bytes);
    // Two time limits end a request whose reply does not come, each failing
    // it with a text that names the limit (errorString). The rate floor: a
    // request that moves fewer than `bytes` in any `ms` milliseconds is
    // aborted, so a silent or dripping server is given up after about `ms`
    // while a slow but steady link takes as long as it needs. 1 KiB in 30 s
    // unless set; 0 for none.
    qint64 replyRateFloor() const { return m_replyRateFloor; }
    int replyRateWindow() const { return m_replyRateWindow; }
    void setReplyRateFloor(qint64 bytes, int ms);
    // The deadline: how long a request may take for its whole reply at
    // most, in milliseconds, counted from the moment it goes out whatever
    // comes in meanwhile. 5 minutes unless set, room for the largest list a
    // server may send (4 MiB) over a link of 16 KiB/s; 0 for no limit.
    int replyDeadline() const { return m_replyDeadline; }
    void setReplyDeadline(int ms);
    // A reply with this HTTP status is the expected end of the request (a
    // stop request for a stream that has already ended, say): it still
    // fails, but it is logged at debug level only and opens no error
    // window. Set it right after the call that gave the id.
    void setExpectedFailure(int requestId, int status);

    // The multipart body that post(request, parts, headers) sends.
    static QByteArray multipartBody(const ContentDispositionList &parts, const QString &boundary);

    // An id from a server as one segment of a request path: every character
    // but letters, digits and "-", ".", "_", "~" percent-encoded, so that a
    // "/", "?", "#" or "%" in it stays inside the segment. Request paths are
    // taken as encoded text, so the segment reaches the server as made here.
    // An id that can't be a segment of its own (empty, "." or "..") gives
    // "..": a request whose path holds a "." or ".." segment is never sent,
    // and fails with a text instead.
    static QString pathSegment(const QString &id);
    // The pattern with %1, %2, ... (up to %9) replaced by the pathSegment()
    // of the ids, in one pass: "%1/%2/fragments" with a computer and a record.
    static QString requestPath(const QString &pattern, const QStringList &ids);

signals:
    void finished(int id, bool ok);
    void finishedPrivate(int id, bool ok);
    void finishedAuthFake(int id, bool ok);

protected:
    explicit Api(const QString &apiRoot);

    virtual Auth auth(int &authId);

private slots:
    void slotRequestFinished();
    void slotAuthFinished(int authId, bool ok);

private:
    enum RequestType {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        CACHED = 4
    };

    struct Request
    {
        QString server;
        int port = 0;
        QString request;
        RequestType requestType = GET;
        QVariant data;
        Cache cache = CacheNo;
        bool multipart = false;
        QVariantMap headers;
        PostSendType postSendType = Encoded;
        QVariant body;
        bool parseResult = true;
        ParamEncoding paramEncoding = NoEncoding;
    };

    // One request under way: the request and what sending it adds.
    struct SendData : Request
    {
        int requestId = -1;
        QString cacheUrl;
        QString boundary;
        qint64 maxReplySize = 0;
        int expectedFailure = 0;
        int replyDeadline = 0;
        qint64 replyRateFloor = 0;
        int replyRateWindow = 0;
    };

    Q_DISABLE_COPY(Api)

    static Request makeRequest(RequestType type, const QString &server, int port, const QString &request,
                               const QVariantMap &headers, bool parseResult);
    int send(Request request);
    void sendRequest(SendData sendData);
    QUrl requestUrl(const SendData &sendData) const;
    void addQueryItems(QUrl &url, const SendData &sendData) const;
    void addRawHeaders(QNetworkRequest &request, const SendData &sendData) const;
    QString refusal(const QUrl &url, const SendData &sendData) const;
    void refuse(const SendData &sendData, const QString &text);
    QNetworkReply *sendGet(QUrl &url, SendData &sendData);
    QNetworkReply *sendPost(QUrl &url, const SendData &sendData);
    QNetworkReply *sendPut(QUrl &url, const SendData &sendData);
    void fail(const SendData &sendData, const QByteArray &body, int status = 0, bool interactive = true);
    void logFailure(QNetworkReply *reply, int status) const;
    static QString timeLimitText(const QNetworkReply *reply, const SendData &sendData);
    static QString statusReason(QNetworkReply *reply, int status);
    static void showErrorWindow(const QString &title, const QByteArray &body);

    const QString boundaryText;
    int m_requestCounter;
    int m_fakeAuthCounter;
    QMap<QNetworkReply *, SendData> m_replies;
    QMap<int, QVariant> m_results;
    QMap<QString, QVariant> m_cache;
    QMap<int, SendData> m_sendData;
    QMap<int, QString> m_errors;
    QMap<int, QByteArray> m_rawErrors;
    QHash<int, qint64> m_replyLimits;
    QHash<int, int> m_expectedFailures;
    QHash<int, int> m_errorStatuses;
    QHash<int, QString> m_failureReasons;
    QString m_apiRoot;
    bool m_interactiveError;
    qint64 m_maxReplySize;
    int m_replyDeadline;
    qint64 m_replyRateFloor;
    int m_replyRateWindow;
};

} // namespace core

#endif // API_H
