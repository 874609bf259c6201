// The journal view against simulated servers: history and its pages,
// filtered history, polling between start() and stop(), the three take-out
// lists with their order and bound, warning notifications and subject ids,
// and answers matched to their own server.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/journalcontroller.h"
#include "video/core/videoapplication.h"
#include "video/core/vorlanapi.h"
#include "video/view/journalviewcontroller.h"

#include "core/common/configuration.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace ServerFixture;

namespace {

const QString journalOfNode1 = QStringLiteral("/VorlanFacade/node-1/journal");
const QString journalOfNode2 = QStringLiteral("/VorlanFacade/node-2/journal");

struct SimEvent
{
    QString computer;
    QString category;
    QString subject;
    QString text;
    // The simulator that holds it; the test's own when none.
    SimulatorProcess *sim = nullptr;
};

QStringList values(const QVariantList &events, const char *key)
{
    QStringList list;
    for (const QVariant &event : events)
        list.append(event.toMap().value(QLatin1String(key)).toString());
    return list;
}

QStringList texts(const QVariantList &events)
{
    return values(events, "text");
}

} // namespace

class TestJournalView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void historyAndItsNextPage();
    void filteredHistory_data();
    void filteredHistory();
    void inactiveServerIsLeftAlone();
    void pollsOnlyBetweenStartAndStop();
    void newEventsComeLatestFirst();
    void warningsAndSubjects();
    void listsAreBounded();
    void answersMatchTheirOwnServer();
    void categoriesSortedAsText();
    void updatedOnClose();
    void failedHistoryTellsWhy_data();
    void failedHistoryTellsWhy();
    void pullAgainAsksForTheSamePage();
    void unsentHistoryTellsWhy();
    void newSearchStartsFromTheFirstPage();
    void newEventsOfTheSelectedServerOnly();
    void historyOfTheServerAskedBeforeIsDropped();
    void eventKeysTellEventsApart();

private:
    // Waits for as many further answers.
    bool waitForAnswers(QSignalSpy &answers, int more);
    // Starts polling node-1 and node-2 through a history pull of node-1 and
    // takes the first answers out.
    void pullAndTake(int serverId);
    // Adds the events to the simulator just after now and runs the polling
    // timer until the answers of both computers that hold them came in.
    void pollEvents(const QList<SimEvent> &events, QSignalSpy &subjects);
    // A second server, with the same computer and device ids, opened and
    // polled for new events; -1 when it did not open.
    int openOtherServer(SimulatorProcess &other);
    void setWarnings(const QByteArray &json);

    SimulatorProcess *m_sim = nullptr;
    JournalViewController *m_view = nullptr;
    int m_id = -1;
};

void TestJournalView::initTestCase()
{
    captureLog();
    loadSettings(QStringLiteral("tst_journalview"));
}

void TestJournalView::init()
{
    m_sim = new SimulatorProcess(this);
    QVERIFY2(m_sim->start({"--journal-interval", "0"}), qPrintable(m_sim->errorString()));
    m_view = new JournalViewController;
    m_id = openSimServer(*m_sim);
    QVERIFY(m_id >= 0);
    setWarnings("[5]");
}

void TestJournalView::cleanup()
{
    m_view->stop();
    delete m_view;
    m_view = nullptr;
    closeAndRemoveAll();
    delete m_sim;
    m_sim = nullptr;
}

bool TestJournalView::waitForAnswers(QSignalSpy &answers, int more)
{
    const int wanted = answers.count() + more;
    return QTest::qWaitFor([&] { return answers.count() >= wanted; }, 15000) && answers.count() == wanted;
}

void TestJournalView::setWarnings(const QByteArray &json)
{
    Configuration::instance()
            ->getParam(QLatin1String(JournalViewController::warningCategoriesKey))
            ->setValueAsVariant(json);
}

