#include "api.h"

#include "core/common/configuration.h"
#include "core/common/encoder.h"
#include "core/common/logtext.h"
#include "core/common/namwrapper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTextEdit>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

namespace {
const char *const serverAddressKey = "Common.ServerAddress";
const char *const formContentType = "application/x-www-form-urlencoded";
const qint64 defaultMaxReplySize = 256 * 1024 * 1024;
const int defaultReplyDeadline = 5 * 60 * 1000;
const qint64 defaultReplyRateFloor = 1024;
const int defaultReplyRateWindow = 30000;
// What pathSegment() gives for an id that can't be a segment: a dot segment,
// which Qt would resolve against the segment before it and which send
// therefore refuses.
const char *const refusedSegment = "..";

bool isDotSegment(const QByteArray &segment)
{
    const QByteArray decoded = QByteArray::fromPercentEncoding(segment);
    return decoded == "." || decoded == "..";
}

// A byte below a blank or DEL: in a header it would end the line, or start
// another header or another request.
bool holdsControl(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (uchar(c) < 0x20 || uchar(c) == 0x7F)
            return true;
    }
    return false;
}

// The C locale while a request is built, so that no number or date in it
// follows the user's locale; the system locale again afterwards.
class CLocaleScope
{
public:
    CLocaleScope() { QLocale::setDefault(QLocale::c()); }
    ~CLocaleScope() { QLocale::setDefault(QLocale::system()); }
};
} // namespace

