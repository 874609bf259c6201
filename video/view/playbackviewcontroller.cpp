#include "playbackviewcontroller.h"

#include "makefragmentsthread.h"

#include "core/common/configuration.h"
#include "core/common/stringconfigparam.h"
#include "video/core/decompresscontroller.h"
#include "video/core/device.h"
#include "video/core/devicecontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"

#include <QTimer>

namespace {

const char DebugModeKey[] = "Common.DebugMode";
const char LastPositionKey[] = "View.LastPlayer.Pos";

const double TopSpeed = 3200;
const double LowSpeed = 25;

// QML entry keys of an archived source.
const char IdKey[] = "id";
const char TypeKey[] = "type";
const char NameKey[] = "name";
const char ComputerKey[] = "computer";
const char SrcTypeKey[] = "srcType";
const char SectionKey[] = "sectionTitle";
const char FavKey[] = "fav";
const char CheckedKey[] = "checked";
const char ActiveKey[] = "isActive";
const char ServerIdKey[] = "serverId";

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

PlaybackController *controllerOf(int serverId)
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    return server ? server->playbackController() : nullptr;
}

QStringList computerIds(const MediaServerPtr &server)
{
    QStringList ids;
    for (const DevicePtr &device : server->deviceController()->devices(DeviceTypeComputer))
        ids << device->id();
    return ids;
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
{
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

void PlaybackViewController::connectServer(int id)
{
    PlaybackController *playback = controllerOf(id);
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

QVariantMap PlaybackViewController::entry(const PlaybackRecord &record, int serverId, const QString &section)
{
    QVariantMap map;
    map.insert(QLatin1String(IdKey), record.id());
    map.insert(QLatin1String(TypeKey),
               record.type() == DeviceTypeCamera ? QStringLiteral("camera") : QStringLiteral("microphone"));
    map.insert(QLatin1String(NameKey), record.name());
    map.insert(QLatin1String(ComputerKey), record.computer());
    map.insert(QLatin1String(SrcTypeKey), QStringLiteral("archive"));
    if (!section.isNull()) {
        map.insert(QLatin1String(SectionKey), section);
        map.insert(QLatin1String(FavKey), section);
    }
    map.insert(QLatin1String(CheckedKey), false);
    map.insert(QLatin1String(ActiveKey), false);
    map.insert(QLatin1String(ServerIdKey), serverId);
    return map;
}

QString PlaybackViewController::sectionOf(int serverId, const QString &computer) const
{
    if (m_ignoreSections)
        return tr("Devices");
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    if (server && computerIds(server).contains(computer))
        return computer;
    return QString();
}

void PlaybackViewController::init()
{
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        for (const PlaybackRecordPtr &record : server->playbackController()->records(0, QString())) {
            DeviceTypeViewController::View kind;
            if (record->type() == DeviceTypeCamera)
                kind = DeviceTypeViewController::ViewCamera;
            else if (record->type() == DeviceTypeMicrophone)
                kind = DeviceTypeViewController::ViewMicrophone;
            else
                continue;
            m_devicesMap[kind].insert(record->id(),
                                      entry(*record, server->id(), sectionOf(server->id(), record->computer())));
        }
    }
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
        if (item.toMap().value(QLatin1String(NameKey)).toString().toLower().contains(wanted))
            found << item;
    }
    return found;
}

QVariant PlaybackViewController::device(QString id, int serverId)
{
    PlaybackController *playback = controllerOf(serverId);
    const PlaybackRecordPtr record = playback ? playback->record(id) : PlaybackRecordPtr();
    if (!record || (record->type() != DeviceTypeCamera && record->type() != DeviceTypeMicrophone))
        return QVariant();
    return m_devicesMap.value(DeviceTypeViewController::View(record->type())).value(id);
}

QVariant PlaybackViewController::device(QString id)
{
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        const QVariant found = device(id, server->id());
        if (found.isValid())
            return found;
    }
    return QVariant();
}

QVariant PlaybackViewController::deviceBySource(QString id)
{
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        const PlaybackRecordPtr record = server->playbackController()->recordBySource(id);
        if (record)
            return m_devicesMap.value(DeviceTypeViewController::View(record->type())).value(record->id());
    }
    return QVariant();
}

void PlaybackViewController::ignoreSections(bool ignore)
{
    m_ignoreSections = ignore;
    m_devicesMap.clear();
    init();
}

bool PlaybackViewController::isInitialized()
{
    return m_initialized;
}

bool PlaybackViewController::isFragmentsAvailable()
{
    return m_fragmentsAvailable;
}

// ---- player on and off ----