void TestJournalView::pullAndTake(int serverId)
{
    QSignalSpy answers(m_view, &JournalViewController::pulledAppend);
    m_view->pull(serverId, QStringLiteral("node-1"));
    // The history and the first polling period of each computer.
    QVERIFY(waitForAnswers(answers, 3));
    QCOMPARE(m_view->historyEvents().size(), 50);
    QVERIFY(m_view->newEvents().isEmpty());
    QVERIFY(m_view->newNotifications().isEmpty());
}

void TestJournalView::pollEvents(const QList<SimEvent> &events, QSignalSpy &subjects)
{
    const QDateTime base = QDateTime::currentDateTime().addMSecs(500);
    QSet<QPair<SimulatorProcess *, QString>> computers;
    for (int i = 0; i < events.size(); ++i) {
        const SimEvent &event = events.at(i);
        SimulatorProcess *sim = event.sim ? event.sim : m_sim;
        computers.insert({sim, event.computer});
        sim->control("POST", "journal/event",
                     {{"computer", event.computer},
                      {"category", event.category},
                      {"subject", event.subject},
                      {"text", event.text},
                      {"time", base.addMSecs(10 * i).toString(Qt::ISODateWithMs)}});
    }
    const int wanted = subjects.count() + computers.size();
    m_view->start();
    QTRY_VERIFY_WITH_TIMEOUT(subjects.count() >= wanted, 20000);
    m_view->stop();
}

void TestJournalView::historyAndItsNextPage()
{
    QSignalSpy answers(m_view, &JournalViewController::pulledAppend);
    m_view->pull(m_id, QStringLiteral("node-1"));
    QVERIFY(waitForAnswers(answers, 3));
    const QVariantList first = m_view->historyEvents();
    QCOMPARE(first.size(), 50);
    QVERIFY(m_view->historyEvents().isEmpty());
    QVERIFY(first.first().toMap().contains("isoDate"));

    const QList<QJsonObject> sent = m_sim->requests(journalOfNode1);
    const QUrlQuery history(sent.first().value("rawQuery").toString());
    const QDateTime from = QDateTime::fromString(history.queryItemValue("from"), Qt::ISODate);
    QVERIFY(qAbs(from.daysTo(QDateTime::currentDateTime()) - 30) <= 1);

    m_view->pullDown();
    QVERIFY(waitForAnswers(answers, 1));
    const QVariantList second = m_view->historyEvents();
    QCOMPARE(second.size(), 50);
    QVERIFY(!texts(first).isEmpty());
    QVERIFY(second.first() != first.first());
    QCOMPARE(QUrlQuery(m_sim->requests(journalOfNode1).last().value("rawQuery").toString()).queryItemValue("offset"),
             QStringLiteral("50"));

    // A server that already polls keeps its polling queries: only the
    // history of the other computer goes out.
    const int polled = m_sim->requests(journalOfNode1).size();
    m_view->pull(m_id, QStringLiteral("node-2"));
    QVERIFY(waitForAnswers(answers, 1));
    QCOMPARE(m_sim->requests(journalOfNode1).size(), polled);
    QCOMPARE(m_view->historyEvents().size(), 50);
    // pullNotification starts polling anew for every computer.
    m_view->pullNotification(m_id);
    QVERIFY(waitForAnswers(answers, 2));
    QCOMPARE(m_sim->requests(journalOfNode1).size(), polled + 1);
    QVERIFY(m_view->historyEvents().isEmpty());
}

void TestJournalView::filteredHistory_data()
{
    QTest::addColumn<QString>("dateFrom");
    QTest::addColumn<QString>("dateTo");
    QTest::addColumn<bool>("sendsFrom");
    QTest::newRow("both readable") << "2026-01-01T00:00:00.000" << "2026-01-02T00:00:00.000" << true;
    QTest::newRow("unreadable end means now") << "2026-01-01T00:00:00" << "yesterday" << true;
    QTest::newRow("unreadable start goes out as none") << "not a date" << "" << false;
}

