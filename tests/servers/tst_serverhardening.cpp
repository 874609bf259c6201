// Sessions and servers against a hostile or careless server: credentials
// with reserved characters, session replies of any size, session ids that
// would add headers or requests, a login opening that never gets an answer,
// replies that drip, addresses that carry a password, and a server that
// takes requests but never answers them.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "core/common/configuration.h"
#include "core/common/logtext.h"
#include "video/core/connectioncontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/sessioncontroller.h"
#include "video/core/videoapplication.h"
#include "video/core/vorlanapi.h"
#include "video/view/connectionviewcontroller.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ServerFixture;

namespace {
const char *const loginValue = "pelvorn";

// Users whose names and passwords hold what a query must escape.
const QList<QPair<QString, QString>> &oddUsers()
{
    static const QList<QPair<QString, QString>> users{
        {"plus", "a+b"},
        {"percent", "ab%41"},
        {"ampersand", "x&pw=y"},
        {"blank", "with space"},
        {"non-ascii", QString::fromUtf8("пароль✓")},
        {QString::fromUtf8("o+p %26 q&r=ж"), "s"},
    };
    return users;
}

QJsonObject hugeSessionReply()
{
    return QJsonObject{{"ID", "{huge}"}, {"TCPPortNumber", 1}, {"pad", QString(4 * 1024 * 1024, QLatin1Char('x'))}};
}

const QString smuggledSessionId = QStringLiteral(
    "sessA\r\nContent-Length: 0\r\n\r\nDELETE /VorlanFacade/smuggled HTTP/1.1\r\nX-Junk: ");

void setSetting(const QString &key, const QVariant &value)
{
    Configuration::instance()->getParam(key)->setValueAsVariant(value);
}
} // namespace

class TestServerHardening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void serverSessionCredentials_data();
    void serverSessionCredentials();
    void loginSessionCredentials_data();
    void loginSessionCredentials();
    void oversizedSessionReply();
    void oversizedKeepAliveReply();
    void oversizedLoginReplies();
    void unusableSessionId_data();
    void unusableSessionId();
    void smuggledSessionIdNeverReachesTheWire();
    void oddSessionIdSentAlike();
    void sessionRequestsHaveWholeReplyDeadlines();
    void drippingDeviceListFailsOpening_data();
    void drippingDeviceListFailsOpening();
    void loginOpeningTimesOut();
    void addressWithUserInfoRefused_data();
    void addressWithUserInfoRefused();
    void silentServerHoldsOnlyItsOwnRequests();

private:
    // The simulator's record of the last session opening.
    QJsonObject lastOpening() const;
    void pointLoginAtSimulator();
    // Opens a session of the media server at the simulator, as its default user.
    void openDefault(ConnectionController &connection) const;

    QTemporaryDir m_dir;
    QString m_inventory;
    SimulatorProcess *m_sim = nullptr;
    int m_replyTimeout = 0;
    qint64 m_rateFloor = 0;
    int m_rateWindow = 0;
};

void TestServerHardening::initTestCase()
{
    captureLog();
    loadSettings(QStringLiteral("tst_serverhardening"));
    SessionController::instance();
    vorlan::Api *api = vorlan::Api::instance();
    m_replyTimeout = api->replyTimeout();
    m_rateFloor = api->replyRateFloor();
    m_rateWindow = api->replyRateWindow();
    QVERIFY(m_dir.isValid());
    QFile defaults(QStringLiteral(ZYN_SOURCE_ROOT "/tools/mediaserver-sim/default_inventory.json"));
    QVERIFY(defaults.open(QIODevice::ReadOnly));
    QJsonObject inventory = QJsonDocument::fromJson(defaults.readAll()).object();
    QJsonArray users = inventory.value("users").toArray();
    for (const auto &user : oddUsers())
        users.append(QJsonObject{{"user", user.first}, {"password", user.second}});
    inventory.insert("users", users);
    m_inventory = m_dir.filePath("inventory.json");
    QFile file(m_inventory);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(inventory).toJson());
}

void TestServerHardening::init()
{
    m_sim = new SimulatorProcess(this);
    QVERIFY2(m_sim->start({"--inventory", m_inventory}), qPrintable(m_sim->errorString()));
}

void TestServerHardening::cleanup()
{
    vorlan::Api::instance()->setReplyTimeout(m_replyTimeout);
    vorlan::Api::instance()->setReplyRateFloor(m_rateFloor, m_rateWindow);
    SessionController::instance()->close();
    closeAndRemoveAll();
    delete m_sim;
    m_sim = nullptr;
}

