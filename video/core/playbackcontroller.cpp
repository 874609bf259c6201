#include "playbackcontroller.h"

#include "playbackreply.h"
#include "vorlanapi.h"

#include "core/common/configuration.h"
#include "core/common/logtext.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

const char *const DebugModeKey = "Common.DebugMode";
const char *const LastPlayerPosKey = "View.LastPlayer.Pos";
const int BitmapPixelWidth = 3000;

QVariantMap rangeQuery(const QDateTime &from, const QDateTime &to)
{
    QVariantMap query;
    query.insert(QStringLiteral("from"), from.toString(Qt::ISODateWithMs));
    query.insert(QStringLiteral("to"), to.toString(Qt::ISODateWithMs));
    return query;
}

QDateTime asLocalClock(const QDateTime &time)
{
    if (!time.isValid())
        return time;
    return QDateTime(time.date(), time.time(), Qt::LocalTime);
}

} // namespace

PlaybackController::PlaybackControllerRequest::PlaybackControllerRequest(PlaybackControllerRequestType type,
                                                                         const QString &computerId,
                                                                         const QString &recordId, int requestId)
    : m_type(type)
    , m_computerId(computerId)
    , m_recordId(recordId)
    , m_requestId(requestId)
{
}

PlaybackController::PlaybackControllerRequest::PlaybackControllerRequest(PlaybackControllerRequestType type,
                                                                         const QString &computerId, int requestId)
    : m_type(type)
    , m_computerId(computerId)
    , m_requestId(requestId)
{
}

PlaybackController::PlaybackControllerRequest::PlaybackControllerRequest(PlaybackControllerRequestType type,
                                                                         int requestId)
    : m_type(type)
    , m_requestId(requestId)
{
}

PlaybackController::PlaybackController(int serverId)
    : AbstractController(serverId, nullptr)
{
    connect(vorlan::Api::instance(), &vorlan::Api::finished, this, &PlaybackController::slotApiFinished);
    Configuration *config = Configuration::instance();
    config->createStringParam(QLatin1String(DebugModeKey), QStringLiteral("false"), tr("App debug mode"), QString(),
                              true);
    config->createStringParam(QLatin1String(LastPlayerPosKey),
                              QDateTime::currentDateTime().toString(Qt::ISODateWithMs), tr("Player start date"),
                              tr("(extended ISO)"), false);
}

PlaybackController::~PlaybackController() = default;

void PlaybackController::init()
{
    // A pool belongs to the session that made it, and this is a new one: a
    // server that dropped the old session dropped its pool with it, and one
    // that kept it is told to drop it now. The player makes a new pool.
    if (!m_poolId.isEmpty()) {
        desproyReplayPool();
        m_poolId.clear();
    }
    sendInited(true);
}

void PlaybackController::clear()
{
    m_requestList.clear();
    m_bitmapSources.clear();
    m_poolId.clear();
    m_sourcesToGetDays.clear();
    m_computerIdToGetDays.clear();
    m_recordsCompMap.clear();
    m_recordsMap.clear();
    m_pullFragmentsList.clear();
    m_fromGetRecordsFrom = QDateTime();
    m_fromGetRecordsTo = QDateTime();
}

bool PlaybackController::track(const PlaybackControllerRequest &request)
{
    if (request.getRequestId() == -1) {
        qWarning() << "archive request of server" << serverId() << "refused: the server is not active";
        m_errorString = tr("The server is not connected.");
        return false;
    }
    m_requestList.append(request);
    return true;
}

void PlaybackController::reportRefusal(std::function<void()> report)
{
    QTimer::singleShot(0, this, std::move(report));
}

QString PlaybackController::noPoolText(const QByteArray &body)
{
    if (PlaybackReply::isErrorReply(body))
        return vorlan::Api::failureText(QString(), body);
    return tr("The server named no replay pool.");
}

QString PlaybackController::debugMode() const
{
    return Configuration::instance()->getParam(QLatin1String(DebugModeKey))->valueAsVariant().toString();
}

// ---- records ----