namespace core {

Api::Api(const QString &apiRoot)
    : boundaryText(QStringLiteral("BOUNDARY"))
    , m_requestCounter(0)
    , m_fakeAuthCounter(0)
    , m_apiRoot(apiRoot)
    , m_interactiveError(false)
    , m_maxReplySize(defaultMaxReplySize)
    , m_replyDeadline(defaultReplyDeadline)
    , m_replyRateFloor(defaultReplyRateFloor)
    , m_replyRateWindow(defaultReplyRateWindow)
{
    connect(this, &Api::finishedPrivate, this, &Api::finished, Qt::QueuedConnection);
    connect(this, &Api::finishedAuthFake, this, &Api::slotAuthFinished, Qt::QueuedConnection);
    Configuration::instance()->createStringParam(QLatin1String(serverAddressKey),
                                                 QStringLiteral("http://localhost:8080/"),
                                                 tr("server address"), QString(), false);
}

Api::~Api()
{
    for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it) {
        QNetworkReply *reply = it.key();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

int Api::get(const QString &request, const QVariant &data, Cache cache, const QVariantMap &headers,
             bool parseResult)
{
    return get(QString(), request, 0, data, cache, headers, parseResult);
}

int Api::get(const QString &server, const QString &request, int port, const QVariant &data, Cache cache,
             const QVariantMap &headers, bool parseResult)
{
    Request r = makeRequest(GET, server, port, request, headers, parseResult);
    r.data = data;
    r.cache = cache;
    return send(r);
}

int Api::post(const QString &request, const QVariant &data, PostSendType postSendType,
              const QVariantMap &headers, const QVariant &body, bool parseResult)
{
    return post(QString(), request, data, 0, postSendType, headers, body, parseResult);
}

int Api::post(const QString &server, const QString &request, const QVariant &data, int port,
              PostSendType postSendType, const QVariantMap &headers, const QVariant &body, bool parseResult)
{
    Request r = makeRequest(POST, server, port, request, headers, parseResult);
    r.data = data;
    r.postSendType = postSendType;
    r.body = body;
    return send(r);
}

int Api::post(const QString &request, const ContentDispositionList &parts, const QVariantMap &headers)
{
    Request r = makeRequest(POST, QString(), 0, request, headers, true);
    r.multipart = true;
    r.data = multipartBody(parts, boundaryText);
    return send(r);
}

int Api::put(const QString &request, const QVariant &data, PostSendType postSendType,
             const QVariantMap &headers, bool parseResult)
{
    return put(QString(), request, data, 0, postSendType, headers, parseResult, NoEncoding);
}

int Api::put(const QString &server, const QString &request, const QVariant &data, int port,
             PostSendType postSendType, const QVariantMap &headers, bool parseResult,
             ParamEncoding paramEncoding)
{
    Request r = makeRequest(PUT, server, port, request, headers, parseResult);
    r.data = data;
    r.postSendType = postSendType;
    r.paramEncoding = paramEncoding;
    return send(r);
}

int Api::del(const QString &request, const QVariantMap &headers, bool parseResult)
{
    return del(QString(), request, 0, headers, parseResult);
}

int Api::del(const QString &server, const QString &request, int port, const QVariantMap &headers,
             bool parseResult)
{
    return send(makeRequest(DELETE, server, port, request, headers, parseResult));
}

Api::Request Api::makeRequest(RequestType type, const QString &server, int port, const QString &request,
                              const QVariantMap &headers, bool parseResult)
{
    Request r;
    r.server = server;
    r.port = port;
    r.request = request;
    r.requestType = type;
    r.headers = headers;
    r.parseResult = parseResult;
    return r;
}

QByteArray Api::multipartBody(const ContentDispositionList &parts, const QString &boundary)
{
    const QByteArray dashes("--");
    const QByteArray lineEnd("\r\n");
    const QByteArray boundaryBytes = boundary.toUtf8();
    QByteArray body;
    for (const ContentDisposition &part : parts) {
        body += dashes + boundaryBytes + lineEnd;
        body += "Content-Disposition" ":" "form-data" ";" " " + part.name.toUtf8() + "=\"" + part.value.toUtf8()
                + "\"" + lineEnd;
        if (!part.contentType.isEmpty())
            body += "Content-Type" ":" + part.contentType.toUtf8() + lineEnd;
        body += lineEnd + part.data + lineEnd;
    }
    body += dashes + boundaryBytes + dashes;
    return body;
}

int Api::send(Request request)
{
    if (request.request.startsWith(QLatin1Char('/')))
        request.request.remove(0, 1);

    SendData sendData;
    static_cast<Request &>(sendData) = request;
    sendData.boundary = boundaryText;
    sendData.requestId = m_requestCounter++;

    int authId = -1;
    const Auth result = auth(authId);
    m_sendData.insert(authId, sendData);
    if (result == AuthNoNeed)
        emit finishedAuthFake(authId, true);
    return sendData.requestId;
}

Api::Auth Api::auth(int &authId)
{
    authId = m_fakeAuthCounter++;
    return AuthNoNeed;
}

void Api::slotAuthFinished(int authId, bool ok)
{
    const auto it = m_sendData.find(authId);
    if (it == m_sendData.end())
        return;
    SendData sendData = it.value();
    m_sendData.erase(it);
    sendData.maxReplySize = m_replyLimits.take(sendData.requestId);
    sendData.expectedFailure = m_expectedFailures.take(sendData.requestId);
    sendData.replyDeadline = m_replyDeadline;
    sendData.replyRateFloor = m_replyRateFloor;
    sendData.replyRateWindow = m_replyRateWindow;
    if (sendData.maxReplySize <= 0)
        sendData.maxReplySize = m_maxReplySize;
    if (ok)
        sendRequest(sendData);
}

QUrl Api::requestUrl(const SendData &sendData) const
{
    QString server = sendData.server;
    if (server.isEmpty())
        server = Configuration::instance()->getParam(QLatin1String(serverAddressKey))->valueAsVariant().toString();
    QUrl url(server, QUrl::TolerantMode);
    if (sendData.port > 0 && sendData.port != 80)
        url.setPort(sendData.port);
    // The path is encoded text: ids in it were made segments by
    // pathSegment(), and their escapes must reach the server as they are.
    url.setPath(m_apiRoot + QLatin1Char('/') + sendData.request, QUrl::TolerantMode);
    return url;
}

QString Api::pathSegment(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) {
        qWarning().noquote() << "An id from the server can't be a path segment:" << LogText::preview(id);
        return QLatin1String(refusedSegment);
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString Api::requestPath(const QString &pattern, const QStringList &ids)
{
    QString path;
    for (int i = 0; i < pattern.size(); ++i) {
        const int number = i + 1 < pattern.size() && pattern.at(i) == QLatin1Char('%')
                ? pattern.at(i + 1).digitValue() : -1;
        if (number >= 1 && number <= ids.size()) {
            path += pathSegment(ids.at(number - 1));
            ++i;
        } else {
            path += pattern.at(i);
        }
    }
    return path;
}

// Why the request must not go out, or an empty text. Qt would resolve a dot
// segment, so that the request went to another resource, maybe outside the
// API root; a control character would split a header into more headers or
// requests.
QString Api::refusal(const QUrl &url, const SendData &sendData) const
{
    const QList<QByteArray> segments = url.path(QUrl::FullyEncoded).toLatin1().split('/');
    for (const QByteArray &segment : segments) {
        if (isDotSegment(segment))
            return tr("The request was not sent: an id in its path is empty, \".\" or \"..\"");
    }
    for (auto it = sendData.headers.cbegin(); it != sendData.headers.cend(); ++it) {
        if (holdsControl(it.key().toLocal8Bit()) || holdsControl(it.value().toByteArray()))
            return tr("The request was not sent: its header \"%1\" holds a control character")
                    .arg(LogText::escaped(it.key().left(LogText::previewLength)));
    }
    return QString();
}

void Api::refuse(const SendData &sendData, const QString &text)
{
    qWarning().noquote() << QStringLiteral("REST request %1:").arg(sendData.requestId) << text << "-"
                         << LogText::preview(sendData.request);
    m_errors.insert(sendData.requestId, text);
    emit finished(sendData.requestId, false);
}

void Api::addQueryItems(QUrl &url, const SendData &sendData) const
{
    const QVariantMap items = sendData.data.toMap();
    QUrlQuery query;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QString value = it.value().toString();
        if (sendData.paramEncoding == PercentEncoding) {
            value = QString::fromLatin1(QUrl::toPercentEncoding(value));
        } else {
            // Qt leaves these two as they are, but a server reads "+" as a
            // blank and "%41" as "A": the value must arrive as given.
            value.replace(QLatin1Char('%'), QLatin1String("%25"));
            value.replace(QLatin1Char('+'), QLatin1String("%2B"));
        }
        query.addQueryItem(it.key(), value);
    }
    if (!query.isEmpty())
        url.setQuery(query);
}

void Api::addRawHeaders(QNetworkRequest &request, const SendData &sendData) const
{
    for (auto it = sendData.headers.cbegin(); it != sendData.headers.cend(); ++it)
        request.setRawHeader(it.key().toLocal8Bit(), it.value().toByteArray());
}

void Api::sendRequest(SendData sendData)
{
    const QString refused = refusal(requestUrl(sendData), sendData);
    if (!refused.isEmpty()) {
        refuse(sendData, refused);
        return;
    }
    QNetworkReply *reply = nullptr;
    {
        CLocaleScope cLocale;
        QUrl url = requestUrl(sendData);
        switch (sendData.requestType) {
        case GET:
            reply = sendGet(url, sendData);
            break;
        case POST:
            reply = sendPost(url, sendData);
            break;
        case PUT:
            reply = sendPut(url, sendData);
            break;
        case DELETE: {
            QNetworkRequest request(url);
            addRawHeaders(request, sendData);
            reply = NAMWrapper::instance()->nam()->deleteResource(request);
            break;
        }
        case CACHED:
            break;
        }
    }
    if (!reply)
        return;
    connect(reply, &QNetworkReply::finished, this, &Api::slotRequestFinished);
    // Certificate problems are only reported here; nothing ignores them, so
    // the request fails like any other.
    connect(reply, &QNetworkReply::sslErrors, this, [reply](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            qWarning().noquote() << "TLS error for" << NAMWrapper::logged(reply->url()) << ":"
                                 << error.errorString();
    });
    NAMWrapper::limitReplySize(reply, sendData.maxReplySize);
    if (sendData.replyDeadline > 0)
        NAMWrapper::limitReplyTime(reply, sendData.replyDeadline);
    if (sendData.replyRateFloor > 0 && sendData.replyRateWindow > 0)
        NAMWrapper::limitReplyRate(reply, sendData.replyRateFloor, sendData.replyRateWindow);
    m_replies.insert(reply, sendData);
}

QNetworkReply *Api::sendGet(QUrl &url, SendData &sendData)
{
    if (sendData.data.type() == QVariant::Map)
        addQueryItems(url, sendData);
    if (sendData.cache == CacheYes || sendData.cache == CacheRenew) {
        const QString key = url.toString();
        if (sendData.cache == CacheYes && m_cache.contains(key)) {
            m_results.insert(sendData.requestId, m_cache.value(key));
            emit finishedPrivate(sendData.requestId, true);
            return nullptr;
        }
        sendData.cacheUrl = key;
    }
    QNetworkRequest request(url);
    addRawHeaders(request, sendData);
    return NAMWrapper::instance()->nam()->get(request);
}

QNetworkReply *Api::sendPost(QUrl &url, const SendData &sendData)
{
    QNetworkRequest request;
    QByteArray body;
    if (sendData.multipart) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("multipart/form-data; boundary=\"%1\"").arg(sendData.boundary));
        body = sendData.data.toByteArray();
    } else if (sendData.postSendType == Encoded) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QLatin1String(formContentType));
        body = Encoder::encode(sendData.data);
    } else {
        // Qt sends a POST without a type as a form, with a warning each time;
        // naming the same type keeps the bytes on the wire and drops the warning.
        // A "Content-Type" among the raw headers still replaces it.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QLatin1String(formContentType));
        addQueryItems(url, sendData);
        if (sendData.postSendType == Both)
            body = sendData.body.toByteArray();
    }
    request.setUrl(url);
    addRawHeaders(request, sendData);
    return NAMWrapper::instance()->nam()->post(request, body);
}

