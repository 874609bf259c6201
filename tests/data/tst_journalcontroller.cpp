// A server's journal against the simulator: categories at the opening,
// history queries page by page, polling per computer with its periods and
// retries, polling started again where it had got to, event times in other
// zones, failures and others' answers.
#include "datafixture.h"
#include "simulatorprocess.h"

#include "video/core/devicecontroller.h"
#include "video/core/journalcontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace DataFixture;
using namespace Journal;

namespace {

// Journal paths are per computer, so the same constant picks a computer's queries out of the
// simulator's log and aims a fault at that computer alone.
const QString node1Journal = QStringLiteral("/VorlanFacade/node-1/journal");
const QString node2Journal = QStringLiteral("/VorlanFacade/node-2/journal");


} // namespace

// All tests share one simulator and one opened server, and Qt Test runs the slots in the order
// they are declared. Categories, history queries and the point polling has reached carry over from
// test to test, so the order below matters: the categories test counts requests over the whole
// log, and the first polling test needs computers that have not been polled yet. Most tests take a
// log mark, act, wait for the pulled signal and then read what was sent since the mark.
class TestJournalController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void categoriesAtOpening();
    void historyQuery();
    void paging();
    void filters();
    void invalidFromIsLeftOut();
    void emptyComputerIsNotSent();
    void pollingStart();
    void pollingTicks();
    void pollingPicksUpNewEventsOnce();
    void pollingReadsEventOffsets();
    void pollingYieldsToOperator_data();
    void pollingYieldsToOperator();
    void pollingStartedAgainContinues();
    void pollingPeriodReadPageByPage();
    void pollingStartIsBounded_data();
    void pollingStartIsBounded();
    void failedAnswers_data();
    void failedAnswers();
    void strictRefusals_data();
    void strictRefusals();
    void clearKeepsCategories();
    void failedCategoriesKeepOldOnes();
    void failedCategoriesFailOpening();
    void othersAnswersChangeNothing();

private:

    SimulatorProcess *m_sim = nullptr;
    MediaServerPtr m_server;
    // Taken from m_server, so it is not to be used once cleanupTestCase has let go of that
    // pointer.
    JournalController *m_journal = nullptr;
};

// A failed check here makes Qt Test skip every test function, so none of them runs with a null
// m_journal.
void TestJournalController::initTestCase()
{
    loadSettings(QStringLiteral("tst_journalcontroller"));
    m_sim = new SimulatorProcess(this);
    m_server = startAndOpen(m_sim);
    QVERIFY(m_server);
    m_journal = m_server->journalController();
}

void TestJournalController::cleanupTestCase()
{
    // This class's own reference goes first, so that it does not hold the server while all servers
    // are closed.
    m_server.clear();
    closeAllServers();
}

// Qt Test calls this after each test function and after each data row, also when one fails, so a
// fault set for one case cannot reach the next.
void TestJournalController::cleanup()
{
    m_sim->clearFaults();
}


void TestJournalController::categoriesAtOpening()
{
    // The whole log is read, without a mark: exactly one category request may have been sent since
    // the simulator started. The failed category tests send more of them, so they have to stay
    // later in the order.
    const QList<QJsonObject> sent = m_sim->requests("/VorlanFacade/journalcategory");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(sent.first().value("rawQuery").toString(), QString());
    QCOMPARE(header(sent.first(), "VorlanSession"), m_server->sessionId());

    QStringList ids;
    for (const EventCategory &category : m_journal->eventCategoriesList())
        ids << category.id;
    // Ordered as text: 10 before 2.
    QCOMPARE(ids, (QStringList{"1", "10", "2", "3", "5"}));
    QCOMPARE(m_journal->eventCategories().value("5").name, QStringLiteral("Warning"));
    QCOMPARE(m_journal->getFirstRequest(AppendRequest).getRequestType(), AppendRequest);
    QVERIFY(m_journal->getFirstRequest(Categories).isEmpty()); // taken off once answered
}

