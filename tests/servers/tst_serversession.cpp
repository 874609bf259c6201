// A server's session against the simulator: opening, keep-alive, a lost
// session and its recovery, replies that open nothing, and a new opening or a
// closing while a keep-alive is under way.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/connectioncontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace ServerFixture;

// Follows one server's session from its opening to its loss, renewal or closing, and compares the
// application's signals and states with the requests the simulator recorded. Each test gets a
// fresh simulator, so request counts start at zero and no fault is left over from the test before.
// The tests set their spies first and then call openSimServer(), which returns while the opening
// is still under way; the outcome arrives through the event loop. Faults are switched on before
// the request they are meant to hit.
class TestServerSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensAndKeepsAlive();
    void expiredSessionRecovers();
    void replyWithoutSession_data();
    void replyWithoutSession();
    void newOpeningDropsOldKeepAlive();
    void closeWhileKeepAlivePending();

private:
    MediaServerPtr openSimServer(int *id);

    VideoApplication *m_app = nullptr;
    SimulatorProcess *m_sim = nullptr;
};

void TestServerSession::initTestCase()
{
    captureLog();
    loadSettings(QStringLiteral("tst_serversession"));
    m_app = VideoApplication::instance();
}

void TestServerSession::init()
{
    m_sim = new SimulatorProcess(this);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
}

void TestServerSession::cleanup()
{
    // The servers go first, while the simulator they talk to is still running.
    closeAndRemoveAll();
    delete m_sim;
    m_sim = nullptr;
}

// Writes the new ID through the pointer and returns the server, or null without opening anything
// if the application doesn't know that ID. Inside this class the name hides the free function of
// the same name that takes a simulator.
MediaServerPtr TestServerSession::openSimServer(int *id)
{
    *id = addSimServer(*m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    const MediaServerPtr server = m_app->server(*id);
    if (server)
        m_app->openServer(*id);
    return server;
}

void TestServerSession::opensAndKeepsAlive()
{
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    QSignalSpy connecting(m_app, &VideoApplication::serverConnection);
    int id = -1;
    const MediaServerPtr server = openSimServer(&id);
    QVERIFY(server);
    // No event loop has run since openServer(), so both the state and the signal must have come
    // within that call.
    QCOMPARE(server->state(), MediaServer::Connecting);
    QCOMPARE(connecting.count(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 5000);
    QCOMPARE(opened.first().first().toInt(), id);
    QCOMPARE(server->state(), MediaServer::Active);
    const QString session = server->sessionId();
    QVERIFY(!session.isEmpty());
    QCOMPARE(server->sessionTcpPort(), m_sim->mediaPort());
    QVERIFY(VideoApplication::activeUuids().contains(server->uuid()));
    QCOMPARE(m_app->activeServers().size(), 1);

    const QList<QJsonObject> posts = m_sim->requests(sessionPath);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().value("method").toString(), QString("POST"));
    // Read as an array of name and value pairs because the order of the parameters is checked too,
    // and a QJsonObject would not keep it. Item 1, for example, is "pw" followed by the password.
    const QJsonArray items = posts.first().value("queryItems").toArray();
    QCOMPARE(items.size(), 4);
    const QStringList names{"user", "pw", "url", "client"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(items.at(i).toArray().at(0).toString(), names.at(i));
    QCOMPARE(items.at(1).toArray().at(1).toString(), SimulatorProcess::defaultPassword());

    // Three keep-alives at the shortest gap accepted below take 5.4 s; 9 s allows for an average
    // gap of 3 s.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->requests(keepAlivePath).size() >= 3, 9000);
    const QList<QJsonObject> keepAlives = m_sim->requests(keepAlivePath);
    // The first gap runs from the session request, the later ones from the keep-alive before.
    // Recorded times of 10.0, 12.1 and 14.2 give two gaps of 2.1 s and pass, while two keep-alives
    // sent 0.5 s apart would fail.
    double previous = posts.first().value("time").toDouble();
    for (const QJsonObject &keepAlive : keepAlives) {
        QCOMPARE(keepAlive.value("method").toString(), QString("PUT"));
        QCOMPARE(keepAlive.value("headers").toObject().value("VorlanSession").toString(), session);
        const double gap = keepAlive.value("time").toDouble() - previous;
        QVERIFY2(gap > 1.8 && gap < 3.5, qPrintable(QString::number(gap)));
        previous = keepAlive.value("time").toDouble();
    }
    QCOMPARE(errors.count(), 0);
    QCOMPARE(server->state(), MediaServer::Active);
    QCOMPARE(m_sim->requests(sessionPath).size(), 1);
}

void TestServerSession::expiredSessionRecovers()
{
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    int id = -1;
    const MediaServerPtr server = openSimServer(&id);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 5000);
    const QString firstSession = server->sessionId();

    m_sim->control("POST", "sessions/expire");
    // The wait is longer than the 3.5 s allowed between two keep-alives, so at least one falls due
    // after the session has expired.
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 4000);
    QCOMPARE(errors.first().first().toInt(), id);
    QCOMPARE(server->state(), MediaServer::Error);
    QVERIFY(server->sessionId().isEmpty());
    QElapsedTimer sinceLoss;
    sinceLoss.start();

    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 2, 9000);
    // The new session must come from the delayed retry, not from an immediate reopening. The limit
    // is below 5 s because the clock started a little after the loss.
    QVERIFY2(sinceLoss.elapsed() >= 4500, qPrintable(QString::number(sinceLoss.elapsed())));
    QCOMPARE(server->state(), MediaServer::Active);
    QVERIFY(!server->sessionId().isEmpty());
    QVERIFY(server->sessionId() != firstSession);
    QCOMPARE(errors.count(), 1);
    // The first opening and a single recovery.
    QCOMPARE(m_sim->requests(sessionPath).size(), 2);
}

