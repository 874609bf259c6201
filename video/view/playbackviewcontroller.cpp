#include "playbackviewcontroller.h"

#include "deviceviewcontroller.h"
#include "makefragmentsthread.h"
#include "serverorder.h"
#include "timelineupdate.h"

#include "core/common/configuration.h"
#include "core/common/stringconfigparam.h"
#include "video/core/decompresscontroller.h"
#include "video/core/device.h"
#include "video/core/devicecontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const char DebugModeKey[] = "Common.DebugMode";
const char LastPositionKey[] = "View.LastPlayer.Pos";

const double TopSpeed = 3200;
const int FreedMemoryDelayMs = 1000;
const double LowSpeed = 25;

QDateTime fromIso(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QDateTime lastPosition()
{
    const StringConfigParamPtr param =
        Configuration::instance()->getParam(QLatin1String(LastPositionKey)).dynamicCast<StringConfigParam>();
    return fromIso(param ? param->value() : QString());
}

QString lastPositionText()
{
    return Configuration::instance()->getParam(QLatin1String(LastPositionKey))->valueAsVariant().toString();
}

// glibc keeps what the archive's data and the decoders of its streams freed
// in its per-thread arenas, so a process that showed a large archive would
// stay that large. Given back off the GUI thread: trimming walks every arena.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

// The offset from UTC that replay times are given at: the local one when
// the first replay time was set, kept for the rest of the process.
int referenceOffset()
{
    static const int offset = QDateTime::currentDateTime().offsetFromUtc();
    return offset;
}

} // namespace

PlaybackViewController::PlaybackViewController()
    : QObject(nullptr)
    , m_timeline(new TimelineUpdate(m_devicesMap, this))
{
    connect(m_timeline, &TimelineUpdate::finished, this, &PlaybackViewController::fragmentsPulled);
    connect(m_timeline, &TimelineUpdate::rendererStarting, this, [this](MakeFragmentsThread *renderer) {
        connect(renderer, &QThread::finished, this, &PlaybackViewController::slotFragmentsFinished);
    });
    VideoApplication *app = VideoApplication::instance();
    connect(app, &VideoApplication::serverOpenned, this, &PlaybackViewController::slotServerOpenned);
    connect(app, &VideoApplication::serverClosed, this, &PlaybackViewController::slotServerClosed);
    connect(app, &VideoApplication::serverError, this, &PlaybackViewController::slotServerError);
    connect(app, &VideoApplication::serverAdded, this, &PlaybackViewController::slotServerAdded);
    for (const MediaServerPtr &server : app->servers())
        connectServer(server->id());
    Configuration *config = Configuration::instance();
    config->createStringParam(QLatin1String(DebugModeKey), QStringLiteral("false"), tr("App debug mode"), QString(),
                              true);
    config->createStringParam(QLatin1String(LastPositionKey),
                              QDateTime::currentDateTime().toString(Qt::ISODateWithMs), tr("Player start date"),
                              tr("(extended ISO)"), false);
}

PlaybackViewController::~PlaybackViewController()
{
    if (m_initialized || !m_serversToProcess.isEmpty())
        playerOff();
}

void PlaybackViewController::connectServer(int id)
{
    PlaybackController *playback = playbackOf(id);
    if (!playback)
        return;
    connect(playback, &PlaybackController::replayPoolCreated, this, &PlaybackViewController::slotPoolCreated);
    connect(playback, &PlaybackController::replayPoolDestroyed, this, &PlaybackViewController::slotPoolDestroyed);
    connect(playback, &PlaybackController::recordsPulled, this, &PlaybackViewController::slotRecordsPulled);
    connect(playback, QOverload<bool>::of(&PlaybackController::fragmentsPulled), this,
            &PlaybackViewController::slotFragmentsPulled);
    connect(playback, &PlaybackController::recordsOnDaysPulled, this, &PlaybackViewController::recordsOnDaysPulled);
    connect(playback, &PlaybackController::replayTimeGot, this, &PlaybackViewController::slotReplayTimeGot);
    connect(playback, &PlaybackController::fragmentsAvailable, this, &PlaybackViewController::slotFragmentsAvailable);
    connect(playback, &PlaybackController::nextFragmentRecv, this, &PlaybackViewController::slotNextFragmentRecv);
    connect(playback, &PlaybackController::prevFragmentRecv, this, &PlaybackViewController::slotPrevFragmentRecv);
}

