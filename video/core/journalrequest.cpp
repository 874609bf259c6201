/*
 * Holds one journal query with its period, filters, page and last answer, and posts it to the
 * server. pull sends the page at the current offset; the answer is put in with setResult and taken
 * out with getResult, and it is the taking that marks the query completed. setResult also moves
 * m_lastEventDate, from which pullNextPeriod starts the following period.
 */
#include "journalrequest.h"

#include "vorlanapi.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Journal {

ComputerRequest::ComputerRequest()
    : ComputerRequest(AppendRequest)
{
}

ComputerRequest::ComputerRequest(ERequestType requestType)
    : m_fromDate(QDateTime::currentDateTime().addYears(-1))
    , m_toDate(QDateTime::currentDateTime())
    , m_requestType(requestType)
{
    // Until an event arrives, the next period starts where this one did.
    m_lastEventDate = m_fromDate;
}

ComputerRequest::ComputerRequest(const QString &computerId, const QDateTime &from, const QDateTime &to,
                                 const QString &searchString, const QVariantList &categories)
    : m_computerId(computerId)
    , m_fromDate(from)
    , m_toDate(to)
    , m_lastEventDate(from)
    , m_categories(categories)
    , m_searchString(searchString)
{
}

// Offset, task id and events are left out, so a query equals itself at any page.
bool ComputerRequest::operator==(const ComputerRequest &b) const
{
    return m_computerId == b.m_computerId && m_fromDate == b.m_fromDate && m_toDate == b.m_toDate
        && m_categories == b.m_categories && m_searchString == b.m_searchString
        && m_requestType == b.m_requestType;
}

QString ComputerRequest::path() const
{
    return vorlan::Api::requestPath(QStringLiteral("/%1/journal"), {m_computerId});
}

QVariantMap ComputerRequest::queryItems() const
{
    QVariantMap items;
    // An invalid date leaves its bound out of the query instead of sending an empty one.
    if (m_fromDate.isValid())
        items.insert(QStringLiteral("from"), m_fromDate.toString(Qt::ISODateWithMs));
    if (m_toDate.isValid())
        items.insert(QStringLiteral("to"), m_toDate.toString(Qt::ISODateWithMs));
    items.insert(QStringLiteral("limit"), m_limit);
    items.insert(QStringLiteral("offset"), m_offset);
    items.insert(QStringLiteral("orderby"), QStringLiteral("Date"));
    return items;
}

QByteArray ComputerRequest::body() const
{
    QJsonObject object;
    if (!m_categories.isEmpty())
        object.insert(QStringLiteral("Categories"), QJsonArray::fromVariantList(m_categories));
    object.insert(QStringLiteral("Direction"), QStringLiteral("1"));
    object.insert(QStringLiteral("EventSubjectTypes"), QJsonValue::Null);
    if (!m_searchString.isEmpty())
        object.insert(QStringLiteral("SearchString"), m_searchString);
    object.insert(QStringLiteral("SortColumn"), QStringLiteral("0"));
    object.insert(QStringLiteral("Types"), QJsonValue::Null);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void ComputerRequest::pull(int serverId)
{
    // Reset before the id check, so an unsent query does not keep the state of the one before. The
    // old events stay until setResult replaces them.
    m_isCompleted = false;
    m_retryCounter = 0;
    m_errorString.clear();
    if (m_computerId.isEmpty()) {
        // The server would read the path as another resource.
        qWarning() << "journal query without a computer id not sent";
        m_requestId = -1;
        return;
    }
    QVariantMap headers;
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    vorlan::Api *api = vorlan::Api::instance();
    m_requestId = api->postSession(serverId, path(), queryItems(), headers, core::Api::Both, body(), true);
    // Polling goes on in the background: a request the operator made goes
    // before the rest of a polling round.
    if (m_requestType == NotificationRequest)
        api->setBackground(m_requestId);
}

void ComputerRequest::pullNextPeriod(int serverId)
{
    m_fromDate = m_lastEventDate;
    m_toDate = QDateTime::currentDateTime();
    // A new period has its own pages, so it must start from the first one.
    m_offset = 0;
    pull(serverId);
}

void ComputerRequest::IncOffset()
{
    m_offset += m_limit;
}

// Changes the count, so it should be asked once per tick. With a limit of 3, the fourth unanswered
// tick is the first to return true; pull and getResult set the count back to 0.
bool ComputerRequest::isExpired()
{
    if (!m_isCompleted)
        ++m_retryCounter;
    return m_retryCounter > m_constRetryCounterLimit;
}

void ComputerRequest::setResult(const EventList &events)
{
    for (const Event &event : events) {
        // Compared as instants: the server may write its times in another
        // offset than the client's zone.
        if (!event.time.isValid())
            continue;
        // An event at 12:00:00.000 moves the mark to 12:00:00.002, so the next period starts just
        // past it and does not bring it again. m_fromDate stays as it is, so the remaining pages
        // of this period keep their bounds.
        if (!m_lastEventDate.isValid() || event.time > m_lastEventDate)
            m_lastEventDate = event.time.addMSecs(2);
    }
    m_events = events;
}

EventList ComputerRequest::getResult()
{
    // Called before the answer is in, this would return the events of the page before and still
    // mark the query completed.
    m_isCompleted = true;
    m_retryCounter = 0;
    return m_events;
}

void ComputerRequest::CopyToVariantList(QVariantList &events) const
{
    // Adds to what the list already holds, so several pages can be gathered in one list.
    for (const Event &event : m_events)
        events.append(event.toVariantMap());
}

} // namespace Journal
