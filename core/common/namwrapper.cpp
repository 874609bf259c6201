#include "namwrapper.h"

#include "logtext.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

NAMWrapper *NAMWrapper::m_wrapper = nullptr;

namespace {
const QString secretKey = QStringLiteral("pw");
const QString mask = QStringLiteral("***");
const char *const tooLargeProperty = "zynReplyTooLarge";
const char *const limitProperty = "zynReplyLimit";
const char *const timedOutProperty = "zynReplyTimedOut";
} // namespace

NAMWrapper::NAMWrapper()
{
}

QString NAMWrapper::scrubbed(const QUrl &url)
{
    QUrl copy(url);
    copy.setUserInfo(QString());
    if (!copy.hasQuery())
        return copy.toString();
    QUrlQuery query(copy);
    const auto items = query.queryItems(QUrl::FullyEncoded);
    bool found = false;
    for (const auto &item : items)
        found = found || item.first.compare(secretKey, Qt::CaseInsensitive) == 0;
    if (!found)
        return copy.toString();
    QUrlQuery clean;
    for (const auto &item : items) {
        const bool secret = item.first.compare(secretKey, Qt::CaseInsensitive) == 0;
        clean.addQueryItem(item.first, secret ? mask : item.second);
    }
    copy.setQuery(clean);
    return copy.toString();
}

QString NAMWrapper::scrubbed(const QString &text)
{
    // The value ends at the next item or fragment; a blank ends it too, as a
    // decoded URL is usually followed by more words in an error text.
    static const QRegularExpression secret(QStringLiteral("([?&;]pw=)[^&#\\s]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The user information between "//" and "@" of a URL.
    static const QRegularExpression userInfo(QStringLiteral("(//)[^/?#@\\s]*@"));
    QString result = text;
    result.replace(userInfo, QStringLiteral("\\1"));
    return result.replace(secret, QStringLiteral("\\1") + mask);
}

QString NAMWrapper::scrubbed(const QString &text, const QUrl &url)
{
    QString result = text;
    const QString clean = scrubbed(url);
    const QString forms[] = {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()};
    for (const QString &form : forms) {
        if (!form.isEmpty())
            result.replace(form, clean);
    }
    return scrubbed(result);
}

QString NAMWrapper::logged(const QUrl &url)
{
    return LogText::preview(scrubbed(url));
}

QString NAMWrapper::logged(const QString &text, const QUrl &url)
{
    return LogText::preview(scrubbed(text, url));
}

void NAMWrapper::limitReplySize(QNetworkReply *reply, qint64 bytes)
{
    reply->setProperty(limitProperty, bytes);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, bytes](qint64 received, qint64 total) {
        if ((received > bytes || total > bytes) && reply->isRunning()) {
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    });
}

bool NAMWrapper::replyTooLarge(const QNetworkReply *reply)
{
    // A body that came in one piece finished before it could be aborted.
    const QVariant limit = reply->property(limitProperty);
    return reply->property(tooLargeProperty).toBool()
            || (limit.isValid() && reply->bytesAvailable() > limit.toLongLong());
}

void NAMWrapper::limitReplyTime(QNetworkReply *reply, int ms)
{
    // A precise timer: the limit is promised in seconds, and a coarse one may
    // end it early. The timer goes with the reply.
    QTimer::singleShot(ms, Qt::PreciseTimer, reply, [reply] {
        if (!reply->isRunning())
            return;
        reply->setProperty(timedOutProperty, true);
        reply->abort();
    });
}

bool NAMWrapper::replyTimedOut(const QNetworkReply *reply)
{
    return reply->property(timedOutProperty).toBool();
}