void PlaybackViewController::slotServerAdded(int id)
{
    connectServer(id);
}

// ---- archived sources ----

DeviceTypeViewController::View PlaybackViewController::viewOf(const PlaybackRecord &record)
{
    if (record.type() == DeviceTypeCamera)
        return DeviceTypeViewController::ViewCamera;
    if (record.type() == DeviceTypeMicrophone)
        return DeviceTypeViewController::ViewMicrophone;
    return DeviceTypeViewController::View(0);
}

QString PlaybackViewController::sourceKey(int serverId, const QString &id)
{
    return QString::number(serverId) + QLatin1Char('/') + id;
}

PlaybackController *PlaybackViewController::playbackOf(int serverId)
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    return server ? server->playbackController() : nullptr;
}

QStringList PlaybackViewController::computerIds(const MediaServerPtr &server)
{
    QStringList ids;
    for (const DevicePtr &device : server->deviceController()->devices(DeviceTypeComputer))
        ids << device->id();
    return ids;
}

QVariantMap PlaybackViewController::entry(const PlaybackRecord &record, int serverId, const QString &section)
{
    QVariantMap map;
    map.insert(QLatin1String(DeviceViewController::keyId), record.id());
    map.insert(QLatin1String(DeviceViewController::keyType),
               record.type() == DeviceTypeCamera ? QStringLiteral("camera") : QStringLiteral("microphone"));
    map.insert(QLatin1String(DeviceViewController::keyName), record.name());
    map.insert(QLatin1String(DeviceViewController::keyComputer), record.computer());
    map.insert(QLatin1String(DeviceViewController::keySrcType), QStringLiteral("archive"));
    if (!section.isNull()) {
        map.insert(QLatin1String(DeviceViewController::keySectionTitle), section);
        map.insert(QLatin1String(DeviceViewController::keyFav), section);
    }
    map.insert(QLatin1String(DeviceViewController::keyChecked), false);
    map.insert(QLatin1String(DeviceViewController::keyIsActive), false);
    map.insert(QLatin1String(DeviceViewController::keyServerId), serverId);
    return map;
}

QList<PlaybackController *> PlaybackViewController::activePlaybacks()
{
    QList<PlaybackController *> list;
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers())
        list << server->playbackController();
    return list;
}

void PlaybackViewController::init()
{
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        // The computers once per server: a large server lists thousands of
        // records on a few dozen computers.
        const QStringList ids = computerIds(server);
        const QSet<QString> computers(ids.cbegin(), ids.cend());
        for (const PlaybackRecordPtr &record : server->playbackController()->records(0, QString())) {
            const DeviceTypeViewController::View kind = viewOf(*record);
            if (kind == 0)
                continue;
            QString section;
            if (m_ignoreSections)
                section = tr("Devices");
            else if (computers.contains(record->computer()))
                section = record->computer();
            m_devicesMap[kind].insert(sourceKey(server->id(), record->id()), entry(*record, server->id(), section));
        }
    }
}

void PlaybackViewController::rebuildDevices()
{
    m_timeline->listRebuilt();
    m_devicesMap.clear();
    init();
}

QVariantList PlaybackViewController::devices(QString name, int view)
{
    QVariantList all;
    if (view == 0 || (view & DeviceTypeViewController::ViewCamera))
        all += m_devicesMap.value(DeviceTypeViewController::ViewCamera).values();
    if (view == 0 || (view & DeviceTypeViewController::ViewMicrophone))
        all += m_devicesMap.value(DeviceTypeViewController::ViewMicrophone).values();
    if (name.isEmpty())
        return all;
    QVariantList found;
    const QString wanted = name.toLower();
    for (const QVariant &item : qAsConst(all)) {
        if (item.toMap().value(QLatin1String(DeviceViewController::keyName)).toString().toLower().contains(wanted))
            found << item;
    }
    return found;
}

