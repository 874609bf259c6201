// The login session: opening with the fixed "url" and "client", keep-alive,
// failures (also a 200 reply cut short by a network error), and no password
// in its texts.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/sessioncontroller.h"

#include "core/common/configuration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using ServerFixture::keepAlivePath;
using ServerFixture::sessionPath;

// The tests share one controller and one simulator, whose request log and faults outlast a test.
// Qt runs them in the order of declaration, and opensAndKeepsAlive() relies on being first: it
// expects exactly one session request in the log.
class TestSessionController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAndKeepsAlive();
    void failedKeepAliveEndsRenewal();
    void refusedOpening_data();
    void refusedOpening();
    void replyCutShortIsFailure();

private:
    void pointAt(const QString &address, int port = -1);

    SessionController *m_session = nullptr;
    SimulatorProcess m_sim;
};

void TestSessionController::initTestCase()
{
    Configuration::instance()->load(QStringLiteral("tst_sessioncontroller"));
    m_session = SessionController::instance();
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void TestSessionController::pointAt(const QString &address, int port)
{
    Configuration::instance()->getParam(QStringLiteral("Common.ServerAddress"))->setValueAsVariant(address);
    // The default of -1 goes with the simulator's base URL, which is used as it comes; a real port
    // goes with the bare loopback address.
    Configuration::instance()->getParam(QStringLiteral("Common.ServerPort"))->setValueAsVariant(port);
}

void TestSessionController::opensAndKeepsAlive()
{
    pointAt(m_sim.baseUrl());
    QSignalSpy opened(m_session, &SessionController::sessionOpened);
    // open() only reports that the request was started. The outcome arrives later as the bool of
    // sessionOpened, hence the wait.
    QVERIFY(m_session->open(SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword()));
    QVERIFY(opened.wait(5000));
    QCOMPARE(opened.first().first().toBool(), true);
    QVERIFY(!m_session->sessionId().isEmpty());
    QCOMPARE(m_session->sessionTcpPort(), m_sim.mediaPort());

    const QList<QJsonObject> posts = m_sim.requests(sessionPath);
    QCOMPARE(posts.size(), 1);
    const QJsonArray items = posts.first().value("queryItems").toArray();
    // Each item is a pair of name and value, and the array keeps their order. For the first two
    // only the names are compared.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0).toArray().at(0).toString(), QString("user"));
    QCOMPARE(items.at(1).toArray().at(0).toString(), QString("pw"));
    QCOMPARE(items.at(2).toArray(), QJsonArray({"url", "pelvorn"}));
    QCOMPARE(items.at(3).toArray(), QJsonArray({"client", "pelvorn"}));

    // A second request shows that the renewal repeats; one alone could come from the opening.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.requests(keepAlivePath).size() >= 2, 6000);
    for (const QJsonObject &keepAlive : m_sim.requests(keepAlivePath)) {
        QCOMPARE(keepAlive.value("method").toString(), QString("PUT"));
        QCOMPARE(keepAlive.value("headers").toObject().value("VorlanSession").toString(), m_session->sessionId());
    }
    QVERIFY(m_session->close());
}

void TestSessionController::failedKeepAliveEndsRenewal()
{
    pointAt(m_sim.baseUrl());
    m_sim.control("DELETE", "requests");
    QSignalSpy opened(m_session, &SessionController::sessionOpened);
    m_session->open(SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QVERIFY(opened.wait(5000));
    m_sim.control("POST", "faults/keepalive", {{"mode", "status"}, {"status", 500}});
    // The count is taken after the fault is in place, so the one further request expected below is
    // the one answered with 500.
    const int before = m_sim.requests(keepAlivePath).size();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.requests(keepAlivePath).size(), before + 1, 4000);
    // Longer than the 4 s in which the failing request had to show up, so a renewal that went on
    // would be seen in the log.
    QTest::qWait(4500);
    QCOMPARE(m_sim.requests(keepAlivePath).size(), before + 1);
    QCOMPARE(opened.count(), 1);
    // The simulator also serves the tests that follow, so the fault must not stay behind.
    m_sim.clearFaults();
}

void TestSessionController::refusedOpening_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("text");

    QTest::newRow("wrong password") << true << "Session is not open, server reply: 401";
    // Without any HTTP reply the status is 0. The blank after it keeps the prefix from matching a
    // longer number.
    QTest::newRow("nobody listening") << false << "Session is not open, server reply: 0 ";
}

void TestSessionController::refusedOpening()
{
    QFETCH(bool, listening);
    QFETCH(QString, text);

    if (listening) {
        pointAt(m_sim.baseUrl());
    } else {
        // Listening on port 0 lets the system pick a free port. Once the probe is closed nobody
        // listens there, and the connection is refused at once.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        probe.close();
        pointAt(QStringLiteral("http://127.0.0.1"), port);
    }
    const QString secret = QStringLiteral("login-secret");
    QSignalSpy opened(m_session, &SessionController::sessionOpened);
    m_session->open(SimulatorProcess::defaultUser(), secret);
    QVERIFY(opened.wait(5000));
    QCOMPARE(opened.first().first().toBool(), false);
    QVERIFY(m_session->sessionId().isEmpty());
    // Only the start is compared, since the rest of the text depends on the network error.
    QVERIFY2(m_session->errorString().startsWith(text), qPrintable(m_session->errorString()));
    QVERIFY(!m_session->errorString().contains(secret));
}

void TestSessionController::replyCutShortIsFailure()
{
    QProcess fixture;
    fixture.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(ZYN_SOURCE_ROOT "/tests/servers/truncated_reply_server.py")});
    // The script prints one line of JSON with its port. Read before that line is there, the port
    // would come out as 0 and the check below would fail.
    QVERIFY(fixture.waitForReadyRead(10000));
    const int port = QJsonDocument::fromJson(fixture.readLine()).object().value("port").toInt();
    QVERIFY(port > 0);

    pointAt(QStringLiteral("http://127.0.0.1"), port);
    QSignalSpy opened(m_session, &SessionController::sessionOpened);
    m_session->open(QStringLiteral("op"), QStringLiteral("cut-secret"));
    QVERIFY(opened.wait(5000));
    QCOMPARE(opened.first().first().toBool(), false);
    QVERIFY(m_session->sessionId().isEmpty());
    // The status line did arrive with 200, so success can't be judged by the status alone: the
    // network error must win.
    QVERIFY2(m_session->errorString().startsWith("Session is not open, server reply: 200 "),
             qPrintable(m_session->errorString()));
    QVERIFY(!m_session->errorString().contains("cut-secret"));
    fixture.kill();
    // Waiting lets the process end before its QProcess is destroyed, which would otherwise warn
    // about a running process.
    fixture.waitForFinished();
}

QTEST_MAIN(TestSessionController)
#include "tst_sessioncontroller.moc"
