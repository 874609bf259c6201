#ifndef PLAYBACKCONTROLLER_H
#define PLAYBACKCONTROLLER_H

#include "video_global.h"
#include "abstractcontroller.h"
#include "playbackrecord.h"
#include "typedefs_global.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

// A media server's archive: the records of its computers, their recording
// bitmaps and fragment lists for a range, the days holding recordings, the
// timeline pictures painted from them, and the server's replay pool.
class ZYNVIDEO_EXPORT PlaybackController : public AbstractController
{
    Q_OBJECT
public:
    enum PlaybackControllerRequestType {
        GetRecordsRequest = 0,
        GetRecordsOnDaysRequest = 1,
        GetFragmentsRequest = 2,
        PullFragmentRequest = 3,
        PullFragmentImgRequest = 4,
        CreatePoolRequest = 5,
        DestroyPoolRequest = 6,
        SetReplayTimeRequest = 7,
        SetReplaySpeedRequest = 8,
        CloseChannelRequest = 9,
        RequestNextFragment = 10,
        RequestPrevFragment = 11,
        GetReplayTimeRequest = 12,
        CheckFragmentsAvailable = 13
    };

    explicit PlaybackController(int serverId);
    ~PlaybackController() override;

    void init() override;
    void clear() override;

    // Archive records and recording data.
    void pullRecords(const QString &computerId);
    // Records of every computer in record id order whose kind equals
    // `devices`; 0 lists all. The computer id is not used.
    PlaybackRecordList records(Devices devices, const QString &computerId = QString()) const;
    PlaybackRecordPtr record(const QString &id) const;
    PlaybackRecordPtr recordBySource(const QString &sourceId) const;
    // The records of one computer, as its last records reply listed them.
    PlaybackRecordList computerRecords(const QString &computerId) const { return m_recordsCompMap.value(computerId); }
    void getFragments(const QString &recordId);
    void pullFragments(const QString &computerId, const QDateTime &from, const QDateTime &to);
    // Whether a recording-data pull still waits for a reply.
    bool isPullingFragments() const;
    void pullRecordsOnDays(const QStringList &sources, const QDateTime &from, const QDateTime &to);
    bool containsRecords(const QDateTime &date) const;
    QList<QDate> recordsOnDays() const { return m_recordsOnDays; }

    // A timeline picture and the time window it was painted for, from its
    // left edge to its right: shown under another window it would tell
    // that window's recordings wrongly.
    struct Line
    {
        QImage picture;
        QDateTime from;
        QDateTime to;
    };

    // Timeline pictures; any thread. They are images, not pixmaps, so that
    // the renderer threads can paint and store them. Each stored picture is
    // announced with lineChanged(), from the thread that stored it.
    void setLine(const QString &recordId, const QImage &picture, const QDateTime &from = QDateTime(),
                 const QDateTime &to = QDateTime());
    QImage line(const QString &recordId) const;
    // The picture with its window, read together.
    Line windowedLine(const QString &recordId) const;
    void removeLines(const QStringList &recordIds);
    void clearLines();

    void removeRequestByType(PlaybackControllerRequestType type);

    // The text of the last failed request, for the operator.
    QString errorString() const { return m_errorString; }

    // Replay pool.
    QString poolId() const { return m_poolId; }
    void resetPoolId();
    void createReplayPool();
    void desproyReplayPool();
    void setReplayTime(const QDateTime &time);
    void setReplaySpeed(double speed);
    void next();
    void prev();
    bool nextFragment();
    bool prevFragment();
    void checkFragmentsAvailable();
    void getReplayTime();
    QDateTime replayTime() const { return m_replayTime; }
    bool isFragmentsAvailable() const { return m_fragmentsAvailable; }
    void addChannelToPool() {}
    void removeChannelFromPool() {}