void TestJournalController::historyQuery()
{
    // Both ends are taken once and used for the query and for the expected text, because a second
    // reading of the clock would differ by milliseconds.
    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addMonths(-1);
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    const int mark = logMark(*m_sim);
    m_journal->pull("node-1", from, to);
    // The id is read as soon as the query is made, before the event loop delivers the answer, so
    // that the signal can be matched against it.
    const int id = m_journal->getFirstRequest(AppendRequest).getRequestId();
    QVERIFY(id >= 0);
    QTRY_COMPARE(pulled.count(), 1);
    // The signal carries the request id and whether the answer was good.
    QCOMPARE(pulled.first(), (QVariantList{id, true}));

    const QList<QJsonObject> sent = requestsSince(*m_sim, mark, node1Journal);
    QCOMPARE(sent.size(), 1);
    const QJsonObject &request = sent.first();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(queryItems(request), (QStringList{"from=" + from.toString(Qt::ISODateWithMs), "limit=50", "offset=0",
                                               "orderby=Date", "to=" + to.toString(Qt::ISODateWithMs)}));
    // The raw text is compared as well as the split items, which fixes the order and the escaping.
    // These are local times, which Qt writes without an offset, so there is no plus sign to escape
    // here.
    QCOMPARE(request.value("rawQuery").toString(),
             QStringLiteral("from=%1&limit=50&offset=0&orderby=Date&to=%2")
                 .arg(from.toString(Qt::ISODateWithMs), to.toString(Qt::ISODateWithMs)));
    QCOMPARE(header(request, "Content-Type"), QStringLiteral("application/json"));
    QCOMPARE(header(request, "VorlanSession"), m_server->sessionId());
    // Without filters, Types and EventSubjectTypes are still sent as null, while Categories and
    // SearchString are left out altogether; filters() shows the body with both present.
    QCOMPARE(request.value("body").toString(),
             QStringLiteral("{\"Direction\":\"1\",\"EventSubjectTypes\":null,\"SortColumn\":\"0\",\"Types\":null}"));

    ComputerRequest &answered = m_journal->getRequest(id);
    // An answer that has arrived does not complete the request; taking it with getResult does.
    // Polling rests on this difference, as pollingTicks shows: an answer not yet taken holds back
    // the next period.
    QVERIFY(!answered.isRequestCompleted());
    const EventList events = answered.getResult();
    QVERIFY(answered.isRequestCompleted());
    QCOMPARE(events.size(), 50);
    for (const Event &event : events) {
        QCOMPARE(event.computerId, QStringLiteral("node-1"));
        QVERIFY(event.time.isValid());
        // One millisecond is allowed at either end of the period.
        QVERIFY(event.time >= from.addMSecs(-1) && event.time <= to.addMSecs(1));
        QCOMPARE(event.categoryName, m_journal->eventCategories().value(event.categoryId).name);
        QVERIFY(!event.categoryName.isEmpty());
        QVERIFY(!event.text.isEmpty());
    }
    // Newest first, as the server sorts them.
    QVERIFY(events.last().time < events.first().time);
}

// Asking again with the same computer, period and filters goes on to the next page, while a
// changed filter starts from the first. The five calls therefore give offsets 0, 50 (same query
// again), 0 (text "zone" added), 50 and 100 (continued twice).
void TestJournalController::paging()
{
    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addDays(-3);
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    const int mark = logMark(*m_sim);
    m_journal->pull("node-1", from, to);
    m_journal->pull("node-1", from, to);
    m_journal->pull("node-1", from, to, "zone");
    m_journal->continuePull();
    m_journal->continuePull();
    const QList<QJsonObject> sent = waitForRequests(*m_sim, mark, node1Journal, 5);
    QCOMPARE(sent.size(), 5);
    QStringList offsets;
    for (const QJsonObject &request : sent)
        offsets << itemValue(request, "offset");
    QCOMPARE(offsets, (QStringList{"0", "50", "0", "50", "100"}));
    // The second request belongs to the query without text and the fifth to the one with it, so
    // continuing a query must keep its filter.
    QVERIFY(!sent.at(1).value("body").toString().contains("SearchString"));
    QVERIFY(sent.at(4).value("body").toString().contains("\"SearchString\":\"zone\""));
    // Only the last sending of the history query is still answered.
    QTRY_VERIFY(!pulled.isEmpty() && pulled.last().first().toInt()
                                         == m_journal->getFirstRequest(AppendRequest).getRequestId());
}

