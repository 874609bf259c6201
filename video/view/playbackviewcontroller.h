#ifndef PLAYBACKVIEWCONTROLLER_H
#define PLAYBACKVIEWCONTROLLER_H

#include "devicetypeviewcontroller.h"

#include "video/core/video_global.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class PlaybackController;
class PlaybackRecord;

// The archive player over every media server for QML: the archived sources
// with their sections, switching the player on (records of every computer,
// a replay pool and a fragment check per server) and off, the replay
// controls, and the timeline update with its renderer threads. GUI thread.
class ZYNVIDEO_EXPORT PlaybackViewController : public QObject
{
    Q_OBJECT
public:
    PlaybackViewController();
    // A player that was switched on switches off: its pools would otherwise
    // stay on the servers, and a new player would find them taken.
    ~PlaybackViewController() override;

    void init();

    // The pieces of an archived source's QML entry.
    static QVariantMap entry(const PlaybackRecord &record, int serverId, const QString &section);

signals:
    void onPlayer(bool ok);
    void offPlayer(bool ok);
    void playStarted();
    void playStopped();
    void speedChanged();
    void fragmentsPulled();
    void recordsOnDaysPulled();
    void nextFrame();
    void prevFrame();
    void updated();
    void replayTime(QVariant time, QVariant isFragmentTarget);

public slots:
    QVariantList devices(QString name = QString(), int view = 0);
    QVariant device(QString id, int serverId);
    QVariant device(QString id);
    QVariant deviceBySource(QString id);
    void playerOn(int id = -1);
    void playerOff();
    void pullRecords();
    void pullRecordsPrivate();
    void requestFragments(QString fromISO, QString toISO, QString startISO, int viewportWidth);
    void pullFragments();
    void createPool();
    void play(QString date_);
    void stop();
    void pause();
    void setSpeed(int speed);
    void upSpeed();
    void downSpeed();
    void clearBuffer();
    void frameForward();
    void frameBackward();
    void fragmentForward(QList<QString> computerIds);
    void fragmentBackward(QList<QString> computerIds);
    void slotPoolCreated(bool ok);
    void slotPoolDestroyed(bool ok);
    void slotRecordsPulled(QString computerId, bool ok);
    void slotFragmentsPulled(bool ok);
    QVariant normalSpeed();
    QVariant currentSpeed();
    bool isPlaying();
    bool isInitialized();
    void getRecordsOnDays(QVariant records, QVariant dateFrom, QVariant dateTo);
    bool containsRecords(QVariant date);
    void ignoreSections(bool ignore);
    void getReplayTime();
    bool isFragmentsAvailable();
    int timeZoneOffset();

    // Why the last start left servers out (records or pool requests that
    // failed), one per server; empty when nothing failed. A failed
    // server is asked again by the next playerOn().
    QString errorString();
    // The sources whose timeline strips are shown, each as "serverId/recordId"
    // (two servers may hold the same record ids). Once it is known, a
    // timeline update asks only for their computers' data and paints only
    // their pictures; sources shown later are painted then.
    void showSources(QVariant sourceKeys);

public:
    // Replay target of a QML time text: with an offset ("Z", "+01:00") the
    // instant written, without one local time; shown at the offset that was
    // local when the first replay time was set.
    static QDateTime replayTarget(const QString &text);

private slots:
    void slotFragmentsFinished();
    void slotServerOpenned(int id);
    void slotServerClosed(int id);
    void slotServerError(int id);
    void slotServerAdded(int id);
    void slotReplayTimeGot();
    void slotFragmentsAvailable(bool available);
    void slotNextFragmentRecv(bool ok, QString time);
    void slotPrevFragmentRecv(bool ok, QString time);

private:
    // The playback controllers of every open server, in the registry's order.
    static QList<PlaybackController *> activePlaybacks();

    // One step of the timeline update: the recording data of one computer,
    // then the pictures of its sources; or only the pictures of sources that
    // came into view when that computer's data is current.
    struct FragmentJob
    {
        int serverId = -1;
        QString computerId;
        bool pull = true;
        QStringList recordIds;
    };

    void connectServer(int id);
    void processServer();
    // Leaves the head server out of this start, with the reason.
    void dropHead(const QString &reason);
    void checkHeadFragments();
    void restoreReplay(PlaybackController *playback);
    void rebuildDevices();
    void processServerFragments();
    void pullFragmentsPrivate();
    // A failed pull moves the timeline update on, once the controller has
    // given up on every record of that computer.
    void checkFailedPull(int serial);
    void finishJob();
    void startRenderer(int serverId, const QStringList &recordIds);
    // The listed sources of a computer that are to be painted.
    QStringList sourcesToPaint(int serverId, const QString &computerId) const;
    bool isShown(int serverId, const QString &recordId) const;
    // A computer or record of one server: two servers may use the same ids.
    static QString sourceKey(int serverId, const QString &id);
    // The record ids of one server among sourceKey()s, in their order.
    static QStringList recordIdsOf(int serverId, const QStringList &keys);
    PlaybackController *headController(const QList<int> &queue) const;
    void stopTimeline();
    // Counts one fragment-step answer; the step ends when none is awaited.
    void fragmentAnswer(int *requested, bool ok, const QString &time, bool forward);

    int m_normalSpeed = 100;
    double m_realSpeed = 100.0;
    int m_fragmentTask = 0;
    QList<int> m_serversToProcess;
    bool m_ignoreSections = false;
    int m_fragmentForwardRequested = 0;
    int m_fragmentBackwardRequested = 0;
    // The listed sources' entries, by their sourceKey().
    DeviceTypeViewController::DevicesViewMap m_devicesMap;
    QDateTime m_fromRequested;
    QDateTime m_toRequested;
    QDateTime m_startRequested;
    bool m_playing = false;
    bool m_initialized = false;
    // The two chains keep their own computer ids: a server opening during a
    // timeline update must not take the update's computers, or give its own.
    QStringList m_computersToPull;
    bool m_fragmentsAvailable = true;
    QString m_fragmentDate;

    // Player-on chain: the server whose fragment check ends its step (-1:
    // none), servers that joined while the player was on and get the
    // replay's time and speed once their pool is made, and why servers
    // were left out.
    int m_checkingServer = -1;
    QSet<int> m_rejoining;
    QMap<int, QString> m_startErrors;
    // What the replay was last told, for a pool made while it plays.
    double m_sentSpeed = 100.0;
    QDateTime m_position;
    QDateTime m_lastReplayTime;
    // Raised whenever the source list is rebuilt: a renderer made from an
    // older list has its result dropped.
    int m_devicesRevision = 0;

    // Timeline update: the steps left, the one under way, the range serial
    // (raised by each request) and the computers whose data is of it.
    QList<FragmentJob> m_fragmentJobs;
    FragmentJob m_job;
    bool m_jobRunning = false;
    bool m_jobRendering = false;
    bool m_updatePending = false;
    int m_rangeSerial = 0;
    int m_jobSerial = 0;
    QSet<QString> m_currentComputers;
    QSet<QString> m_shownRecords; // sourceKey()s
    bool m_shownKnown = false;
    // Advances with every pull and every renderer of the timeline update,
    // so that a late look at a failed pull can tell it is out of date.
    int m_pullSerial = 0;
};

#endif // PLAYBACKVIEWCONTROLLER_H