QVariant PlaybackViewController::device(QString id, int serverId)
{
    PlaybackController *playback = playbackOf(serverId);
    const PlaybackRecordPtr record = playback ? playback->record(id) : PlaybackRecordPtr();
    if (!record || viewOf(*record) == 0)
        return QVariant();
    return m_devicesMap.value(viewOf(*record)).value(sourceKey(serverId, id));
}

QVariant PlaybackViewController::device(QString id)
{
    QVariant found;
    ServerOrder::firstToAnswer([&](const MediaServerPtr &server) {
        found = device(id, server->id());
        return found.isValid();
    });
    return found;
}

QVariant PlaybackViewController::deviceBySource(QString id)
{
    QVariant found;
    ServerOrder::firstToAnswer([&](const MediaServerPtr &server) {
        const PlaybackRecordPtr record = server->playbackController()->recordBySource(id);
        if (record)
            found = device(record->id(), server->id());
        return found.isValid();
    });
    return found;
}

void PlaybackViewController::ignoreSections(bool ignore)
{
    m_ignoreSections = ignore;
    rebuildDevices();
}

bool PlaybackViewController::isInitialized()
{
    return m_initialized;
}

bool PlaybackViewController::isFragmentsAvailable()
{
    return m_fragmentsAvailable;
}

QString PlaybackViewController::errorString()
{
    return QStringList(m_startErrors.values()).join(QStringLiteral("; "));
}

// ---- player on and off ----

PlaybackController *PlaybackViewController::headController(const QList<int> &queue) const
{
    return queue.isEmpty() ? nullptr : playbackOf(queue.first());
}

void PlaybackViewController::setInitialized(bool on)
{
    m_initialized = on;
    m_timeline->setPlayerOn(on);
}

void PlaybackViewController::playerOn(int id)
{
    setInitialized(false);
    if (id == -1) {
        // Starts over: a server that failed last time is asked again, pool
        // or not.
        m_serversToProcess.clear();
        m_computersToPull.clear();
        m_checkingServer = -1;
        for (const MediaServerPtr &server : VideoApplication::instance()->activeServers()) {
            if (server->playbackController()->poolId().isEmpty() || m_startErrors.contains(server->id()))
                m_serversToProcess << server->id();
        }
        m_startErrors.clear();
        // With nothing to do the chain still ends, so that its caller learns
        // that the player is on.
        processServer();
        return;
    }
    const MediaServerPtr server = VideoApplication::instance()->server(id);
    if (!server || server->state() != MediaServer::Active || m_serversToProcess.contains(id))
        return;
    m_serversToProcess << id;
    if (m_serversToProcess.size() == 1)
        processServer();
}

void PlaybackViewController::processServer()
{
    while (!m_serversToProcess.isEmpty() && !VideoApplication::instance()->server(m_serversToProcess.first()))
        m_serversToProcess.removeFirst();
    if (m_serversToProcess.isEmpty()) {
        setInitialized(true);
        rebuildDevices();
        emit onPlayer(true);
        return;
    }
    m_startErrors.remove(m_serversToProcess.first());
    pullRecords();
}

void PlaybackViewController::pullRecords()
{
    if (m_serversToProcess.isEmpty())
        return;
    const MediaServerPtr server = VideoApplication::instance()->server(m_serversToProcess.first());
    if (!server)
        return;
    m_computersToPull = computerIds(server);
    if (m_computersToPull.isEmpty()) {
        m_startErrors.insert(server->id(), tr("%1: the server lists no computers.").arg(server->title()));
        emit onPlayer(false);
        return;
    }
    pullRecordsPrivate();
}

void PlaybackViewController::pullRecordsPrivate()
{
    PlaybackController *playback = headController(m_serversToProcess);
    if (!playback)
        return;
    if (!m_computersToPull.isEmpty())
        playback->pullRecords(m_computersToPull.takeFirst());
    else if (m_startErrors.contains(playback->serverId()))
        // Without all of its records the server gets no pool, so that the
        // next start asks it again.
        dropHead(QString());
    else
        createPool();
}