void TestJournalController::filters()
{
    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addDays(-7);
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    const int mark = logMark(*m_sim);
    // The category ids go out as text and in the order given, "5" before "3", not sorted.
    m_journal->pull("node-2", from, to, "Camera", QVariantList{"5", "3"});
    QTRY_COMPARE(pulled.count(), 1);
    const QList<QJsonObject> sent = requestsSince(*m_sim, mark, node2Journal);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("body").toString(),
             QStringLiteral("{\"Categories\":[\"5\",\"3\"],\"Direction\":\"1\",\"EventSubjectTypes\":null,"
                            "\"SearchString\":\"Camera\",\"SortColumn\":\"0\",\"Types\":null}"));
    const EventList events = m_journal->getRequest(pulled.first().first().toInt()).getResult();
    for (const Event &event : events) {
        // The text filter may match the event's text or its subject, in either letter case, so
        // both are looked at.
        QVERIFY(event.categoryId == "5" || event.categoryId == "3");
        QVERIFY(event.text.contains("Camera", Qt::CaseInsensitive)
                || event.subject.contains("Camera", Qt::CaseInsensitive));
    }
}

void TestJournalController::invalidFromIsLeftOut()
{
    const QDateTime to = QDateTime::currentDateTime();
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    const int mark = logMark(*m_sim);
    // A default QDateTime is invalid. The from item is then dropped from the query instead of
    // being sent empty, and the query still succeeds.
    m_journal->pull("node-1", QDateTime(), to);
    QTRY_COMPARE(pulled.count(), 1);
    QCOMPARE(pulled.first().at(1).toBool(), true);
    const QList<QJsonObject> sent = requestsSince(*m_sim, mark, node1Journal);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(queryItems(sent.first()),
             (QStringList{"limit=50", "offset=0", "orderby=Date", "to=" + to.toString(Qt::ISODateWithMs)}));
}

void TestJournalController::emptyComputerIsNotSent()
{
    const int mark = logMark(*m_sim);
    m_journal->pull(QString(), QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime());
    // The refused query also leaves no older history query behind, so the continuePull that
    // follows has nothing to continue.
    QVERIFY(m_journal->getFirstRequest(AppendRequest).isEmpty());
    m_journal->continuePull();
    // The wait lets the event loop run, so that a request sent by mistake would reach the
    // simulator's log before it is counted. The count covers every path, not just the journals.
    QTest::qWait(100);
    QCOMPARE(requestsSince(*m_sim, mark).size(), 0);
}

// This has to stay the first test that polls: a computer not polled before starts from the present
// moment, while later starts go on from the point reached earlier.
void TestJournalController::pollingStart()
{
    const int mark = logMark(*m_sim);
    const QDateTime before = QDateTime::currentDateTime();
    // The empty id in the middle is skipped without disturbing the others, so two requests go out
    // in the order of the list.
    m_journal->pullNotifications({"node-1", QString(), "node-2"});
    QVERIFY(m_journal->isAnyNotificationRequest());
    const QList<QJsonObject> sent = waitForRequests(*m_sim, mark, QString(), 2);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).value("path").toString(), node1Journal);
    QCOMPARE(sent.at(1).value("path").toString(), node2Journal);
    for (const QJsonObject &request : sent) {
        const QDateTime from = QDateTime::fromString(itemValue(request, "from"), Qt::ISODate);
        // The first period has no length: it begins and ends at the moment polling starts, so
        // older events are not reported as new.
        QCOMPARE(itemValue(request, "to"), itemValue(request, "from"));
        QVERIFY(from >= before.addMSecs(-1) && from <= QDateTime::currentDateTime());
        QCOMPARE(itemValue(request, "offset"), QStringLiteral("0"));
    }

    // A new start replaces the polling queries.
    const int again = logMark(*m_sim);
    m_journal->pullNotifications({"node-2"});
    QCOMPARE(waitForRequests(*m_sim, again, QString(), 1).size(), 1);
    // The first round began with node-1, so finding node-2 in front shows that the old queries
    // were replaced and not added to.
    QCOMPARE(m_journal->getFirstRequest(NotificationRequest).computerId(), QStringLiteral("node-2"));
}

