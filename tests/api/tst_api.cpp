#include "fixtureserver.h"

#include "core/common/configuration.h"
#include "core/common/namwrapper.h"
#include "core/network/api.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {
const int WaitMs = 10000;
// In the data tables: the fixture server's port.
const int FixturePort = -100;

QStringList capturedMessages;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    capturedMessages << text;
    previousHandler(type, context, text);
}
} // namespace

// The base client with its authorisation step under the test's control.
class TestApi : public core::Api
{
    Q_OBJECT
public:
    explicit TestApi(const QString &root)
        : core::Api(root)
    {
    }

    // With holdRequests, every request waits until release() is called.
    bool holdRequests = false;
    Auth heldAnswer = AuthSendSuccess;
    QList<int> held;

    void release(int authId, bool ok) { emit finishedAuthFake(authId, ok); }

protected:
    Auth auth(int &authId) override
    {
        const Auth base = core::Api::auth(authId);
        if (!holdRequests)
            return base;
        held << authId;
        return heldAnswer;
    }
};

class TestCoreApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void requestUrl_data();
    void requestUrl();
    void defaultServerFollowsRealm();
    void explicitServerOverloads();
    void idsCountFromZero();
    void rawHeadersSortedAndLast();
    void pathSegment_data();
    void pathSegment();
    void requestPathFillsInOnePass();
    void idsStayOneSegment_data();
    void idsStayOneSegment();
    void headerWithControlCharacterNeverSent_data();
    void headerWithControlCharacterNeverSent();
    void bodies_data();
    void bodies();
    void multipart_data();
    void multipart();

    void outcomes_data();
    void outcomes();
    void networkFailure();
    void brokenOffTransferFails();
    void oversizedReplyFails();
    void replyLimitPerRequest();
    void drippingReplyMeetsDeadline();
    void finishedOncePerRequest();
    void requestNeverSentInsideCall();
    void releaseRefusedSendsNothing();
    void authSendFailedWaits();

    void cacheHitIsQueued();
    void cacheKeyHoldsQuery();
    void cacheRenewAlwaysSends();
    void cachedErrorNeverServedAsSuccess();
    void failedRenewKeepsCachedSuccess();
    void parseResultFalseNotCached();
    void cacheSharesParsedResult();

    void interactiveErrorWindow();
    void expectedFailureIsQuiet();
    void logsNeverShowPassword();
    void logsNeverShowUserInfo();
    void serverTextLoggedShort();
    void tlsErrorsAreNotIgnored();

private:
    // Waits for finished(id, ...) and gives its ok; fails the test on timeout.
    bool waitFor(QSignalSpy &spy, int id, bool *ok);
    bool run(int id, QSignalSpy &spy);
    RecordedRequest lastRequest();
    QString fixtureUrl() const { return m_server.baseUrl(); }

    FixtureServer m_server;
    TestApi *m_api = nullptr;
};

void TestCoreApi::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_api = new TestApi(QStringLiteral("/root"));
    Configuration::instance()->getParam(QStringLiteral("Common.ServerAddress"))->setValueAsVariant(fixtureUrl());
}

void TestCoreApi::init()
{
    QVERIFY(m_server.clear());
    m_api->holdRequests = false;
    m_api->setInteractiveError(false);
}

void TestCoreApi::cleanupTestCase()
{
    delete m_api;
    m_server.stop();
}

bool TestCoreApi::waitFor(QSignalSpy &spy, int id, bool *ok)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (const QList<QVariant> &args : qAsConst(spy)) {
            if (args.at(0).toInt() == id) {
                *ok = args.at(1).toBool();
                return true;
            }
        }
        if (clock.elapsed() > WaitMs)
            return false;
        spy.wait(100);
    }
}

bool TestCoreApi::run(int id, QSignalSpy &spy)
{
    bool ok = false;
    if (!waitFor(spy, id, &ok))
        qWarning("request %d never finished", id);
    return ok;
}

RecordedRequest TestCoreApi::lastRequest()
{
    const QList<RecordedRequest> all = m_server.requests();
    return all.isEmpty() ? RecordedRequest() : all.last();
}

void TestCoreApi::requestUrl_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("server"); // "%1" is the fixture's port
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("target");

    const QString withPort = QStringLiteral("http://127.0.0.1:%1/");
    const QString noPort = QStringLiteral("http://127.0.0.1/");
    const QString time = QStringLiteral("2024-05-06T07:08:09.010+03:00");

    QTest::newRow("leading slash removed") << "get" << withPort << 0 << "/devices" << QVariant() << 0
                                           << "/root/devices";
    QTest::newRow("no leading slash") << "get" << withPort << 0 << "devices" << QVariant() << 0 << "/root/devices";
    QTest::newRow("two slashes keep one") << "get" << withPort << 0 << "//devices" << QVariant() << 0
                                          << "/root//devices";
    QTest::newRow("path taken literally") << "get" << withPort << 0 << "a%b?c d" << QVariant() << 0
                                          << "/root/a%25b%3Fc%20d";
    QTest::newRow("server path replaced") << "get" << "http://127.0.0.1:%1/other/path/" << 0 << "p"
                                          << QVariant() << 0 << "/root/p";
    QTest::newRow("port argument used") << "get" << noPort << FixturePort << "p" << QVariant() << 0 << "/root/p";
    QTest::newRow("port 80 not written") << "get" << withPort << 80 << "p" << QVariant() << 0 << "/root/p";
    QTest::newRow("port -1 keeps url port") << "get" << withPort << -1 << "p" << QVariant() << 0 << "/root/p";
    QTest::newRow("query sorted") << "get" << withPort << 0 << "q" << QVariant(QVariantMap{{"b", "2"}, {"a", 1}})
                                  << 0 << "/root/q?a=1&b=2";
    QTest::newRow("get text data gives no query") << "get" << withPort << 0 << "q" << QVariant("a=1") << 0
                                                  << "/root/q";
    QTest::newRow("get empty map gives no query") << "get" << withPort << 0 << "q" << QVariant(QVariantMap())
                                                  << 0 << "/root/q";
    // Without encoding the text stays readable, but a plus sign and a
    // percent sign are escaped: a server would read them as a blank and as
    // the start of an escape.
    QTest::newRow("no encoding: time readable")
        << "put" << withPort << 0 << "t" << QVariant(QVariantMap{{"time", time}}) << int(core::Api::NoEncoding)
        << "/root/t?time=2024-05-06T07:08:09.010%2B03:00";
    QTest::newRow("no encoding: percent and plus")
        << "put" << withPort << 0 << "t" << QVariant(QVariantMap{{"n", "ab%41+c"}}) << int(core::Api::NoEncoding)
        << "/root/t?n=ab%2541%2Bc";
    QTest::newRow("percent encoding: time escaped")
        << "put" << withPort << 0 << "t" << QVariant(QVariantMap{{"time", time}})
        << int(core::Api::PercentEncoding) << "/root/t?time=2024-05-06T07%3A08%3A09.010%2B03%3A00";
    QTest::newRow("no encoding: blanks and UTF-8")
        << "put" << withPort << 0 << "t" << QVariant(QVariantMap{{"n", QString::fromUtf8("a b/ж")}})
        << int(core::Api::NoEncoding) << "/root/t?n=a%20b/%D0%B6";
    QTest::newRow("percent encoding: every reserved byte")
        << "put" << withPort << 0 << "t" << QVariant(QVariantMap{{"n", QString::fromUtf8("a b/ж~")}})
        << int(core::Api::PercentEncoding) << "/root/t?n=a%20b%2F%D0%B6~";
    QTest::newRow("put text data gives no query") << "put" << withPort << 0 << "t" << QVariant("x") << 0
                                                  << "/root/t";
}

