#ifndef JOURNALREQUEST_H
#define JOURNALREQUEST_H

#include "video_global.h"
#include "journalevent.h"
#include "journaleventcategory.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace Journal {

enum ERequestType {
    AppendRequest = 0,       // history, read page by page
    NotificationRequest = 1, // polling for new events
    Categories = 2           // the category list
};

// One journal query of one computer: its period, filters and page, the id of
// its last sending and the events of its last answer.
class ZYNVIDEO_EXPORT ComputerRequest
{
public:
    ComputerRequest();
    explicit ComputerRequest(ERequestType requestType);
    ComputerRequest(const QString &computerId, const QDateTime &from, const QDateTime &to,
                    const QString &searchString, const QVariantList &categories);

    // Same computer, period, filters, search text and type; paging,
    // ids and results are not compared.
    bool operator==(const ComputerRequest &b) const;
    bool operator!=(const ComputerRequest &b) const { return !(*this == b); }

    // Sends the query to the server; a query without a computer id is
    // never sent and keeps the id -1.
    void pull(int serverId);
    // Asks for the time from the newest event seen to now.
    void pullNextPeriod(int serverId);
    void IncOffset();

    // Counts one polling tick without the answer taken; true from the sixth.
    bool isExpired();

    void setResult(const EventList &events);
    // Marks the answer taken.
    EventList getResult();
    // Why the last answer failed; empty after a good one and from each
    // sending on.
    QString errorString() const { return m_errorString; }
    void setErrorString(const QString &errorString) { m_errorString = errorString; }

    bool isEmpty() const { return m_requestId == -1; }
    bool isRequestCompleted() const { return m_isCompleted; }
    bool IsReusable() const { return m_requestType == NotificationRequest; }
    ERequestType getRequestType() const { return m_requestType; }
    void setRequestType(ERequestType requestType) { m_requestType = requestType; }
    int getRequestId() const { return m_requestId; }
    void setRequestId(int requestId) { m_requestId = requestId; }

    QString computerId() const { return m_computerId; }
    QDateTime fromDate() const { return m_fromDate; }
    QDateTime toDate() const { return m_toDate; }
    QDateTime lastEventDate() const { return m_lastEventDate; }
    int offset() const { return m_offset; }
    int limit() const { return m_limit; }
    // The last answer filled its page: the period may hold more.
    bool pageIsFull() const { return m_events.size() >= m_limit; }
    int retryCounter() const { return m_retryCounter; }

    void CopyToVariantList(QVariantList &events) const;

    // What goes on the wire.
    QString path() const;
    QVariantMap queryItems() const;
    QByteArray body() const;

private:
    QString m_computerId;
    QDateTime m_fromDate;
    QDateTime m_toDate;
    QDateTime m_lastEventDate;
    QVariantList m_categories;
    QString m_searchString;
    int m_offset = 0;
    int m_limit = 50;
    ERequestType m_requestType = AppendRequest;
    int m_requestId = -1;
    int m_retryCounter = 0;
    bool m_isCompleted = false;
    EventList m_events;
    QString m_errorString;

    static const int m_constRetryCounterLimit = 5;
};

} // namespace Journal

#endif // JOURNALREQUEST_H
