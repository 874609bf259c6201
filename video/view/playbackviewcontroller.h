#ifndef PLAYBACKVIEWCONTROLLER_H
#define PLAYBACKVIEWCONTROLLER_H

#include "devicetypeviewcontroller.h"

#include "video/core/mediaserver.h"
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
class TimelineUpdate;

// The archive player over every media server for QML: the archived sources
// with their sections, switching the player on (records of every computer,
// a replay pool and a fragment check per server) and off, the replay
// controls; the timeline update is a TimelineUpdate of its own. GUI thread.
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
    // The view kind of a record's entry; 0 for a record that gets none.
    static DeviceTypeViewController::View viewOf(const PlaybackRecord &record);
    // A computer or record of one server: two servers may use the same ids.
    static QString sourceKey(int serverId, const QString &id);
    // The playback controller of a server; null when there is no such server.
    static PlaybackController *playbackOf(int serverId);
    // The ids of a server's computers, in its device list's order.
    static QStringList computerIds(const MediaServerPtr &server);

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

    void connectServer(int id);
    void processServer();
    // Leaves the head server out of this start, with the reason.
    void dropHead(const QString &reason);
    void checkHeadFragments();
    void restoreReplay(PlaybackController *playback);
    void rebuildDevices();
    // The player is on or off, for the timeline update too.
    void setInitialized(bool on);
    PlaybackController *headController(const QList<int> &queue) const;
    // Counts one fragment-step answer; the step ends when none is awaited.
    void fragmentAnswer(int *requested, bool ok, const QString &time, bool forward);

    int m_normalSpeed = 100;
    double m_realSpeed = 100.0;
    QList<int> m_serversToProcess;
    bool m_ignoreSections = false;
    int m_fragmentForwardRequested = 0;
    int m_fragmentBackwardRequested = 0;
    // The listed sources' entries, by their sourceKey().
    DeviceTypeViewController::DevicesViewMap m_devicesMap;
    bool m_playing = false;
    bool m_initialized = false;
    // The player-on chain's own computer ids: a server opening during a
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
    // Paints the listed sources' pictures for the range the view asks for.
    TimelineUpdate *m_timeline;
};

#endif // PLAYBACKVIEWCONTROLLER_H