void TestCoreApi::requestUrl()
{
    QFETCH(QString, method);
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(QString, request);
    QFETCH(QVariant, data);
    QFETCH(int, encoding);
    QFETCH(QString, target);

    if (server.contains(QLatin1String("%1")))
        server = server.arg(m_server.port());
    if (port == FixturePort)
        port = m_server.port();
    QSignalSpy spy(m_api, &core::Api::finished);
    const int id = method == QLatin1String("get")
                       ? m_api->get(server, request, port, data)
                       : m_api->put(server, request, data, port, core::Api::AsParams, QVariantMap(), true,
                                    core::Api::ParamEncoding(encoding));
    QVERIFY(run(id, spy));
    const RecordedRequest sent = lastRequest();
    QCOMPARE(sent.method, method.toUpper());
    QCOMPARE(sent.target, target);
}

void TestCoreApi::defaultServerFollowsRealm()
{
    FixtureServer other;
    QVERIFY2(other.start(), qPrintable(other.errorString()));
    Configuration *config = Configuration::instance();
    QVERIFY(config->createRealm(QStringLiteral("second")));
    QVERIFY(config->setRealm(QStringLiteral("second")));
    config->getParam(QStringLiteral("Common.ServerAddress"))->setValueAsVariant(other.baseUrl());

    QSignalSpy spy(m_api, &core::Api::finished);
    QVERIFY(run(m_api->get(QStringLiteral("in-second")), spy));
    QVERIFY(run(m_api->get(QString(), QStringLiteral("empty-server"), 0), spy));
    QVERIFY(config->setRealm(Configuration::defaultRealm()));
    QVERIFY(run(m_api->del(QStringLiteral("in-default")), spy));

    QCOMPARE(other.requests().size(), 2);
    QCOMPARE(other.requests().at(0).target, QString("/root/in-second"));
    QCOMPARE(other.requests().at(1).target, QString("/root/empty-server"));
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().at(0).target, QString("/root/in-default"));
}

void TestCoreApi::explicitServerOverloads()
{
    const QString server = QStringLiteral("http://127.0.0.1/ignored");
    const int port = m_server.port();
    QSignalSpy spy(m_api, &core::Api::finished);
    QVERIFY(run(m_api->post(server, QStringLiteral("/p"), QVariantMap{{"a", "1"}}, port, core::Api::Both,
                            QVariantMap{{"X-S", "7"}}, QByteArray("body")),
                spy));
    QVERIFY(run(m_api->del(server, QStringLiteral("d/1"), port, QVariantMap{{"X-S", "8"}}), spy));
    const QList<RecordedRequest> sent = m_server.requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).method, QString("POST"));
    QCOMPARE(sent.at(0).target, QString("/root/p?a=1"));
    QCOMPARE(sent.at(0).body, QByteArray("body"));
    QCOMPARE(sent.at(0).header("X-S"), QString("7"));
    QCOMPARE(sent.at(1).method, QString("DELETE"));
    QCOMPARE(sent.at(1).target, QString("/root/d/1"));
    QCOMPARE(sent.at(1).header("X-S"), QString("8"));
    QVERIFY(sent.at(1).body.isEmpty());
}

void TestCoreApi::idsCountFromZero()
{
    TestApi fresh(QStringLiteral("/fresh"));
    QCOMPARE(fresh.get(QStringLiteral("a")), 0);
    QCOMPARE(fresh.post(QStringLiteral("b")), 1);
    QCOMPARE(fresh.del(QStringLiteral("c")), 2);
}

void TestCoreApi::rawHeadersSortedAndLast()
{
    QSignalSpy spy(m_api, &core::Api::finished);
    const QVariantMap headers{{"X-Zed", "last"}, {"X-Alpha", QByteArray("first")}, {"VorlanSession", 42},
                              {"Content-Type", "application/json"}};
    QVERIFY(run(m_api->post(QStringLiteral("h"), QVariantMap{{"a", 1}}, core::Api::Encoded, headers), spy));
    const RecordedRequest sent = lastRequest();
    QCOMPARE(sent.header("X-Alpha"), QString("first"));
    QCOMPARE(sent.header("X-Zed"), QString("last"));
    QCOMPARE(sent.header("VorlanSession"), QString("42"));
    QCOMPARE(sent.header("Content-Type"), QString("application/json"));
    QCOMPARE(sent.body, QByteArray("a=1"));
    QStringList names;
    for (const auto &header : sent.headers)
        names << header.first;
    QVERIFY(names.indexOf("VorlanSession") < names.indexOf("X-Alpha"));
    QVERIFY(names.indexOf("X-Alpha") < names.indexOf("X-Zed"));
}

