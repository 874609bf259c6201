// The REST facade: refusal of unknown and inactive servers, the session
// header, one request on the wire at a time, a reply that never comes, and
// the time limits of slow replies.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"
#include "video/core/vorlanapi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace ServerFixture;

namespace {
// Requested as "usercommands" below, with or without a leading slash; both forms must end up at
// this path.
const char *const commandsPath = "/VorlanFacade/usercommands";
const char *const markHeader = "X-Test-Mark";

// The server's own controllers send requests of their own; the test's carry a mark.
QList<QJsonObject> marked(const QList<QJsonObject> &requests)
{
    QList<QJsonObject> result;
    for (const QJsonObject &request : requests) {
        // Only the presence of the header counts, not its value. The simulator's order is kept,
        // which the tests on sending order need.
        if (request.value("headers").toObject().contains(QLatin1String(markHeader)))
            result << request;
    }
    return result;
}

// A JSON list of about 200 KB.
QByteArray largeList()
{
    QJsonArray list;
    // Each entry is its number padded to 100 characters, with quotes and a comma 103 bytes, so
    // 2000 of them make 206,001 bytes with the brackets. All entries differ, so a lost or swapped
    // piece shows up in a comparison.
    for (int i = 0; i < 2000; ++i)
        list.append(QStringLiteral("%1").arg(i, 100, 10, QLatin1Char('x')));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// The number travels as header text, so backgroundRequestsYield() finds it again as "0" to "4".
QVariantMap mark(int n)
{
    return QVariantMap{{QLatin1String(markHeader), n}};
}

// Every finished(id, ok) of the facade while it lives, in order.
class FinishedLog : public QObject
{
public:
    explicit FinishedLog(core::Api *api)
    {
        // With this object as context the connection ends when the log is destroyed. The class
        // declares no signals or slots of its own, so it needs no Q_OBJECT.
        connect(api, &core::Api::finished, this, [this](int id, bool ok) { m_all << QVariantList{id, ok}; });
    }
    // The server's controllers use the same facade, so a plain count of reports would include
    // theirs. Filtering by id leaves the caller's own, still in the order they finished.
    QList<QVariantList> of(const QList<int> &ids) const
    {
        QList<QVariantList> result;
        for (const QVariantList &report : m_all) {
            if (ids.contains(report.at(0).toInt()))
                result << report;
        }
        return result;
    }

private:
    QList<QVariantList> m_all;
};
}

// Each test gets a fresh simulator from init(), while the application and the facade are shared by
// all. Limits that a test sets on the facade would therefore reach the next one, so cleanup() puts
// back the values read at the start.
class TestVorlanApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusesServerWithoutSession();
    void oneRequestAtATime();
    void sessionHeader();
    void putCarriesQueryItems();
    void stalledReplyReleasesQueue();
    void slowReplyLimits_data();
    void slowReplyLimits();
    void unwantedResultsAreDropped();
    void backgroundRequestsYield();

private:

    VideoApplication *m_app = nullptr;
    // This and the next two fields hold the facade's own limits, as they were before a test
    // changed them.
    int m_replyTimeout = 0;
    qint64 m_rateFloor = 0;
    int m_rateWindow = 0;
    vorlan::Api *m_api = nullptr;
    SimulatorProcess *m_sim = nullptr;
};

void TestVorlanApi::initTestCase()
{
    captureLog();
    loadSettings(QStringLiteral("tst_vorlanapi"));
    m_api = vorlan::Api::instance();
    m_app = VideoApplication::instance();
    // Must be read here, before the first test; later the facade may hold a test's shortened
    // values.
    m_replyTimeout = m_api->replyTimeout();
    m_rateFloor = m_api->replyRateFloor();
    m_rateWindow = m_api->replyRateWindow();
}

void TestVorlanApi::init()
{
    m_sim = new SimulatorProcess(this);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
}

void TestVorlanApi::cleanup()
{
    // The servers are closed while their simulator still runs. It is deleted last, so that closing
    // does not run into a dead port.
    closeAndRemoveAll();
    m_api->setReplyTimeout(m_replyTimeout);
    m_api->setReplyRateFloor(m_rateFloor, m_rateWindow);
    delete m_sim;
    m_sim = nullptr;
}