QJsonObject TestServerHardening::lastOpening() const
{
    const QList<QJsonObject> openings = m_sim->requests(sessionPath);
    return openings.isEmpty() ? QJsonObject() : openings.last();
}

void TestServerHardening::openDefault(ConnectionController &connection) const
{
    connection.open(m_sim->baseUrl(), SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword(), -1,
                    loginValue, loginValue);
}

void TestServerHardening::pointLoginAtSimulator()
{
    setSetting(QStringLiteral("Common.ServerAddress"), m_sim->baseUrl());
    setSetting(QStringLiteral("Common.ServerPort"), -1);
}

void TestServerHardening::serverSessionCredentials_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    for (const auto &user : oddUsers())
        QTest::newRow(qPrintable(user.first + " / " + user.second)) << user.first << user.second;
}

void TestServerHardening::serverSessionCredentials()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    ConnectionController connection(1000);
    QSignalSpy openned(&connection, &ConnectionController::openned);
    connection.open(m_sim->baseUrl(), user, password, -1, loginValue, loginValue);
    QVERIFY(openned.wait(10000));
    const QJsonObject query = lastOpening().value("query").toObject();
    QCOMPARE(query.value("user").toString(), user);
    QCOMPARE(query.value("pw").toString(), password);
    QCOMPARE(query.value("url").toString(), QString(loginValue));
    QCOMPARE(openned.first().first().toBool(), true);
    connection.close();
}

void TestServerHardening::loginSessionCredentials_data()
{
    serverSessionCredentials_data();
}

void TestServerHardening::loginSessionCredentials()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    pointLoginAtSimulator();
    QSignalSpy opened(SessionController::instance(), &SessionController::sessionOpened);
    QVERIFY(SessionController::instance()->open(user, password));
    QVERIFY(opened.wait(10000));
    const QJsonObject query = lastOpening().value("query").toObject();
    QCOMPARE(query.value("user").toString(), user);
    QCOMPARE(query.value("pw").toString(), password);
    QCOMPARE(query.value("client").toString(), QString(loginValue));
    QCOMPARE(opened.first().first().toBool(), true);
}

void TestServerHardening::oversizedSessionReply()
{
    m_sim->control("POST", "faults/path", {{"path", sessionPath}, {"method", "POST"}, {"json", hugeSessionReply()}});
    ConnectionController connection(1001);
    QSignalSpy openned(&connection, &ConnectionController::openned);
    openDefault(connection);
    QVERIFY(openned.wait(10000));
    QCOMPARE(openned.first().first().toBool(), false);
    QVERIFY(connection.sessionId().isEmpty());
    QVERIFY2(connection.errorString().contains("too large"), qPrintable(connection.errorString()));
}

void TestServerHardening::oversizedKeepAliveReply()
{
    ConnectionController connection(1002);
    QSignalSpy openned(&connection, &ConnectionController::openned);
    QSignalSpy lost(&connection, &ConnectionController::error);
    openDefault(connection);
    QVERIFY(openned.wait(10000));
    QVERIFY(openned.first().first().toBool());
    m_sim->control("POST", "faults/path", {{"path", keepAlivePath}, {"method", "PUT"}, {"json", hugeSessionReply()}});
    QVERIFY(lost.wait(10000));
    QVERIFY(connection.sessionId().isEmpty());
}