void TestCoreApi::pathSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("segment");
    QTest::newRow("plain id") << "cam-1" << "cam-1";
    QTest::newRow("unreserved") << "a.b_c~d-E9" << "a.b_c~d-E9";
    QTest::newRow("uuid in braces") << "{0f8fad5b-d9cb-469f-a165-70867728950e}"
                                    << "%7B0f8fad5b-d9cb-469f-a165-70867728950e%7D";
    QTest::newRow("delimiters") << "a/b?c#d%e" << "a%2Fb%3Fc%23d%25e";
    QTest::newRow("climbing") << "uc/../../x" << "uc%2F..%2F..%2Fx";
    QTest::newRow("escape stays text") << "%2E%2E" << "%252E%252E";
    QTest::newRow("blank and UTF-8") << QString::fromUtf8("a b\u00e9") << "a%20b%C3%A9";
    QTest::newRow("empty") << "" << "..";
    QTest::newRow("dot") << "." << "..";
    QTest::newRow("two dots") << ".." << "..";
    QTest::newRow("three dots") << "..." << "...";
}

void TestCoreApi::pathSegment()
{
    QFETCH(QString, id);
    QFETCH(QString, segment);
    QCOMPARE(core::Api::pathSegment(id), segment);
}

// An id that holds "%2" is not filled in again as the second id.
void TestCoreApi::requestPathFillsInOnePass()
{
    QCOMPARE(core::Api::requestPath(QStringLiteral("/%1/%2/fragments"), {"a%2", "b/c"}),
             QString("/a%252/b%2Fc/fragments"));
    QCOMPARE(core::Api::requestPath(QStringLiteral("replay/%1/time"), {"pool-1"}), QString("replay/pool-1/time"));
    QCOMPARE(core::Api::requestPath(QStringLiteral("x/%1/%3"), {"a"}), QString("x/a/%3"));
}

// What the server receives: each id one segment under the root, or nothing
// at all with a failure and its text.
void TestCoreApi::idsStayOneSegment_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("target"); // empty: refused, never sent
    QTest::newRow("plain") << core::Api::requestPath("usercommands/%1", {"cmd-1"}) << "/root/usercommands/cmd-1";
    QTest::newRow("climbing id") << core::Api::requestPath("usercommands/%1", {"uc/../../x"})
                                 << "/root/usercommands/uc%2F..%2F..%2Fx";
    QTest::newRow("query and fragment in an id") << core::Api::requestPath("camera/%1", {"c?x=1#f"})
                                                 << "/root/camera/c%3Fx%3D1%23f";
    QTest::newRow("socket id") << core::Api::requestPath("/%1/translation", {"../../../../usercommands/uc-1/x/..__"})
                               << "/root/..%2F..%2F..%2F..%2Fusercommands%2Fuc-1%2Fx%2F..__/translation";
    QTest::newRow("empty id") << core::Api::requestPath("%1/records", {""}) << "";
    QTest::newRow("dot id") << core::Api::requestPath("/%1/journal", {"."}) << "";
    QTest::newRow("dot-dot id") << core::Api::requestPath("replay/%1/time", {".."}) << "";
    QTest::newRow("escaped dots of a caller") << "a/%2E%2E/b" << "";
    QTest::newRow("dot segment of a caller") << "a/./b" << "";
}

void TestCoreApi::idsStayOneSegment()
{
    QFETCH(QString, request);
    QFETCH(QString, target);
    QSignalSpy spy(m_api, &core::Api::finished);
    const int id = m_api->post(request, QVariant(), core::Api::AsParams);
    QVERIFY(id >= 0);
    bool ok = !target.isEmpty();
    QVERIFY(waitFor(spy, id, &ok));
    if (target.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(m_api->errorString(id).contains("not sent"), "no failure text");
        // A request that goes out after it shows that none went before it.
        QVERIFY(run(m_api->get(QStringLiteral("after")), spy));
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(lastRequest().path, QString("/root/after"));
        return;
    }
    QVERIFY(ok);
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(lastRequest().target, target);
}

void TestCoreApi::headerWithControlCharacterNeverSent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("line break") << "VorlanSession" << QVariant("sessA\r\nX-Injected: yes");
    QTest::newRow("smuggled request") << "VorlanSession"
                                      << QVariant("s\r\nContent-Length: 0\r\n\r\nDELETE /root/smuggled HTTP/1.1\r\nX: ");
    QTest::newRow("bare line feed") << "VorlanSession" << QVariant("a\nX-Injected: yes");
    QTest::newRow("zero byte") << "VorlanSession" << QVariant(QByteArray("a\0b", 3));
    QTest::newRow("tab") << "VorlanSession" << QVariant("a\tb");
    QTest::newRow("delete character") << "VorlanSession" << QVariant("a\x7f");
    QTest::newRow("in the name") << "X-A\r\nX-Injected" << QVariant("yes");
}

void TestCoreApi::headerWithControlCharacterNeverSent()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QSignalSpy spy(m_api, &core::Api::finished);
    for (bool asGet : {false, true}) {
        const QVariantMap headers{{name, value}, {"X-Plain", "kept"}};
        const int id = asGet ? m_api->get(QStringLiteral("h"), QVariant(), core::Api::CacheNo, headers)
                             : m_api->del(QStringLiteral("h"), headers);
        bool ok = true;
        QVERIFY(waitFor(spy, id, &ok));
        QVERIFY(!ok);
        QVERIFY2(m_api->errorString(id).contains("control character"), "no failure text");
    }
    QVERIFY(run(m_api->get(QStringLiteral("after"), QVariant(), core::Api::CacheNo, {{"X-Plain", "a b:c"}}), spy));
    const QList<RecordedRequest> sent = m_server.requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().path, QString("/root/after"));
    QCOMPARE(sent.first().header("X-Plain"), QString("a b:c"));
}