void TestJournalView::filteredHistory()
{
    QFETCH(QString, dateFrom);
    QFETCH(QString, dateTo);
    QFETCH(bool, sendsFrom);
    QSignalSpy answers(m_view, &JournalViewController::pulledAppend);
    m_sim->clearRequests();
    m_view->pullFilters(m_id, QStringLiteral("node-2"), dateFrom, dateTo, QStringLiteral("signal"),
                        QVariantList{"5"});
    QVERIFY(waitForAnswers(answers, 1));
    const QList<QJsonObject> sent = m_sim->requests(journalOfNode2);
    QCOMPARE(sent.size(), 1);
    const QUrlQuery query(sent.first().value("rawQuery").toString());
    QCOMPARE(query.hasQueryItem("from"), sendsFrom);
    const QDateTime to = QDateTime::fromString(query.queryItemValue("to"), Qt::ISODate);
    const QDateTime wantedTo = QDateTime::fromString(dateTo, Qt::ISODate);
    if (wantedTo.isValid())
        QCOMPARE(to, wantedTo);
    else
        QVERIFY(qAbs(to.secsTo(QDateTime::currentDateTime())) < 60);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().value("body").toString().toUtf8()).object();
    QCOMPARE(body.value("SearchString").toString(), QStringLiteral("signal"));
    QCOMPARE(body.value("Categories").toArray(), QJsonArray{"5"});
    // A filtered history does not start polling.
    QVERIFY(m_sim->requests(journalOfNode1).isEmpty());
}

void TestJournalView::inactiveServerIsLeftAlone()
{
    QString error;
    const int idle = VideoApplication::instance()->addServer(
            simServer(*m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword()), error);
    m_sim->clearRequests();
    QSignalSpy answers(m_view, &JournalViewController::pulledAppend);
    m_view->pull(idle, QStringLiteral("node-1"));
    m_view->pullFilters(idle, QStringLiteral("node-1"), QString(), QString());
    m_view->pullNotification(idle);
    // pullDown has no query of its own yet.
    m_view->pullDown();
    m_view->pull(4242, QStringLiteral("node-1"));
    // The active server's next query is the first the simulator hears of.
    m_view->pullFilters(m_id, QStringLiteral("node-2"), QString(), QString());
    QVERIFY(waitForAnswers(answers, 1));
    QVERIFY(m_sim->requests(journalOfNode1).isEmpty());
    QCOMPARE(m_sim->requests(journalOfNode2).size(), 1);
    QVERIFY(m_view->caterogies(idle).isEmpty());
}

void TestJournalView::pollsOnlyBetweenStartAndStop()
{
    pullAndTake(m_id);
    // Polling queries are sent before start() only for their first period.
    QCOMPARE(m_sim->requests(journalOfNode2).size(), 1);
    QTest::qWait(6000);
    QCOMPARE(m_sim->requests(journalOfNode2).size(), 1);

    m_view->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->requests(journalOfNode2).size() >= 2, 15000);
    m_view->stop();
    // A tick already on its way may still be answered; then nothing more.
    QTest::qWait(500);
    const int sent = m_sim->requests(journalOfNode2).size();
    QTest::qWait(6000);
    QCOMPARE(m_sim->requests(journalOfNode2).size(), sent);
}

void TestJournalView::newEventsComeLatestFirst()
{
    pullAndTake(m_id);
    // A filtered history of another computer keeps node-1 selected.
    QSignalSpy answers(m_view, &JournalViewController::pulledAppend);
    m_view->pullFilters(m_id, QStringLiteral("node-2"), QString(), QString());
    QVERIFY(waitForAnswers(answers, 1));
    QCOMPARE(m_view->historyEvents().size(), 50);

    QSignalSpy subjects(m_view, &JournalViewController::journalEvents);
    QSignalSpy historyAnswers(m_view, &JournalViewController::historyAnswered);
    pollEvents({{"node-1", "1", "cam-1", "E1"}, {"node-1", "1", "cam-1", "E2"}, {"node-1", "1", "cam-1", "E3"}},
               subjects);
    // Polling answers say nothing about a page of the history.
    QCOMPARE(historyAnswers.count(), 0);
    // The server answers newest first (E3, E2, E1); each event sorted in goes
    // in front of the list.
    QCOMPARE(texts(m_view->newEvents()), QStringList({"E1", "E2", "E3"}));
    QVERIFY(m_view->newEvents().isEmpty());
    QVERIFY(m_view->newNotifications().isEmpty());
}

