#ifndef PLAYBACKVIEWCONTROLLER_H
#define PLAYBACKVIEWCONTROLLER_H

#include "devicetypeviewcontroller.h"

#include "video/core/video_global.h"

#include <QDateTime>
#include <QList>
#include <QObject>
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
    void connectServer(int id);
    void processServer();
    void processServerFragments();
    void pullFragmentsPrivate();
    // A failed pull moves the timeline update on, once the controller has
    // given up on every record of that computer.
    void checkFailedPull(int serial);
    void startRenderer(int serverId);
    PlaybackController *headController(const QList<int> &queue) const;
    QString sectionOf(int serverId, const QString &computer) const;
    // Counts one fragment-step answer; the step ends when none is awaited.
    void fragmentAnswer(int *requested, bool ok, const QString &time, bool forward);

    int m_normalSpeed = 100;
    double m_realSpeed = 100.0;
    int m_fragmentTask = 0;
    QList<int> m_serversToProcess;
    QList<int> m_serversToProcessFragments;
    bool m_ignoreSections = false;
    int m_fragmentForwardRequested = 0;
    int m_fragmentBackwardRequested = 0;
    DeviceTypeViewController::DevicesViewMap m_devicesMap;
    QDateTime m_fromRequested;
    QDateTime m_toRequested;
    QDateTime m_startRequested;
    bool m_playing = false;
    bool m_initialized = false;
    QStringList m_devicesToPull;
    bool m_fragmentsAvailable = true;
    QString m_fragmentDate;
    // Advances with every pull and every renderer of the timeline update,
    // so that a late look at a failed pull can tell it is out of date.
    int m_pullSerial = 0;
};

#endif // PLAYBACKVIEWCONTROLLER_H