void TestCoreApi::bodies_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("sendType");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QVariant>("body");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("contentType"); // null: none on the wire
    QTest::addColumn<QByteArray>("sentBody");

    const QString form = QStringLiteral("application/x-www-form-urlencoded");
    const QVariant map = QVariantMap{{"b", QVariantList{1, 2}}, {"a", "x y"}};
    QTest::newRow("post encoded") << "POST" << int(core::Api::Encoded) << map << QVariant() << "/root/f" << form
                                  << QByteArray("a=x%20y&b[]=1&b[]=2");
    QTest::newRow("post encoded bytes") << "POST" << int(core::Api::Encoded) << QVariant(QByteArray("raw=1&x"))
                                        << QVariant() << "/root/f" << form << QByteArray("raw=1&x");
    QTest::newRow("post encoded nothing") << "POST" << int(core::Api::Encoded) << QVariant() << QVariant()
                                          << "/root/f" << form << QByteArray();
    QTest::newRow("post as params") << "POST" << int(core::Api::AsParams) << QVariant(QVariantMap{{"a", 1}})
                                    << QVariant("ignored") << "/root/f?a=1" << form << QByteArray();
    QTest::newRow("post both") << "POST" << int(core::Api::Both) << QVariant(QVariantMap{{"a", 1}})
                               << QVariant(QByteArray("{\"k\":[1]}")) << "/root/f?a=1" << form
                               << QByteArray("{\"k\":[1]}");
    QTest::newRow("put encoded") << "PUT" << int(core::Api::Encoded) << map << QVariant() << "/root/f" << form
                                 << QByteArray("a=x%20y&b[]=1&b[]=2");
    QTest::newRow("put as params") << "PUT" << int(core::Api::AsParams) << QVariant(QVariantMap{{"a", 1}})
                                   << QVariant() << "/root/f?a=1" << QString() << QByteArray();
    QTest::newRow("put both") << "PUT" << int(core::Api::Both) << QVariant(QVariantMap{{"a", 1}}) << QVariant()
                              << "/root/f" << form << QByteArray();
    QTest::newRow("delete") << "DELETE" << 0 << QVariant() << QVariant() << "/root/f" << QString() << QByteArray();
}

void TestCoreApi::bodies()
{
    QFETCH(QString, method);
    QFETCH(int, sendType);
    QFETCH(QVariant, data);
    QFETCH(QVariant, body);
    QFETCH(QString, target);
    QFETCH(QString, contentType);
    QFETCH(QByteArray, sentBody);

    const core::Api::PostSendType type = core::Api::PostSendType(sendType);
    QSignalSpy spy(m_api, &core::Api::finished);
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
    int id = -1;
    if (method == QLatin1String("POST"))
        id = m_api->post(QStringLiteral("/f"), data, type, QVariantMap(), body);
    else if (method == QLatin1String("PUT"))
        id = m_api->put(QStringLiteral("/f"), data, type);
    else
        id = m_api->del(QStringLiteral("/f"));
    const bool finished = run(id, spy);
    qInstallMessageHandler(previousHandler);
    QVERIFY(finished);
    const RecordedRequest sent = lastRequest();
    QCOMPARE(sent.method, method);
    QCOMPARE(sent.target, target);
    QCOMPARE(sent.body, sentBody);
    QCOMPARE(sent.header("Content-Type"), contentType);
    // The client names every type itself: Qt has nothing to warn about.
    for (const QString &message : qAsConst(capturedMessages))
        QVERIFY2(!message.contains(QLatin1String("content-type missing")), qPrintable(message));
}

void TestCoreApi::multipart_data()
{
    QTest::addColumn<QVariant>("parts"); // list of [name, value, data, contentType]
    QTest::addColumn<QByteArray>("sentBody");

    QTest::newRow("no parts") << QVariant(QVariantList()) << QByteArray("--BOUNDARY--");
    static const char twoParts[] =
        "--BOUNDARY\r\n"
        "Content-Disposition:form-data; name=\"file\"\r\n"
        "Content-Type:image/png\r\n"
        "\r\n\x00\x01zz\r\n"
        "--BOUNDARY\r\n"
        "Content-Disposition:form-data; name=\"\xd0\xb7\xd0\xb0\xd0\xbc\xd0\xb5\xd1\x82\xd0\xba\xd0\xb0\"\r\n"
        "\r\ntext\r\n"
        "--BOUNDARY--";
    QTest::newRow("two parts")
        << QVariant(QVariantList{QVariantList{"name", "file", QByteArray("\x00\x01zz", 4), "image/png"},
                                 QVariantList{"name", QString::fromUtf8("заметка"), QByteArray("text"), ""}})
        << QByteArray(twoParts, sizeof(twoParts) - 1);
}

void TestCoreApi::multipart()
{
    QFETCH(QVariant, parts);
    QFETCH(QByteArray, sentBody);

    core::Api::ContentDispositionList list;
    for (const QVariant &entry : parts.toList()) {
        const QVariantList fields = entry.toList();
        core::Api::ContentDisposition part;
        part.name = fields.at(0).toString();
        part.value = fields.at(1).toString();
        part.data = fields.at(2).toByteArray();
        part.contentType = fields.at(3).toString();
        list << part;
    }
    QSignalSpy spy(m_api, &core::Api::finished);
    QVERIFY(run(m_api->post(QStringLiteral("upload"), list, QVariantMap{{"X-A", "1"}}), spy));
    const RecordedRequest sent = lastRequest();
    QCOMPARE(sent.method, QString("POST"));
    QCOMPARE(sent.target, QString("/root/upload"));
    QCOMPARE(sent.header("Content-Type"), QString("multipart/form-data; boundary=\"BOUNDARY\""));
    QCOMPARE(sent.header("X-A"), QString("1"));
    QCOMPARE(sent.body, sentBody);
}

void TestCoreApi::outcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parseResult");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("rawError");

    const QByteArray object("{\"a\":[1,\"x\"]}");
    const QVariant objectResult = QVariantMap{{"a", QVariantList{1, "x"}}};
    QTest::newRow("200 empty") << 200 << QByteArray() << true << true << QVariant() << QString() << QByteArray();
    QTest::newRow("200 object") << 200 << object << true << true << objectResult << QString() << QByteArray();
    QTest::newRow("200 array") << 200 << QByteArray("[1,{\"b\":\"c\"}]") << true << true
                               << QVariant(QVariantList{1, QVariantMap{{"b", "c"}}}) << QString()
                               << QByteArray();
    QTest::newRow("200 error object")
        << 200 << QByteArray("{\"error\":\"no such device\",\"code\":7}") << true << false
        << QVariant(QVariantMap{{"error", "no such device"}, {"code", 7}}) << QString("no such device")
        << QByteArray();
    QTest::newRow("200 invalid JSON") << 200 << QByteArray("{oops") << true << false << QVariant() << QString()
                                      << QByteArray("{oops");
    QTest::newRow("200 raw") << 200 << QByteArray("{oops") << false << true << QVariant(QByteArray("{oops"))
                             << QString() << QByteArray();
    QTest::newRow("200 error object raw") << 200 << QByteArray("{\"error\":\"x\"}") << false << true
                                          << QVariant(QByteArray("{\"error\":\"x\"}")) << QString() << QByteArray();
    QTest::newRow("204 empty") << 204 << QByteArray() << true << false << QVariant() << QString() << QByteArray();
    QTest::newRow("201 object") << 201 << object << true << false << QVariant() << QString() << object;
    QTest::newRow("302") << 302 << QByteArray("moved") << true << false << QVariant() << QString()
                         << QByteArray("moved");
    QTest::newRow("404 text") << 404 << QByteArray("not here") << true << false << QVariant() << QString()
                              << QByteArray("not here");
    QTest::newRow("500 error object") << 500 << QByteArray("{\"error\":\"x\"}") << true << false << QVariant()
                                      << QString() << QByteArray("{\"error\":\"x\"}");
}