QNetworkReply *Api::sendPut(QUrl &url, const SendData &sendData)
{
    QNetworkRequest request;
    QByteArray body;
    switch (sendData.postSendType) {
    case Encoded:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QLatin1String(formContentType));
        body = Encoder::encode(sendData.data);
        break;
    case AsParams:
        addQueryItems(url, sendData);
        break;
    case Both:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QLatin1String(formContentType));
        break;
    }
    request.setUrl(url);
    addRawHeaders(request, sendData);
    return NAMWrapper::instance()->nam()->put(request, body);
}

void Api::slotRequestFinished()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const auto it = m_replies.find(reply);
    if (it == m_replies.end())
        return;
    const SendData sendData = it.value();
    m_replies.erase(it);
    reply->deleteLater();
    const int id = sendData.requestId;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (NAMWrapper::replyTimedOut(reply) || NAMWrapper::replyTooSlow(reply)) {
        const QString text = timeLimitText(reply, sendData);
        qWarning().noquote() << QStringLiteral("REST request %1:").arg(id) << text << "-"
                             << NAMWrapper::logged(reply->url());
        m_errors.insert(id, text);
        fail(sendData, QByteArray());
        return;
    }
    if (NAMWrapper::replyTooLarge(reply)) {
        qWarning().noquote() << "API reply dropped, larger than" << sendData.maxReplySize << "bytes:"
                             << NAMWrapper::logged(reply->url());
        m_failureReasons.insert(id, tr("the reply was larger than %1 bytes").arg(sendData.maxReplySize));
        fail(sendData, QByteArray());
        return;
    }
    QByteArray body = reply->readAll();
    // A transfer that broke off after the status line came in holds only
    // part of its body: that is no success either.
    if (status != 200 || reply->error() != QNetworkReply::NoError) {
        const bool expected = status != 0 && status == sendData.expectedFailure;
        if (expected)
            qDebug().noquote() << "API request ended as expected, status" << status
                               << NAMWrapper::logged(reply->url());
        else
            logFailure(reply, status);
        if (body.isEmpty())
            m_failureReasons.insert(id, statusReason(reply, status));
        fail(sendData, body, status, !expected);
        return;
    }
    if (body.isEmpty()) {
        emit finished(id, true);
        return;
    }
    if (!sendData.parseResult) {
        m_results.insert(id, body);
        emit finished(id, true);
        return;
    }

    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning().noquote() << "API reply is no JSON:" << NAMWrapper::logged(reply->url()) << ":"
                             << parseError.errorString() << "at" << parseError.offset << LogText::preview(body);
        m_failureReasons.insert(id, tr("the reply is not JSON (%1 at byte %2)")
                                        .arg(parseError.errorString(), QString::number(parseError.offset)));
        fail(sendData, body);
        return;
    }
    // A parsed reply costs many times its text: the text goes first, and the
    // result and the cache share one parsed copy.
    body = QByteArray();
    const bool hasError = document.isObject() && document.object().contains(QLatin1String("error"));
    const QString errorText = hasError ? document.object().value(QLatin1String("error")).toString() : QString();
    const QVariant result = document.toVariant();
    document = QJsonDocument();
    m_results.insert(id, result);
    // A reply that reports an error is never served from the cache later:
    // a cache hit always reports success.
    if (!hasError && (sendData.cache == CacheYes || sendData.cache == CacheRenew))
        m_cache.insert(sendData.cacheUrl, result);
    if (hasError) {
        m_errors.insert(id, errorText);
        emit finished(id, false);
        return;
    }
    emit finished(id, true);
}

