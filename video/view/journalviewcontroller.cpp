#include "journalviewcontroller.h"

#include "video/core/devicecontroller.h"
#include "video/core/journalcontroller.h"
#include "video/core/videoapplication.h"

#include "core/common/configuration.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

const char *const JournalViewController::warningCategoriesKey = "Journal.Warning.Categories";
const char *const JournalViewController::keyId = "id";
const char *const JournalViewController::keyName = "name";
const char *const JournalViewController::keyServerId = "serverId";
const char *const JournalViewController::keyComputerId = "computerId";
const char *const JournalViewController::keyEventKey = "key";

JournalViewController::JournalViewController(QObject *parent)
    : QObject(parent)
{
    VideoApplication *app = VideoApplication::instance();
    connect(app, &VideoApplication::serverOpenned, this, &JournalViewController::slotServerOpenned);
    connect(app, &VideoApplication::serverClosed, this, &JournalViewController::slotServerClosed);
    connect(app, &VideoApplication::serverError, this, &JournalViewController::slotServerError);
    connect(app, &VideoApplication::serverAdded, this, &JournalViewController::slotServerAdded);
    const MediaServerList servers = app->servers();
    for (const MediaServerPtr &server : servers)
        connectServer(server);

    connect(&m_timer, &QTimer::timeout, this, &JournalViewController::slotTimeout);
    m_timer.setInterval(pollIntervalMs);

    Configuration::instance()->createParam(ConfigParam::ByteArray, QLatin1String(warningCategoriesKey),
                                           QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented),
                                           tr("Warning event types"), QString(), false);
}

void JournalViewController::connectServer(const MediaServerPtr &server)
{
    Journal::JournalController *journal = server->journalController();
    connect(journal, &Journal::JournalController::pulled, this, &JournalViewController::slotJournalPulled,
            Qt::UniqueConnection);
    connect(journal, &Journal::JournalController::pullAppended, this,
            &JournalViewController::slotJournalPullAppended, Qt::UniqueConnection);
}

Journal::JournalController *JournalViewController::usableJournal(int serverId) const
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    if (!server || server->state() != MediaServer::Active)
        return nullptr;
    return server->journalController();
}

void JournalViewController::start()
{
    m_timer.start();
}

void JournalViewController::stop()
{
    m_timer.stop();
}

void JournalViewController::forgetOtherHistory(int serverId)
{
    // The answer still on its way from the server asked before would put
    // its events under the history asked for now.
    const MediaServerPtr previous = VideoApplication::instance()->server(m_serverId);
    if (previous && m_serverId != serverId)
        previous->journalController()->restartHistory();
}

void JournalViewController::pull(int serverId, QString computerId)
{
    forgetOtherHistory(serverId);
    Journal::JournalController *journal = usableJournal(serverId);
    if (!journal) {
        historySent(nullptr);
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    journal->pull(computerId, now.addMonths(-1), now);
    historySent(journal);
    m_serverId = serverId;
    m_selectedServerId = serverId;
    m_selectedComputerId = computerId;
    if (!journal->isAnyNotificationRequest())
        pullNotification(serverId);
}

void JournalViewController::pullFilters(int serverId, QString computerId, QString dateFrom, QString dateTo,
                                        QString contains, QVariantList filters)
{
    forgetOtherHistory(serverId);
    Journal::JournalController *journal = usableJournal(serverId);
    if (!journal) {
        historySent(nullptr);
        return;
    }
    // An unreadable start goes out as none; an unreadable end means now.
    const QDateTime from = QDateTime::fromString(dateFrom, Qt::ISODate);
    QDateTime to = QDateTime::fromString(dateTo, Qt::ISODate);
    if (!to.isValid())
        to = QDateTime::currentDateTime();
    journal->pull(computerId, from, to, contains, filters);
    historySent(journal);
    m_serverId = serverId;
}

void JournalViewController::restartHistory(int serverId)
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    if (server)
        server->journalController()->restartHistory();
}

void JournalViewController::pullDown()
{
    Journal::JournalController *journal = m_serverId == -1 ? nullptr : usableJournal(m_serverId);
    if (journal)
        journal->continuePull();
    historySent(journal);
}

bool JournalViewController::pullAgain()
{
    Journal::JournalController *journal = m_serverId == -1 || !m_historySent ? nullptr : usableJournal(m_serverId);
    return journal && journal->repeatPull();
}

bool JournalViewController::historySent(Journal::JournalController *journal)
{
    m_historySent = journal && !journal->getFirstRequest(Journal::AppendRequest).isEmpty();
    if (m_historySent)
        return true;
    emit historyAnswered(false, 0, journal ? tr("The journal request could not be sent to the server.")
                                           : tr("The server is not open."));
    return false;
}

void JournalViewController::pullNotification(int serverId)
{
    Journal::JournalController *journal = usableJournal(serverId);
    if (!journal)
        return;
    QList<QString> computers;
    const DeviceList devices = VideoApplication::instance()->server(serverId)->deviceController()->devices(
            DeviceTypeComputer);
    for (const DevicePtr &device : devices)
        computers.append(device->id());
    journal->pullNotifications(computers);
}

QVariantList JournalViewController::historyEvents()
{
    return take(m_events);
}

QVariantList JournalViewController::newEvents()
{
    return take(m_newEvents);
}

QVariantList JournalViewController::newNotifications()
{
    return take(m_notifications);
}