void TestVorlanApi::refusesServerWithoutSession()
{
    // A refused request returns -1 and must not report finished either, since a caller would have
    // no id to match the report with.
    QSignalSpy finished(m_api, &core::Api::finished);
    QCOMPARE(m_api->getSession(12345, "devices"), -1);

    const int id = addSimServer(*m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QCOMPARE(m_app->server(id)->state(), MediaServer::Inactive);
    QCOMPARE(m_api->getSession(id, "devices"), -1);

    // A session request that hangs holds the server in the Connecting state for as long as the
    // four refusals below need.
    m_sim->control("POST", "faults/session", {{"mode", "hang"}});
    m_app->openServer(id);
    QCOMPARE(m_app->server(id)->state(), MediaServer::Connecting);
    QCOMPARE(m_api->getSession(id, "devices"), -1);
    QCOMPARE(m_api->postSession(id, "usercommands/cmd-1"), -1);
    QCOMPARE(m_api->putSession(id, "x"), -1);
    QCOMPARE(m_api->delSession(id, "x"), -1);
    // Runs the event loop for a moment, so that a report or a request that was only queued would
    // show before the counts are compared.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_sim->requests("/VorlanFacade/devices").size(), 0);
}

void TestVorlanApi::oneRequestAtATime()
{
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    m_sim->control("POST", "faults/path", {{"path", devicesPath}, {"delayMs", 400}});

    FinishedLog finished(m_api);
    QList<int> ids;
    // The three requests differ only in their mark, and each must still reach the simulator on its
    // own.
    for (int i = 0; i < 3; ++i)
        ids << m_api->getSession(id, "devices", QVariantMap{{"type", QString("camera")}}, core::Api::CacheNo,
                                 mark(i));
    QVERIFY(ids.at(0) >= 0);
    // Ids rise in the order of asking, which lets the check below match the reports with the
    // requests by position.
    QVERIFY(ids.at(0) < ids.at(1) && ids.at(1) < ids.at(2));

    QList<QVariantList> mine;
    // The assignment inside the condition is run again at each poll, so the list holds the latest
    // reports when the wait ends.
    QTRY_VERIFY_WITH_TIMEOUT((mine = finished.of(ids)).size() == 3, 5000);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(mine.at(i).at(0).toInt(), ids.at(i));
        QCOMPARE(mine.at(i).at(1).toBool(), true);
        QVERIFY(m_api->getResult(ids.at(i)).isValid());
    }
    const QList<QJsonObject> sent = marked(m_sim->requests(devicesPath));
    QCOMPARE(sent.size(), 3);
    for (int i = 1; i < 3; ++i) {
        // The simulator's times are in seconds. Each reply is held for 400 ms, so a request sent
        // only after the previous reply comes at least that much later; 0.38 leaves 20 ms for
        // rounding and timers.
        const double gap = sent.at(i).value("time").toDouble() - sent.at(i - 1).value("time").toDouble();
        QVERIFY2(gap >= 0.38, qPrintable(QString::number(gap)));
    }
}

void TestVorlanApi::sessionHeader()
{
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    // A session header given by the caller must lose against the server's real one, while other
    // headers pass through unchanged.
    const QVariantMap headers{{"VorlanSession", "not-mine"}, {markHeader, "1"}};
    // Compared after the call, to show that setting the session header works on the facade's own
    // data and leaves the caller's map as it was.
    const QVariantMap copy = headers;
    FinishedLog finished(m_api);
    const int request = m_api->getSession(id, "/usercommands", QVariant(), core::Api::CacheNo, headers);
    QVERIFY(request >= 0);
    QCOMPARE(headers, copy);
    QTRY_COMPARE_WITH_TIMEOUT(finished.of({request}).size(), 1, 5000);
    QCOMPARE(finished.of({request}).first().at(1).toBool(), true);
    const QList<QJsonObject> sent = marked(m_sim->requests(commandsPath));
    QCOMPARE(sent.size(), 1);
    const QJsonObject sentHeaders = sent.first().value("headers").toObject();
    QCOMPARE(sentHeaders.value("VorlanSession").toString(), m_app->server(id)->sessionId());
    QCOMPARE(sentHeaders.value(markHeader).toString(), QString("1"));
}

void TestVorlanApi::putCarriesQueryItems()
{
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    FinishedLog finished(m_api);
    const int request = m_api->putSession(id, "camera/cam-1", QVariantMap{{"command", "Left"}});
    QVERIFY(request >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.of({request}).size(), 1, 5000);
    const QList<QJsonObject> sent = m_sim->requests("/VorlanFacade/camera/cam-1");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("method").toString(), QString("PUT"));
    // The items of a PUT travel in the address, like those of a GET, and the body stays empty.
    QCOMPARE(sent.first().value("query").toObject().value("command").toString(), QString("Left"));
    QCOMPARE(sent.first().value("body").toString(), QString());
}