PlaybackController *PlaybackViewController::headController(const QList<int> &queue) const
{
    return queue.isEmpty() ? nullptr : controllerOf(queue.first());
}

void PlaybackViewController::playerOn(int id)
{
    m_initialized = false;
    if (id == -1) {
        m_serversToProcess.clear();
        for (const MediaServerPtr &server : VideoApplication::instance()->activeServers()) {
            if (server->playbackController()->poolId().isEmpty())
                m_serversToProcess << server->id();
        }
    } else {
        const MediaServerPtr server = VideoApplication::instance()->server(id);
        if (server && server->state() == MediaServer::Active)
            m_serversToProcess << id;
    }
    if (!m_serversToProcess.isEmpty())
        processServer();
}

void PlaybackViewController::processServer()
{
    if (m_serversToProcess.isEmpty()) {
        m_initialized = true;
        m_devicesMap.clear();
        init();
        emit onPlayer(true);
        return;
    }
    if (headController(m_serversToProcess))
        pullRecords();
}

void PlaybackViewController::pullRecords()
{
    if (m_serversToProcess.isEmpty())
        return;
    const MediaServerPtr server = VideoApplication::instance()->server(m_serversToProcess.first());
    if (!server)
        return;
    m_devicesToPull << computerIds(server);
    if (m_devicesToPull.isEmpty()) {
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
    if (!m_devicesToPull.isEmpty())
        playback->pullRecords(m_devicesToPull.takeFirst());
    else
        createPool();
}

void PlaybackViewController::slotRecordsPulled(QString computerId, bool ok)
{
    Q_UNUSED(computerId)
    Q_UNUSED(ok)
    if (headController(m_serversToProcess))
        pullRecordsPrivate();
}

void PlaybackViewController::createPool()
{
    PlaybackController *playback = headController(m_serversToProcess);
    if (playback && playback->poolId().isEmpty())
        playback->createReplayPool();
}

void PlaybackViewController::slotPoolCreated(bool ok)
{
    if (m_serversToProcess.isEmpty())
        return;
    if (!ok) {
        PlaybackController *sender = qobject_cast<PlaybackController *>(this->sender());
        if (sender)
            m_serversToProcess.removeAll(sender->serverId());
        processServer();
        return;
    }
    PlaybackController *playback = headController(m_serversToProcess);
    if (playback)
        playback->checkFragmentsAvailable();
}

void PlaybackViewController::slotFragmentsAvailable(bool available)
{
    PlaybackController *sender = qobject_cast<PlaybackController *>(this->sender());
    if (!sender)
        return;
    if (m_fragmentsAvailable)
        m_fragmentsAvailable = available;
    m_serversToProcess.removeAll(sender->serverId());
    processServer();
}

void PlaybackViewController::slotPoolDestroyed(bool ok)
{
    Q_UNUSED(ok)
}

void PlaybackViewController::playerOff()
{
    m_initialized = false;
    m_serversToProcess.clear();
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers()) {
        PlaybackController *playback = server->playbackController();
        if (!playback->poolId().isEmpty())
            playback->desproyReplayPool();
        playback->clear();
    }
}

void PlaybackViewController::slotServerOpenned(int id)
{
    if (!m_initialized || !VideoApplication::instance()->server(id))
        return;
    const bool idle = m_serversToProcess.isEmpty();
    m_serversToProcess << id;
    if (idle)
        processServer();
}

void PlaybackViewController::slotServerClosed(int id)
{
    Q_UNUSED(id)
    m_devicesMap.clear();
    init();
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
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers())
        server->playbackController()->setReplayTime(target);
}

void PlaybackViewController::stop()
{
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers())
        server->playbackController()->setReplaySpeed(0.0);
    m_playing = false;
    emit playStopped();
}

void PlaybackViewController::pause()
{
}

void PlaybackViewController::setSpeed(int speed)
{
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers())
        server->playbackController()->setReplaySpeed(double(speed));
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
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers())
        server->playbackController()->next();
    getReplayTime();
}

void PlaybackViewController::frameBackward()
{
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers())
        server->playbackController()->prev();
    getReplayTime();
}

void PlaybackViewController::getReplayTime()
{
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        if (server->state() == MediaServer::Active)
            server->playbackController()->getReplayTime();
    }
}

void PlaybackViewController::slotReplayTimeGot()
{
    PlaybackController *sender = qobject_cast<PlaybackController *>(this->sender());
    if (sender)
        emit replayTime(sender->replayTime().toString(Qt::ISODateWithMs), false);
}

void PlaybackViewController::fragmentForward(QList<QString> computerIds)
{
    Q_UNUSED(computerIds)
    m_fragmentForwardRequested = 0;
    m_fragmentDate.clear();
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers()) {
        if (server->playbackController()->nextFragment())
            ++m_fragmentForwardRequested;
    }
}