void PlaybackController::pullRecords(const QString &computerId)
{
    const QString path = vorlan::Api::requestPath(QStringLiteral("%1/records"), {computerId});
    const int id = vorlan::Api::instance()->getSession(serverId(), path, QVariant(), core::Api::CacheNo,
                                                       QVariantMap(), true);
    if (!track(PlaybackControllerRequest(GetRecordsRequest, computerId, id)))
        reportRefusal([this, computerId] { finishRecords(computerId, false); });
}

void PlaybackController::finishRecords(const QString &computerId, bool ok)
{
    emit recordsPulled(computerId, ok);
    if (debugMode() == QLatin1String("true"))
        emit recordsPulled(computerId, true);
}

void PlaybackController::handleRecords(const PlaybackControllerRequest &request, bool ok, const QVariant &result)
{
    if (ok) {
        const QVariantList list = result.toList();
        qDebug().noquote() << "records of computer" << LogText::preview(request.getComputerId()) << ":" << list.size();
        PlaybackRecordList computerRecords;
        for (const QVariant &element : list) {
            PlaybackRecordPtr record = PlaybackReply::record(element.toMap());
            PlaybackRecordPtr known = m_recordsMap.value(record->id());
            if (known) {
                // A known record stays as it is, and stays listed for its computer.
                if (!computerRecords.contains(known))
                    computerRecords.append(known);
                continue;
            }
            m_recordsMap.insert(record->id(), record);
            computerRecords.append(record);
        }
        m_recordsCompMap.insert(request.getComputerId(), computerRecords);
    }
    finishRecords(request.getComputerId(), ok);
}

PlaybackRecordList PlaybackController::records(Devices devices, const QString &computerId) const
{
    Q_UNUSED(computerId)
    PlaybackRecordList list;
    for (const PlaybackRecordPtr &record : m_recordsMap) {
        if (devices == 0 || record->type() == devices)
            list.append(record);
    }
    return list;
}

PlaybackRecordPtr PlaybackController::record(const QString &id) const
{
    return m_recordsMap.value(id);
}

PlaybackRecordPtr PlaybackController::recordBySource(const QString &sourceId) const
{
    for (const PlaybackRecordPtr &record : m_recordsMap) {
        if (record->source() == sourceId)
            return record;
    }
    return PlaybackRecordPtr();
}

void PlaybackController::getFragments(const QString &recordId)
{
    Q_UNUSED(recordId)
}

// ---- recording data ----

void PlaybackController::pullFragments(const QString &computerId, const QDateTime &from, const QDateTime &to)
{
    removeRequestByType(PullFragmentRequest);
    m_pullFragmentsList.clear();
    const PlaybackRecordList computerRecords = m_recordsCompMap.value(computerId);
    QStringList recordIds;
    for (const PlaybackRecordPtr &record : computerRecords) {
        m_pullFragmentsList.append(FragmentsPullData{computerId, record->id(), from, to});
        recordIds << record->id();
    }
    // Only this computer's pictures belong to the range that is left; those
    // of the other computers stay until their own data is pulled again.
    removeLines(recordIds);
    if (m_pullFragmentsList.isEmpty()) {
        emit fragmentsPulled(true);
        return;
    }
    pullFragmentsPrivateImage();
}

bool PlaybackController::isPullingFragments() const
{
    for (const PlaybackControllerRequest &request : m_requestList) {
        if (request.getType() == PullFragmentRequest || request.getType() == PullFragmentImgRequest)
            return true;
    }
    return false;
}

void PlaybackController::pullFragmentsPrivateImage()
{
    const FragmentsPullData &first = m_pullFragmentsList.first();
    QJsonArray sources;
    QStringList recordIds;
    for (const FragmentsPullData &entry : qAsConst(m_pullFragmentsList)) {
        QJsonObject source;
        source.insert(QStringLiteral("ComputerId"), entry.computerId);
        source.insert(QStringLiteral("SourceId"), entry.recordId);
        sources.append(source);
        recordIds.append(entry.recordId);
    }
    QJsonObject body;
    body.insert(QStringLiteral("PixelWidth"), BitmapPixelWidth);
    body.insert(QStringLiteral("Sources"), sources);
    QVariantMap headers;
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    const QString path =
        vorlan::Api::requestPath(QStringLiteral("%1/%2/fragments"), {first.computerId, first.recordId});
    const int id = vorlan::Api::instance()->postSession(serverId(), path, rangeQuery(first.from, first.to), headers,
                                                        core::Api::Both, QJsonDocument(body).toJson(), true);
    vorlan::Api::instance()->setReplyLimit(id, vorlan::Api::bitmapReplyLimit(sources.size(), BitmapPixelWidth));
    if (!track(PlaybackControllerRequest(PullFragmentImgRequest, first.computerId, first.recordId, id))) {
        // Goes on at once, like a failed bitmap reply: each list is then
        // refused in turn and the pull ends as a failure.
        forgetRecordingData(recordIds);
        m_fallbackGotList = false;
        processPullFragments();
        return;
    }
    m_bitmapSources.insert(id, recordIds);
}

