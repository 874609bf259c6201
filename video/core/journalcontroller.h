#ifndef JOURNALCONTROLLER_H
#define JOURNALCONTROLLER_H

#include "video_global.h"
#include "abstractcontroller.h"
#include "journalrequest.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

namespace Journal {

// A media server's journal: its event categories, one history query read
// page by page, and one polling query per computer for new events. Last
// step of the server's init chain.
class ZYNVIDEO_EXPORT JournalController : public AbstractController
{
    Q_OBJECT
public:
    explicit JournalController(int serverId);

    void init() override;
    void clear() override;

    // A lookup that finds nothing gives a fresh copy of m_emptyRequest,
    // which a caller may use but cannot change for anyone else. References
    // stay valid until the next lookup or change of the queries.
    ComputerRequest &getFirstRequest(ERequestType requestType);
    ComputerRequest &getRequest(int requestId);
    bool isAnyNotificationRequest() const;

    // A history query, or its next page when it equals the current one.
    void pull(const QString &computerId, const QDateTime &from, const QDateTime &to,
              const QString &searchString = QString(), const QVariantList &categories = QVariantList());
    void continuePull();
    // Forgets the history query's page, so that the next pull starts from the
    // first page even when it asks the same as the last one.
    void restartHistory();
    // Sends the current history query again at the page it is on, as after a
    // failed answer; false when there is none to send (never pulled, or the
    // server was closed since) or the server is not active.
    bool repeatPull();
    // Polls these computers from now on, in place of the polling before.
    // A computer polled before continues from the end of its last answered
    // period, so that what happened while its server was away is not lost,
    // but from no further back than resumeLimitSecs.
    void pullNotifications(const QList<QString> &computerIds);
    // The end of the computer's last answered polling period; invalid when
    // it was never polled. Kept over clear(), as the categories are.
    QDateTime pollingReached(const QString &computerId) const { return m_pollingReached.value(computerId); }
    // Where a computer's polling starts at `now` when it had got to
    // `reached`: now when it never had, else reached, but no further back
    // than resumeLimitSecs and never after now.
    static QDateTime pollingStart(const QDateTime &reached, const QDateTime &now);
    // One polling tick.
    void continuePullNotifications();
    void removeRequest(int requestId);

    EventCatMap eventCategories() const { return m_categories; }
    // In ascending order of the id text.
    EventCatList eventCategoriesList() const { return m_categories.values(); }

    static const ComputerRequest m_emptyRequest;
    // How far back polling that starts again may reach: a server away for
    // longer gives the events of its last day only.
    static const int resumeLimitSecs = 24 * 3600;

public slots:
    void slotApiFinished(int taskId, bool ok);

signals:
    void pulled(int taskId, bool ok);
    void pullAppended(bool ok);

private:
    int indexOf(int requestId) const;
    ComputerRequest &history();
    ComputerRequest &notFound();
    void takeCategories(int index, bool ok, const QVariant &result, const QString &failure);
    void takeEvents(int index, int taskId, bool ok, const QVariant &result, const QString &errorText);
    void pollNext(ComputerRequest &request);
    static QString failureText(const QString &error, const QByteArray &rawError);

    QList<ComputerRequest> m_requestChannels;
    EventCatMap m_categories;
    QHash<QString, QDateTime> m_pollingReached;
    ComputerRequest m_notFound;
};

} // namespace Journal

#endif // JOURNALCONTROLLER_H