void TestJournalController::pollingTicks()
{
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    m_journal->pullNotifications({"node-1"});
    QTRY_COMPARE(pulled.count(), 1);
    const int firstId = pulled.first().first().toInt();

    // Answer not taken: only the sixth tick asks again.
    const int mark = logMark(*m_sim);
    for (int tick = 1; tick <= 5; ++tick)
        m_journal->continuePullNotifications();
    // Gives a request sent too early time to show up in the log before the count of zero is
    // checked.
    QTest::qWait(100);
    QCOMPARE(requestsSince(*m_sim, mark, node1Journal).size(), 0);
    m_journal->continuePullNotifications();
    QCOMPARE(waitForRequests(*m_sim, mark, node1Journal, 1).size(), 1);
    QTRY_COMPARE(pulled.count(), 2);
    // The repeated query has a new id, and looking up the old one gives an empty request.
    QVERIFY(m_journal->getRequest(firstId).isEmpty());

    // Taken: the next tick asks for the next period at once.
    const int secondId = pulled.last().first().toInt();
    ComputerRequest &request = m_journal->getRequest(secondId);
    request.getResult();
    // Kept as a copy before the tick, because the tick moves polling on to the next period. That
    // period has to begin at exactly this time.
    const QDateTime start = request.lastEventDate();
    const int mark2 = logMark(*m_sim);
    m_journal->continuePullNotifications();
    const QList<QJsonObject> sent = waitForRequests(*m_sim, mark2, node1Journal, 1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(itemValue(sent.first(), "from"), start.toString(Qt::ISODateWithMs));
    QTRY_COMPARE(pulled.count(), 3);
}

void TestJournalController::pollingPicksUpNewEventsOnce()
{
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    m_journal->pullNotifications({"node-2"});
    QTRY_COMPARE(pulled.count(), 1);
    // Taking the answer matters as much as finding it empty: the first tick in the loop below
    // would otherwise not send a query at once.
    QVERIFY(m_journal->getRequest(pulled.last().first().toInt()).getResult().isEmpty());

    // Puts some distance between the end of the first period and the time of the new event.
    QTest::qWait(20);
    const QJsonValue added = m_sim->control("POST", "journal/event",
                                            QJsonObject{{"computer", "node-2"}, {"text", "Door forced open"}});
    QVERIFY(added.isObject());
    QStringList seen;
    // Three periods are read although one event was added. If neighbouring periods overlapped, the
    // event would be seen twice; if there were a gap between them, it could be lost.
    for (int tick = 0; tick < 3; ++tick) {
        m_journal->continuePullNotifications();
        // One answer came before the loop, so the ticks bring the count to 2, 3 and 4.
        QTRY_COMPARE(pulled.count(), tick + 2);
        for (const Event &event : m_journal->getRequest(pulled.last().first().toInt()).getResult())
            seen << event.text;
    }
    QCOMPARE(seen, QStringList{"Door forced open"});
}

void TestJournalController::pollingReadsEventOffsets()
{
    // A server that writes its times in other zones: the newest instant wins
    // and the next period starts 2 ms after it, in the server's own form.
    const QDateTime base = QDateTime::currentDateTimeUtc().addSecs(3600);
    const QDateTime newest = base.addSecs(1);
    const QString utcText = base.toString(Qt::ISODate);
    // Of the three times, this alone is written with milliseconds, since its instant is compared
    // exactly. With base at 10:00:00.400 UTC the texts read 10:00:00Z, 13:00:01.400+03:00 and
    // 04:59:59-05:00, and the next period must start at 13:00:01.402+03:00.
    const QString eastText = newest.toOffsetFromUtc(3 * 3600).toString(Qt::ISODateWithMs);
    const QString westText = base.addSecs(-1).toOffsetFromUtc(-5 * 3600).toString(Qt::ISODate);
    // The newest event stands in the middle, so neither the first nor the last entry can be taken
    // for it by position.
    const QJsonArray results{QJsonObject{{"Time", utcText}, {"Text", "a"}, {"CategoryID", "5"}},
                             QJsonObject{{"Time", eastText}, {"Text", "b"}, {"CategoryID", "1"}},
                             QJsonObject{{"Time", westText}, {"Text", "c"}, {"CategoryID", "99"}}};
    answerPath(*m_sim, "POST", node2Journal, QJsonObject{{"Results", results}});

    QSignalSpy pulled(m_journal, &JournalController::pulled);
    m_journal->pullNotifications({"node-2"});
    QTRY_COMPARE(pulled.count(), 1);
    ComputerRequest &request = m_journal->getRequest(pulled.first().first().toInt());
    const EventList events = request.getResult();
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(1).time.toMSecsSinceEpoch(), newest.toMSecsSinceEpoch());
    QCOMPARE(events.at(0).categoryName, QStringLiteral("Warning"));
    // A category id that was not among those read at the opening leaves the name empty; the event
    // itself is kept.
    QCOMPARE(events.at(2).categoryName, QString());
    QCOMPARE(request.lastEventDate().toMSecsSinceEpoch(), newest.toMSecsSinceEpoch() + 2);

    const int mark = logMark(*m_sim);
    m_journal->continuePullNotifications();
    const QList<QJsonObject> sent = waitForRequests(*m_sim, mark, node2Journal, 1);
    QCOMPARE(sent.size(), 1);
    // The plus sign is escaped, so that the server does not read it as a blank.
    QCOMPARE(itemValue(sent.first(), "from"), newest.addMSecs(2).toOffsetFromUtc(3 * 3600).toString(Qt::ISODateWithMs));
    // itemValue gives the decoded item, so the escaping itself can be checked only in the raw
    // query.
    QVERIFY(sent.first().value("rawQuery").toString().contains("%2B03:00"));
    // The second answer is awaited here so that it does not arrive during the next test.
    QTRY_COMPARE(pulled.count(), 2);
}