void TestJournalView::warningsAndSubjects()
{
    pullAndTake(m_id);
    QSignalSpy subjects(m_view, &JournalViewController::journalEvents);
    QSignalSpy notify(m_view, &JournalViewController::notifyApplication);
    pollEvents({{"node-1", "3", "cam-1", "S1 state"},
                {"node-1", "5", "cam-1", "S1 warning"},
                {"node-1", "5", "cam-2", "S2 warning"},
                {"node-2", "5", "cam-3", "other computer warning"}},
               subjects);
    // One signal per answer, and the two computers answer in either order.
    QCOMPARE(notify.count(), 2);
    QList<QStringList> subjectLists;
    for (const QList<QVariant> &emitted : qAsConst(subjects))
        subjectLists.append(emitted.first().value<QVariant>().toStringList());
    // Answer order is newest first; each subject once, in first-seen order.
    QVERIFY(subjectLists.contains(QStringList({"cam-2", "cam-1"})));
    QVERIFY(subjectLists.contains(QStringList({"cam-3"})));
    const QStringList warnings = texts(m_view->newNotifications());
    QCOMPARE(warnings.size(), 3);
    QVERIFY(warnings.indexOf("S2 warning") < warnings.indexOf("S1 warning"));
    QVERIFY(warnings.contains("other computer warning"));
    QVERIFY(m_view->newNotifications().isEmpty());
    QCOMPARE(texts(m_view->newEvents()), QStringList({"S1 state", "S1 warning", "S2 warning"}));

    // A setting that is not a JSON array makes no event a warning.
    setWarnings("5");
    pollEvents({{"node-1", "5", "cam-1", "late warning"}}, subjects);
    QCOMPARE(texts(m_view->newEvents()), QStringList({"late warning"}));
    QVERIFY(m_view->newNotifications().isEmpty());
    QCOMPARE(notify.count(), 2);
}

void TestJournalView::listsAreBounded()
{
    // Page through both computers' week of history without taking any.
    const int total = m_sim->control("GET", "journal").toObject().value("events").toInt();
    QVERIFY(total > JournalViewController::maxListedEvents);
    QSignalSpy answers(m_view, &JournalViewController::pulledAppend);
    QString lastText;
    for (const QString computer : {QStringLiteral("node-1"), QStringLiteral("node-2")}) {
        m_view->pullFilters(m_id, computer, QDateTime::currentDateTime().addDays(-8).toString(Qt::ISODate),
                            QString());
        QVERIFY(waitForAnswers(answers, 1));
        for (int page = 1; page * 50 < total; ++page) {
            m_view->pullDown();
            QVERIFY(waitForAnswers(answers, 1));
        }
    }
    const QVariantList kept = m_view->historyEvents();
    QCOMPARE(kept.size(), int(JournalViewController::maxListedEvents));
    // The events that came last are kept: the oldest of node-2 ends the list.
    const QDateTime oldest = QDateTime::fromString(kept.last().toMap().value("isoDate").toString(), Qt::ISODate);
    QVERIFY(oldest < QDateTime::currentDateTime().addDays(-6));
    QCOMPARE(capturedLog().filter("history list full").size(), 1);
}