void TestCoreApi::outcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, parseResult);
    QFETCH(bool, ok);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    QFETCH(QByteArray, rawError);

    QVERIFY(m_server.setReply(QStringLiteral("/root/outcome"), status, body));
    QSignalSpy spy(m_api, &core::Api::finished);
    const int id = m_api->get(QStringLiteral("outcome"), QVariant(), core::Api::CacheNo, QVariantMap(), parseResult);
    bool reported = false;
    QVERIFY(waitFor(spy, id, &reported));
    QCOMPARE(reported, ok);
    QCOMPARE(spy.count(), 1);

    // The error text first: the document stays for getResult.
    QCOMPARE(m_api->errorString(id), error);
    QCOMPARE(m_api->getResult(id), result);
    QCOMPARE(m_api->rawError(id), rawError);
    QVERIFY(!m_api->getResult(id).isValid());
    QVERIFY(m_api->errorString(id).isEmpty());
    QVERIFY(m_api->rawError(id).isEmpty());
}

void TestCoreApi::networkFailure()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    QSignalSpy spy(m_api, &core::Api::finished);
    const int id = m_api->get(QStringLiteral("http://127.0.0.1/"), QStringLiteral("x"), port);
    bool ok = true;
    QVERIFY(waitFor(spy, id, &ok));
    QVERIFY(!ok);
    QVERIFY(m_api->rawError(id).isEmpty());
    QVERIFY(m_api->errorString(id).isEmpty());
    QVERIFY(!m_api->getResult(id).isValid());
}

// Status 200 came, then the server hung up before the announced length.
void TestCoreApi::brokenOffTransferFails()
{
    QVERIFY(m_server.setReply(QStringLiteral("/root/cut"), 200, "{\"a\":1}", QJsonObject{{"truncate", true}}));
    QSignalSpy spy(m_api, &core::Api::finished);
    for (bool parseResult : {true, false}) {
        const int id = m_api->get(QStringLiteral("cut"), QVariant(), core::Api::CacheYes, QVariantMap(),
                                  parseResult);
        bool ok = true;
        QVERIFY(waitFor(spy, id, &ok));
        QVERIFY(!ok);
        QVERIFY(!m_api->getResult(id).isValid());
    }
    QCOMPARE(m_server.requests().size(), 2);
}

void TestCoreApi::oversizedReplyFails()
{
    const qint64 limit = m_api->maxReplySize();
    QCOMPARE(limit, qint64(256) * 1024 * 1024);
    m_api->setMaxReplySize(1000);
    QVERIFY(m_server.setReply(QStringLiteral("/root/huge"), 200, "[1,2,3,4,5,6,7,8]",
                              QJsonObject{{"repeat", 200000}}));
    QVERIFY(m_server.setReply(QStringLiteral("/root/small"), 200, "[1]", QJsonObject{{"repeat", 1}}));
    QSignalSpy spy(m_api, &core::Api::finished);
    const int huge = m_api->get(QStringLiteral("huge"), QVariant(), core::Api::CacheNo, QVariantMap(), false);
    const int small = m_api->get(QStringLiteral("small"));
    bool hugeOk = true;
    QVERIFY(waitFor(spy, huge, &hugeOk));
    const bool smallOk = run(small, spy);
    m_api->setMaxReplySize(limit);
    QVERIFY(!hugeOk);
    QVERIFY(!m_api->getResult(huge).isValid());
    QVERIFY(m_api->rawError(huge).isEmpty());
    QVERIFY(smallOk);
    QCOMPARE(m_api->getResult(small), QVariant(QVariantList{1}));
}

// Each request kind gets the limit its answer can need; the others keep the
// client's limit.
void TestCoreApi::replyLimitPerRequest()
{
    QVERIFY(m_server.setReply(QStringLiteral("/root/list"), 200, "[1,2,3,4,5,6,7,8]",
                              QJsonObject{{"repeat", 1}}));
    QVERIFY(m_server.setReply(QStringLiteral("/root/long"), 200, "[\"0123456789\",\"0123456789\"]"));
    QSignalSpy spy(m_api, &core::Api::finished);
    const int limited = m_api->get(QStringLiteral("long"));
    m_api->setReplyLimit(limited, 10);
    const int free = m_api->get(QStringLiteral("long"));
    const int fits = m_api->get(QStringLiteral("list"));
    m_api->setReplyLimit(fits, 17);
    m_api->setReplyLimit(-1, 1);
    bool limitedOk = true;
    QVERIFY(waitFor(spy, limited, &limitedOk));
    QVERIFY(!limitedOk);
    QVERIFY(!m_api->getResult(limited).isValid());
    QVERIFY(m_api->rawError(limited).isEmpty());
    QVERIFY(run(free, spy));
    QCOMPARE(m_api->getResult(free).toList().size(), 2);
    QVERIFY(run(fits, spy));
    QCOMPARE(m_api->getResult(fits).toList().size(), 8);
}

