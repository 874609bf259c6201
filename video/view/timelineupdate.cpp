#include "timelineupdate.h"

#include "makefragmentsthread.h"
#include "playbackviewcontroller.h"

#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"

#include <QMap>
#include <QTimer>

namespace {

// Its sources' keys, kinds and servers are the player's.
using Player = PlaybackViewController;

} // namespace

TimelineUpdate::TimelineUpdate(DeviceTypeViewController::DevicesViewMap &sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
{
}

void TimelineUpdate::setPlayerOn(bool on)
{
    m_playerOn = on;
}

void TimelineUpdate::listRebuilt()
{
    ++m_listRevision;
}

QStringList TimelineUpdate::recordIdsOf(int serverId, const QStringList &keys)
{
    const QString prefix = Player::sourceKey(serverId, QString());
    QStringList ids;
    for (const QString &key : keys) {
        if (key.startsWith(prefix))
            ids << key.mid(prefix.size());
    }
    return ids;
}

bool TimelineUpdate::isShown(int serverId, const QString &recordId) const
{
    return !m_shownKnown || m_shownRecords.contains(Player::sourceKey(serverId, recordId));
}

void TimelineUpdate::request(const QDateTime &from, const QDateTime &to, const QDateTime &start)
{
    m_from = from;
    m_to = to;
    m_start = start;
    ++m_rangeSerial;
    m_currentComputers.clear();
    m_jobs.clear();
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        PlaybackController *playback = server->playbackController();
        for (const QString &computer : Player::computerIds(server)) {
            // Once the view has said what it shows, a computer none of whose
            // sources is shown is left alone until one is.
            bool wanted = !m_shownKnown;
            for (const PlaybackRecordPtr &record : playback->computerRecords(computer))
                wanted = wanted || isShown(server->id(), record->id());
            if (wanted)
                m_jobs << Job{server->id(), computer, true, QStringList()};
        }
    }
    m_updatePending = true;
    processServerFragments();
}

void TimelineUpdate::showSources(const QStringList &sourceKeys)
{
    const QSet<QString> shown(sourceKeys.cbegin(), sourceKeys.cend());
    const QSet<QString> before = m_shownKnown ? m_shownRecords : QSet<QString>();
    m_shownRecords = shown;
    m_shownKnown = true;
    // Pictures of sources out of view are painted again when they return.
    const QStringList left = (before - shown).values();
    for (const MediaServerPtr &server : VideoApplication::instance()->servers())
        server->playbackController()->removeLines(recordIdsOf(server->id(), left));
    if (!m_playerOn || !m_from.isValid())
        return;

    // The sources new in view, by their computer.
    QMap<QString, Job> jobs;
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        for (const QString &id : recordIdsOf(server->id(), sourceKeys)) {
            if (before.contains(Player::sourceKey(server->id(), id)))
                continue;
            const PlaybackRecordPtr record = server->playbackController()->record(id);
            if (!record)
                continue;
            Job &job = jobs[Player::sourceKey(server->id(), record->computer())];
            job.serverId = server->id();
            job.computerId = record->computer();
            job.recordIds << id;
        }
    }
    QList<Job> ahead;
    for (const Job &job : qAsConst(jobs)) {
        bool queued = false;
        for (const Job &waiting : qAsConst(m_jobs))
            queued = queued || (waiting.pull && waiting.serverId == job.serverId && waiting.computerId == job.computerId);
        // A pull still waiting for its data paints these too; one whose
        // renderer already runs paints what was shown before.
        const bool underWay = m_jobRunning && m_job.pull && !m_jobRendering && m_job.serverId == job.serverId
                              && m_job.computerId == job.computerId;
        if (!queued && !underWay)
            ahead << job;
    }
    // What came into view goes before the rest.
    m_jobs = ahead + m_jobs;
    processServerFragments();
}

void TimelineUpdate::processServerFragments()
{
    if (m_jobRunning)
        return;
    if (m_jobs.isEmpty()) {
        if (m_updatePending) {
            m_updatePending = false;
            emit finished();
        }
        return;
    }
    if (!VideoApplication::instance()->server(m_jobs.first().serverId)) {
        m_jobs.removeFirst();
        processServerFragments();
        return;
    }
    if (!m_playerOn)
        return;
    pullFragments();
}

void TimelineUpdate::pullFragments()
{
    if (m_jobRunning || m_jobs.isEmpty())
        return;
    m_job = m_jobs.takeFirst();
    m_jobRunning = true;
    // Data of the current range is painted from; any other is pulled first.
    m_job.pull = !m_currentComputers.contains(Player::sourceKey(m_job.serverId, m_job.computerId));
    m_jobSerial = m_rangeSerial;
    pullFragmentsPrivate();
}

void TimelineUpdate::pullFragmentsPrivate()
{
    PlaybackController *playback = Player::playbackOf(m_job.serverId);
    if (!playback) {
        finishJob();
        return;
    }
    if (!m_job.pull) {
        QStringList recordIds;
        for (const QString &id : qAsConst(m_job.recordIds)) {
            if (isShown(m_job.serverId, id))
                recordIds << id;
        }
        startRenderer(m_job.serverId, recordIds);
        return;
    }
    ++m_pullSerial;
    playback->pullFragments(m_job.computerId, m_from, m_to);
}