void TestServerHardening::oversizedLoginReplies()
{
    pointLoginAtSimulator();
    SessionController *login = SessionController::instance();
    QSignalSpy opened(login, &SessionController::sessionOpened);
    m_sim->control("POST", "faults/path", {{"path", sessionPath}, {"method", "POST"}, {"json", hugeSessionReply()}});
    login->open(SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QVERIFY(opened.wait(10000));
    QCOMPARE(opened.last().first().toBool(), false);
    QVERIFY2(login->errorString().contains("too large"), qPrintable(login->errorString()));

    // An opened login session whose keep-alive answer is huge is lost.
    m_sim->clearFaults();
    login->open(SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QVERIFY(opened.wait(10000));
    QCOMPARE(opened.last().first().toBool(), true);
    m_sim->control("POST", "faults/path", {{"path", keepAlivePath}, {"method", "PUT"}, {"json", hugeSessionReply()}});
    QTRY_VERIFY_WITH_TIMEOUT(logContains(QStringLiteral("Login session keep-alive failed")), 10000);
}

void TestServerHardening::unusableSessionId_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("line break") << QStringLiteral("sessA\r\nX-Injected: yes");
    QTest::newRow("smuggled request") << smuggledSessionId;
    QTest::newRow("bare line feed") << QStringLiteral("sessA\nX-Injected: yes");
    QTest::newRow("non-ASCII") << QString::fromUtf8("sess-\u00e9");
    QTest::newRow("blank") << QStringLiteral("sess A");
    QTest::newRow("control character") << QStringLiteral("sess\x01");
    QTest::newRow("too long") << QString(ConnectionController::maxSessionIdLength + 1, QLatin1Char('s'));
}

// The opening fails with a text, whichever session opens it, and the id
// reaches the log only as data.
void TestServerHardening::unusableSessionId()
{
    QFETCH(QString, id);
    m_sim->control("POST", "faults/session", {{"mode", "id"}, {"id", id}});
    const QString failure = QStringLiteral("the server's session ID is unusable");
    ConnectionController connection(1003);
    QSignalSpy openned(&connection, &ConnectionController::openned);
    openDefault(connection);
    QVERIFY(openned.wait(10000));
    QCOMPARE(openned.first().first().toBool(), false);
    QVERIFY(connection.sessionId().isEmpty());
    QVERIFY2(connection.errorString().contains(failure), qPrintable(connection.errorString()));

    pointLoginAtSimulator();
    SessionController *login = SessionController::instance();
    QSignalSpy opened(login, &SessionController::sessionOpened);
    login->open(SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QVERIFY(opened.wait(10000));
    QCOMPARE(opened.first().first().toBool(), false);
    QVERIFY(login->sessionId().isEmpty());
    QVERIFY2(login->errorString().contains(failure), qPrintable(login->errorString()));

    QCOMPARE(m_sim->requests(sessionPath).size(), 2);
    QVERIFY(logContains(QStringLiteral("Session reply of server 1003 holds a session ID that can't be sent back "
                                       "as a header: ") + LogText::preview(id)));
    QVERIFY(logContains(QStringLiteral("Login session reply holds a session ID that can't be sent back as a "
                                       "header: ") + LogText::preview(id)));
}

// A server hands out a session id that would smuggle a request behind every
// request of the client. Its opening fails, is retried as any failed
// opening, and the server opens with the next session: the server never
// receives a header or a request that the client did not mean to send.
void TestServerHardening::smuggledSessionIdNeverReachesTheWire()
{
    m_sim->control("POST", "faults/session", {{"mode", "id"}, {"id", smuggledSessionId}, {"count", 1}});
    VideoApplication *app = VideoApplication::instance();
    QSignalSpy opened(app, &VideoApplication::serverOpenned);
    QSignalSpy failed(app, &VideoApplication::serverError);
    const int id = addSimServer(*m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    app->openServer(id);
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 30000);
    QCOMPARE(failed.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests(keepAlivePath).isEmpty(), 30000);
    QVERIFY(logContains(QStringLiteral("session opening failed: Session is not open, the server's session ID is "
                                       "unusable")));

    const QString session = app->server(id)->sessionId();
    QVERIFY(!session.isEmpty() && session != smuggledSessionId);
    const QList<QJsonObject> sent = m_sim->requests();
    QVERIFY(sent.size() >= 4);
    for (const QJsonObject &request : sent) {
        const QString what = QJsonDocument(request).toJson(QJsonDocument::Compact);
        QVERIFY2(request.value("rawPath").toString().startsWith("/VorlanFacade/"), qPrintable(what));
        QVERIFY2(!request.value("path").toString().contains("smuggled"), qPrintable(what));
        const QJsonObject headers = request.value("headers").toObject();
        QVERIFY2(!headers.contains("X-Junk"), qPrintable(what));
        if (request.value("path").toString() != sessionPath)
            QCOMPARE(headers.value("VorlanSession").toString(), session);
    }
}

// An id of visible ASCII is taken, and the keep-alive sends it as every
// other request does.
void TestServerHardening::oddSessionIdSentAlike()
{
    const QString odd = QStringLiteral("{sess:\"odd\"/=+%41~}");
    m_sim->control("POST", "faults/session", {{"mode", "id"}, {"id", odd}, {"count", 1}});
    const int id = openSimServer(*m_sim);
    QVERIFY(id >= 0);
    QCOMPARE(VideoApplication::instance()->server(id)->state(), MediaServer::Active);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests(keepAlivePath).isEmpty(), 30000);
    const QJsonObject keepAlive = m_sim->requests(keepAlivePath).first();
    QCOMPARE(keepAlive.value("headers").toObject().value("VorlanSession").toString(), odd);
    const QList<QJsonObject> lists = m_sim->requests(devicesPath);
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists.first().value("headers").toObject().value("VorlanSession").toString(), odd);
}