void Api::fail(const SendData &sendData, const QByteArray &body, int status, bool interactive)
{
    if (m_interactiveError && interactive)
        showErrorWindow(sendData.request, body);
    m_rawErrors.insert(sendData.requestId, body);
    if (status != 0)
        m_errorStatuses.insert(sendData.requestId, status);
    emit finished(sendData.requestId, false);
}

QString Api::statusReason(QNetworkReply *reply, int status)
{
    if (status == 0)
        return NAMWrapper::scrubbed(reply->errorString(), reply->url());
    // The reason phrase is the server's text: only its start is kept.
    const QString phrase = QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray())
                                   .left(LogText::previewLength);
    return tr("the server gave no reason (HTTP status %1)").arg((QString::number(status) + QLatin1Char(' ') + phrase).trimmed());
}

// Which time limit ended the reply.
QString Api::timeLimitText(const QNetworkReply *reply, const SendData &sendData)
{
    if (NAMWrapper::replyTooSlow(reply))
        return tr("The reply came too slowly, less than %1 bytes in %2 seconds; the request was aborted")
                .arg(sendData.replyRateFloor)
                .arg(sendData.replyRateWindow / 1000.0);
    return tr("No complete reply from the server within %1 seconds; the request was aborted")
            .arg(sendData.replyDeadline / 1000.0);
}

