// The server list and the login session as QML reaches them: entries with
// their state words, the relays each followed by serverUpdated, the stored
// record without its password.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/sessioncontroller.h"
#include "video/core/videoapplication.h"
#include "video/view/connectionviewcontroller.h"
#include "video/view/sessionviewcontroller.h"

#include "core/common/configuration.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace ServerFixture;

// Keeps the relayed signals of a connection view in the order they came.
class RelayRecorder : public QObject
{
    Q_OBJECT
public:
    explicit RelayRecorder(ConnectionViewController *view)
    {
        const QList<QPair<QString, void (ConnectionViewController::*)(int)>> signalList{
                {"openned", &ConnectionViewController::serverOpenned},
                {"closed", &ConnectionViewController::serverClosed},
                {"error", &ConnectionViewController::serverError},
                {"connection", &ConnectionViewController::serverConnection},
                {"updated", &ConnectionViewController::serverUpdated}};
        for (const auto &relay : signalList) {
            const QString name = relay.first;
            connect(view, relay.second, this, [this, name](int id) { events.append(name + ':' + QString::number(id)); });
        }
    }
    // The events of one server: earlier tests' servers may still report.
    QStringList of(int id) const { return events.filter(QRegularExpression(QStringLiteral(":%1$").arg(id))); }

    QStringList events;
};

class TestConnectionView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void addWithFiveArgumentsStoresDefaults();
    void emptyAddressIsRefused();
    void storedServersAreInactive();
    void openRelaysEachFollowedByUpdate();
    void refusedLoginRelaysError();
    void failedDeviceListRelaysError();
    void unknownIds();
    void editKeepsIdAndErrorText();
    void removedServerLeavesTheList();
    void sessionViewOpensLoginSession();

private:
    SimulatorProcess m_sim;
    ConnectionViewController *m_view = nullptr;
};

void TestConnectionView::initTestCase()
{
    loadSettings(QStringLiteral("tst_connectionview"));
    QVERIFY2(m_sim.start({"--journal-interval", "0"}), qPrintable(m_sim.errorString()));
    m_view = new ConnectionViewController(this);
}

void TestConnectionView::cleanup()
{
    m_sim.clearFaults();
    closeAndRemoveAll();
}

void TestConnectionView::addWithFiveArgumentsStoresDefaults()
{
    const int id = m_view->addServer(m_sim.baseUrl(), "Main", "admin", "admin-pass", 8080);
    QVERIFY(id >= 0);
    const QVariantMap data = m_view->serverData(id).toMap();
    QCOMPARE(data.value("url").toString(), QStringLiteral("pelvorn"));
    QCOMPARE(data.value("client").toString(), QStringLiteral("pelvorn"));
    QCOMPARE(data.value("title").toString(), QStringLiteral("Main"));
    QCOMPARE(data.value("address").toString(), m_sim.baseUrl());
    QCOMPARE(data.value("user").toString(), QStringLiteral("admin"));
    QCOMPARE(data.value("port").toInt(), 8080);
    QCOMPARE(data.value("uuid").toString(), m_view->server(id).toMap().value("uuid").toString());
    QVERIFY(!data.contains("pw"));
    // The registry itself does know the password.
    QTRY_COMPARE_WITH_TIMEOUT(MediaServer::parseServer(data.value("uuid").toString()).value("pw").toString(),
                              QStringLiteral("admin-pass"), 10000);
    QVERIFY(!m_view->serverData(id).toMap().contains("pw"));
}

void TestConnectionView::emptyAddressIsRefused()
{
    QCOMPARE(m_view->addServer(QString(), "Nothing", "admin", "admin-pass", 1), -1);
    QCOMPARE(m_view->errorStringConnection(), QStringLiteral("Server address is empty."));
    QVERIFY(m_view->servers().isEmpty());
    // A later success keeps the text of the last failure.
    QVERIFY(m_view->addServer(m_sim.baseUrl(), "Main", "admin", "admin-pass", -1) >= 0);
    QCOMPARE(m_view->errorStringConnection(), QStringLiteral("Server address is empty."));
}

