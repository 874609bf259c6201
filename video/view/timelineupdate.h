#ifndef TIMELINEUPDATE_H
#define TIMELINEUPDATE_H

#include "devicetypeviewcontroller.h"

#include "video/core/video_global.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class MakeFragmentsThread;
class PlaybackController;

// The archive player's timeline update: for the range asked for, the
// recording data of one computer after the other, each followed by a
// renderer that paints the pictures of that computer's listed sources. The
// sources in view go first; once the view has said what it shows, a
// computer none of whose sources is shown waits until one is. Owned by
// PlaybackViewController, which keeps the connections (the playback
// controllers' answers, the renderers' ends) and forwards them here.
// GUI thread.
class ZYNVIDEO_EXPORT TimelineUpdate : public QObject
{
    Q_OBJECT
public:
    // `sources` is the player's list of archived sources, which outlives
    // this object: read when a renderer is made, and given the painted
    // entries back.
    TimelineUpdate(DeviceTypeViewController::DevicesViewMap &sources, QObject *parent);

    // An update waits while the player is off.
    void setPlayerOn(bool on);
    // The player's list was rebuilt: a renderer made from the one before
    // has its result dropped.
    void listRebuilt();

    // A new update for this range; it replaces the one under way.
    void request(const QDateTime &from, const QDateTime &to, const QDateTime &start);
    // The sources whose strips are shown, each as
    // PlaybackViewController::sourceKey(): those new in view are painted
    // first, those gone out of view lose their pictures.
    void showSources(const QStringList &sourceKeys);
    // Takes the next computer, when none is under way.
    void pullFragments();
    // A playback controller's answer to a pull; `sender` is null when it
    // was not a controller that answered.
    void fragmentsPulled(PlaybackController *sender, bool ok);
    // The end of a renderer announced by rendererStarting().
    void rendererFinished(MakeFragmentsThread *renderer);
    // The player went off: no update, no range, no shown sources, and the
    // result of a renderer still running is dropped.
    void stop();
    // A server closed: its computers are left out of the update.
    void dropServer(int id);

signals:
    // The update has worked through every computer it had.
    void finished();
    // A renderer is about to start; its end is to come back through
    // rendererFinished().
    void rendererStarting(MakeFragmentsThread *renderer);

private:
    // One step of the update: the recording data of one computer, then the
    // pictures of its sources; or only the pictures of sources that came
    // into view when that computer's data is current.
    struct Job
    {
        int serverId = -1;
        QString computerId;
        bool pull = true;
        QStringList recordIds;
    };

    void processServerFragments();
    void pullFragmentsPrivate();
    // A failed pull moves the update on, once the controller has given up
    // on every record of that computer.
    void checkFailedPull(int serial);
    void finishJob();
    void startRenderer(int serverId, const QStringList &recordIds);
    // The listed sources of a computer that are to be painted.
    QStringList sourcesToPaint(int serverId, const QString &computerId) const;
    bool isShown(int serverId, const QString &recordId) const;
    // The record ids of one server among sourceKey()s, in their order.
    static QStringList recordIdsOf(int serverId, const QStringList &keys);

    DeviceTypeViewController::DevicesViewMap &m_sources;
    bool m_playerOn = false;
    // Raised whenever the player's list is rebuilt.
    int m_listRevision = 0;
    QDateTime m_from;
    QDateTime m_to;
    QDateTime m_start;

    // The steps left, the one under way, the range serial (raised by each
    // request) and the computers whose data is of it.
    QList<Job> m_jobs;
    Job m_job;
    bool m_jobRunning = false;
    bool m_jobRendering = false;
    bool m_updatePending = false;
    int m_rangeSerial = 0;
    int m_jobSerial = 0;
    QSet<QString> m_currentComputers;
    QSet<QString> m_shownRecords; // sourceKey()s
    bool m_shownKnown = false;
    // Advances with every pull and every renderer, so that a late look at a
    // failed pull can tell it is out of date.
    int m_pullSerial = 0;
    // The number of the latest renderer started: only its result counts.
    int m_fragmentTask = 0;
};

#endif // TIMELINEUPDATE_H
