// The stored server lists and the session URLs, without network, password
// store or settings file.
#include "video/core/connectioncontroller.h"
#include "core/common/namwrapper.h"
#include "video/core/serverrecords.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

class TestServerRecords : public QObject
{
    Q_OBJECT

private slots:
    void parseList_data();
    void parseList();
    void recordFields_data();
    void recordFields();
    void findRecord();
    void writtenForm();
    void emptyWrittenForm();
    void uuidForm();
    void uuidList();
    void sessionUrl_data();
    void sessionUrl();
};

void TestServerRecords::parseList_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");

    QTest::newRow("one record") << QByteArray(R"([{"address":"http://h","uuid":"{a}"}])") << true << 1;
    QTest::newRow("empty written form") << QByteArray("[\n]\n") << true << 0;
    QTest::newRow("two elements, one not an object") << QByteArray(R"([{"uuid":"x"}, 5])") << true << 2;
    QTest::newRow("broken JSON") << QByteArray(R"([{"address":"http://h",)") << false << 0;
    QTest::newRow("object, not array") << QByteArray(R"({"address":"http://h"})") << false << 0;
    QTest::newRow("empty text") << QByteArray() << false << 0;
    QTest::newRow("plain text") << QByteArray("servers") << false << 0;
}

void TestServerRecords::parseList()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, count);

    bool parsed = !ok;
    QString reason;
    const QJsonArray list = ServerRecords::parseList(text, &parsed, &reason);
    QCOMPARE(parsed, ok);
    QCOMPARE(list.size(), count);
    QCOMPARE(reason.isEmpty(), ok);
}

void TestServerRecords::recordFields_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QVariantMap>("expected");

    QVariantMap full{{"address", "http://10.1.2.3:8080/x"}, {"client", "pelvorn"}, {"port", 8080},
                     {"pw", ""}, {"title", "Hall"}, {"url", "pelvorn"}, {"user", "op"},
                     {"uuid", "{0f0e0d0c-0b0a-0908-0706-050403020100}"}};
    QTest::newRow("all keys") << QByteArray(R"({"address":"http://10.1.2.3:8080/x","client":"pelvorn",)"
                                            R"("port":8080,"pw":"","title":"Hall","url":"pelvorn","user":"op",)"
                                            R"("uuid":"{0f0e0d0c-0b0a-0908-0706-050403020100}"})")
                              << full;

    QVariantMap empty{{"address", ""}, {"client", ""}, {"port", 0}, {"pw", ""}, {"title", ""},
                      {"url", ""}, {"user", ""}, {"uuid", ""}};
    QTest::newRow("missing keys") << QByteArray("{}") << empty;
    QTest::newRow("not an object") << QByteArray("\"text\"") << empty;

    QVariantMap old = empty;
    old["address"] = "http://old";
    old["pw"] = "secret";
    old["uuid"] = "{u}";
    QTest::newRow("old record with a password")
            << QByteArray(R"({"address":"http://old","pw":"secret","uuid":"{u}"})") << old;
}

void TestServerRecords::recordFields()
{
    QFETCH(QByteArray, element);
    QFETCH(QVariantMap, expected);

    const QJsonArray list = ServerRecords::parseList("[" + element + "]");
    QCOMPARE(list.size(), 1);
    QCOMPARE(ServerRecords::recordFromJson(list.first()), expected);
}

void TestServerRecords::findRecord()
{
    const QJsonArray list = ServerRecords::parseList(
                R"([{"title":"first","uuid":"{a}"},{"title":"no uuid"},{"title":"second","uuid":"{a}"},)"
                R"({"title":"other","uuid":"{b}"}])");
    bool found = false;
    QCOMPARE(ServerRecords::findRecord(list, "{a}", &found).value("title").toString(), QString("first"));
    QVERIFY(found);
    QCOMPARE(ServerRecords::findRecord(list, QString(), &found).value("title").toString(), QString("no uuid"));
    QVERIFY(found);
    QCOMPARE(ServerRecords::indexOf(list, "{b}"), 3);
    QVERIFY(ServerRecords::findRecord(list, "{c}", &found).isEmpty());
    QVERIFY(!found);
}

void TestServerRecords::writtenForm()
{
    QJsonObject record;
    record.insert("uuid", "{u}");
    record.insert("address", "http://h");
    record.insert("port", -1);
    record.insert("pw", "");
    const QByteArray expected = "[\n"
                                "    {\n"
                                "        \"address\": \"http://h\",\n"
                                "        \"port\": -1,\n"
                                "        \"pw\": \"\",\n"
                                "        \"uuid\": \"{u}\"\n"
                                "    }\n"
                                "]\n";
    QCOMPARE(ServerRecords::writeList(QJsonArray{record}), expected);

    const QByteArray uuids = "[\n"
                             "    \"{a}\",\n"
                             "    \"{b}\"\n"
                             "]\n";
    QCOMPARE(ServerRecords::writeUuidList({"{a}", "{b}"}), uuids);
}

void TestServerRecords::emptyWrittenForm()
{
    QCOMPARE(ServerRecords::writeList(QJsonArray()), QByteArray("[\n]\n"));
    QCOMPARE(ServerRecords::writeUuidList(QStringList()), QByteArray("[\n]\n"));
}

void TestServerRecords::uuidForm()
{
    const QRegularExpression form("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$");
    const QString first = ServerRecords::newUuid();
    QCOMPARE(first.size(), 38);
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    QVERIFY(ServerRecords::newUuid() != first);
}

void TestServerRecords::uuidList()
{
    bool ok = false;
    QCOMPARE(ServerRecords::parseUuidList(R"(["{a}", 5, true, "{b}"])", &ok),
             QStringList({"{a}", "5", "true", "{b}"}));
    QVERIFY(ok);
    QVERIFY(ServerRecords::parseUuidList("[\"{a}\"", &ok).isEmpty());
    QVERIFY(!ok);
}

void TestServerRecords::sessionUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("expected");

    QTest::newRow("own port kept for -1") << "http://10.1.2.3:8081/some/path" << -1
                                          << "http://10.1.2.3:8081/VorlanFacade/session";
    QTest::newRow("own port kept for 0") << "http://host:8081" << 0 << "http://host:8081/VorlanFacade/session";
    QTest::newRow("positive port wins") << "http://host:8081/p?x=1" << 9000 << "http://host:9000/VorlanFacade/session";
    QTest::newRow("no port") << "https://host" << -1 << "https://host/VorlanFacade/session";
}

void TestServerRecords::sessionUrl()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, expected);

    const QUrl url = ConnectionController::sessionUrl(address, port, "op", "p&w d", "u", "c");
    QCOMPARE(url.toString(QUrl::RemoveQuery), expected);
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0), qMakePair(QString("user"), QString("op")));
    QCOMPARE(items.at(1), qMakePair(QString("pw"), QString("p&w d")));
    QCOMPARE(items.at(2).first, QString("url"));
    QCOMPARE(items.at(3).first, QString("client"));
    QVERIFY(!NAMWrapper::scrubbed(url).contains("w d"));
    QVERIFY(!NAMWrapper::scrubbed(url).contains("w%20d"));

    QCOMPARE(ConnectionController::keepAliveUrl(address, port).toString(QUrl::RemoveQuery),
             QString(expected).replace("/VorlanFacade/session", "/VorlanFacade/session/KeepAlive"));
}

QTEST_GUILESS_MAIN(TestServerRecords)
#include "tst_serverrecords.moc"