void TimelineUpdate::finishJob()
{
    m_jobRunning = false;
    m_jobRendering = false;
    ++m_pullSerial;
    processServerFragments();
}

void TimelineUpdate::stop()
{
    m_jobs.clear();
    m_jobRunning = false;
    m_jobRendering = false;
    m_updatePending = false;
    ++m_pullSerial;
    ++m_fragmentTask;
    m_currentComputers.clear();
    // The view names the sources it shows again once they are listed.
    m_shownRecords.clear();
    // The range went with the player: the sources shown at the next start
    // wait for that start's own request rather than pull the range before.
    m_from = QDateTime();
    m_to = QDateTime();
    m_start = QDateTime();
}

void TimelineUpdate::dropServer(int id)
{
    for (int i = m_jobs.size() - 1; i >= 0; --i) {
        if (m_jobs.at(i).serverId == id)
            m_jobs.removeAt(i);
    }
    if (m_jobRunning && m_job.serverId == id) {
        // Its renderer, if one runs, is no longer the latest.
        ++m_fragmentTask;
        finishJob();
    }
}

void TimelineUpdate::fragmentsPulled(PlaybackController *sender, bool ok)
{
    // Only the pull under way moves the update on.
    if (!m_jobRunning || !m_job.pull || (sender && sender->serverId() != m_job.serverId))
        return;
    if (!ok) {
        // A refused or failed pull gets no renderer; once the controller has
        // given up on the whole computer, the update goes on without it.
        const int serial = m_pullSerial;
        QTimer::singleShot(0, this, [this, serial] { checkFailedPull(serial); });
        return;
    }
    if (m_jobSerial != m_rangeSerial) {
        // The data is of a range asked for before: the next step asks again.
        finishJob();
        return;
    }
    m_currentComputers.insert(Player::sourceKey(m_job.serverId, m_job.computerId));
    startRenderer(m_job.serverId, sourcesToPaint(m_job.serverId, m_job.computerId));
}

void TimelineUpdate::checkFailedPull(int serial)
{
    PlaybackController *playback = Player::playbackOf(m_job.serverId);
    if (serial != m_pullSerial || !m_jobRunning || (playback && playback->isPullingFragments()))
        return;
    finishJob();
}

QStringList TimelineUpdate::sourcesToPaint(int serverId, const QString &computerId) const
{
    QStringList ids;
    PlaybackController *playback = Player::playbackOf(serverId);
    if (!playback)
        return ids;
    for (const PlaybackRecordPtr &record : playback->computerRecords(computerId)) {
        const DeviceTypeViewController::View kind = Player::viewOf(*record);
        if (kind != 0 && isShown(serverId, record->id())
            && m_sources.value(kind).contains(Player::sourceKey(serverId, record->id())))
            ids << record->id();
    }
    return ids;
}

void TimelineUpdate::startRenderer(int serverId, const QStringList &recordIds)
{
    ++m_pullSerial;
    PlaybackController *playback = Player::playbackOf(serverId);
    MakeFragmentsThread::RecordList records;
    DeviceTypeViewController::DevicesViewMap entries;
    for (const QString &id : recordIds) {
        const PlaybackRecordPtr record = playback ? playback->record(id) : PlaybackRecordPtr();
        if (!record)
            continue;
        const DeviceTypeViewController::View kind = Player::viewOf(*record);
        // The entry as listed; the renderer knows its one server's records by id.
        const QVariant entry = m_sources.value(kind).value(Player::sourceKey(serverId, id));
        if (kind == 0 || !entry.isValid())
            continue;
        entries[kind].insert(id, entry);
        records << MakeFragmentsThread::Record{record->id(), record->fragments(), record->fragmentsImg()};
    }
    if (records.isEmpty()) {
        finishJob();
        return;
    }
    ++m_fragmentTask;
    m_jobRendering = true;
    MakeFragmentsThread *renderer = new MakeFragmentsThread(entries, m_from, m_to, m_start, m_fragmentTask, serverId);
    renderer->setRecords(records);
    renderer->setListRevision(m_listRevision);
    emit rendererStarting(renderer);
    renderer->start();
}

void TimelineUpdate::rendererFinished(MakeFragmentsThread *renderer)
{
    if (!renderer)
        return;
    renderer->deleteLater();
    if (renderer->taskId() != m_fragmentTask)
        return;
    // Entries of a list rebuilt since the renderer was made are gone: its
    // copies would bring them back.
    if (renderer->listRevision() == m_listRevision) {
        const DeviceTypeViewController::DevicesViewMap painted = renderer->devMap();
        for (auto kind = painted.cbegin(); kind != painted.cend(); ++kind) {
            for (auto it = kind->cbegin(); it != kind->cend(); ++it)
                m_sources[kind.key()].insert(Player::sourceKey(renderer->serverId(), it.key()), it.value());
        }
    }
    finishJob();
}