void PlaybackViewController::slotRecordsPulled(QString computerId, bool ok)
{
    PlaybackController *playback = headController(m_serversToProcess);
    PlaybackController *sender = qobject_cast<PlaybackController *>(this->sender());
    // Records of another server belong to no step of this chain.
    if (!playback || (sender && sender != playback))
        return;
    if (!ok) {
        const MediaServerPtr server = VideoApplication::instance()->server(playback->serverId());
        QString &text = m_startErrors[playback->serverId()];
        if (text.isEmpty())
            text = tr("%1: the archive records could not be read").arg(server ? server->title() : QString());
        text += tr(" (computer %1: %2)").arg(computerId, playback->errorString());
    }
    pullRecordsPrivate();
}

void PlaybackViewController::createPool()
{
    PlaybackController *playback = headController(m_serversToProcess);
    if (!playback)
        return;
    if (playback->poolId().isEmpty())
        playback->createReplayPool();
    else
        // The pool of this session is still there: nothing to wait for.
        checkHeadFragments();
}

void PlaybackViewController::dropHead(const QString &reason)
{
    const int id = m_serversToProcess.first();
    if (!reason.isEmpty()) {
        const MediaServerPtr server = VideoApplication::instance()->server(id);
        m_startErrors.insert(id, tr("%1: %2").arg(server ? server->title() : QString(), reason));
    }
    m_serversToProcess.removeAll(id);
    m_rejoining.remove(id);
    m_checkingServer = -1;
    m_computersToPull.clear();
    processServer();
}

void PlaybackViewController::checkHeadFragments()
{
    PlaybackController *playback = headController(m_serversToProcess);
    if (!playback)
        return;
    if (m_rejoining.remove(playback->serverId()))
        restoreReplay(playback);
    m_checkingServer = playback->serverId();
    playback->checkFragmentsAvailable();
}

void PlaybackViewController::slotPoolCreated(bool ok)
{
    if (m_serversToProcess.isEmpty())
        return;
    PlaybackController *sender = qobject_cast<PlaybackController *>(this->sender());
    if (!ok) {
        if (!sender)
            return;
        if (sender->serverId() == m_serversToProcess.first())
            dropHead(tr("no replay pool (%1)").arg(sender->errorString()));
        else
            m_serversToProcess.removeAll(sender->serverId());
        return;
    }
    if (!sender || sender->serverId() == m_serversToProcess.first())
        checkHeadFragments();
}

// The replay goes on where it was on a server whose pool was made anew.
void PlaybackViewController::restoreReplay(PlaybackController *playback)
{
    const QDateTime time = m_lastReplayTime.isValid() ? m_lastReplayTime : m_position;
    if (time.isValid())
        playback->setReplayTime(time);
    playback->setReplaySpeed(m_playing ? m_sentSpeed : 0.0);
}

void PlaybackViewController::slotFragmentsAvailable(bool available)
{
    PlaybackController *sender = qobject_cast<PlaybackController *>(this->sender());
    if (!sender)
        return;
    if (sender->serverId() != m_checkingServer) {
        // A check made after a seek: the look-ups work again wherever the
        // new position has fragments.
        bool all = true;
        for (PlaybackController *playback : activePlaybacks()) {
            if (!playback->poolId().isEmpty() && !playback->isFragmentsAvailable())
                all = false;
        }
        m_fragmentsAvailable = all;
        return;
    }
    if (m_fragmentsAvailable)
        m_fragmentsAvailable = available;
    m_checkingServer = -1;
    m_serversToProcess.removeAll(sender->serverId());
    processServer();
}

void PlaybackViewController::slotPoolDestroyed(bool ok)
{
    Q_UNUSED(ok)
}

void PlaybackViewController::playerOff()
{
    setInitialized(false);
    m_serversToProcess.clear();
    m_computersToPull.clear();
    m_checkingServer = -1;
    m_rejoining.clear();
    // The sources are gone with the records.
    m_timeline->stop();
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        PlaybackController *playback = server->playbackController();
        // The pictures go with the records they were painted from.
        playback->clearLines();
        if (server->state() != MediaServer::Active)
            continue;
        if (!playback->poolId().isEmpty())
            playback->desproyReplayPool();
        playback->clear();
    }
    m_timeline->listRebuilt();
    m_devicesMap.clear();
    // Once the streams' decoders have let their devices go too.
    QTimer::singleShot(FreedMemoryDelayMs, QCoreApplication::instance(), releaseFreedMemory);
}