void TestVorlanApi::stalledReplyReleasesQueue()
{
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    // Set after the opening, so that only the requests of this test run under the short limit.
    m_api->setReplyTimeout(1500);
    m_sim->control("POST", "faults/path", {{"path", commandsPath}, {"hang", true}});

    FinishedLog all(m_api);
    QElapsedTimer clock;
    clock.start();
    const int stalled = m_api->getSession(id, "usercommands");
    // Queued behind the request that hangs. It can only go out once that one is given up, which is
    // why both reports together take at least 1500 ms.
    const int next = m_api->getSession(id, "devices");
    QList<QVariantList> finished;
    QTRY_VERIFY_WITH_TIMEOUT((finished = all.of({stalled, next})).size() == 2, 6000);
    QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished.at(0).at(0).toInt(), stalled);
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QVERIFY2(m_api->errorString(stalled).contains("No complete reply from the server"), "no time-limit text");
    QCOMPARE(finished.at(1).at(0).toInt(), next);
    QCOMPARE(finished.at(1).at(1).toBool(), true);
    // The log line carries the request's id, so that a stalled request can be traced.
    QVERIFY(logContains(QStringLiteral("REST request %1").arg(stalled)));
    // The session itself survived the wait.
    QCOMPARE(m_app->server(id)->state(), MediaServer::Active);
}

// The time limits at a tenth of their real size: 100 bytes in 3 s. A reply
// that drips or stays silent is given up after about that window; a large
// one on a slow but steady link takes as long as it needs, up to the
// deadline. Each failure names its limit.
void TestVorlanApi::slowReplyLimits_data()
{
    QTest::addColumn<QJsonObject>("rule");
    // A deadline of 0 leaves the facade's usual one in force, so that only the rate limit can end
    // the request.
    QTest::addColumn<int>("deadline");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");
    QTest::addColumn<QString>("error");

    const QString body = QString::fromLatin1(largeList());
    const QString tooSlow = QStringLiteral(
        "The reply came too slowly, less than 100 bytes in 3 seconds; the request was aborted");
    QTest::newRow("drip") << QJsonObject{{"body", body}, {"dripMs", 200}} << 0 << 3000 << 15000 << tooSlow;
    QTest::newRow("silent") << QJsonObject{{"hang", true}} << 0 << 3000 << 15000 << tooSlow;
    // 200 KB at 25 KB/s: about 8 s, well past the window.
    QTest::newRow("slow but steady") << QJsonObject{{"body", body}, {"bytesPerSecond", 25000}} << 0 << 6000
                                     << 60000 << QString();
    // At 25,000 bytes a second this reply brings 75,000 in a window of 3 s, far above the floor of
    // 100, and still needs about 8 s. Only the deadline of 5 s can stop it.
    QTest::newRow("steady past the deadline")
            << QJsonObject{{"body", body}, {"bytesPerSecond", 25000}} << 5000 << 5000 << 15000
            << QStringLiteral("No complete reply from the server within 5 seconds; the request was aborted");
}

void TestVorlanApi::slowReplyLimits()
{
    QFETCH(QJsonObject, rule);
    QFETCH(int, deadline);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    QFETCH(QString, error);
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    // 100 bytes in 3000 ms. Set after the opening, whose own requests should not run under the
    // test's limits.
    m_api->setReplyRateFloor(100, 3000);
    if (deadline > 0)
        m_api->setReplyTimeout(deadline);
    // The rows leave out the path, since all of them use the same one; it is added to this test's
    // copy of the rule.
    rule.insert("path", commandsPath);
    m_sim->control("POST", "faults/path", rule);
    // The opening asked for the commands too.
    const int asked = m_sim->requests(commandsPath).size();

    FinishedLog all(m_api);
    QElapsedTimer clock;
    clock.start();
    const int request = m_api->getSession(id, "usercommands");
    QList<QVariantList> finished;
    QTRY_VERIFY_WITH_TIMEOUT((finished = all.of({request})).size() == 1, 60000);
    // The drip would take 40 s, the silence and the steady reply longer.
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= atLeastMs && waited < atMostMs, qPrintable(QString::number(waited)));
    // Exactly one more request: one that was given up is not sent again by itself.
    QCOMPARE(m_sim->requests(commandsPath).size(), asked + 1);
    QCOMPARE(finished.first().at(1).toBool(), error.isEmpty());
    QCOMPARE(m_api->errorString(request), error);
    if (error.isEmpty()) {
        // Writing the result out again must give the body byte for byte, which shows that a reply
        // arriving in many pieces is put together whole.
        QCOMPARE(QJsonDocument::fromVariant(m_api->getResult(request)).toJson(QJsonDocument::Compact), largeList());
    } else {
        QVERIFY(!m_api->getResult(request).isValid());
        QVERIFY(logContains(QStringLiteral("REST request %1: %2").arg(request).arg(error)));
    }
    // Giving up one request does not end the session or put the server into an error state.
    QCOMPARE(m_app->server(id)->state(), MediaServer::Active);
}