// A reply whose bytes come steadily, but too slowly to end in time, is
// aborted at the deadline; one that ends in time is taken.
void TestCoreApi::drippingReplyMeetsDeadline()
{
    QCOMPARE(m_api->replyDeadline(), 5 * 60 * 1000);
    QCOMPARE(m_api->replyRateFloor(), qint64(1024));
    QCOMPARE(m_api->replyRateWindow(), 30000);
    QVERIFY(m_server.setReply(QStringLiteral("/root/drip"), 200, "[1,2,3,4,5,6,7,8,9,10,11,12]",
                              QJsonObject{{"dripMs", 250}}));
    QVERIFY(m_server.setReply(QStringLiteral("/root/quick"), 200, "[1]", QJsonObject{{"dripMs", 100}}));
    m_api->setReplyDeadline(1500);
    QSignalSpy spy(m_api, &core::Api::finished);
    QElapsedTimer clock;
    clock.start();
    const int slow = m_api->get(QStringLiteral("drip"));
    const int quick = m_api->get(QStringLiteral("quick"));
    bool slowOk = true;
    const bool finished = waitFor(spy, slow, &slowOk);
    const qint64 waited = clock.elapsed();
    const bool quickOk = run(quick, spy);
    m_api->setReplyDeadline(5 * 60 * 1000);
    QVERIFY(finished);
    QVERIFY(!slowOk);
    QVERIFY2(waited >= 1500 && waited < 6000, qPrintable(QString::number(waited)));
    QCOMPARE(m_api->errorString(slow),
             QString("No complete reply from the server within 1.5 seconds; the request was aborted"));
    QVERIFY(!m_api->getResult(slow).isValid());
    QVERIFY(quickOk);
    QCOMPARE(m_api->getResult(quick), QVariant(QVariantList{1}));
}

void TestCoreApi::finishedOncePerRequest()
{
    QSignalSpy spy(m_api, &core::Api::finished);
    QList<int> ids;
    for (int i = 0; i < 5; ++i)
        ids << m_api->get(QStringLiteral("n%1").arg(i));
    for (int i = 1; i < ids.size(); ++i)
        QCOMPARE(ids.at(i), ids.at(i - 1) + 1);
    for (int id : ids)
        QVERIFY(run(id, spy));
    QTest::qWait(50);
    QCOMPARE(spy.count(), ids.size());
    QCOMPARE(m_server.requests().size(), ids.size());
    for (int id : ids)
        QCOMPARE(m_api->getResult(id).toMap().value("path").toString(), QString("/root/n%1").arg(ids.indexOf(id)));
}

void TestCoreApi::requestNeverSentInsideCall()
{
    QSignalSpy spy(m_api, &core::Api::finished);
    const int id = m_api->get(QStringLiteral("later"));
    QVERIFY(m_server.requests().isEmpty());
    QCOMPARE(spy.count(), 0);
    QVERIFY(run(id, spy));
    QCOMPARE(m_server.requests().size(), 1);
}

void TestCoreApi::releaseRefusedSendsNothing()
{
    m_api->holdRequests = true;
    m_api->heldAnswer = core::Api::AuthSendSuccess;
    m_api->held.clear();
    QSignalSpy spy(m_api, &core::Api::finished);
    const int refused = m_api->get(QStringLiteral("refused"));
    const int accepted = m_api->get(QStringLiteral("accepted"));
    QCOMPARE(m_api->held.size(), 2);
    QTest::qWait(100);
    QVERIFY(m_server.requests().isEmpty());

    m_api->release(m_api->held.at(0), false);
    m_api->release(m_api->held.at(0), true); // already dropped: changes nothing
    m_api->release(m_api->held.at(1), true);
    QVERIFY(run(accepted, spy));
    QTest::qWait(100);
    QCOMPARE(spy.count(), 1);
    const QList<RecordedRequest> sent = m_server.requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).target, QString("/root/accepted"));
    QVERIFY(!m_api->getResult(refused).isValid());
}

void TestCoreApi::authSendFailedWaits()
{
    m_api->holdRequests = true;
    m_api->heldAnswer = core::Api::AuthSendFailed;
    QSignalSpy spy(m_api, &core::Api::finished);
    m_api->get(QStringLiteral("waits"));
    QTest::qWait(150);
    QCOMPARE(spy.count(), 0);
    QVERIFY(m_server.requests().isEmpty());
}

void TestCoreApi::cacheHitIsQueued()
{
    QVERIFY(m_server.setReply(QStringLiteral("/root/cached"), 200, "{\"v\":1}"));
    QSignalSpy spy(m_api, &core::Api::finished);
    const int first = m_api->get(QStringLiteral("cached"), QVariantMap{{"k", "1"}}, core::Api::CacheYes);
    QVERIFY(run(first, spy));
    QCOMPARE(m_api->getResult(first), QVariant(QVariantMap{{"v", 1}}));

    QVERIFY(m_server.setReply(QStringLiteral("/root/cached"), 200, "{\"v\":2}"));
    QSignalSpy privateSpy(m_api, &core::Api::finishedPrivate);
    const int second = m_api->get(QStringLiteral("/cached"), QVariantMap{{"k", "1"}}, core::Api::CacheYes);
    QCOMPARE(spy.count(), 1);
    QVERIFY(run(second, spy));
    QCOMPARE(privateSpy.count(), 1);
    QCOMPARE(privateSpy.at(0).at(0).toInt(), second);
    QCOMPARE(m_api->getResult(second), QVariant(QVariantMap{{"v", 1}}));
    QVERIFY(!m_api->getResult(second).isValid());
    QCOMPARE(m_server.requests().size(), 1);

    // CacheNo always goes to the server and leaves the cache alone.
    const int uncached = m_api->get(QStringLiteral("cached"), QVariantMap{{"k", "1"}});
    QVERIFY(run(uncached, spy));
    QCOMPARE(m_api->getResult(uncached), QVariant(QVariantMap{{"v", 2}}));
    QCOMPARE(m_server.requests().size(), 2);
}

void TestCoreApi::cacheKeyHoldsQuery()
{
    QSignalSpy spy(m_api, &core::Api::finished);
    QVERIFY(run(m_api->get(QStringLiteral("keyed"), QVariantMap{{"k", "1"}}, core::Api::CacheYes), spy));
    QVERIFY(run(m_api->get(QStringLiteral("keyed"), QVariantMap{{"k", "2"}}, core::Api::CacheYes), spy));
    QVERIFY(run(m_api->get(QStringLiteral("keyed"), QVariantMap{{"k", "2"}}, core::Api::CacheYes), spy));
    QCOMPARE(m_server.requests().size(), 2);
}