QVariantList JournalViewController::caterogies(int serverId)
{
    QVariantList list;
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    if (!server)
        return list;
    const Journal::EventCatList categories = server->journalController()->eventCategoriesList();
    for (const Journal::EventCategory &category : categories)
        list.append(QVariantMap{{QLatin1String(keyId), category.id}, {QLatin1String(keyName), category.name}});
    return list;
}

void JournalViewController::reset()
{
}

void JournalViewController::slotTimeout()
{
    continuePullNotifications();
}

void JournalViewController::continuePullNotifications()
{
    const MediaServerList servers = VideoApplication::instance()->activeServers();
    for (const MediaServerPtr &server : servers)
        server->journalController()->continuePullNotifications();
}

Journal::ComputerRequest &JournalViewController::getRequest(Journal::JournalController *controller, int requestId)
{
    if (controller && usableJournal(controller->serverId()) == controller)
        return controller->getRequest(requestId);
    m_noRequest = Journal::JournalController::m_emptyRequest;
    return m_noRequest;
}

void JournalViewController::slotJournalPulled(int taskId, bool ok)
{
    Journal::JournalController *controller = qobject_cast<Journal::JournalController *>(sender());
    // Whether this answers a history request is known from its own server
    // even when that server is no longer open.
    const Journal::ComputerRequest &asked = controller ? controller->getRequest(taskId) : m_noRequest;
    const bool history = !asked.isEmpty() && asked.getRequestType() == Journal::AppendRequest;
    Journal::ComputerRequest &request = getRequest(controller, taskId);
    const bool found = !request.isEmpty();
    QString failure = request.errorString();
    int count = 0;
    if (request.getRequestType() == Journal::NotificationRequest) {
        sortInPolling(request, controller->serverId());
    } else {
        const Journal::EventList events = request.getResult();
        // Events come only with a query found in its own controller.
        for (const Journal::Event &event : events)
            m_events.events.append(eventMap(event, controller->serverId()));
        count = events.size();
        keepNewest(m_events, false, "history");
    }
    // The handlers below may send new requests, which change the queries.
    emit pulledAppend();
    if (!history)
        return;
    if (!found) {
        ok = false;
        failure = tr("The server was closed before its journal answer was read.");
    }
    emit historyAnswered(ok, count, failure);
}

void JournalViewController::sortInPolling(Journal::ComputerRequest &request, int serverId)
{
    const QVariantList warnings = warningCategories();
    const Journal::EventList events = request.getResult();
    QStringList subjects;
    for (const Journal::Event &event : events) {
        if (!subjects.contains(event.subjectId))
            subjects.append(event.subjectId);
        const QVariantMap map = eventMap(event, serverId);
        if (warnings.contains(QVariant(event.categoryId)))
            m_notifications.events.append(map);
        if (serverId == m_selectedServerId && event.computerId == m_selectedComputerId)
            m_newEvents.events.prepend(map);
    }
    keepNewest(m_notifications, false, "notification");
    keepNewest(m_newEvents, true, "new-event");
    if (!subjects.isEmpty())
        emit journalEvents(QVariant(subjects));
    if (!m_notifications.events.isEmpty())
        emit notifyApplication();
}

QVariantMap JournalViewController::eventMap(const Journal::Event &event, int serverId)
{
    QVariantMap map = event.toVariantMap();
    map.insert(QLatin1String(keyServerId), serverId);
    map.insert(QLatin1String(keyComputerId), event.computerId);
    // A journal record carries no id of its own: it is told apart by all it
    // holds, as JSON so that no text of it can run into the next one.
    const QJsonArray key{serverId,
                         event.time.toString(Qt::ISODateWithMs),
                         event.computerId,
                         event.computer,
                         event.categoryId,
                         event.subjectId,
                         event.subject,
                         event.subjectTypeId,
                         event.subjectType,
                         event.text};
    map.insert(QLatin1String(keyEventKey), QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact)));
    return map;
}

QVariantList JournalViewController::warningCategories()
{
    const QVariant value = Configuration::instance()->getParam(QLatin1String(warningCategoriesKey))->valueAsVariant();
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray());
    return document.array().toVariantList();
}

void JournalViewController::keepNewest(EventQueue &queue, bool newestFirst, const char *name)
{
    const int excess = queue.events.size() - maxListedEvents;
    if (excess <= 0)
        return;
    if (newestFirst)
        queue.events.erase(queue.events.end() - excess, queue.events.end());
    else
        queue.events.erase(queue.events.begin(), queue.events.begin() + excess);
    if (!queue.dropping)
        qWarning() << "journal" << name << "list full: nobody takes it, older events are dropped";
    queue.dropping = true;
}

QVariantList JournalViewController::take(EventQueue &queue)
{
    queue.dropping = false;
    QVariantList events;
    events.swap(queue.events);
    return events;
}

void JournalViewController::slotJournalPullAppended(bool ok)
{
    Q_UNUSED(ok)
}

void JournalViewController::slotServerOpenned(int id)
{
    emit updated(id);
}

void JournalViewController::slotServerClosed(int id)
{
    emit updated(id);
}

void JournalViewController::slotServerError(int id)
{
    emit updated(id);
}

void JournalViewController::slotServerAdded(int id)
{
    const MediaServerPtr server = VideoApplication::instance()->server(id);
    if (server)
        connectServer(server);
}