void TestConnectionView::storedServersAreInactive()
{
    const int first = m_view->addServer(m_sim.baseUrl(), "One", "admin", "admin-pass", -1);
    const int second = m_view->addServer(m_sim.baseUrl(), "Two", "admin", "admin-pass", -1);
    const QVariantList servers = m_view->servers();
    QCOMPARE(servers.size(), 2);
    QCOMPARE(servers.at(0).toMap().value("id").toInt(), first);
    QCOMPARE(servers.at(1).toMap().value("id").toInt(), second);
    for (const QVariant &server : servers) {
        const QVariantMap entry = server.toMap();
        QCOMPARE(entry.value("state").toString(), QStringLiteral("inactive"));
        // A server that never changed state has no last state.
        QVERIFY(!entry.contains("lastState"));
    }
    QCOMPARE(servers.at(1).toMap().value("title").toString(), QStringLiteral("Two"));
    QVERIFY(!m_view->isServerActive(first));
}

void TestConnectionView::openRelaysEachFollowedByUpdate()
{
    RelayRecorder recorder(m_view);
    const int id = m_view->addServer(m_sim.baseUrl(), "Main", "admin", "admin-pass", -1);
    m_view->openServer(id);
    // Relayed one turn of the event loop later, never inside the call.
    QVERIFY(recorder.of(id).isEmpty());
    const QString key = QString::number(id);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("openned:" + key), 10000);
    QCOMPARE(recorder.of(id),
             QStringList({"connection:" + key, "updated:" + key, "openned:" + key, "updated:" + key}));
    QVERIFY(m_view->isServerActive(id));
    const QVariantMap entry = m_view->server(id).toMap();
    QCOMPARE(entry.value("state").toString(), QStringLiteral("active"));
    QCOMPARE(entry.value("lastState").toString(), QStringLiteral("inactive"));
    QCOMPARE(m_view->serverByUuid(entry.value("uuid").toString()).toMap(), entry);

    recorder.events.clear();
    m_view->closeServer(id);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("closed:" + key), 10000);
    QCOMPARE(recorder.of(id), QStringList({"closed:" + key, "updated:" + key}));
    QCOMPARE(m_view->server(id).toMap().value("state").toString(), QStringLiteral("inactive"));
}

void TestConnectionView::refusedLoginRelaysError()
{
    RelayRecorder recorder(m_view);
    const int id = m_view->addServer(m_sim.baseUrl(), "Main", "admin", "wrong", -1);
    m_view->openServer(id);
    const QString key = QString::number(id);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("error:" + key), 10000);
    const QStringList events = recorder.of(id);
    QCOMPARE(events.value(events.indexOf("error:" + key) + 1), "updated:" + key);
    QCOMPARE(m_view->server(id).toMap().value("state").toString(), QStringLiteral("error"));
    QVERIFY(!m_view->errorString(id).isEmpty());
    QVERIFY(!m_view->errorString(id).contains("wrong"));
}

// The session is up but the device list is no JSON: the entry stays
// "active" and says that the opening failed; the error text says why.
void TestConnectionView::failedDeviceListRelaysError()
{
    m_sim.control("POST", "faults/path", {{"path", "/VorlanFacade/devices"}, {"body", "<html>portal</html>"}});
    RelayRecorder recorder(m_view);
    const int id = m_view->addServer(m_sim.baseUrl(), "Main", "admin", "admin-pass", -1);
    QCOMPARE(m_view->server(id).toMap().value("initFailed"), QVariant(false));
    m_view->openServer(id);
    const QString key = QString::number(id);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("error:" + key), 10000);
    m_sim.clearFaults();
    const QVariantMap entry = m_view->server(id).toMap();
    QCOMPARE(entry.value("state").toString(), QStringLiteral("active"));
    QCOMPARE(entry.value("initFailed"), QVariant(true));
    QVERIFY(m_view->isServerActive(id));
    QVERIFY2(m_view->errorString(id).startsWith("The device list could not be read: the reply is not JSON"),
             qPrintable(m_view->errorString(id)));

    recorder.events.clear();
    m_view->closeServer(id);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("closed:" + key), 10000);
    QCOMPARE(m_view->server(id).toMap().value("initFailed"), QVariant(false));
}