void Api::logFailure(QNetworkReply *reply, int status) const
{
    QString text = NAMWrapper::logged(reply->url());
    if (reply->error() != QNetworkReply::NoError) {
        // Qt's text quotes the URL, given just before: what it says beside
        // the URL (the server's reason phrase among it) stays in view.
        QString error = NAMWrapper::scrubbed(reply->errorString(), reply->url());
        error.replace(NAMWrapper::scrubbed(reply->url()), QLatin1String("<URL>"));
        text += QLatin1String(": ") + LogText::preview(error);
    }
    qWarning().noquote() << "API request failed, status" << status << text;
}

void Api::showErrorWindow(const QString &title, const QByteArray &body)
{
    QTextEdit *window = new QTextEdit();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    // Plain text: a server's markup must not make the window load anything.
    window->setPlainText(QString::fromUtf8(body));
    window->show();
}

QVariant Api::getResult(int requestId)
{
    return m_results.take(requestId);
}

QString Api::errorString(int requestId)
{
    return m_errors.take(requestId);
}

QByteArray Api::rawError(int requestId)
{
    return m_rawErrors.take(requestId);
}

int Api::errorStatus(int requestId)
{
    return m_errorStatuses.take(requestId);
}

QString Api::failureReason(int requestId)
{
    return m_failureReasons.take(requestId);
}

void Api::setMaxReplySize(qint64 bytes)
{
    m_maxReplySize = bytes;
}

void Api::setReplyDeadline(int ms)
{
    m_replyDeadline = ms;
}

void Api::setReplyRateFloor(qint64 bytes, int ms)
{
    m_replyRateFloor = bytes;
    m_replyRateWindow = ms;
}

void Api::setReplyLimit(int requestId, qint64 bytes)
{
    if (requestId >= 0)
        m_replyLimits.insert(requestId, bytes);
}

void Api::setExpectedFailure(int requestId, int status)
{
    if (requestId >= 0)
        m_expectedFailures.insert(requestId, status);
}

void Api::setInteractiveError(bool on)
{
    m_interactiveError = on;
}

} // namespace core