void PlaybackViewController::slotServerOpenned(int id)
{
    if (!VideoApplication::instance()->server(id) || m_serversToProcess.contains(id))
        return;
    // While switching on too: a server that opens meanwhile is not missed.
    if (!m_initialized && m_serversToProcess.isEmpty())
        return;
    if (m_initialized)
        m_rejoining.insert(id);
    m_serversToProcess << id;
    if (m_serversToProcess.size() == 1)
        processServer();
}

void PlaybackViewController::slotServerClosed(int id)
{
    // A closed server's requests are dropped unanswered: the chains go on
    // without it.
    if (!m_serversToProcess.isEmpty() && m_serversToProcess.first() == id) {
        dropHead(QString());
    } else {
        m_serversToProcess.removeAll(id);
    }
    m_rejoining.remove(id);
    m_timeline->dropServer(id);
    rebuildDevices();
    emit updated();
}

void PlaybackViewController::slotServerError(int id)
{
    Q_UNUSED(id)
}

// ---- replay controls ----

QDateTime PlaybackViewController::replayTarget(const QString &text)
{
    const QDateTime parsed = fromIso(text);
    const int reference = referenceOffset();
    if (!parsed.isValid() || parsed.offsetFromUtc() == reference)
        return parsed;
    // The same instant, given at the reference offset.
    return parsed.toOffsetFromUtc(reference);
}

void PlaybackViewController::play(QString date_)
{
    const QDateTime target = replayTarget(date_);
    m_position = target;
    m_lastReplayTime = QDateTime();
    for (PlaybackController *playback : activePlaybacks()) {
        playback->setReplayTime(target);
        // Whether fragments can be looked up depends on where the pool is:
        // one without any after its start may have them after the new time.
        if (m_initialized && !playback->poolId().isEmpty() && !playback->isFragmentsAvailable()
            && playback->serverId() != m_checkingServer)
            playback->checkFragmentsAvailable();
    }
}

void PlaybackViewController::stop()
{
    for (PlaybackController *playback : activePlaybacks())
        playback->setReplaySpeed(0.0);
    m_playing = false;
    emit playStopped();
}

void PlaybackViewController::pause()
{
}

void PlaybackViewController::setSpeed(int speed)
{
    for (PlaybackController *playback : activePlaybacks())
        playback->setReplaySpeed(double(speed));
    m_sentSpeed = speed;
    m_playing = true;
    emit playStarted();
}

void PlaybackViewController::upSpeed()
{
    if (m_realSpeed >= TopSpeed)
        return;
    if (m_realSpeed == -LowSpeed)
        m_realSpeed = 0;
    else if (m_realSpeed == 0)
        m_realSpeed = LowSpeed;
    else
        m_realSpeed = m_realSpeed > 0 ? m_realSpeed * 2 : m_realSpeed / 2;
    emit speedChanged();
}

void PlaybackViewController::downSpeed()
{
    if (m_realSpeed <= -TopSpeed)
        return;
    if (m_realSpeed == LowSpeed)
        m_realSpeed = 0;
    else if (m_realSpeed == 0)
        m_realSpeed = -LowSpeed;
    else
        m_realSpeed = m_realSpeed > 0 ? m_realSpeed / 2 : m_realSpeed * 2;
    emit speedChanged();
}

QVariant PlaybackViewController::normalSpeed()
{
    return m_normalSpeed;
}

QVariant PlaybackViewController::currentSpeed()
{
    return m_realSpeed;
}

bool PlaybackViewController::isPlaying()
{
    return m_playing;
}

void PlaybackViewController::frameForward()
{
    for (PlaybackController *playback : activePlaybacks())
        playback->next();
    getReplayTime();
}

void PlaybackViewController::frameBackward()
{
    for (PlaybackController *playback : activePlaybacks())
        playback->prev();
    getReplayTime();
}

void PlaybackViewController::getReplayTime()
{
    for (PlaybackController *playback : activePlaybacks())
        playback->getReplayTime();
}