void TestJournalView::answersMatchTheirOwnServer()
{
    SimulatorProcess other;
    QVERIFY2(other.start({"--journal-interval", "0"}), qPrintable(other.errorString()));
    const int otherId = openSimServer(other);
    QVERIFY(otherId >= 0);
    QSignalSpy answers(m_view, &JournalViewController::pulledAppend);
    m_view->pullFilters(m_id, QStringLiteral("node-1"), QString(), QString());
    QVERIFY(waitForAnswers(answers, 1));
    QCOMPARE(m_view->historyEvents().size(), 50);

    // Another server announcing an answer under this query's id: its own
    // controller holds no such query, so nothing is sorted in.
    VideoApplication *app = VideoApplication::instance();
    const int taskId = app->server(m_id)->journalController()->getFirstRequest(Journal::AppendRequest).getRequestId();
    QVERIFY(taskId >= 0);
    emit app->server(otherId)->journalController()->pulled(taskId, true);
    QVERIFY(m_view->historyEvents().isEmpty());
    // Announced by its own server, the same query is found again.
    emit app->server(m_id)->journalController()->pulled(taskId, true);
    QCOMPARE(m_view->historyEvents().size(), 50);
}

void TestJournalView::categoriesSortedAsText()
{
    const QVariantList expected{QVariantMap{{"id", "1"}, {"name", "Information"}},
                                QVariantMap{{"id", "10"}, {"name", "Alarm"}},
                                QVariantMap{{"id", "2"}, {"name", "Motion detected"}},
                                QVariantMap{{"id", "3"}, {"name", "Device state"}},
                                QVariantMap{{"id", "5"}, {"name", "Warning"}}};
    QCOMPARE(m_view->caterogies(m_id), expected);
    QVERIFY(m_view->caterogies(4242).isEmpty());
    // A closed server keeps the categories its controller holds.
    VideoApplication::instance()->closeServer(m_id);
    QCOMPARE(m_view->caterogies(m_id), expected);
}

void TestJournalView::updatedOnClose()
{
    QSignalSpy updated(m_view, &JournalViewController::updated);
    VideoApplication::instance()->closeServer(m_id);
    QTRY_VERIFY_WITH_TIMEOUT(updated.contains(QVariantList{m_id}), 10000);
}

void TestJournalView::failedHistoryTellsWhy_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("error status with a text") << QJsonObject{{"status", 500}, {"error", "journal store offline"}}
                                              << "journal store offline";
    QTest::newRow("error status with a page") << QJsonObject{{"status", 502}, {"body", "<html>Bad gateway</html>"}}
                                              << "<html>Bad gateway</html>";
    QTest::newRow("bare error status") << QJsonObject{{"status", 500}} << "the server gave no reason";
    QTest::newRow("no answer") << QJsonObject{{"hang", true}} << "No complete reply from the server";
}

// A failed history answer is told apart from an empty one, with its reason;
// the same page asked for again then arrives.
void TestJournalView::failedHistoryTellsWhy()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, reason);
    QJsonObject rule = fault;
    rule.insert("path", journalOfNode2);
    m_sim->control("POST", "faults/path", rule);
    vorlan::Api *api = vorlan::Api::instance();
    const int replyTimeout = api->replyTimeout();
    api->setReplyTimeout(2000);
    QSignalSpy answers(m_view, &JournalViewController::pulledAppend);
    QSignalSpy outcomes(m_view, &JournalViewController::historyAnswered);
    m_view->pullFilters(m_id, QStringLiteral("node-2"), QString(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, 15000);
    api->setReplyTimeout(replyTimeout);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(outcomes.first().at(0).toBool(), false);
    QCOMPARE(outcomes.first().at(1).toInt(), 0);
    QVERIFY2(outcomes.first().at(2).toString().contains(reason), qPrintable(outcomes.first().at(2).toString()));
    QVERIFY(m_view->historyEvents().isEmpty());

    QVERIFY(m_sim->clearFaults());
    QVERIFY(m_view->pullAgain());
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 2, 15000);
    QCOMPARE(outcomes.last(), (QVariantList{true, 50, QString()}));
    QCOMPARE(m_view->historyEvents().size(), 50);
}