void TestJournalController::pollingYieldsToOperator_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("path");
    QTest::newRow("user command") << "command" << "/VorlanFacade/usercommands/cmd-1";
    QTest::newRow("archive records") << "records" << "/VorlanFacade/node-2/records";
    // This row's query also emits pulled, which is why the test expects one more signal for it
    // than for the other two.
    QTest::newRow("journal history") << "history" << node2Journal;
}

// A request the operator makes while a polling round waits in the server's
// queue goes out right after the poll already on the wire, not after the
// whole round.
void TestJournalController::pollingYieldsToOperator()
{
    QFETCH(QString, asked);
    QFETCH(QString, path);
    const int polls = 6;
    // The round's first poll stays on the wire until the faults are cleared.
    m_sim->control("POST", "faults/path",
                   {{"path", node1Journal}, {"method", "POST"}, {"hang", true}, {"count", 1}});
    const int mark = logMark(*m_sim);
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    QList<QString> computers;
    // The same computer is listed six times and each entry is polled. All polls then share one
    // path, which differs from the path of every data row, so the two kinds of request can be told
    // apart in the log.
    for (int i = 0; i < polls; ++i)
        computers << QStringLiteral("node-1");
    m_journal->pullNotifications(computers);
    // With the first poll held, the other five wait in the queue. The operator's request must not
    // be made before this point, or there would be no waiting round for it to overtake.
    QCOMPARE(waitForRequests(*m_sim, mark, node1Journal, 1).size(), 1);

    if (asked == "command")
        QVERIFY(m_server->deviceController()->executeCommand(QStringLiteral("cmd-1")));
    else if (asked == "records")
        m_server->playbackController()->pullRecords(QStringLiteral("node-2"));
    else
        m_journal->pull(QStringLiteral("node-2"), QDateTime::currentDateTime().addDays(-1),
                        QDateTime::currentDateTime());
    // Releases the held poll, after which the queue moves on.
    QVERIFY(m_sim->clearFaults());
    QTRY_COMPARE_WITH_TIMEOUT(requestsSince(*m_sim, mark, node1Journal).size(), polls, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(pulled.count(), polls + (asked == "history" ? 1 : 0), 10000);
    QCOMPARE(waitForRequests(*m_sim, mark, path, 1).size(), 1);

    QStringList order;
    for (const QJsonObject &request : requestsSince(*m_sim, mark)) {
        const QString sentPath = request.value("path").toString();
        if (sentPath == node1Journal || sentPath == path)
            order << sentPath;
    }
    QCOMPARE(order.size(), polls + 1);
    // The expected order is one poll, the operator's request, then the remaining five polls.
    // Position 0 belongs to the poll that was already sent when the operator asked.
    QCOMPARE(order.at(1), path);
}

// The server goes away and comes back: the polling started again asks from
// the end of the last period answered before, so that an event recorded
// meanwhile comes, once; a period that failed meanwhile counts for nothing.
void TestJournalController::pollingStartedAgainContinues()
{
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    m_journal->pullNotifications({"node-2"});
    QTRY_COMPARE(pulled.count(), 1);
    m_journal->getRequest(pulled.last().first().toInt()).getResult();
    m_journal->continuePullNotifications();
    QTRY_COMPARE(pulled.count(), 2);
    ComputerRequest &answered = m_journal->getRequest(pulled.last().first().toInt());
    // The end of the period asked for, not the time of its newest event, is what polling counts as
    // reached. It is copied because the request is replaced later.
    const QDateTime reached = answered.toDate();
    answered.getResult();
    QCOMPARE(m_journal->pollingReached("node-2"), reached);

    failPath(*m_sim, "POST", node2Journal, 503, "restarting");
    // The previous answer has been taken, so this tick sends the next period at once and runs into
    // the 503.
    m_journal->continuePullNotifications();
    QTRY_COMPARE(pulled.count(), 3);
    QCOMPARE(pulled.last().at(1).toBool(), false);
    QCOMPARE(m_journal->pollingReached("node-2"), reached);
    // Closed: every query dropped.
    m_journal->clear();
    QVERIFY(m_sim->clearFaults());
    // The event is given the present time, which lies after the point reached and before the new
    // start, so only a period that goes back to that point can contain it.
    QVERIFY(m_sim->control("POST", "journal/event",
                           QJsonObject{{"computer", "node-2"}, {"text", "Recorded while away"},
                                       {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}})
                .isObject());

    const int mark = logMark(*m_sim);
    m_journal->pullNotifications({"node-2"});
    const QList<QJsonObject> sent = waitForRequests(*m_sim, mark, node2Journal, 1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(itemValue(sent.first(), "from"), reached.toString(Qt::ISODateWithMs));
    QStringList seen;
    for (int tick = 0; tick < 3; ++tick) {
        // Three answers came before the restart, and pullNotifications has already sent the first
        // query of the new round. The loop therefore waits first and ticks last, seeing counts 4,
        // 5 and 6; the seventh answer, from the last tick, is awaited after the loop.
        QTRY_COMPARE(pulled.count(), tick + 4);
        QCOMPARE(pulled.last().at(1).toBool(), true);
        for (const Event &event : m_journal->getRequest(pulled.last().first().toInt()).getResult())
            seen << event.text;
        m_journal->continuePullNotifications();
    }
    QCOMPARE(seen, QStringList{"Recorded while away"});
    QTRY_COMPARE(pulled.count(), 7);
}

void TestJournalController::pollingPeriodReadPageByPage()
{
    // An outage can leave more events in one period than a page holds: the
    // server gives the newest page first, and the older ones must follow.
    m_journal->clear();
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    m_journal->pullNotifications({"node-2"});
    QTRY_COMPARE(pulled.count(), 1);
    ComputerRequest &first = m_journal->getRequest(pulled.last().first().toInt());
    first.getResult();
    // Recorded between the first period and the next, as during an outage.
    const QDateTime start = first.toDate().addMSecs(10);
    const int recorded = 120;
    // The events are 5 ms apart, so the last one lies 595 ms after start. Waiting until 610 ms
    // have passed puts them all in the past, inside the period that the next tick asks for.
    QTRY_VERIFY(QDateTime::currentDateTime() > start.addMSecs(recorded * 5 + 10));
    QStringList expected;
    for (int i = 0; i < recorded; ++i) {
        const QString text = QStringLiteral("Backlog %1").arg(i);
        expected << text;
        QVERIFY(m_sim->control("POST", "journal/event",
                               QJsonObject{{"computer", "node-2"}, {"text", text},
                                           {"time", start.addMSecs(i * 5).toString(Qt::ISODateWithMs)}})
                    .isObject());
    }

    const int mark = logMark(*m_sim);
    QStringList seen;
    // Three pages of the period, then the next period.
    for (int tick = 0; tick < 4; ++tick) {
        m_journal->continuePullNotifications();
        QTRY_COMPARE(pulled.count(), tick + 2);
        QCOMPARE(pulled.last().at(1).toBool(), true);
        for (const Event &event : m_journal->getRequest(pulled.last().first().toInt()).getResult())
            seen << event.text;
    }
    const QList<QJsonObject> sent = requestsSince(*m_sim, mark, node2Journal);
    QCOMPARE(sent.size(), 4);
    QStringList offsets;
    for (const QJsonObject &request : sent)
        offsets << itemValue(request, "offset");
    QCOMPARE(offsets, (QStringList{"0", "50", "100", "0"}));
    // The pages share their period; the next one starts after the newest event.
    QCOMPARE(itemValue(sent.at(1), "from"), itemValue(sent.at(0), "from"));
    QCOMPARE(itemValue(sent.at(2), "to"), itemValue(sent.at(0), "to"));
    // The newest event is number 119, at 595 ms after start, and the next period begins 2 ms
    // later, at 597 ms.
    QCOMPARE(itemValue(sent.at(3), "from"),
             start.addMSecs((recorded - 1) * 5 + 2).toString(Qt::ISODateWithMs));
    // Compared as text, because the request holds its time as text.
    QCOMPARE(m_journal->pollingReached("node-2").toString(Qt::ISODateWithMs), itemValue(sent.at(3), "to"));
    // Events arrive newest first but were recorded oldest first, so both lists are sorted before
    // comparing. An event lost between pages or read twice would still make them differ.
    seen.sort();
    expected.sort();
    QCOMPARE(seen, expected);
}

void TestJournalController::pollingStartIsBounded_data()
{
    // Seconds from now; "never" for a computer never polled.
    QTest::addColumn<bool>("never");
    QTest::addColumn<int>("reached");
    QTest::addColumn<int>("start");
    QTest::newRow("never polled: from now") << true << 0 << 0;
    QTest::newRow("a second ago") << false << -1 << -1;
    QTest::newRow("twenty hours ago") << false << -20 * 3600 << -20 * 3600;
    QTest::newRow("a day ago") << false << -24 * 3600 << -24 * 3600;
    // The start is held to at most 24 hours back: 604800 seconds ago becomes 86400 seconds ago.
    // Exactly one day, in the row above, passes unchanged.
    QTest::newRow("a week ago: the last day only") << false << -7 * 24 * 3600 << -24 * 3600;
    // A point reached that lies ahead of the clock is pulled back to now, so that a period does
    // not begin in the future.
    QTest::newRow("after now: from now") << false << 60 << 0;
}

void TestJournalController::pollingStartIsBounded()
{
    QFETCH(bool, never);
    QFETCH(int, reached);
    QFETCH(int, start);
    const QDateTime now = QDateTime::currentDateTime();
    // The present time is passed in and not read inside, so the result can be compared exactly,
    // without a margin for the running clock.
    QCOMPARE(JournalController::pollingStart(never ? QDateTime() : now.addSecs(reached), now), now.addSecs(start));
}

void TestJournalController::failedAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("json");
    QTest::newRow("status 500") << 500 << "journal offline" << "";
    QTest::newRow("error object") << 200 << "bad period" << "";
    // A proper object without Results counts as a failure and not as an empty journal.
    QTest::newRow("no Results") << 200 << "" << "{\"Total\":0}";
    QTest::newRow("not an object") << 200 << "" << "[1,2]";
}

void TestJournalController::failedAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, json);
    // An empty json column means that the row is described by its status and error text; otherwise
    // the text is parsed and sent as the answer, as an array or an object, whichever it holds.
    if (json.isEmpty())
        failPath(*m_sim, "POST", node1Journal, status, error);
    else
        answerPath(*m_sim, "POST", node1Journal, QJsonDocument::fromJson(json.toUtf8()).isArray()
                       ? QJsonValue(QJsonDocument::fromJson(json.toUtf8()).array())
                       : QJsonValue(QJsonDocument::fromJson(json.toUtf8()).object()));
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    m_journal->pull("node-1", QDateTime::currentDateTime().addDays(-2), QDateTime::currentDateTime());
    const int id = m_journal->getFirstRequest(AppendRequest).getRequestId();
    QTRY_COMPARE(pulled.count(), 1);
    QCOMPARE(pulled.first(), (QVariantList{id, false}));
    // A failed request can still be looked up by its id and gives an empty list.
    QVERIFY(m_journal->getRequest(id).getResult().isEmpty());
}