void PlaybackViewController::slotReplayTimeGot()
{
    PlaybackController *sender = qobject_cast<PlaybackController *>(this->sender());
    if (!sender)
        return;
    if (sender->replayTime().isValid())
        m_lastReplayTime = sender->replayTime();
    emit replayTime(sender->replayTime().toString(Qt::ISODateWithMs), false);
}

void PlaybackViewController::fragmentForward(QList<QString> computerIds)
{
    Q_UNUSED(computerIds)
    m_fragmentForwardRequested = 0;
    m_fragmentDate.clear();
    for (PlaybackController *playback : activePlaybacks()) {
        if (playback->nextFragment())
            ++m_fragmentForwardRequested;
    }
}

void PlaybackViewController::fragmentBackward(QList<QString> computerIds)
{
    Q_UNUSED(computerIds)
    m_fragmentBackwardRequested = 0;
    m_fragmentDate.clear();
    for (PlaybackController *playback : activePlaybacks()) {
        if (playback->prevFragment())
            ++m_fragmentBackwardRequested;
    }
}

void PlaybackViewController::slotNextFragmentRecv(bool ok, QString time)
{
    fragmentAnswer(&m_fragmentForwardRequested, ok, time, true);
}

void PlaybackViewController::slotPrevFragmentRecv(bool ok, QString time)
{
    fragmentAnswer(&m_fragmentBackwardRequested, ok, time, false);
}

void PlaybackViewController::fragmentAnswer(int *requested, bool ok, const QString &time, bool forward)
{
    const QDateTime position = lastPosition();
    const QDateTime answer = fromIso(time);
    if (ok && answer.isValid()) {
        const QDateTime candidate = fromIso(m_fragmentDate);
        const bool closer = forward ? answer > position && answer < candidate
                                    : answer < position && answer > candidate;
        if ((m_fragmentDate.isEmpty() && answer != position) || (!m_fragmentDate.isEmpty() && closer))
            m_fragmentDate = time;
    }
    if (--*requested != 0)
        return;
    if (m_fragmentDate.isEmpty())
        m_fragmentDate = lastPositionText();
    play(m_fragmentDate);
    emit replayTime(m_fragmentDate, true);
}

void PlaybackViewController::getRecordsOnDays(QVariant records, QVariant dateFrom, QVariant dateTo)
{
    // Two servers may hold the same record ids, and the view names the id of
    // each one's strips: every server is asked once per record.
    QStringList ids = records.toStringList();
    ids.removeDuplicates();
    const QDateTime from = fromIso(dateFrom.toString());
    const QDateTime to = fromIso(dateTo.toString());
    for (PlaybackController *playback : activePlaybacks()) {
        QStringList known;
        for (const QString &id : ids) {
            if (playback->record(id))
                known << id;
        }
        playback->pullRecordsOnDays(known, from, to);
    }
}

bool PlaybackViewController::containsRecords(QVariant date)
{
    const QDateTime day = fromIso(date.toString());
    return ServerOrder::firstToAnswer(
        [&](const MediaServerPtr &server) { return server->playbackController()->containsRecords(day); });
}

int PlaybackViewController::timeZoneOffset()
{
    return QDateTime::currentDateTime().offsetFromUtc() / 3600;
}

void PlaybackViewController::clearBuffer()
{
    for (const MediaServerPtr &server : VideoApplication::instance()->servers())
        server->decompressController()->clearBuff();
}

// ---- timeline update ----

void PlaybackViewController::requestFragments(QString fromISO, QString toISO, QString startISO, int)
{
    m_timeline->request(fromIso(fromISO), fromIso(toISO), fromIso(startISO));
}

void PlaybackViewController::showSources(QVariant sourceKeys)
{
    m_timeline->showSources(sourceKeys.toStringList());
}

void PlaybackViewController::pullFragments()
{
    m_timeline->pullFragments();
}

void PlaybackViewController::slotFragmentsPulled(bool ok)
{
    m_timeline->fragmentsPulled(qobject_cast<PlaybackController *>(sender()), ok);
}

void PlaybackViewController::slotFragmentsFinished()
{
    m_timeline->rendererFinished(qobject_cast<MakeFragmentsThread *>(sender()));
}
