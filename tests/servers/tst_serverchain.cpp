// The initialisation chain of a server's controllers after its session opens.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/connectioncontroller.h"
#include "video/core/decompresscontroller.h"
#include "video/core/devicecontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace ServerFixture;

class TestServerChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chainRunsToTheEnd();
    void failedControllerEndsChain();
    void failedListSaysWhy_data();
    void failedListSaysWhy();
    void thirdFailedOpeningCleansUp();
    void editedTitleReopens();

private:
    VideoApplication *m_app = nullptr;
    SimulatorProcess *m_sim = nullptr;
};

void TestServerChain::initTestCase()
{
    captureLog();
    loadSettings(QStringLiteral("tst_serverchain"));
    m_app = VideoApplication::instance();
}

void TestServerChain::init()
{
    m_sim = new SimulatorProcess(this);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
}

void TestServerChain::cleanup()
{
    closeAndRemoveAll();
    delete m_sim;
    m_sim = nullptr;
}

void TestServerChain::chainRunsToTheEnd()
{
    const int id = addSimServer(*m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    const MediaServerPtr server = m_app->server(id);
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    QSignalSpy reports(server.data(), &MediaServer::serverOpenned);
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 1, 10000);
    QCOMPARE(reports.first().at(1).toBool(), true);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(errors.count(), 0);
    // The first controller of the chain and the last one both asked the server.
    QVERIFY(!m_sim->requests(devicesPath).isEmpty());
    QVERIFY(!m_sim->requests(categoriesPath).isEmpty());
    QVERIFY(VideoApplication::activeUuids().contains(server->uuid()));
}

void TestServerChain::failedControllerEndsChain()
{
    m_sim->control("POST", "faults/path", {{"path", devicesPath}, {"status", 500}, {"error", "broken"}});
    const int id = addSimServer(*m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    const MediaServerPtr server = m_app->server(id);
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    QSignalSpy reports(server.data(), &MediaServer::serverOpenned);
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().at(1).toBool(), false);
    QCOMPARE(opened.count(), 0);

    // The session stays up and renewed; nothing is retried and the rest of
    // the chain never ran.
    QCOMPARE(server->state(), MediaServer::Active);
    QVERIFY(!server->sessionId().isEmpty());
    const int keepAlives = m_sim->requests(keepAlivePath).size();
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->requests(keepAlivePath).size() > keepAlives, 4000);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(m_sim->requests(sessionPath).size(), 1);
    QVERIFY(m_sim->requests(categoriesPath).isEmpty());
    QVERIFY(!VideoApplication::activeUuids().contains(server->uuid()));
}

void TestServerChain::failedListSaysWhy_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("reason");
    const QString devices = QString::fromLatin1(devicesPath);
    const QString listFailed = QStringLiteral("The device list could not be read: ");
    QTest::newRow("too large") << devices
                               << QJsonObject{{"body", QString(4 * 1024 * 1024 + 512, QLatin1Char(' ')) + "[]"}}
                               << listFailed + "the reply was larger than 4194304 bytes";
    QTest::newRow("not JSON") << devices << QJsonObject{{"body", "<html>Log in to the network</html>"}}
                              << listFailed + "the reply is not JSON (illegal value at byte 1)";
    QTest::newRow("invalid UTF-8")
        << devices << QJsonObject{{"bodyBase64", QString::fromLatin1(QByteArray("[{\"ID\": \"\xff\xfe\"}]").toBase64())}}
        << listFailed + "the reply is not JSON (invalid UTF8 string at byte 9)";
    QTest::newRow("nested too deep")
        << devices << QJsonObject{{"body", QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'))}}
        << listFailed + "the reply is not JSON (too deeply nested document at byte 1025)";
    QTest::newRow("status without a body") << devices << QJsonObject{{"status", 503}}
                                           << listFailed + "the server gave no reason (HTTP status 503 Service Unavailable)";
    QTest::newRow("the server's own words") << devices
                                            << QJsonObject{{"status", 500}, {"error", "inventory <b>locked</b>"}}
                                            << listFailed + "inventory <b>locked</b>";
    QTest::newRow("user commands") << "/VorlanFacade/usercommands" << QJsonObject{{"body", "not a list"}}
                                   << "The user commands could not be read: the reply is not JSON (illegal value at byte 1)";
}

// A device list that can't be read leaves the session up (the server stays
// Active, as a failed chain does), but the server's error text says why and
// it counts as failed until it opens again.
void TestServerChain::failedListSaysWhy()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, reason);
    fault.insert("path", path);
    m_sim->control("POST", "faults/path", fault);
    const int id = addSimServer(*m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    const MediaServerPtr server = m_app->server(id);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 30000);
    QCOMPARE(server->state(), MediaServer::Active);
    QVERIFY(server->initFailed());
    QCOMPARE(server->errorString(), reason);

    // The next opening that succeeds ends the failure.
    m_sim->clearFaults();
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    m_app->closeServer(id);
    QVERIFY(!server->initFailed());
    m_app->openServer(id);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 30000);
    QCOMPARE(server->state(), MediaServer::Active);
    QVERIFY(!server->initFailed());
    QVERIFY(!server->deviceController()->devices(0).isEmpty());
}

void TestServerChain::thirdFailedOpeningCleansUp()
{
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    const MediaServerPtr server = m_app->server(id);
    QSignalSpy errors(m_app, &VideoApplication::serverError);
    QVERIFY(!server->decompressController()->threads().isEmpty());

    // A lost session clears nothing; the third failed opening after it does.
    m_sim->control("POST", "faults/session", {{"mode", "refuse"}, {"status", 503}});
    m_sim->control("POST", "sessions/expire");
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 4000);
    QVERIFY(!server->decompressController()->threads().isEmpty());

    QSignalSpy answers(server->connectionController(), &ConnectionController::openned);
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, 7000);
    QCOMPARE(server->state(), MediaServer::Connecting);
    QCOMPARE(errors.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 2, 7000);
    QCOMPARE(server->state(), MediaServer::Error);
    QCOMPARE(errors.count(), 2);
    QVERIFY(!server->decompressController()->threads().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 3, 7000);
    QCOMPARE(server->state(), MediaServer::Connecting);
    QCOMPARE(errors.count(), 2);
    QVERIFY(server->decompressController()->threads().isEmpty());
}

void TestServerChain::editedTitleReopens()
{
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    const MediaServerPtr server = m_app->server(id);
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    QSignalSpy closed(m_app, &VideoApplication::serverClosed);
    const QString first = server->sessionId();

    // A new user name alone waits for the next opening.
    QString error;
    VideoApplication::EditServer record = simServer(*m_sim, QStringLiteral("someone-else"), QString());
    m_app->editServer(id, record, error);
    QTest::qWait(100);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(server->sessionId(), first);

    // A new title closes the session and opens a new one, with the new user.
    record = simServer(*m_sim, SimulatorProcess::defaultUser(), QString());
    record.title = QStringLiteral("Renamed");
    m_app->editServer(id, record, error);
    QCOMPARE(server->title(), QString("Renamed"));
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 10000);
    QVERIFY(server->sessionId() != first);
    QCOMPARE(m_sim->requests(sessionPath).size(), 2);
    QCOMPARE(m_sim->requests(sessionPath).last().value("query").toObject().value("pw").toString(),
             SimulatorProcess::defaultPassword());
}

QTEST_MAIN(TestServerChain)
#include "tst_serverchain.moc"