void PlaybackController::forgetRecordingData(const QStringList &recordIds)
{
    for (const QString &recordId : recordIds) {
        const PlaybackRecordPtr record = m_recordsMap.value(recordId);
        if (!record)
            continue;
        record->m_fragmentsImg.clear();
        record->m_fragments.clear();
    }
}

void PlaybackController::handleBitmaps(const PlaybackControllerRequest &request, bool ok, const QVariant &result)
{
    const QStringList asked = m_bitmapSources.take(request.getRequestId());
    if (!ok) {
        // The fragment lists come one by one instead; until then nothing of
        // the previous range may pass for this one.
        forgetRecordingData(asked);
        m_fallbackGotList = false;
        processPullFragments();
        return;
    }
    const QVariantList list = result.toList();
    QStringList named;
    QStringList unreadable;
    for (const QVariant &element : list) {
        const QVariantMap map = element.toMap();
        const QString recordId = map.value(QStringLiteral("SourceId")).toString();
        const PlaybackRecordPtr record = m_recordsMap.value(recordId);
        if (!record)
            continue;
        bool readable = true;
        record->m_fragmentsImg = PlaybackReply::bitmap(map.value(QStringLiteral("Base64BitMap")).toString(), &readable);
        record->m_fragments.clear();
        (readable ? named : unreadable).append(recordId);
    }
    QStringList missing;
    for (const QString &recordId : asked) {
        if (!named.contains(recordId))
            missing.append(recordId);
    }
    forgetRecordingData(missing);
    if (!unreadable.isEmpty()) {
        // An empty strip would read as no recordings: the fragment lists of
        // those records are asked for instead, as after a failed bitmap
        // request, while the others keep their bitmaps.
        qWarning().noquote() << "recording bitmaps of server" << serverId() << "that are not Base64 text:"
                             << LogText::preview(unreadable.join(QLatin1Char(' ')))
                             << "- their fragment lists are asked for instead";
        QList<FragmentsPullData> lists;
        for (const FragmentsPullData &entry : qAsConst(m_pullFragmentsList)) {
            if (unreadable.contains(entry.recordId))
                lists.append(entry);
        }
        m_pullFragmentsList = lists;
        m_fallbackGotList = !named.isEmpty();
        processPullFragments();
        return;
    }
    emit fragmentsPulled(true);
}

void PlaybackController::processPullFragments()
{
    if (m_pullFragmentsList.isEmpty()) {
        emit fragmentsPulled(m_fallbackGotList);
        return;
    }
    m_currentPullFragmentData = m_pullFragmentsList.takeFirst();
    pullFragmentsPrivate(m_currentPullFragmentData.computerId, m_currentPullFragmentData.recordId,
                         m_currentPullFragmentData.from, m_currentPullFragmentData.to);
}

void PlaybackController::pullFragmentsPrivate(const QString &computerId, const QString &recordId,
                                              const QDateTime &from, const QDateTime &to)
{
    const QString path = vorlan::Api::requestPath(QStringLiteral("%1/%2/fragments"), {computerId, recordId});
    const int id = vorlan::Api::instance()->getSession(serverId(), path, rangeQuery(from, to), core::Api::CacheNo,
                                                       QVariantMap(), true);
    if (!track(PlaybackControllerRequest(PullFragmentRequest, computerId, recordId, id)))
        handleFragments(false, QVariant(), QStringLiteral("not sent, the server is not active"));
}

