// The 5 s time limits of the session opening and of the keep-alive, and a
// REST reply on a slow link under the real limits of the REST client.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/connectioncontroller.h"
#include "video/core/devicecontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace ServerFixture;

// The tests run against real time limits, so they wait for seconds. Each one starts its own
// simulator and adds one server to the shared application object. cleanup() hands the removal to
// the fixture, so the error and open counts of one test don't mix with another's.
class TestServerTimeouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void openingTimeLimit();
    void keepAliveTimeLimit();
    void slowDeviceListOpensServer();

private:
    VideoApplication *m_app = nullptr;
};

void TestServerTimeouts::initTestCase()
{
    captureLog();
    loadSettings(QStringLiteral("tst_servertimeouts"));
    m_app = VideoApplication::instance();
}

void TestServerTimeouts::cleanup()
{
    closeAndRemoveAll();
}

void TestServerTimeouts::openingTimeLimit()
{
    SimulatorProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // The fault is set before the opening starts and its count of 1 is used up by the first
    // attempt, so the second attempt meets a simulator that answers.
    sim.control("POST", "faults/session", {{"mode", "hang"}, {"count", 1}});

    const int id = addSimServer(sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    const MediaServerPtr server = m_app->server(id);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    // This spy sits one level below the other two: it counts the outcome of each attempt, failed
    // or not, so it reaches 2 while the application reports one error and one opening.
    QSignalSpy answers(server->connectionController(), &ConnectionController::openned);
    QElapsedTimer clock;
    clock.start();
    m_app->openServer(id);

    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 7000);
    const qint64 waited = clock.elapsed();
    // The lower bound leaves 100 ms for an early timer. The upper one lies below the 7 s wait
    // above, so an error that comes late fails here with its time printed.
    QVERIFY2(waited >= 4900 && waited < 6500, qPrintable(QString::number(waited)));
    QCOMPARE(answers.count(), 1);
    QCOMPARE(server->state(), MediaServer::Error);
    QCOMPARE(server->errorString(), QString("Connection reset by timeout after 5 sec"));

    // The next attempt, 5 s later, is answered.
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 8000);
    QCOMPARE(answers.count(), 2);
    QCOMPARE(errors.count(), 1);
    // The hung request counts too, since the simulator received it.
    QCOMPARE(sim.requests(sessionPath).size(), 2);
}

void TestServerTimeouts::keepAliveTimeLimit()
{
    SimulatorProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const int id = addSimServer(sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    const MediaServerPtr server = m_app->server(id);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy lost(server->connectionController(), &ConnectionController::error);
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 5000);

    sim.control("POST", "faults/keepalive", {{"mode", "hang"}});
    // The clock may start only once the keep-alive has reached the simulator; started at the
    // opening, it would also count the pause before the first keep-alive.
    QTRY_COMPARE_WITH_TIMEOUT(sim.requests(keepAlivePath).size(), 1, 4000);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 7000);
    // The wait above polls, so the clock starts a little after the request went out. That is why
    // 4500 ms is enough here for a limit of 5 s.
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server->state(), MediaServer::Error);
    QVERIFY(server->sessionId().isEmpty());
    QVERIFY(lost.count() >= 1);

    // This fault has no count and lasts until it is cleared. Left in place, it would also hang the
    // keep-alives of the session opened next.
    sim.clearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 2, 8000);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(server->state(), MediaServer::Active);
}

// A large site behind a slow link: a device list of 1 MB that comes at a
// steady 25 KB/s takes 40 s, longer than a silent server is given, and
// still opens the server, under the real limits.
void TestServerTimeouts::slowDeviceListOpensServer()
{
    QJsonArray list{QJsonObject{{"ID", "node-1"}, {"Computer", "node-1"}, {"Name", "Node"}, {"Type", "computer"}}};
    const int cameras = 5000;
    for (int i = 0; i < cameras; ++i) {
        // An entry takes about 205 bytes, 127 of them the padded name, so 5000 cameras make a
        // little over 1,020,000 bytes.
        list.append(QJsonObject{{"ID", QStringLiteral("cam-%1").arg(i)}, {"Computer", "node-1"},
                                {"Name", QStringLiteral("Camera %1").arg(i, 120, 10, QLatin1Char('-'))},
                                {"Type", "camera"}, {"IsPtz", false}});
    }
    const QByteArray body = QJsonDocument(list).toJson(QJsonDocument::Compact);
    QVERIFY2(body.size() >= 1000 * 1000, qPrintable(QString::number(body.size())));
    SimulatorProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    sim.control("POST", "faults/path", {{"path", devicesPath}, {"method", "GET"},
                                         {"body", QString::fromLatin1(body)}, {"bytesPerSecond", 25000}});
    const int id = addSimServer(sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QSignalSpy opened(m_app->server(id).data(), &MediaServer::serverOpenned);
    QElapsedTimer clock;
    clock.start();
    m_app->openServer(id);
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 90000);
    QCOMPARE(opened.first(), (QList<QVariant>{id, true}));
    // At least 1,000,000 bytes at 25,000 a second need 40 s. Less than 35 s would mean the reply
    // was not slowed down and the test proved nothing.
    QVERIFY2(clock.elapsed() > 35000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(sim.requests(devicesPath).size(), 1);
    // The leading "node-1" entry is of type "computer", so it does not count among the cameras.
    QCOMPARE(m_app->server(id)->deviceController()->devices(DeviceTypeCamera).size(), cameras);
}

QTEST_MAIN(TestServerTimeouts)
#include "tst_servertimeouts.moc"