// A reply that its sender does not wait for leaves nothing behind: failed
// replies keep an error text and a raw body until someone takes them.
void TestVorlanApi::unwantedResultsAreDropped()
{
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    m_sim->control("POST", "faults/path", {{"path", commandsPath}, {"status", 500}, {"error", "broken"}});

    FinishedLog all(m_api);
    const int kept = m_api->getSession(id, "usercommands");
    const int dropped = m_api->getSession(id, "usercommands");
    // Called before the event loop runs again, so the mark is set before the reply can be handled.
    m_api->discardResultWhenFinished(dropped);
    // -1 is what a refused request returns, so callers may pass it on without a check.
    m_api->discardResultWhenFinished(-1);
    // The dropped request still reports finished; only its texts and its body are not kept.
    QTRY_COMPARE_WITH_TIMEOUT(all.of({kept, dropped}).size(), 2, 5000);

    QVERIFY(m_api->rawError(dropped).isEmpty());
    QVERIFY(m_api->errorString(dropped).isEmpty());
    QVERIFY(!m_api->rawError(kept).isEmpty());
    // The kept texts stay until they are discarded, so whoever asks for a reply and reads its
    // error has to release it.
    m_api->discardResult(kept);
    QVERIFY(m_api->errorString(kept).isEmpty());
}

// Background requests go out after every other request of their server, in
// their own order; one already on the wire is not held back.
void TestVorlanApi::backgroundRequestsYield()
{
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    // The first request stays on the wire until the faults are cleared.
    m_sim->control("POST", "faults/path", {{"path", devicesPath}, {"hang", true}, {"count", 1}});

    FinishedLog finished(m_api);
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        ids << m_api->getSession(id, "devices", QVariantMap{{"type", QString("camera")}}, core::Api::CacheNo,
                                 mark(i));
        // The mark is given after the request is queued, and in the first round it may concern one
        // that is already being sent.
        m_api->setBackground(ids.last());
    }
    // One marked request on the wire means that the other two still wait in the queue, where the
    // later ones can overtake them.
    QTRY_COMPARE_WITH_TIMEOUT(marked(m_sim->requests(devicesPath)).size(), 1, 5000);
    // Asked for while the first background request is on the wire.
    ids << m_api->getSession(id, "usercommands", QVariant(), core::Api::CacheNo, mark(3));
    // Same path and items as the background requests, so the order can only come from the
    // background mark.
    ids << m_api->getSession(id, "devices", QVariantMap{{"type", QString("camera")}}, core::Api::CacheNo, mark(4));
    m_api->setBackground(-1);
    // Releases the reply that hangs; from here on the queue moves.
    QVERIFY(m_sim->clearFaults());
    QTRY_COMPARE_WITH_TIMEOUT(finished.of(ids).size(), 5, 10000);

    // The simulator is asked for each path separately, so the two lists are joined and sorted by
    // time to get the real order of sending.
    QList<QJsonObject> sent = marked(m_sim->requests(devicesPath)) + marked(m_sim->requests(commandsPath));
    std::sort(sent.begin(), sent.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("time").toDouble() < b.value("time").toDouble();
    });
    QStringList order;
    for (const QJsonObject &request : sent)
        order << request.value("headers").toObject().value(markHeader).toString();
    // Mark 0 was on the wire already, 3 and 4 follow as ordinary requests, and 1 and 2 come last
    // in their own order.
    QCOMPARE(order, (QStringList{"0", "3", "4", "1", "2"}));
    for (const QVariantList &report : finished.of(ids))
        QVERIFY(report.at(1).toBool());
}

QTEST_MAIN(TestVorlanApi)
#include "tst_vorlanapi.moc"