void PlaybackController::handleFragments(bool ok, const QVariant &result, const QString &error)
{
    const QString recordId = m_currentPullFragmentData.recordId;
    if (ok) {
        m_fallbackGotList = true;
        const PlaybackRecordPtr record = m_recordsMap.value(recordId);
        if (record) {
            record->m_fragments = PlaybackReply::fragments(result);
            emit fragmentsPulled(recordId);
        }
    } else {
        qWarning().noquote() << "fragment list of record" << LogText::preview(recordId) << "failed:"
                             << LogText::preview(error);
        emit fragmentsPulled(false);
    }
    processPullFragments();
}

// ---- recording days ----

void PlaybackController::pullRecordsOnDays(const QStringList &sources, const QDateTime &from, const QDateTime &to)
{
    m_sourcesToGetDays = sources;
    m_fromGetRecordsFrom = from;
    m_fromGetRecordsTo = to;
    m_recordsOnDays.clear();
    processPullRecordsInDays();
}

void PlaybackController::processPullRecordsInDays()
{
    if (m_sourcesToGetDays.isEmpty()) {
        emit recordsOnDaysPulled();
        return;
    }
    pullRecordsOnDaysPrivate(m_sourcesToGetDays.takeFirst(), m_fromGetRecordsFrom, m_fromGetRecordsTo);
}

void PlaybackController::pullRecordsOnDaysPrivate(const QString &recordId, const QDateTime &from,
                                                  const QDateTime &to)
{
    const PlaybackRecordPtr record = m_recordsMap.value(recordId);
    if (!record) {
        processPullRecordsInDays();
        return;
    }
    // The server reads the range as clock readings of its own.
    const QString path =
        vorlan::Api::requestPath(QStringLiteral("/%1/%2/RecordingsOnDays"), {record->computer(), recordId});
    const int id = vorlan::Api::instance()->getSession(serverId(), path,
                                                       rangeQuery(asLocalClock(from), asLocalClock(to)),
                                                       core::Api::CacheNo, QVariantMap(), true);
    if (!track(PlaybackControllerRequest(GetRecordsOnDaysRequest, record->computer(), recordId, id)))
        processPullRecordsInDays();
}

void PlaybackController::handleDays(const QVariant &result)
{
    qDebug() << "recording days of server" << serverId() << ":" << result.toList().size();
    PlaybackReply::addDays(result, &m_recordsOnDays);
    processPullRecordsInDays();
}

bool PlaybackController::containsRecords(const QDateTime &date) const
{
    return m_recordsOnDays.contains(date.date());
}

// ---- pictures ----

void PlaybackController::setLine(const QString &recordId, const QImage &picture, const QDateTime &from,
                                 const QDateTime &to)
{
    {
        std::lock_guard<std::mutex> locker(m_linesMutex);
        m_lines.insert(recordId, Line{picture, from, to});
    }
    emit lineChanged(recordId);
}

void PlaybackController::removeLines(const QStringList &recordIds)
{
    std::lock_guard<std::mutex> locker(m_linesMutex);
    for (const QString &recordId : recordIds)
        m_lines.remove(recordId);
}

void PlaybackController::clearLines()
{
    QMap<QString, Line> dropped;
    std::lock_guard<std::mutex> locker(m_linesMutex);
    m_lines.swap(dropped);
}

QImage PlaybackController::line(const QString &recordId) const
{
    return windowedLine(recordId).picture;
}

PlaybackController::Line PlaybackController::windowedLine(const QString &recordId) const
{
    std::lock_guard<std::mutex> locker(m_linesMutex);
    return m_lines.value(recordId);
}

void PlaybackController::removeRequestByType(PlaybackControllerRequestType type)
{
    for (int i = m_requestList.size() - 1; i >= 0; --i) {
        if (m_requestList.at(i).getType() == type) {
            m_bitmapSources.remove(m_requestList.at(i).getRequestId());
            m_requestList.removeAt(i);
        }
    }
}

// ---- replay pool ----

QString PlaybackController::chopQuotes(const QString &source)
{
    return PlaybackReply::chopQuotes(source);
}

QString PlaybackController::speedText(double speed)
{
    return QString::number(speed, 'g', 6);
}

void PlaybackController::resetPoolId()
{
    m_poolId.clear();
}