void TestCoreApi::cacheRenewAlwaysSends()
{
    QVERIFY(m_server.setReply(QStringLiteral("/root/renew"), 200, "{\"v\":1}"));
    QSignalSpy spy(m_api, &core::Api::finished);
    QVERIFY(run(m_api->get(QStringLiteral("renew"), QVariant(), core::Api::CacheYes), spy));
    QVERIFY(m_server.setReply(QStringLiteral("/root/renew"), 200, "{\"v\":2}"));
    const int renewed = m_api->get(QStringLiteral("renew"), QVariant(), core::Api::CacheRenew);
    QVERIFY(run(renewed, spy));
    QCOMPARE(m_api->getResult(renewed), QVariant(QVariantMap{{"v", 2}}));
    const int hit = m_api->get(QStringLiteral("renew"), QVariant(), core::Api::CacheYes);
    QVERIFY(run(hit, spy));
    QCOMPARE(m_api->getResult(hit), QVariant(QVariantMap{{"v", 2}}));
    QCOMPARE(m_server.requests().size(), 2);
}

// A reply that reported "error" must not come back from the cache later as
// a success: the next call goes to the server again.
void TestCoreApi::cachedErrorNeverServedAsSuccess()
{
    QVERIFY(m_server.setReply(QStringLiteral("/root/flaky"), 200, "{\"error\":\"busy\"}"));
    QSignalSpy spy(m_api, &core::Api::finished);
    const int first = m_api->get(QStringLiteral("flaky"), QVariant(), core::Api::CacheYes);
    QVERIFY(!run(first, spy));
    QCOMPARE(m_api->errorString(first), QString("busy"));

    const int again = m_api->get(QStringLiteral("flaky"), QVariant(), core::Api::CacheYes);
    QVERIFY(!run(again, spy));
    QCOMPARE(m_api->errorString(again), QString("busy"));
    QCOMPARE(m_server.requests().size(), 2);

    const int renewed = m_api->get(QStringLiteral("flaky"), QVariant(), core::Api::CacheRenew);
    QVERIFY(!run(renewed, spy));
    QVERIFY(m_server.setReply(QStringLiteral("/root/flaky"), 200, "{\"v\":3}"));
    const int healed = m_api->get(QStringLiteral("flaky"), QVariant(), core::Api::CacheYes);
    QVERIFY(run(healed, spy));
    QCOMPARE(m_api->getResult(healed), QVariant(QVariantMap{{"v", 3}}));
    QCOMPARE(m_server.requests().size(), 4);
}

void TestCoreApi::failedRenewKeepsCachedSuccess()
{
    QVERIFY(m_server.setReply(QStringLiteral("/root/kept"), 200, "{\"v\":1}"));
    QSignalSpy spy(m_api, &core::Api::finished);
    QVERIFY(run(m_api->get(QStringLiteral("kept"), QVariant(), core::Api::CacheYes), spy));
    QVERIFY(m_server.setReply(QStringLiteral("/root/kept"), 500, "down"));
    QVERIFY(!run(m_api->get(QStringLiteral("kept"), QVariant(), core::Api::CacheRenew), spy));
    const int hit = m_api->get(QStringLiteral("kept"), QVariant(), core::Api::CacheYes);
    QVERIFY(run(hit, spy));
    QCOMPARE(m_api->getResult(hit), QVariant(QVariantMap{{"v", 1}}));
    QCOMPARE(m_server.requests().size(), 2);
}

void TestCoreApi::parseResultFalseNotCached()
{
    QSignalSpy spy(m_api, &core::Api::finished);
    QVERIFY(run(m_api->get(QStringLiteral("raw"), QVariant(), core::Api::CacheYes, QVariantMap(), false), spy));
    QVERIFY(run(m_api->get(QStringLiteral("raw"), QVariant(), core::Api::CacheYes, QVariantMap(), false), spy));
    QCOMPARE(m_server.requests().size(), 2);
}

// The result and the cache hold one parsed copy of a reply, not two.
void TestCoreApi::cacheSharesParsedResult()
{
    QVERIFY(m_server.setReply(QStringLiteral("/root/shared"), 200, "[{\"a\":1},{\"b\":2}]"));
    QSignalSpy spy(m_api, &core::Api::finished);
    const int first = m_api->get(QStringLiteral("shared"), QVariant(), core::Api::CacheRenew);
    QVERIFY(run(first, spy));
    const int hit = m_api->get(QStringLiteral("shared"), QVariant(), core::Api::CacheYes);
    QVERIFY(run(hit, spy));
    QCOMPARE(m_server.requests().size(), 1);
    const QVariantList fromReply = m_api->getResult(first).toList();
    const QVariantList fromCache = m_api->getResult(hit).toList();
    QCOMPARE(fromReply, fromCache);
    QCOMPARE(&fromReply.at(0), &fromCache.at(0));
}

void TestCoreApi::interactiveErrorWindow()
{
    auto errorWindows = [] {
        QList<QTextEdit *> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto edit = qobject_cast<QTextEdit *>(widget))
                windows << edit;
        }
        return windows;
    };
    QVERIFY(m_server.setReply(QStringLiteral("/root/win/broken"), 500, "<b>server</b> fault", "text/html"));
    QSignalSpy spy(m_api, &core::Api::finished);
    QVERIFY(!run(m_api->get(QStringLiteral("/win/broken")), spy));
    QVERIFY(errorWindows().isEmpty());

    m_api->setInteractiveError(true);
    const int id = m_api->get(QStringLiteral("/win/broken"));
    QVERIFY(!run(id, spy));
    QList<QTextEdit *> windows = errorWindows();
    QCOMPARE(windows.size(), 1);
    QTextEdit *window = windows.first();
    QCOMPARE(window->windowTitle(), QString("win/broken"));
    // Shown as text: a server's markup is never rendered.
    QCOMPARE(window->toPlainText(), QString("<b>server</b> fault"));
    QVERIFY(window->isVisible());
    QVERIFY(!window->parent());
    // The window does not take the body away from the listener.
    QCOMPARE(m_api->rawError(id), QByteArray("<b>server</b> fault"));

    // Invalid JSON with status 200 shows one as well.
    QVERIFY(m_server.setReply(QStringLiteral("/root/win/garbled"), 200, "not json"));
    QVERIFY(!run(m_api->get(QStringLiteral("win/garbled")), spy));
    QCOMPARE(errorWindows().size(), 2);

    QPointer<QTextEdit> watched(window);
    window->close();
    QTRY_VERIFY(watched.isNull());
    for (QTextEdit *edit : errorWindows())
        edit->close();
}

