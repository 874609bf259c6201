/*
 * Runs one server's journal queries over the shared Api and matches each answer to its query by
 * task id. The category request, the history query and the polling queries sit together in
 * m_requestChannels; slotApiFinished finds the one an answer belongs to, and its type chooses
 * between takeCategories and takeEvents. Categories are read first, because events get their
 * category names from m_categories while they are parsed. Events are stored in their request
 * before pulled is emitted, so a receiver can fetch them with getRequest. After its first request,
 * polling advances only through continuePullNotifications; no timer runs here.
 */
#include "journalcontroller.h"

#include "vorlanapi.h"

#include "core/common/configuration.h"
#include "core/common/logtext.h"

#include <QDebug>

namespace Journal {

// Built during static initialisation, so its one-year period ends when the program was loaded, not
// when a lookup fails.
const ComputerRequest JournalController::m_emptyRequest;

JournalController::JournalController(int serverId)
    : AbstractController(serverId, nullptr)
{
    connect(vorlan::Api::instance(), &vorlan::Api::finished, this, &JournalController::slotApiFinished);
    Configuration::instance()->createNumericParam(QStringLiteral("Debug.Journal.DeviceNumber"), 0, tr("Debug"),
                                                  QString(), true);
    m_requestChannels.append(ComputerRequest(AppendRequest));
}

void JournalController::init()
{
    const int id = vorlan::Api::instance()->getSession(serverId(), QStringLiteral("journalcategory"), QVariant(),
                                                       core::Api::CacheNo, QVariantMap(), true);
    // No answer will come for a request that was not sent, so the failure is reported here and the
    // init chain is not left waiting.
    if (id == -1) {
        qWarning() << "journal categories of server" << serverId() << "not requested: the server is not active";
        sendInited(false, tr("The journal categories were not requested: the server is not connected."));
        return;
    }
    ComputerRequest request(Categories);
    request.setRequestId(id);
    m_requestChannels.append(request);
}

void JournalController::clear()
{
    // Answers still on their way find no request of their id after this and are dropped in
    // slotApiFinished.
    m_requestChannels.clear();
    m_requestChannels.append(ComputerRequest(AppendRequest));
}

int JournalController::indexOf(int requestId) const
{
    for (int i = 0; i < m_requestChannels.size(); ++i) {
        if (m_requestChannels.at(i).getRequestId() == requestId)
            return i;
    }
    return -1;
}

ComputerRequest &JournalController::notFound()
{
    // Both lookups hand out this one member, so the assignment wipes whatever the caller of an
    // earlier failed lookup wrote into it. A reference kept from that lookup sees the reset too.
    m_notFound = m_emptyRequest;
    return m_notFound;
}

ComputerRequest &JournalController::getFirstRequest(ERequestType requestType)
{
    for (ComputerRequest &request : m_requestChannels) {
        if (request.getRequestType() == requestType)
            return request;
    }
    return notFound();
}

ComputerRequest &JournalController::getRequest(int requestId)
{
    const int index = indexOf(requestId);
    return index == -1 ? notFound() : m_requestChannels[index];
}

bool JournalController::isAnyNotificationRequest() const
{
    for (const ComputerRequest &request : m_requestChannels) {
        if (request.getRequestType() == NotificationRequest)
            return !request.isEmpty();
    }
    return false;
}

// Unlike getFirstRequest, this does not fall back to the shared blank: removeRequest may have
// taken the history query away, and a change made to the blank would be lost. Prepending shifts
// the other requests, so indexes taken before the call no longer hold.
ComputerRequest &JournalController::history()
{
    for (ComputerRequest &request : m_requestChannels) {
        if (request.getRequestType() == AppendRequest)
            return request;
    }
    m_requestChannels.prepend(ComputerRequest(AppendRequest));
    return m_requestChannels.first();
}

void JournalController::pull(const QString &computerId, const QDateTime &from, const QDateTime &to,
                             const QString &searchString, const QVariantList &categories)
{
    const ComputerRequest wanted(computerId, from, to, searchString, categories);
    ComputerRequest &current = history();
    // Equality leaves out the offset, so asking the same again means the next page: with a limit
    // of 50, offset 0 becomes 50. Both dates must match exactly; a caller that passes the current
    // time as the end starts a new query each time.
    if (current == wanted)
        current.IncOffset();
    else
        current = wanted;
    current.pull(serverId());
}

void JournalController::restartHistory()
{
    // A blank query equals no real one; an answer still on its way to the
    // forgotten query finds no request of its id.
    history() = ComputerRequest(AppendRequest);
}

void JournalController::continuePull()
{
    ComputerRequest &current = history();
    // The offset moves on whether or not the page before was answered; repeatPull is the way to
    // ask for the same page again.
    current.IncOffset();
    current.pull(serverId());
}

bool JournalController::repeatPull()
{
    ComputerRequest &current = history();
    // The blank query put in by the constructor, clear and restartHistory has no computer id,
    // which is how "nothing to repeat" is recognised.
    if (current.computerId().isEmpty())
        return false;
    current.pull(serverId());
    return !current.isEmpty();
}

void JournalController::pullNotifications(const QList<QString> &computerIds)
{
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (int i = m_requestChannels.size() - 1; i >= 0; --i) {
        if (m_requestChannels.at(i).getRequestType() == NotificationRequest)
            m_requestChannels.removeAt(i);
    }
    for (const QString &computerId : computerIds) {
        if (computerId.isEmpty()) {
            qWarning() << "journal polling of server" << serverId() << "skips a computer without id";
            continue;
        }
        // Taken once and used for both the limit and the end of the period, so the period cannot
        // start after it ends.
        const QDateTime now = QDateTime::currentDateTime();
        // A first start looks from now on; a start again (the server came
        // back) goes on from where the polling had got to.
        ComputerRequest request(computerId, pollingStart(m_pollingReached.value(computerId), now), now, QString(),
                                QVariantList());
        // The type must be set before pull, which reads it to put the request in the background.
        // The request is appended after pull, so that the copy in the list carries the task id.
        request.setRequestType(NotificationRequest);
        request.pull(serverId());
        m_requestChannels.append(request);
    }
}

QDateTime JournalController::pollingStart(const QDateTime &reached, const QDateTime &now)
{
    if (!reached.isValid())
        return now;
    // With now at Friday 12:00, a polling that had got to Friday 10:00 resumes there, one that had
    // got to Tuesday resumes at Thursday 12:00, and a time ahead of now, as after the clock was
    // set back, gives now.
    return qBound(now.addSecs(-resumeLimitSecs), reached, now);
}

void JournalController::continuePullNotifications()
{
    for (ComputerRequest &request : m_requestChannels) {
        if (request.getRequestType() != NotificationRequest)
            continue;
        // isExpired counts a tick each time it is asked, and it is asked only while the request is
        // not completed. A query whose answer never comes is therefore sent again after enough
        // ticks.
        if (request.isRequestCompleted() || request.isExpired())
            pollNext(request);
    }
}

void JournalController::pollNext(ComputerRequest &request)
{
    // The server answers newest first, one page at a time: a period holding
    // more events than a page (an outage, say) is read page by page before
    // the polling moves on, else its older events would never be seen.
    const bool answered = request.isRequestCompleted() && request.errorString().isEmpty();
    // With a limit of 50 and 120 events in the period, the offsets go 0, 50, 100; the third page
    // holds 20, so the next tick opens a new period. A failed later page is asked again at its own
    // offset. A failed first page needs no repeat: it brought no events, so the next period starts
    // at the same point and only its end moves to now.
    if (answered && request.pageIsFull()) {
        request.IncOffset();
        request.pull(serverId());
    } else if (!answered && request.offset() > 0) {
        request.pull(serverId());
    } else {
        request.pullNextPeriod(serverId());
    }
}

void JournalController::removeRequest(int requestId)
{
    for (int i = m_requestChannels.size() - 1; i >= 0; --i) {
        if (m_requestChannels.at(i).getRequestId() == requestId)
            m_requestChannels.removeAt(i);
    }
}

void JournalController::slotApiFinished(int taskId, bool ok)
{
    // The Api is shared, so the answers to other controllers' tasks arrive here as well.
    const int index = indexOf(taskId);
    if (index == -1)
        return;
    vorlan::Api *api = vorlan::Api::instance();
    const QVariant result = api->getResult(taskId);
    const QString error = api->errorString(taskId);
    const QByteArray rawError = api->rawError(taskId);
    if (!ok)
        qWarning().noquote() << "journal request of server" << serverId() << "failed:" << LogText::preview(error)
                             << LogText::preview(rawError);
    if (m_requestChannels.at(index).getRequestType() == Categories)
        takeCategories(index, ok, result, ok ? QString() : failureText(error, rawError));
    else
        takeEvents(index, taskId, ok, result, ok ? QString() : failureText(error, rawError));
}

// Never returns an empty text, and pollNext depends on that: an empty error string on a completed
// request means that the page was answered.
QString JournalController::failureText(const QString &error, const QByteArray &rawError)
{
    const QString text = vorlan::Api::failureText(error, rawError);
    return text.isEmpty() ? tr("The journal request failed and the server gave no reason.") : text;
}

void JournalController::takeCategories(int index, bool ok, const QVariant &result, const QString &failure)
{
    if (ok) {
        if (result.type() != QVariant::List)
            qWarning() << "journal categories of server" << serverId() << "are not a list but" << result.typeName();
        // Cleared only on success, so a failed reply leaves the categories of the session before
        // in place.
        m_categories.clear();
        const QVariantList list = result.toList();
        for (const QVariant &element : list) {
            const EventCategory category = EventCategory::FromVariantMap(element.toMap());
            m_categories.insert(category.id, category);
        }
    }
    // Taken off before the report, which may run the rest of the opening.
    m_requestChannels.removeAt(index);
    sendInited(ok, tr("The journal categories could not be read: %1").arg(failure));
}

void JournalController::takeEvents(int index, int taskId, bool ok, const QVariant &result,
                                   const QString &errorText)
{
    EventList events;
    QString failure = errorText;
    if (ok) {
        const QVariantMap answer = result.toMap();
        // An empty "Results" is a good answer with no events, while a missing one counts as a
        // failure. Otherwise polling would take the period as seen.
        if (!answer.contains(QStringLiteral("Results"))) {
            qWarning() << "journal answer of server" << serverId() << "holds no \"Results\"";
            ok = false;
            failure = tr("The server's journal answer holds no events list.");
        }
        const QVariantList list = answer.value(QStringLiteral("Results")).toList();
        for (const QVariant &element : list)
            events.append(Event::FromVariantMap(element.toMap(), m_categories));
    }
    ComputerRequest &request = m_requestChannels[index];
    request.setResult(events);
    request.setErrorString(failure);
    // A period counts as seen once its last page was answered: after a failed
    // one the polling continues from the end of the one before.
    if (ok && request.getRequestType() == NotificationRequest && !request.pageIsFull())
        m_pollingReached.insert(request.computerId(), request.toDate());
    // Comes last because a receiver may add or remove requests, after which the reference held
    // above may no longer be valid.
    emit pulled(taskId, ok);
}

} // namespace Journal