QString PlaybackController::poolPath(const QString &pattern) const
{
    return vorlan::Api::requestPath(pattern, {m_poolId});
}

void PlaybackController::createReplayPool()
{
    const QString stored =
        Configuration::instance()->getParam(QLatin1String(LastPlayerPosKey))->valueAsVariant().toString();
    QVariantMap query;
    query.insert(QStringLiteral("time"), QDateTime::fromString(stored, Qt::ISODate).toString(Qt::ISODateWithMs));
    const int id = vorlan::Api::instance()->postSession(serverId(), QStringLiteral("replay"), query, QVariantMap(),
                                                        core::Api::AsParams, QVariant(), false);
    vorlan::Api::instance()->setReplyLimit(id, vorlan::Api::rawReplyLimit);
    if (!track(PlaybackControllerRequest(CreatePoolRequest, id)))
        reportRefusal([this] { emit replayPoolCreated(!m_poolId.isEmpty()); });
}

void PlaybackController::desproyReplayPool()
{
    const int id = vorlan::Api::instance()->delSession(serverId(), poolPath(QStringLiteral("replay/%1")),
                                                       QVariantMap(), false);
    vorlan::Api::instance()->setReplyLimit(id, vorlan::Api::rawReplyLimit);
    // The request names the pool it deletes: a newer one may be held when
    // the answer comes.
    if (!track(PlaybackControllerRequest(DestroyPoolRequest, QString(), m_poolId, id)))
        reportRefusal([this] { emit replayPoolDestroyed(false); });
}

void PlaybackController::setReplayTime(const QDateTime &time)
{
    QVariantMap query;
    query.insert(QStringLiteral("time"), time.toString(Qt::ISODateWithMs));
    const int id = vorlan::Api::instance()->putSession(serverId(), poolPath(QStringLiteral("/replay/%1/time")),
                                                       query, QVariantMap(), true, core::Api::PercentEncoding);
    track(PlaybackControllerRequest(SetReplayTimeRequest, id));
}

void PlaybackController::setReplaySpeed(double speed)
{
    QVariantMap query;
    query.insert(QStringLiteral("speed"), speedText(speed));
    const int id = vorlan::Api::instance()->putSession(serverId(), poolPath(QStringLiteral("/replay/%1/speed")),
                                                       query, QVariantMap(), true, core::Api::NoEncoding);
    track(PlaybackControllerRequest(SetReplaySpeedRequest, id));
}

int PlaybackController::sendFrameRequest(const QString &request)
{
    if (m_poolId.isEmpty())
        return -1;
    const int id = vorlan::Api::instance()->postSession(
        serverId(), poolPath(QStringLiteral("/replay/%1/move/") + request), QVariant(), QVariantMap(),
        core::Api::AsParams, QVariant(), true);
    if (id != -1)
        m_frameSteps.insert(id);
    return id;
}

void PlaybackController::next()
{
    sendFrameRequest(QStringLiteral("NextFrame"));
}

void PlaybackController::prev()
{
    sendFrameRequest(QStringLiteral("PreviousFrame"));
}

bool PlaybackController::sendFragmentLookup(PlaybackControllerRequestType type, const QString &direction)
{
    const int id = vorlan::Api::instance()->postSession(
        serverId(), poolPath(QStringLiteral("/replay/%1/getfragmenttime/") + direction), QVariant(),
        QVariantMap(), core::Api::AsParams, QVariant(), false);
    vorlan::Api::instance()->setReplyLimit(id, vorlan::Api::rawReplyLimit);
    return track(PlaybackControllerRequest(type, id));
}

bool PlaybackController::nextFragment()
{
    if (!m_fragmentsAvailable)
        return false;
    return sendFragmentLookup(RequestNextFragment, QStringLiteral("ClosestNext"));
}

bool PlaybackController::prevFragment()
{
    if (!m_fragmentsAvailable)
        return false;
    return sendFragmentLookup(RequestPrevFragment, QStringLiteral("ClosestPrevious"));
}

void PlaybackController::checkFragmentsAvailable()
{
    if (!sendFragmentLookup(CheckFragmentsAvailable, QStringLiteral("ClosestNext"))) {
        reportRefusal([this] {
            m_fragmentsAvailable = false;
            emit fragmentsAvailable(false);
        });
    }
}

