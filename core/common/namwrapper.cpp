#include "namwrapper.h"

#include "logtext.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPair>
#include <QQueue>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

NAMWrapper *NAMWrapper::m_wrapper = nullptr;

namespace {
const QString secretKey = QStringLiteral("pw");
const QString mask = QStringLiteral("***");
const char *const tooLargeProperty = "zynReplyTooLarge";
const char *const limitProperty = "zynReplyLimit";
const char *const timedOutProperty = "zynReplyTimedOut";
const char *const tooSlowProperty = "zynReplyTooSlow";
// How often the rate of a reply is looked at, in parts of its window: the
// reply is given up at most a tenth of the window late.
const int rateChecksPerWindow = 10;
const int minRateCheckMs = 50;

// What a reply has moved so far and when: the samples of the last window,
// the oldest one at least a window old once the window has passed.
struct RateWatch
{
    QElapsedTimer clock;
    qint64 sent = 0;
    qint64 received = 0;
    QQueue<QPair<qint64, qint64>> samples;

    qint64 moved() const { return sent + received; }

    // Whether fewer than `bytes` moved in the last `ms` milliseconds.
    bool tooSlow(qint64 bytes, int ms)
    {
        const qint64 now = clock.elapsed();
        samples.enqueue(qMakePair(now, moved()));
        while (samples.size() > 1 && now - samples.at(1).first >= ms)
            samples.dequeue();
        const QPair<qint64, qint64> &oldest = samples.head();
        return now - oldest.first >= ms && moved() - oldest.second < bytes;
    }
};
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

void NAMWrapper::limitReplyRate(QNetworkReply *reply, qint64 bytes, int ms)
{
    const auto watch = std::make_shared<RateWatch>();
    watch->clock.start();
    watch->samples.enqueue(qMakePair(qint64(0), qint64(0)));
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [watch](qint64 sent, qint64) {
        watch->sent = sent;
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [watch](qint64 received, qint64) {
        watch->received = received;
    });
    // The timer goes with the reply, and the watch with the timer's slot.
    QTimer *timer = new QTimer(reply);
    timer->setInterval(qMax(minRateCheckMs, ms / rateChecksPerWindow));
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timer, watch, bytes, ms] {
        if (!reply->isRunning()) {
            timer->stop();
            return;
        }
        if (!watch->tooSlow(bytes, ms))
            return;
        timer->stop();
        reply->setProperty(tooSlowProperty, true);
        reply->abort();
    });
    timer->start();
}

bool NAMWrapper::replyTooSlow(const QNetworkReply *reply)
{
    return reply->property(tooSlowProperty).toBool();
}
