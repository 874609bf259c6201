// A run of failed session openings: the reports on every other attempt, the
// states in between, the retry every 5 s, and the end of the retries once an
// opening succeeds.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/connectioncontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace ServerFixture;

// Checks when a failed session opening is reported and when the next one is tried, with a
// simulator told to refuse sessions or a dead local port at the other end. Each test adds its own
// server, sets signal spies and only then calls openServer(), so that no signal is missed. What
// the spies count is then compared with the server's state and the session requests the simulator
// recorded. The tests share one application object, so the servers are closed and removed after
// each of them.
class TestServerRetries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void alternatingReports();
    void refusedConnectionText();
    void openingByHandEndsRetries();
    void editedPasswordTakesEffectAtNextOpening();

private:
    VideoApplication *m_app = nullptr;
};

void TestServerRetries::initTestCase()
{
    // Capturing has to start before any opening, as two tests search the log for passwords that
    // must not turn up in it.
    captureLog();
    loadSettings(QStringLiteral("tst_serverretries"));
    m_app = VideoApplication::instance();
}

void TestServerRetries::cleanup()
{
    closeAndRemoveAll();
}

void TestServerRetries::alternatingReports()
{
    SimulatorProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // Without a "count" the refusal holds for every attempt until clearFaults() below.
    sim.control("POST", "faults/session", {{"mode", "refuse"}, {"status", 503}});

    const int id = addSimServer(sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    const MediaServerPtr server = m_app->server(id);
    QVERIFY(server);
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    QSignalSpy connecting(m_app, &VideoApplication::serverConnection);
    QSignalSpy serverOpenned(server.data(), &MediaServer::serverOpenned);

    // Each answer leaves: Error (reported), Connecting (silent), Error (reported).
    QSignalSpy answers(server->connectionController(), &ConnectionController::openned);
    m_app->openServer(id);
    // Waiting on the connection controller's signal, not on errors, because the second attempt
    // ends without a report: after answers 1, 2 and 3 the error count is 1, 1 and 2.
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, 3000);
    QCOMPARE(server->state(), MediaServer::Error);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(server->errorString(), QString("Session is not open, server reply: 503 Service Unavailable\n"
                     "(the server is unable to handle the request at this time)"));
    // The clock starts only once the wait above has noticed the failure, so it reads a little less
    // than the true gap. That is why 4500 ms is the lower limit for a retry after 5 s.
    QElapsedTimer sinceFailure;
    sinceFailure.start();

    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 2, 7000);
    QVERIFY2(sinceFailure.elapsed() >= 4500, qPrintable(QString::number(sinceFailure.elapsed())));
    QCOMPARE(server->lastState(), MediaServer::Error);
    QCOMPARE(server->state(), MediaServer::Connecting);
    QCOMPARE(errors.count(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 3, 7000);
    QCOMPARE(server->lastState(), MediaServer::Connecting);
    QCOMPARE(server->state(), MediaServer::Error);
    QCOMPARE(errors.count(), 2);
    QCOMPARE(sim.requests(sessionPath).size(), 3);
    QCOMPARE(connecting.count(), 3);
    QCOMPARE(opened.count(), 0);
    // The server's own signal follows the reports, not the attempts: two for three answers, both
    // with false as the second argument.
    QCOMPARE(serverOpenned.count(), 2);
    for (const QList<QVariant> &report : serverOpenned)
        QCOMPARE(report.at(1).toBool(), false);

    // Retries go on; the next success ends them.
    sim.clearFaults();
    // The third failure has only just happened, so the next try may be a full 5 s away; 8 s covers
    // that and the opening itself.
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 8000);
    QCOMPARE(server->state(), MediaServer::Active);
    const int posts = sim.requests(sessionPath).size();
    // Longer than one retry period, so a retry still pending would show up as an extra session
    // request.
    QTest::qWait(5500);
    QCOMPARE(sim.requests(sessionPath).size(), posts);
    QCOMPARE(server->state(), MediaServer::Active);
    QCOMPARE(errors.count(), 2);
}

void TestServerRetries::refusedConnectionText()
{
    // A port with nobody listening on it.
    QTcpServer probe;
    // With no port given, the system picks a free one. It has to be read before close(), since
    // serverPort() returns 0 once the socket no longer listens.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();

    VideoApplication::EditServer record;
    record.address = QStringLiteral("http://127.0.0.1:%1").arg(port);
    record.user = QStringLiteral("op");
    record.pw = QStringLiteral("refused-secret");
    QString error;
    const int id = m_app->addServer(record, error);
    const MediaServerPtr server = m_app->server(id);
    QVERIFY(server);
    QCOMPARE(server->title(), QString("127.0.0.1"));
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    // No HTTP reply means no status code and no reason. The text that reads "503 Service
    // Unavailable" elsewhere shrinks to the space between the two, which leaves two spaces after
    // the colon.
    QCOMPARE(server->errorString(),
             QString("Session is not open, server reply:  \n(the remote server refused the connection"
                     " (the server is not accepting requests))"));
    // The password travels in the query of the session request, so a logged URL would give it
    // away.
    for (const QString &line : capturedLog())
        QVERIFY2(!line.contains("refused-secret"), qPrintable(line));
}

void TestServerRetries::openingByHandEndsRetries()
{
    SimulatorProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // Only the first request is refused, so the opening by hand can succeed.
    sim.control("POST", "faults/session", {{"mode", "refuse"}, {"status", 503}, {"count", 1}});
    const int id = addSimServer(sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    const MediaServerPtr server = m_app->server(id);
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);

    // Opened by hand while the retry waits: the retry must not open a second
    // session on top of this one.
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 5000);
    const QString session = server->sessionId();
    QTest::qWait(5500);
    // One refused request and one by hand. A third, or a changed session ID, would mean that the
    // retry still ran after the wait above.
    QCOMPARE(sim.requests(sessionPath).size(), 2);
    QCOMPARE(server->sessionId(), session);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(errors.count(), 1);
}

void TestServerRetries::editedPasswordTakesEffectAtNextOpening()
{
    SimulatorProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const int id = addSimServer(sim, SimulatorProcess::defaultUser(), QStringLiteral("wrong"));
    const MediaServerPtr server = m_app->server(id);
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    QVERIFY2(server->errorString().startsWith("Session is not open, server reply: 401"),
             qPrintable(server->errorString()));

    QString error;
    m_app->editServer(id, simServer(sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword()),
                      error);
    // The test makes no second openServer() call: the next opening has to come by itself, and it
    // must use the edited password, not the one the server was first added with.
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 8000);
    QCOMPARE(server->state(), MediaServer::Active);
    const QList<QJsonObject> posts = sim.requests(sessionPath);
    QCOMPARE(posts.size(), 2);
    QCOMPARE(posts.last().value("query").toObject().value("pw").toString(), SimulatorProcess::defaultPassword());
    for (const QString &line : capturedLog())
        QVERIFY2(!line.contains(SimulatorProcess::defaultPassword()), qPrintable(line));
}

QTEST_MAIN(TestServerRetries)
#include "tst_serverretries.moc"
