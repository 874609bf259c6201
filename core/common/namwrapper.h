#ifndef NAMWRAPPER_H
#define NAMWRAPPER_H

#include "core_global.h"
#include "lowdelaymanager.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

class QNetworkReply;

// Holds the one network access manager of the process, so every request
// shares its settings and its proxy, and its connections send without
// Nagle's delay (LowDelayManager). instance() and nam() are inline and the
// pointer is exported, so the video library reaches the same object.
// GUI thread only.
class ZYNCORE_EXPORT NAMWrapper
{
public:
    static NAMWrapper *instance()
    {
        if (!m_wrapper)
            m_wrapper = new NAMWrapper();
        return m_wrapper;
    }

    QNetworkAccessManager *nam() { return &m_nam; }

    // The session opening sends the password as the query item "pw", and
    // Qt's error texts quote the whole URL: whatever goes to the log passes
    // through these first. The value of every "pw" item becomes "***", and
    // the user information of a URL ("user:secret@") is left out.
    static QString scrubbed(const QUrl &url);
    static QString scrubbed(const QString &text);
    // An error text of a reply for url, with that URL in any of its written
    // forms and any other secret scrubbed.
    static QString scrubbed(const QString &text, const QUrl &url);
    // The same for a log line, cut as LogText::preview() cuts server text:
    // ids in a URL can be of any length.
    static QString logged(const QUrl &url);
    static QString logged(const QString &text, const QUrl &url);

    // Aborts the reply as soon as its body grows, or is announced to grow,
    // past `bytes`, so that a hostile server cannot fill the memory;
    // replyTooLarge() then tells that failure from the others; ask it before
    // the body is read.
    static void limitReplySize(QNetworkReply *reply, qint64 bytes);
    static bool replyTooLarge(const QNetworkReply *reply);

    // Aborts the reply when it has not finished `ms` milliseconds after this
    // call, however steadily its bytes come: no server may hold a request
    // for good. replyTimedOut() then tells that failure from the others.
    static void limitReplyTime(QNetworkReply *reply, int ms);
    static bool replyTimedOut(const QNetworkReply *reply);

    // Aborts the reply as soon as fewer than `bytes` have moved, up and down
    // together, in the last `ms` milliseconds, the way the low-speed limit
    // of common HTTP tools works: a server that is silent or sends a byte
    // now and then is given up after about `ms`, while a slow but steady
    // link may take as long as it needs. replyTooSlow() then tells that
    // failure from the others.
    static void limitReplyRate(QNetworkReply *reply, qint64 bytes, int ms);
    static bool replyTooSlow(const QNetworkReply *reply);

private:
    NAMWrapper();
    Q_DISABLE_COPY(NAMWrapper)

    LowDelayManager m_nam;

    static NAMWrapper *m_wrapper;
};

#endif // NAMWRAPPER_H