// The 5 s limits of the session requests hold for a reply that comes one
// byte at a time: a media server's opening fails, its keep-alive loses the
// session, and the login session's keep-alive fails.
void TestServerHardening::sessionRequestsHaveWholeReplyDeadlines()
{
    ConnectionController alive(1004);
    QSignalSpy aliveOpenned(&alive, &ConnectionController::openned);
    QSignalSpy lost(&alive, &ConnectionController::error);
    openDefault(alive);
    QVERIFY(aliveOpenned.wait(10000));
    QVERIFY(aliveOpenned.first().first().toBool());
    pointLoginAtSimulator();
    SessionController *login = SessionController::instance();
    QSignalSpy loginOpened(login, &SessionController::sessionOpened);
    login->open(SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QVERIFY(loginOpened.wait(10000));
    QVERIFY(loginOpened.first().first().toBool());

    // 400 ms a byte: each reply would take many seconds, never silent for long.
    m_sim->control("POST", "faults/path", {{"path", sessionPath}, {"method", "POST"}, {"dripMs", 400}});
    m_sim->control("POST", "faults/path", {{"path", keepAlivePath}, {"method", "PUT"}, {"dripMs", 400}});
    ConnectionController opening(1005);
    QSignalSpy openned(&opening, &ConnectionController::openned);
    QElapsedTimer clock;
    clock.start();
    openDefault(opening);
    QTRY_VERIFY_WITH_TIMEOUT(!openned.isEmpty(), 30000);
    QVERIFY2(clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(openned.first().first().toBool(), false);
    QCOMPARE(opening.errorString(), QString("Connection reset by timeout after 5 sec"));
    QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), 30000);
    QVERIFY(alive.sessionId().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(logContains(QStringLiteral("(no complete reply within 5 s, aborted)")), 30000);
}

void TestServerHardening::drippingDeviceListFailsOpening_data()
{
    QTest::addColumn<int>("rateWindow");
    QTest::addColumn<int>("deadline");
    QTest::addColumn<QString>("error");
    // The rate floor at a tenth of its size, or a short deadline.
    QTest::newRow("rate floor") << 3000 << 0
                                << QStringLiteral("The reply came too slowly, less than 100 bytes in 3 seconds");
    QTest::newRow("deadline") << 0 << 2000 << QStringLiteral("No complete reply from the server within 2 seconds");
}

// A device list that drips fails the server's opening once a time limit
// has passed, with a text that says which.
void TestServerHardening::drippingDeviceListFailsOpening()
{
    QFETCH(int, rateWindow);
    QFETCH(int, deadline);
    QFETCH(QString, error);
    if (rateWindow > 0)
        vorlan::Api::instance()->setReplyRateFloor(100, rateWindow);
    if (deadline > 0)
        vorlan::Api::instance()->setReplyTimeout(deadline);
    m_sim->control("POST", "faults/path", {{"path", devicesPath}, {"method", "GET"}, {"dripMs", 300}});
    VideoApplication *app = VideoApplication::instance();
    const int id = addSimServer(*m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QSignalSpy opened(app->server(id).data(), &MediaServer::serverOpenned);
    app->openServer(id);
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 30000);
    QCOMPARE(opened.first(), (QList<QVariant>{id, false}));
    QVERIFY(logContains(error));
}

void TestServerHardening::loginOpeningTimesOut()
{
    pointLoginAtSimulator();
    m_sim->control("POST", "faults/session", {{"mode", "hang"}});
    SessionController *login = SessionController::instance();
    QSignalSpy opened(login, &SessionController::sessionOpened);
    login->open(SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QVERIFY(opened.wait(20000));
    QCOMPARE(opened.first().first().toBool(), false);
    QCOMPARE(login->errorString(), QString("Connection reset by timeout after 5 sec"));
    QVERIFY(login->sessionId().isEmpty());
}

void TestServerHardening::addressWithUserInfoRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("user and password") << "http://admin:s3cret@127.0.0.1:8080";
    QTest::newRow("user only") << "http://s3cret@127.0.0.1";
    QTest::newRow("without scheme") << "admin:s3cret@10.1.2.3";
}

void TestServerHardening::addressWithUserInfoRefused()
{
    QFETCH(QString, address);
    VideoApplication *app = VideoApplication::instance();
    const QString name = QStringLiteral("tst_serverhardening");
    VideoApplication::EditServer server = simServer(*m_sim, QStringLiteral("admin"), QString());
    server.address = address;
    QString error;
    QCOMPARE(app->addServer(server, error), -1);
    QVERIFY2(error.contains("user name or password"), qPrintable(error));
    QVERIFY(app->servers().isEmpty());

    server.address = m_sim->baseUrl();
    error.clear();
    const int id = app->addServer(server, error);
    QVERIFY(id >= 0);
    QVERIFY(error.isEmpty());
    server.address = address;
    app->editServer(id, server, error);
    QVERIFY2(error.contains("user name or password"), qPrintable(error));
    QCOMPARE(app->server(id)->address(), m_sim->baseUrl());
    QVERIFY(!settingsText(name).contains("s3cret"));
    QVERIFY(!capturedLog().join('\n').contains("s3cret"));

    // The connection view hands both refusals to the QML.
    ConnectionViewController view;
    QCOMPARE(view.addServer(address, "Refused", "admin", QString(), -1), -1);
    QVERIFY2(view.errorStringConnection().contains("user name or password"), qPrintable(view.errorStringConnection()));
    QCOMPARE(view.addServer(QString(), "Empty", "admin", QString(), -1), -1);
    QCOMPARE(view.errorStringConnection(), QString("Server address is empty."));
    QCOMPARE(view.editServer(id, address, "Edited", "admin", QString(), -1), id);
    QVERIFY2(view.errorStringConnection().contains("user name or password"), qPrintable(view.errorStringConnection()));
    QCOMPARE(app->server(id)->address(), m_sim->baseUrl());
}

// A second server takes connections but never answers: the first server's
// requests go on as if it were not there, while the silent one still gets
// one request at a time.
void TestServerHardening::silentServerHoldsOnlyItsOwnRequests()
{
    SimulatorProcess silent;
    QVERIFY2(silent.start(), qPrintable(silent.errorString()));
    const int quiet = openSimServer(silent);
    const int lively = openSimServer(*m_sim);
    QVERIFY(quiet >= 0 && lively >= 0);
    // Everything but the session itself hangs, so the silent server stays Active.
    silent.control("POST", "faults/path",
                   {{"path", "/VorlanFacade/(?!session).*"}, {"regex", true}, {"hang", true}});
    silent.clearRequests();

    vorlan::Api *api = vorlan::Api::instance();
    QSignalSpy finished(api, &core::Api::finished);
    const int held = api->getSession(quiet, "devices");
    const int waiting = api->getSession(quiet, "usercommands");
    QTRY_COMPARE_WITH_TIMEOUT(silent.requests(devicesPath).size(), 1, 5000);
    QList<int> answered;
    for (int i = 0; i < 3; ++i)
        answered << api->getSession(lively, i % 2 ? "usercommands" : "devices");
    QVERIFY(held >= 0 && waiting >= 0 && !answered.contains(-1));

    auto finishedIds = [&finished] {
        QList<int> ids;
        for (const QList<QVariant> &args : qAsConst(finished))
            ids << args.first().toInt();
        return ids;
    };
    QTRY_VERIFY_WITH_TIMEOUT(finishedIds().contains(answered.last()), 10000);
    for (int id : answered) {
        QVERIFY(finishedIds().contains(id));
        api->discardResult(id);
    }
    QVERIFY(!finishedIds().contains(held));
    QVERIFY(!finishedIds().contains(waiting));
    // The silent server's second request waits for its first answer.
    QCOMPARE(silent.requests("/VorlanFacade/usercommands").size(), 0);
    QCOMPARE(VideoApplication::instance()->server(quiet)->state(), MediaServer::Active);

    // Once the silent server answers, its queue moves on.
    silent.clearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(finishedIds().contains(waiting), 10000);
    api->discardResult(held);
    api->discardResult(waiting);
}

QTEST_MAIN(TestServerHardening)
#include "tst_serverhardening.moc"