void PlaybackController::getReplayTime()
{
    qDebug() << "getReplayTime" << serverId();
    const int id = vorlan::Api::instance()->getSession(serverId(), poolPath(QStringLiteral("/replay/%1/time")),
                                                       QVariant(), core::Api::CacheNo, QVariantMap(), false);
    vorlan::Api::instance()->setReplyLimit(id, vorlan::Api::rawReplyLimit);
    if (!track(PlaybackControllerRequest(GetReplayTimeRequest, id)))
        reportRefusal([this] { emit replayTimeGot(); });
}

void PlaybackController::handleReplay(const PlaybackControllerRequest &request, bool ok, const QVariant &result)
{
    QString text;
    const bool gotText = ok && PlaybackReply::rawText(result, &text);
    switch (request.getType()) {
    case CreatePoolRequest:
        if (gotText)
            m_poolId = text;
        else if (ok)
            m_errorString = noPoolText(result.toByteArray());
        emit replayPoolCreated(!m_poolId.isEmpty());
        break;
    case DestroyPoolRequest: {
        // A 200 that reports an error leaves the pool alive on the server.
        const bool destroyed = ok && PlaybackReply::deletionConfirmed(result.toByteArray());
        if (destroyed && request.getRecordId() == m_poolId)
            m_poolId.clear();
        emit replayPoolDestroyed(destroyed);
        break;
    }
    case RequestNextFragment:
        emit nextFragmentRecv(gotText, text);
        break;
    case RequestPrevFragment:
        emit prevFragmentRecv(gotText, text);
        break;
    case CheckFragmentsAvailable:
        // The outcome counts, not the text: a server may answer 200 with
        // nothing when no fragment follows the pool's time.
        m_fragmentsAvailable = ok && PlaybackReply::lookupAnswered(result.toByteArray());
        emit fragmentsAvailable(m_fragmentsAvailable);
        break;
    case GetReplayTimeRequest:
        if (gotText)
            m_replayTime = QDateTime::fromString(text, Qt::ISODate);
        emit replayTimeGot();
        break;
    default:
        break;
    }
}

// ---- replies ----

void PlaybackController::slotApiFinished(int requestId, bool ok)
{
    vorlan::Api *api = vorlan::Api::instance();
    if (m_frameSteps.remove(requestId)) {
        api->discardResult(requestId);
        return;
    }
    int index = -1;
    for (int i = 0; i < m_requestList.size(); ++i) {
        if (m_requestList.at(i).getRequestId() == requestId) {
            index = i;
            break;
        }
    }
    if (index == -1)
        return;
    const PlaybackControllerRequest request = m_requestList.takeAt(index);
    // Everything the facade kept for the id is taken here, used or not.
    const QVariant result = api->getResult(requestId);
    const QString error = api->errorString(requestId);
    const QByteArray rawError = api->rawError(requestId);
    if (!ok) {
        m_errorString = vorlan::Api::failureText(error, rawError);
        if (m_errorString.isEmpty())
            m_errorString = tr("The server did not answer.");
        if (request.getType() == DestroyPoolRequest && request.getRecordId() != m_poolId)
            qDebug().noquote() << "replay pool" << LogText::preview(request.getRecordId())
                               << "of an earlier session of server" << serverId() << "is gone";
        else
            qWarning().noquote() << "archive request" << request.getType() << "of server" << serverId()
                                 << "failed:" << LogText::preview(error) << LogText::preview(rawError);
    }

    switch (request.getType()) {
    case GetRecordsRequest:
        handleRecords(request, ok, result);
        break;
    case PullFragmentImgRequest:
        handleBitmaps(request, ok, result);
        break;
    case PullFragmentRequest:
        handleFragments(ok, result, error.isEmpty() ? QString::fromUtf8(rawError) : error);
        break;
    case GetRecordsOnDaysRequest:
        // A failed request counts as a record without days.
        handleDays(ok ? result : QVariant());
        break;
    case SetReplayTimeRequest:
    case SetReplaySpeedRequest:
    case GetFragmentsRequest:
    case CloseChannelRequest:
        break;
    default:
        handleReplay(request, ok, result);
        break;
    }
}