    // A JSON string reply without its quotes: trimmed, then a leading and a
    // trailing quote removed where there is one.
    static QString chopQuotes(const QString &source);
    // The query text of a replay speed: 6 significant digits.
    static QString speedText(double speed);

signals:
    void channelOpened(int id, bool ok);
    void connected(bool ok);
    void recordsPulled(const QString &computerId, bool ok);
    void fragmentsPulled(const QString &recordId);
    void fragmentsPulled(bool ok);
    void gotFragments();
    void replayPoolCreated(bool ok);
    void replayPoolDestroyed(bool ok);
    void channelAdded();
    void channelRemoved();
    void recordsOnDaysPulled();
    void nextFrame();
    void prevFrame();
    void replayTimeGot();
    void fragmentsAvailable(bool ok);
    void nextFragmentRecv(bool ok, const QString &time);
    void prevFragmentRecv(bool ok, const QString &time);
    void lineChanged(const QString &recordId);

private slots:
    void slotApiFinished(int requestId, bool ok);

private:
    class PlaybackControllerRequest
    {
    public:
        PlaybackControllerRequest() = default;
        PlaybackControllerRequest(PlaybackControllerRequestType type, const QString &computerId,
                                  const QString &recordId, int requestId);
        PlaybackControllerRequest(PlaybackControllerRequestType type, const QString &computerId, int requestId);
        PlaybackControllerRequest(PlaybackControllerRequestType type, int requestId);

        PlaybackControllerRequestType getType() const { return m_type; }
        int getRequestId() const { return m_requestId; }
        QString getComputerId() const { return m_computerId; }
        QString getRecordId() const { return m_recordId; }

    private:
        PlaybackControllerRequestType m_type = GetRecordsRequest;
        QString m_computerId;
        QString m_recordId;
        int m_requestId = -1;
    };

    struct FragmentsPullData
    {
        QString computerId;
        QString recordId;
        QDateTime from;
        QDateTime to;
    };

    // Records a sent request; false when the facade refused it.
    bool track(const PlaybackControllerRequest &request);
    // Runs `report` on the next event-loop pass, as a reply would.
    void reportRefusal(std::function<void()> report);

    void processPullFragments();
    void pullFragmentsPrivate(const QString &computerId, const QString &recordId, const QDateTime &from,
                              const QDateTime &to);
    void pullFragmentsPrivateImage();
    void pullRecordsOnDaysPrivate(const QString &recordId, const QDateTime &from, const QDateTime &to);
    void processPullRecordsInDays();
    // The pattern with %1 replaced by the held pool id, as one path segment.
    QString poolPath(const QString &pattern) const;
    int sendFrameRequest(const QString &request);
    bool sendFragmentLookup(PlaybackControllerRequestType type, const QString &direction);
    void finishRecords(const QString &computerId, bool ok);
    void forgetRecordingData(const QStringList &recordIds);
    QString debugMode() const;
    static QString noPoolText(const QByteArray &body);

    void handleRecords(const PlaybackControllerRequest &request, bool ok, const QVariant &result);
    void handleBitmaps(const PlaybackControllerRequest &request, bool ok, const QVariant &result);
    void handleFragments(bool ok, const QVariant &result, const QString &error);
    void handleDays(const QVariant &result);
    void handleReplay(const PlaybackControllerRequest &request, bool ok, const QVariant &result);

    QList<PlaybackControllerRequest> m_requestList;
    QString m_poolId;
    PlaybackComputerRecordMap m_recordsCompMap;
    PlaybackRecordMap m_recordsMap;
    FragmentsPullData m_currentPullFragmentData;
    QList<FragmentsPullData> m_pullFragmentsList;
    QStringList m_sourcesToGetDays;
    QString m_computerIdToGetDays;
    QDateTime m_fromGetRecordsFrom;
    QDateTime m_fromGetRecordsTo;
    QList<QDate> m_recordsOnDays;
    QMap<QString, Line> m_lines;
    // A standard mutex rather than QMutex: its locking is visible to the
    // thread sanitizer, which cannot see into an uninstrumented Qt.
    mutable std::mutex m_linesMutex;
    QDateTime m_replayTime;
    bool m_fragmentsAvailable = false;
    QString m_errorString;

    // Bitmap request id -> the records it names, so that records its reply
    // leaves out lose the data of the previous range.
    QMap<int, QStringList> m_bitmapSources;
    // Whether a fragment list of the running fall-back has arrived.
    bool m_fallbackGotList = false;
    // Frame steps under way: their replies are only released.
    QSet<int> m_frameSteps;
};

#endif // PLAYBACKCONTROLLER_H