// The page that failed is asked for again, not the one after it.
void TestJournalView::pullAgainAsksForTheSamePage()
{
    QSignalSpy outcomes(m_view, &JournalViewController::historyAnswered);
    const QString from = QDateTime::currentDateTime().addDays(-3).toString(Qt::ISODate);
    const QString to = QDateTime::currentDateTime().toString(Qt::ISODate);
    m_view->pullFilters(m_id, QStringLiteral("node-1"), from, to);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, 15000);
    m_sim->control("POST", "faults/path", {{"path", journalOfNode1}, {"status", 500}, {"count", 1}});
    m_view->pullDown();
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 2, 15000);
    QCOMPARE(outcomes.last().first().toBool(), false);
    QVERIFY(m_view->pullAgain());
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 3, 15000);
    QCOMPARE(outcomes.last().first().toBool(), true);
    QStringList offsets;
    for (const QJsonObject &request : m_sim->requests(journalOfNode1))
        offsets << QUrlQuery(request.value("rawQuery").toString()).queryItemValue("offset");
    QCOMPARE(offsets, (QStringList{"0", "50", "50"}));
    QCOMPARE(m_view->historyEvents().size(), 100);
}

// The same query asked again is its next page; after restartHistory() (a
// new search of the operator) it is its first page again.
void TestJournalView::newSearchStartsFromTheFirstPage()
{
    QSignalSpy outcomes(m_view, &JournalViewController::historyAnswered);
    const QString from = QDateTime::currentDateTime().addDays(-3).toString(Qt::ISODate);
    const QString to = QDateTime::currentDateTime().toString(Qt::ISODate);
    m_view->pullFilters(m_id, QStringLiteral("node-1"), from, to);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, 15000);
    m_view->pullFilters(m_id, QStringLiteral("node-1"), from, to);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 2, 15000);
    m_view->restartHistory(m_id);
    m_view->pullFilters(m_id, QStringLiteral("node-1"), from, to);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 3, 15000);
    QStringList offsets;
    for (const QJsonObject &request : m_sim->requests(journalOfNode1))
        offsets << QUrlQuery(request.value("rawQuery").toString()).queryItemValue("offset");
    QCOMPARE(offsets, (QStringList{"0", "50", "0"}));
}

// A history request that cannot go out says so at once, so a page never
// waits for an answer that will not come.
void TestJournalView::unsentHistoryTellsWhy()
{
    QString error;
    const int idle = VideoApplication::instance()->addServer(
            simServer(*m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword()), error);
    QSignalSpy outcomes(m_view, &JournalViewController::historyAnswered);
    m_view->pullDown();
    m_view->pull(idle, QStringLiteral("node-1"));
    m_view->pullFilters(idle, QStringLiteral("node-1"), QString(), QString());
    QCOMPARE(outcomes.count(), 3);
    for (const QList<QVariant> &outcome : qAsConst(outcomes))
        QCOMPARE(outcome, (QVariantList{false, 0, QStringLiteral("The server is not open.")}));
    // Nothing went out, so there is no page to ask for again.
    QVERIFY(!m_view->pullAgain());
    QVERIFY(m_sim->requests(journalOfNode1).isEmpty());
}

int TestJournalView::openOtherServer(SimulatorProcess &other)
{
    if (!other.start({"--journal-interval", "0"}))
        return -1;
    const int otherId = openSimServer(other);
    if (otherId < 0)
        return -1;
    QSignalSpy answers(m_view, &JournalViewController::pulledAppend);
    m_view->pullNotification(otherId);
    // The first polling period of each of its computers.
    return waitForAnswers(answers, 2) ? otherId : -1;
}

// Two servers know the same computer: the new events of the selected one are
// those of its own server, each map naming its server and computer.
void TestJournalView::newEventsOfTheSelectedServerOnly()
{
    pullAndTake(m_id);
    SimulatorProcess other;
    const int otherId = openOtherServer(other);
    QVERIFY2(otherId >= 0, qPrintable(other.errorString()));
    QSignalSpy subjects(m_view, &JournalViewController::journalEvents);
    pollEvents({{"node-1", "5", "cam-1", "on the other server", &other},
                {"node-1", "5", "cam-2", "on this server"}},
               subjects);
    const QVariantList fresh = m_view->newEvents();
    QCOMPARE(texts(fresh), QStringList{"on this server"});
    QCOMPARE(values(fresh, "serverId"), QStringList{QString::number(m_id)});
    QCOMPARE(values(fresh, "computerId"), QStringList{"node-1"});
    // Warnings come from every server, each naming its own.
    const QVariantList warnings = m_view->newNotifications();
    QCOMPARE(warnings.size(), 2);
    for (const QVariant &warning : warnings) {
        const QVariantMap map = warning.toMap();
        QCOMPARE(map.value("serverId").toInt(), map.value("text") == "on this server" ? m_id : otherId);
    }
}