void TestServerSession::replyWithoutSession_data()
{
    // The fault is the simulator's control path, the body is what gets posted to it, and the text
    // is a part the error must contain. An empty text only asks for some error, whatever its
    // wording.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("not JSON") << "faults/session" << QJsonObject{{"mode", "badjson"}} << QString();
    QTest::newRow("object without ID")
            << "faults/path" << QJsonObject{{"path", sessionPath}, {"json", QJsonObject{{"TCPPortNumber", 5}}}}
            << "holds no session ID";
    // Valid JSON that is not an object must end in the same error as an object without the ID.
    QTest::newRow("array") << "faults/path" << QJsonObject{{"path", sessionPath}, {"json", QJsonArray{1}}}
                           << "holds no session ID";
}

void TestServerSession::replyWithoutSession()
{
    QFETCH(QString, fault);
    QFETCH(QJsonObject, body);
    QFETCH(QString, text);

    m_sim->control("POST", fault, body);
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    int id = -1;
    const MediaServerPtr server = openSimServer(&id);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(server->state(), MediaServer::Error);
    QVERIFY(server->sessionId().isEmpty());
    QVERIFY(!server->errorString().isEmpty());
    if (!text.isEmpty())
        QVERIFY2(server->errorString().contains(text), qPrintable(server->errorString()));
    // A server that got a reply but no session must not count as active.
    QVERIFY(!VideoApplication::activeUuids().contains(server->uuid()));
}

void TestServerSession::newOpeningDropsOldKeepAlive()
{
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    int id = -1;
    const MediaServerPtr server = openSimServer(&id);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 5000);

    // Has to be in place before the first keep-alive, which is due about 2 s after the opening, so
    // that the first one recorded is the one that hangs.
    m_sim->control("POST", "faults/keepalive", {{"mode", "hang"}});
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->requests(keepAlivePath).size(), 1, 4000);
    // Cleared once the hanging request has been recorded, so that the keep-alives of the second
    // session are answered.
    m_sim->clearFaults();

    // The hanging keep-alive's 5 s limit would end within this wait.
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 2, 5000);
    const QString second = server->sessionId();
    QTest::qWait(5500);
    // The old keep-alive belongs to a session that has been replaced; if its end were still
    // heeded, it would show here as an error or a changed state.
    QCOMPARE(errors.count(), 0);
    QCOMPARE(server->state(), MediaServer::Active);
    QCOMPARE(server->sessionId(), second);
    // The hanging one and at least two more, which proves that keep-alives go on for the new
    // session.
    QVERIFY(m_sim->requests(keepAlivePath).size() >= 3);
    QCOMPARE(m_sim->requests(sessionPath).size(), 2);
}

void TestServerSession::closeWhileKeepAlivePending()
{
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy closed(m_app, &VideoApplication::serverClosed);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    int id = -1;
    const MediaServerPtr server = openSimServer(&id);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 5000);
    QVERIFY(VideoApplication::activeUuids().contains(server->uuid()));

    m_sim->control("POST", "faults/keepalive", {{"mode", "hang"}});
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->requests(keepAlivePath).size(), 1, 4000);
    m_app->closeServer(id);
    QCOMPARE(server->state(), MediaServer::Inactive);
    // The state changes within closeServer(), but the signal is sent later from the event loop:
    // the count is still 0 here and reaches 1 only once events are processed.
    QCOMPARE(closed.count(), 0);
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(closed.first().first().toInt(), id);
    QVERIFY(!VideoApplication::activeUuids().contains(server->uuid()));

    // Outlasts both the pending keep-alive and a 5 s retry. Neither may report an error, send
    // another request or bring the closed server back.
    QTest::qWait(5500);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(server->state(), MediaServer::Inactive);
    QCOMPARE(m_sim->requests(keepAlivePath).size(), 1);
    QCOMPARE(m_sim->requests(sessionPath).size(), 1);
}

QTEST_MAIN(TestServerSession)
#include "tst_serversession.moc"