void TestConnectionView::unknownIds()
{
    QVERIFY(!m_view->server(4242).isValid());
    QVERIFY(!m_view->serverByUuid("{00000000-0000-0000-0000-000000000000}").isValid());
    QCOMPARE(m_view->serverData(4242), QVariant(QVariantMap()));
    QVERIFY(!m_view->isServerActive(4242));
    QCOMPARE(m_view->errorString(4242), QString());
    m_view->openServer(4242);
    m_view->closeServer(4242);
    m_view->removeServer(4242);
}

void TestConnectionView::editKeepsIdAndErrorText()
{
    m_view->addServer(QString(), "Nothing", "admin", "admin-pass", 1);
    QCOMPARE(m_view->editServer(42, m_sim.baseUrl(), "Edited", "admin", "admin-pass", -1), 42);
    const int id = m_view->addServer(m_sim.baseUrl(), "Main", "admin", "admin-pass", -1);
    QCOMPARE(m_view->editServer(id, m_sim.baseUrl(), "Edited", "operator", "op+pass 1", 9000, "u", "c"), id);
    const QVariantMap data = m_view->serverData(id).toMap();
    QCOMPARE(data.value("title").toString(), QStringLiteral("Edited"));
    QCOMPARE(data.value("user").toString(), QStringLiteral("operator"));
    QCOMPARE(data.value("url").toString(), QStringLiteral("u"));
    QCOMPARE(data.value("client").toString(), QStringLiteral("c"));
    QVERIFY(!data.contains("pw"));
    QCOMPARE(m_view->server(id).toMap().value("title").toString(), QStringLiteral("Edited"));
    QCOMPARE(m_view->errorStringConnection(), QStringLiteral("Server address is empty."));
}

void TestConnectionView::removedServerLeavesTheList()
{
    const int kept = m_view->addServer(m_sim.baseUrl(), "Kept", "admin", "admin-pass", -1);
    const int gone = m_view->addServer(m_sim.baseUrl(), "Gone", "admin", "admin-pass", -1);
    m_view->removeServer(gone);
    const QVariantList servers = m_view->servers();
    QCOMPARE(servers.size(), 1);
    QCOMPARE(servers.first().toMap().value("id").toInt(), kept);
    QVERIFY(!m_view->server(gone).isValid());
}

void TestConnectionView::sessionViewOpensLoginSession()
{
    Configuration *config = Configuration::instance();
    SessionController *session = SessionController::instance();
    config->getParam(QStringLiteral("Common.ServerAddress"))->setValueAsVariant(m_sim.baseUrl());
    config->getParam(QStringLiteral("Common.ServerPort"))->setValueAsVariant(-1);
    QSignalSpy opened(session, &SessionController::sessionOpened);
    SessionViewController view;
    view.open(QStringLiteral("operator"), QStringLiteral("op+pass 1"));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 10000);
    QCOMPARE(opened.first().first().toBool(), true);
    const QList<QJsonObject> sent = m_sim.requests(sessionPath);
    QVERIFY(!sent.isEmpty());
    const QJsonObject query = sent.last().value("query").toObject();
    QCOMPARE(query.value("user").toString(), QStringLiteral("operator"));
    QCOMPARE(query.value("url").toString(), QStringLiteral("pelvorn"));
    session->close();
}

QTEST_MAIN(TestConnectionView)
#include "tst_connectionview.moc"