void TestJournalController::strictRefusals_data()
{
    QTest::addColumn<QString>("check");
    QTest::newRow("content type") << "contentType";
    QTest::newRow("missing items") << "missingItems";
    QTest::newRow("repeated item") << "repeatedItem";
}

// A query that a strict server refuses is reported failed; the same query
// passes its checks when nothing is forced.
void TestJournalController::strictRefusals()
{
    QFETCH(QString, check);
    // The refusal covers one request: the second query below succeeds although no faults are
    // cleared in between.
    refuseStrictly(*m_sim, check, node1Journal);
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    const QDateTime now = QDateTime::currentDateTime();
    m_journal->pull("node-1", now.addDays(-2), now);
    const int refused = m_journal->getFirstRequest(AppendRequest).getRequestId();
    QTRY_COMPARE(pulled.count(), 1);
    QCOMPARE(pulled.first(), (QVariantList{refused, false}));

    // The period differs from the first one on purpose, since repeating the very same query would
    // ask for its next page, as paging() shows.
    m_journal->pull("node-1", now.addDays(-3), now);
    QTRY_COMPARE(pulled.count(), 2);
    QCOMPARE(pulled.last().at(1).toBool(), true);
}

void TestJournalController::clearKeepsCategories()
{
    m_journal->pullNotifications({"node-1"});
    QVERIFY(m_journal->isAnyNotificationRequest());
    const int categories = m_journal->eventCategoriesList().size();
    m_journal->clear();
    // The second call works on a controller that is already empty and must change nothing.
    m_journal->clear();
    QVERIFY(!m_journal->isAnyNotificationRequest());
    QCOMPARE(m_journal->eventCategoriesList().size(), categories);
    QVERIFY(m_journal->getFirstRequest(AppendRequest).isEmpty());
    // Even an empty request carries the type that was asked for.
    QCOMPARE(m_journal->getFirstRequest(AppendRequest).getRequestType(), AppendRequest);
}

