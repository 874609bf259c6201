#ifndef JOURNALVIEWCONTROLLER_H
#define JOURNALVIEWCONTROLLER_H

#include "video/core/journalrequest.h"
#include "video/core/mediaserver.h"
#include "video/core/video_global.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantList>

namespace Journal {
class JournalController;
}

// The event journal of all servers for QML ("ViewControllerJournal"): the
// history of one computer page by page, polling every server for new
// events, and three lists QML and the shell take out: the history, the new
// events of the selected computer, and the warning notifications.
class ZYNVIDEO_EXPORT JournalViewController : public QObject
{
    Q_OBJECT
public:
    explicit JournalViewController(QObject *parent = nullptr);

    static const char *const warningCategoriesKey;
    // How many events each list keeps while nobody takes them; the oldest
    // go first.
    static const int maxListedEvents = 1000;
    static const int pollIntervalMs = 5000;

    // Keys of a category entry.
    static const char *const keyId;
    static const char *const keyName;
    // Keys an event map has beside those of Journal::Event::toVariantMap():
    // its server, its computer, and what tells it apart from every other
    // event of every server (the same event in a history page and among the
    // new events has the same key).
    static const char *const keyServerId;
    static const char *const keyComputerId;
    static const char *const keyEventKey;

public slots:
    void start();
    void stop();
    void pull(int serverId, QString computerId);
    void pullFilters(int serverId, QString computerId, QString dateFrom, QString dateTo,
                     QString contains = QString(), QVariantList filters = QVariantList());
    void pullDown();
    void pullNotification(int serverId);
    // The current page of the history once more, as after a failed answer;
    // false when no request went out (no history query left, or its server
    // is not open).
    bool pullAgain();
    // A new search of the operator: the next pull or pullFilters of that
    // server starts from the first page, even when it asks the same as the
    // last one (which would otherwise give the next page).
    void restartHistory(int serverId);
    QVariantList historyEvents();
    QVariantList newEvents();
    QVariantList newNotifications();
    QVariantList caterogies(int serverId);
    void reset();

signals:
    void pulledAppend();
    void journalEvents(QVariant ids);
    void notifyApplication();
    void updated(int id);
    void pulled(bool ok);
    void pulledDown();
    // The outcome of a history request (pull, pullFilters, pullDown,
    // pullAgain), after the pulledAppend() that sorted its events in: how
    // many events it added, and why it failed. Polling answers never emit
    // it, so only this ends a page's wait; a request that cannot go out
    // reports its failure at once.
    void historyAnswered(bool ok, int count, QString errorString);

private slots:
    void slotJournalPulled(int taskId, bool ok);
    void slotJournalPullAppended(bool ok);
    void slotTimeout();
    void slotServerOpenned(int id);
    void slotServerClosed(int id);
    void slotServerError(int id);
    void slotServerAdded(int id);

private:
    // One list QML takes out, bounded so that it cannot grow while nobody
    // takes it (a hidden panel, no tray icon).
    struct EventQueue
    {
        QVariantList events;
        bool dropping = false;
    };

    void connectServer(const MediaServerPtr &server);
    Journal::JournalController *usableJournal(int serverId) const;
    // Drops the history query of the server asked before, when that is not
    // serverId.
    void forgetOtherHistory(int serverId);
    // The query of that request id in the controller that announced it; the
    // empty query when its server is no longer active or it holds no such
    // query. Ids are matched only within their own server.
    Journal::ComputerRequest &getRequest(Journal::JournalController *controller, int requestId);
    void continuePullNotifications();
    // False, with historyAnswered() telling why, when the history request
    // that the journal was just asked for did not go out.
    bool historySent(Journal::JournalController *journal);
    void sortInPolling(Journal::ComputerRequest &request, int serverId);
    static QVariantMap eventMap(const Journal::Event &event, int serverId);
    static QVariantList warningCategories();
    static void keepNewest(EventQueue &queue, bool newestFirst, const char *name);
    static QVariantList take(EventQueue &queue);

    QTimer m_timer;
    EventQueue m_events;
    EventQueue m_newEvents;
    EventQueue m_notifications;
    int m_serverId = -1;
    // The computer whose new events are listed: two servers may both know
    // its id, so it is one of the server m_selectedServerId.
    int m_selectedServerId = -1;
    QString m_selectedComputerId;
    // Whether the last history request went out: only then is there a page
    // of m_serverId to ask for again.
    bool m_historySent = false;
    Journal::ComputerRequest m_noRequest;
};

#endif // JOURNALVIEWCONTROLLER_H