void PlaybackViewController::fragmentBackward(QList<QString> computerIds)
{
    Q_UNUSED(computerIds)
    m_fragmentBackwardRequested = 0;
    m_fragmentDate.clear();
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers()) {
        if (server->playbackController()->prevFragment())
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
    const QStringList ids = records.toStringList();
    const QDateTime from = fromIso(dateFrom.toString());
    const QDateTime to = fromIso(dateTo.toString());
    for (const MediaServerPtr &server : VideoApplication::instance()->activeServers()) {
        PlaybackController *playback = server->playbackController();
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
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        if (server->playbackController()->containsRecords(day))
            return true;
    }
    return false;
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

void PlaybackViewController::requestFragments(QString fromISO, QString toISO, QString startISO, int viewportWidth)
{
    Q_UNUSED(viewportWidth)
    m_serversToProcessFragments.clear();
    for (const MediaServerPtr &server : VideoApplication::instance()->servers())
        m_serversToProcessFragments << server->id();
    m_fromRequested = fromIso(fromISO);
    m_toRequested = fromIso(toISO);
    m_startRequested = fromIso(startISO);
    processServerFragments();
}

void PlaybackViewController::processServerFragments()
{
    if (m_serversToProcessFragments.isEmpty()) {
        m_fromRequested = QDateTime();
        m_toRequested = QDateTime();
        emit fragmentsPulled();
        return;
    }
    if (!VideoApplication::instance()->server(m_serversToProcessFragments.first()) || !isInitialized())
        return;
    pullFragments();
}

void PlaybackViewController::pullFragments()
{
    if (m_serversToProcessFragments.isEmpty())
        return;
    const MediaServerPtr server = VideoApplication::instance()->server(m_serversToProcessFragments.first());
    if (!server)
        return;
    m_devicesToPull << computerIds(server);
    pullFragmentsPrivate();
}

void PlaybackViewController::pullFragmentsPrivate()
{
    if (m_serversToProcessFragments.isEmpty())
        return;
    if (m_devicesToPull.isEmpty()) {
        m_serversToProcessFragments.removeFirst();
        processServerFragments();
        return;
    }
    PlaybackController *playback = headController(m_serversToProcessFragments);
    if (!playback)
        return;
    ++m_pullSerial;
    playback->pullFragments(m_devicesToPull.takeFirst(), m_fromRequested, m_toRequested);
}

void PlaybackViewController::slotFragmentsPulled(bool ok)
{
    if (m_serversToProcessFragments.isEmpty() || !headController(m_serversToProcessFragments))
        return;
    if (!ok) {
        // A refused or failed pull gets no renderer; once the controller has
        // given up on the whole computer, the update goes on without it.
        const int serial = m_pullSerial;
        QTimer::singleShot(0, this, [this, serial] { checkFailedPull(serial); });
        return;
    }
    startRenderer(m_serversToProcessFragments.first());
}

void PlaybackViewController::checkFailedPull(int serial)
{
    PlaybackController *playback = headController(m_serversToProcessFragments);
    if (serial != m_pullSerial || !playback || playback->isPullingFragments())
        return;
    ++m_pullSerial;
    pullFragmentsPrivate();
}

void PlaybackViewController::startRenderer(int serverId)
{
    ++m_pullSerial;
    ++m_fragmentTask;
    PlaybackController *playback = controllerOf(serverId);
    MakeFragmentsThread::RecordList records;
    for (auto kind = m_devicesMap.cbegin(); kind != m_devicesMap.cend(); ++kind) {
        for (auto it = kind->cbegin(); it != kind->cend(); ++it) {
            const PlaybackRecordPtr record = playback->record(it.key());
            if (record)
                records << MakeFragmentsThread::Record{record->id(), record->fragments(), record->fragmentsImg()};
        }
    }
    MakeFragmentsThread *renderer = new MakeFragmentsThread(m_devicesMap, m_fromRequested, m_toRequested,
                                                            m_startRequested, m_fragmentTask, serverId);
    renderer->setRecords(records);
    connect(renderer, &QThread::finished, this, &PlaybackViewController::slotFragmentsFinished);
    renderer->start();
}

void PlaybackViewController::slotFragmentsFinished()
{
    MakeFragmentsThread *renderer = qobject_cast<MakeFragmentsThread *>(sender());
    if (!renderer)
        return;
    renderer->deleteLater();
    if (renderer->taskId() != m_fragmentTask)
        return;
    m_devicesMap = renderer->devMap();
    pullFragmentsPrivate();
}