void TestJournalController::failedCategoriesKeepOldOnes()
{
    failPath(*m_sim, "GET", "/VorlanFacade/journalcategory", 500, "no categories");
    // A copy taken before init, so that the categories held afterwards can be compared with it.
    const EventCatMap before = m_journal->eventCategories();
    QSignalSpy inited(m_journal, &JournalController::inited);
    m_journal->init();
    QTRY_COMPARE(inited.count(), 1);
    QCOMPARE(inited.first().first().toBool(), false);
    QCOMPARE(m_journal->eventCategories().keys(), before.keys());
    // The category request is taken off after a failure just as after a good answer.
    QVERIFY(m_journal->getFirstRequest(Categories).isEmpty());
}

void TestJournalController::failedCategoriesFailOpening()
{
    failPath(*m_sim, "GET", "/VorlanFacade/journalcategory", 500, "no categories");
    QSignalSpy errors(VideoApplication::instance(), &VideoApplication::serverError);
    // Starts as true, so that the false expected below must come from openServer.
    bool opened = true;
    const MediaServerPtr server = openServer(*m_sim, &opened);
    QVERIFY(server);
    // A failed category request makes the opening fail, yet the server object exists and its state
    // is Active, so it has to be removed at the end of the test.
    QVERIFY(!opened);
    QTRY_COMPARE(errors.count(), 1);
    QVERIFY(server->journalController()->eventCategoriesList().isEmpty());
    QCOMPARE(server->state(), MediaServer::Active);
    removeServer(server);
}

// A second server object is opened on the same simulator. Its answers must reach its own
// controller and leave the shared one untouched.
void TestJournalController::othersAnswersChangeNothing()
{
    bool opened = false;
    const MediaServerPtr other = openServer(*m_sim, &opened);
    QVERIFY(other && opened);
    QSignalSpy pulled(m_journal, &JournalController::pulled);
    QSignalSpy inited(m_journal, &JournalController::inited);
    QSignalSpy otherPulled(other->journalController(), &JournalController::pulled);
    other->journalController()->pull("node-1", QDateTime::currentDateTime().addDays(-1),
                                     QDateTime::currentDateTime());
    other->journalController()->pullNotifications({"node-1", "node-2"});
    // One history query and two polls make three signals. Waiting for all of them first gives the
    // zero counts below their meaning.
    QTRY_COMPARE(otherPulled.count(), 3);
    QCOMPARE(pulled.count(), 0);
    QCOMPARE(inited.count(), 0);
    // This holds because clearKeepsCategories dropped the polling queries and the tests since then
    // have started none on this controller.
    QVERIFY(!m_journal->isAnyNotificationRequest());
    removeServer(other);
}

// The moc file is included after this because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(TestJournalController)
#include "tst_journalcontroller.moc"