// A status named as the expected end of a request still fails it, with its
// status and body kept, but logs no warning and opens no error window;
// another status of the same request is a failure as usual.
void TestCoreApi::expectedFailureIsQuiet()
{
    auto errorWindows = [] {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += qobject_cast<QTextEdit *>(widget) ? 1 : 0;
        return count;
    };
    QVERIFY(m_server.setReply(QStringLiteral("/root/stream/gone"), 404, "{\"error\":\"no such stream\"}"));
    QVERIFY(m_server.setReply(QStringLiteral("/root/stream/broken"), 500, "fault"));
    m_api->setInteractiveError(true);
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
    QSignalSpy spy(m_api, &core::Api::finished);
    const int gone = m_api->del(QStringLiteral("stream/gone"));
    m_api->setExpectedFailure(gone, 404);
    const bool goneOk = run(gone, spy);
    const QStringList quiet = capturedMessages;
    const int windowsAfterGone = errorWindows();
    const int broken = m_api->del(QStringLiteral("stream/broken"));
    m_api->setExpectedFailure(broken, 404);
    const bool brokenOk = run(broken, spy);
    qInstallMessageHandler(previousHandler);

    QVERIFY(!goneOk);
    QCOMPARE(m_api->errorStatus(gone), 404);
    QCOMPARE(m_api->errorStatus(gone), 0);
    QCOMPARE(m_api->rawError(gone), QByteArray("{\"error\":\"no such stream\"}"));
    QVERIFY2(!quiet.join('\n').contains(QLatin1String("API request failed")), qPrintable(quiet.join('\n')));
    QCOMPARE(windowsAfterGone, 0);

    QVERIFY(!brokenOk);
    QCOMPARE(m_api->errorStatus(broken), 500);
    QVERIFY(capturedMessages.join('\n').contains(QLatin1String("API request failed, status 500")));
    QCOMPARE(errorWindows(), 1);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QTextEdit *>(widget))
            widget->close();
    }
}

void TestCoreApi::logsNeverShowPassword()
{
    QVERIFY(m_server.setReply(QStringLiteral("/root/session"), 403, "denied"));
    QVERIFY(m_server.setReply(QStringLiteral("/root/garbled"), 200, "not json"));
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
    QSignalSpy spy(m_api, &core::Api::finished);
    const QVariantMap query{{"user", "admin"}, {"pw", "t0p s3cret&x"}};
    const bool denied = run(m_api->put(QString(), QStringLiteral("session"), query, 0, core::Api::AsParams), spy);
    const bool garbled = run(m_api->put(QString(), QStringLiteral("garbled"), query, 0, core::Api::AsParams), spy);
    qInstallMessageHandler(previousHandler);

    QVERIFY(!denied);
    QVERIFY(!garbled);
    QVERIFY(m_server.requests().at(0).query.contains(QLatin1String("s3cret")));
    const QString log = capturedMessages.join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("/root/session?pw=***&user=admin")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("/root/garbled?pw=***&user=admin")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("s3cret")), qPrintable(log));
}

void TestCoreApi::logsNeverShowUserInfo()
{
    QVERIFY(m_server.setReply(QStringLiteral("/root/who"), 403, "denied"));
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
    QSignalSpy spy(m_api, &core::Api::finished);
    const QString server = QStringLiteral("http://admin:s3cret@127.0.0.1:%1/").arg(m_server.port());
    const bool ok = run(m_api->get(server, QStringLiteral("who"), 0), spy);
    qInstallMessageHandler(previousHandler);
    QVERIFY(!ok);
    const QString log = capturedMessages.join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QStringLiteral("http://127.0.0.1:%1/root/who").arg(m_server.port())), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("s3cret")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("admin@")), qPrintable(log));

    QCOMPARE(NAMWrapper::scrubbed(QUrl("https://u:p@h:1/x?pw=2&a=b")), QString("https://h:1/x?pw=***&a=b"));
    QCOMPARE(NAMWrapper::scrubbed(QString("Error transferring http://u:p@h/x - server replied: no")),
             QString("Error transferring http://h/x - server replied: no"));
}

// A 100 KB body that is no JSON reaches the log as its size and its start,
// on one line.
void TestCoreApi::serverTextLoggedShort()
{
    const QByteArray body = QByteArray("<html>\n\x1b[31mred\r\n").repeated(5000);
    QVERIFY(m_server.setReply(QStringLiteral("/root/page"), 200, body, "text/html"));
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
    QSignalSpy spy(m_api, &core::Api::finished);
    const bool ok = run(m_api->get(QStringLiteral("page")), spy);
    qInstallMessageHandler(previousHandler);
    QVERIFY(!ok);
    QCOMPARE(m_api->rawError(spy.last().first().toInt()), body);
    QString line;
    for (const QString &message : qAsConst(capturedMessages)) {
        QVERIFY2(message.size() < 1000 && !message.contains('\n'), qPrintable(message.left(300)));
        if (message.contains(QLatin1String("no JSON")))
            line = message;
    }
    QVERIFY2(line.contains(QStringLiteral("(%1 bytes)").arg(body.size())), qPrintable(line));
    QVERIFY2(line.contains(QLatin1String("<html>\\n\\u001b[31mred\\r\\n")), qPrintable(line));
}

void TestCoreApi::tlsErrorsAreNotIgnored()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS backend here");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        QSKIP("openssl could not make a test certificate");

    FixtureServer tls;
    QVERIFY2(tls.start({"--tls", cert, key}), qPrintable(tls.errorString()));
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
    QSignalSpy spy(m_api, &core::Api::finished);
    const int id = m_api->get(tls.baseUrl(QStringLiteral("https")), QStringLiteral("secure"), 0,
                              QVariantMap{{"pw", "s3cret"}});
    bool ok = true;
    const bool reported = waitFor(spy, id, &ok);
    qInstallMessageHandler(previousHandler);
    QVERIFY(reported);
    QVERIFY(!ok);
    QVERIFY(tls.requests().isEmpty());
    const QString log = capturedMessages.join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("TLS error")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("s3cret")), qPrintable(log));
}

QTEST_MAIN(TestCoreApi)
#include "tst_api.moc"