// The history of a server asked before another one is answered late: it is
// not listed as the other server's, nor taken for its answer.
void TestJournalView::historyOfTheServerAskedBeforeIsDropped()
{
    SimulatorProcess other;
    const int otherId = openOtherServer(other);
    QVERIFY2(otherId >= 0, qPrintable(other.errorString()));
    m_sim->control("POST", "faults/path", {{"path", journalOfNode1}, {"delayMs", 1500}, {"count", 1}});
    QSignalSpy outcomes(m_view, &JournalViewController::historyAnswered);
    QSignalSpy finished(vorlan::Api::instance(), &core::Api::finished);
    m_view->pullFilters(m_id, QStringLiteral("node-1"), QString(), QString());
    const int late = VideoApplication::instance()
                             ->server(m_id)
                             ->journalController()
                             ->getFirstRequest(Journal::AppendRequest)
                             .getRequestId();
    QVERIFY(late >= 0);
    m_view->pullFilters(otherId, QStringLiteral("node-1"), QString(), QString());
    auto lateAnswered = [&] {
        for (const QList<QVariant> &answer : qAsConst(finished)) {
            if (answer.first().toInt() == late)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lateAnswered() && outcomes.count() >= 1, 15000);
    QCOMPARE(outcomes.count(), 1);
    QCOMPARE(outcomes.first(), (QVariantList{true, 50, QString()}));
    const QVariantList history = m_view->historyEvents();
    QCOMPARE(history.size(), 50);
    QCOMPARE(values(history, "serverId").toSet(), QSet<QString>{QString::number(otherId)});
}

// The same event has the same key in a history page and among the new
// events; an event alike in every text on another server has another.
void TestJournalView::eventKeysTellEventsApart()
{
    pullAndTake(m_id);
    SimulatorProcess other;
    const int otherId = openOtherServer(other);
    QVERIFY2(otherId >= 0, qPrintable(other.errorString()));
    // Now: after both servers' polling began, before any history asked next.
    const QJsonObject event{{"computer", "node-1"}, {"category", "1"}, {"subject", "cam-1"}, {"text", "twice"},
                            {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}};
    m_sim->control("POST", "journal/event", event);
    other.control("POST", "journal/event", event);
    QSignalSpy subjects(m_view, &JournalViewController::journalEvents);
    m_view->start();
    QTRY_VERIFY_WITH_TIMEOUT(subjects.count() >= 2, 20000);
    m_view->stop();
    const QVariantList fresh = m_view->newEvents();
    QCOMPARE(texts(fresh), QStringList{"twice"});

    // The newest event of each server's history.
    QSignalSpy outcomes(m_view, &JournalViewController::historyAnswered);
    QVariantMap newest[2];
    const int servers[2] = {m_id, otherId};
    for (int i = 0; i < 2; ++i) {
        m_view->pull(servers[i], QStringLiteral("node-1"));
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), i + 1, 15000);
        newest[i] = m_view->historyEvents().first().toMap();
        QCOMPARE(newest[i].value("text").toString(), QString("twice"));
    }
    QVERIFY(!newest[0].value("key").toString().isEmpty());
    QCOMPARE(newest[0].value("key"), fresh.first().toMap().value("key"));
    QVERIFY(newest[1].value("key") != newest[0].value("key"));
}

QTEST_MAIN(TestJournalView)
#include "tst_journalview.moc"
